#!/usr/bin/env bash
# Installs the Debian packages Quenvara builds, runs and tests with, when any is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qtbase5-dev libcurl4-openssl-dev nlohmann-json3-dev
    chromium chromium-driver
)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(libcpp-httplib-dev xvfb xauth)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if (( ${#missing[@]} )); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
