#!/usr/bin/env bash
# Builds Quenvara and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan and runs them; any finding fails the test it happened in. The browser itself is
# not instrumented, only our code. By default it runs the unit tests, the window's suites and the
# browser suites that drive the run's thread, Stop, Close and the browser's reopening (CTest
# label threads); the other browser suites add waiting on Chromium, not code of ours that these
# leave out. --all runs every test: do so after a change to threads, locks, lifetimes or memory.
# --build-only builds and runs nothing. Further arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

selection=(-L 'unit|window|threads')
case "${1:-}" in
    --build-only) build_only=1; shift ;;
    --all) build_only=0; selection=(); shift ;;
    *) build_only=0 ;;
esac

scripts/install-deps.sh --tests
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DQUENVARA_SANITIZE=ON
cmake --build build-asan --parallel "$(nproc)"
(( build_only )) && exit 0

cd build-asan
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
run=(ctest --output-on-failure --parallel 2 "${selection[@]}" "$@")
[[ -n "${DISPLAY:-}" ]] || run=(xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" "${run[@]}")
# One browser run at a time on a machine: two at once starve each other's waits.
flock --close /tmp/quenvara-browser.lock "${run[@]}"
