#!/usr/bin/env bash
# Installs what is missing, builds Quenvara with its tests and runs them. The browser tests
# need a display: without one they run under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build-tests --parallel "$(nproc)"

cd build-tests
# One browser suite at a time on a machine: two at once starve each other's waits. Within this
# run CTest's resource locks keep them apart, so the tests that need no browser run beside them.
lock=(flock --close /tmp/quenvara-browser.lock)
if [[ -n "${DISPLAY:-}" ]]; then
    "${lock[@]}" ctest --output-on-failure --parallel 2 "$@"
else
    "${lock[@]}" xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" ctest --output-on-failure --parallel 2 "$@"
fi
