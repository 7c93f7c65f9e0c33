#!/usr/bin/env bash
# Installs what is missing, builds the benchmark and runs it once against Chromium and the
# local fake web client. Prints one table of figures and writes it to /tmp/bench-table.md.
# Takes about four and a half minutes; figures taken while the machine is busy with other work come out
# slower and noisier (the table shows the load average). Arguments go to the benchmark:
# --quick takes fewer samples, --markdown FILE writes the table elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DQUENVARA_BENCH=ON
cmake --build build-bench --parallel "$(nproc)" --target quenvara_bench

run=(build-bench/bench/quenvara_bench --markdown /tmp/bench-table.md "$@")
if [[ -z "${DISPLAY:-}" ]]; then
    run=(xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "${run[@]}")
fi
# One browser run at a time: figures taken beside another browser run mean little.
exec flock --close /tmp/quenvara-browser.lock "${run[@]}"
