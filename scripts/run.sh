#!/usr/bin/env bash
# Installs what is missing, builds Quenvara and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build --parallel "$(nproc)" --target quenvara
# The window icon is read from the working directory: start in the folder that holds it.
cd packaging
exec ../build/quenvara "$@"
