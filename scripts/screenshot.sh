#!/usr/bin/env bash
# Makes docs/window.png, the README's picture of the window: Quenvara against the local fake
# web client on a virtual X server, with a few numbers and a message filled in by hand-made
# input files. Run it again whenever the window changes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --screenshot
cmake -S . -B build-tests -DBUILD_TESTING=ON >/dev/null
cmake --build build-tests --parallel "$(nproc)" --target quenvara_with_fake_web_client >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shoot.sh" <<'INNER'
set -euo pipefail
program="$1" work="$2" out="$3"
cd packaging
"$program" --profile "$work/profile" --demo >"$work/out.txt" 2>/dev/null &
pid=$!
for _ in $(seq 1 300); do grep -q ready "$work/out.txt" 2>/dev/null && break; sleep 0.1; done
sleep 1
import -window root -crop 615x606+0+0 "$out"
kill "$pid"
wait "$pid" || true
INNER
mkdir -p docs
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
    bash "$work/shoot.sh" "$PWD/build-tests/tests/quenvara_with_fake_web_client" "$work" "$PWD/docs/window.png"
echo "wrote docs/window.png"
