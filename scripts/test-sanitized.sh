#!/usr/bin/env bash
# Builds Quenvara with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan and runs
# the unit tests there (they need no browser). Any finding fails the test it happened in.
# Extra arguments go to ctest, e.g. scripts/test-sanitized.sh -R page_contract
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --tests
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DQUENVARA_SANITIZE=ON
cmake --build build-asan --parallel "$(nproc)"

cd build-asan
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --label-regex '^unit$' --output-on-failure "$@"
