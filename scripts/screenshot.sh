#!/usr/bin/env bash
# Makes docs/window.png, the README's picture of the window: Quenvara against the local fake
# web client on a virtual X server, with a few numbers and a message filled in by hand-made
# input files. Run it again whenever the window changes. To see the window at another scale:
#   QT_SCALE_FACTOR=1.5 scripts/screenshot.sh /tmp/window-1.5.png
# docs/stopped-run.png, the list after a stopped run, comes from
#   scripts/screenshot.sh docs/stopped-run.png --demo-stopped
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/window.png}")
demo="${2:---demo}"

scripts/install-deps.sh --screenshot
cmake -S . -B build-tests -DBUILD_TESTING=ON >/dev/null
cmake --build build-tests --parallel "$(nproc)" --target quenvara_with_fake_web_client >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shoot.sh" <<'INNER'
set -euo pipefail
program="$1" work="$2" out="$3" demo="$4"
cd packaging
"$program" --profile "$work/profile" "$demo" >"$work/out.txt" 2>/dev/null &
pid=$!
for _ in $(seq 1 300); do grep -q ready "$work/out.txt" 2>/dev/null && break; sleep 0.1; done
# The browser's window may have opened over it; the picture is of Quenvara's, at its own size.
window=$(xdotool search --onlyvisible --name '^Quenvara$' | head -n 1)
xdotool windowraise "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out"
kill "$pid"
wait "$pid" || true
INNER
mkdir -p "$(dirname "$out")"
# At 96 dpi the screen is a 100% one: at Xvfb's own 100 dpi the window would be drawn 1.04 times larger.
xvfb-run --auto-servernum --server-args="-screen 0 1920x1400x24 -dpi 96" \
    bash "$work/shoot.sh" "$PWD/build-tests/tests/quenvara_with_fake_web_client" "$work" "$out" "$demo"
echo "wrote $out"
