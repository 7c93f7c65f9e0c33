#!/usr/bin/env bash
# Builds Quenvara and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan and runs them; any finding fails the test it happened in. The browser itself is
# not instrumented, only our code. Extra arguments go to ctest, e.g. -L unit for the tests
# that need no browser; --build-only builds and runs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DQUENVARA_SANITIZE=ON
cmake --build build-asan --parallel "$(nproc)"
[[ "${1:-}" == --build-only ]] && exit 0

cd build-asan
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# One browser suite at a time on a machine: two at once starve each other's waits.
lock=(flock --close /tmp/quenvara-browser.lock)
if [[ -n "${DISPLAY:-}" ]]; then
    "${lock[@]}" ctest --output-on-failure "$@"
else
    "${lock[@]}" xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" ctest --output-on-failure "$@"
fi
