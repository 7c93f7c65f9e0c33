#!/usr/bin/env bash
# Installs the Debian packages Quenvara builds and runs with, when any is missing; --tests,
# --lint, --icon and --screenshot add what the tests, the checks, redrawing the icon and the
# window's picture need.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qtbase5-dev libcurl4-openssl-dev nlohmann-json3-dev
    chromium chromium-driver
)
for arg in "$@"; do
    case "$arg" in
        --tests) packages+=(libcpp-httplib-dev xvfb xauth) ;;
        --lint) packages+=(clang-format clang-tidy cppcheck) ;;
        --icon) packages+=(librsvg2-bin) ;;
        --screenshot) packages+=(libcpp-httplib-dev xvfb xauth imagemagick xdotool) ;;
        *) echo "usage: scripts/install-deps.sh [--tests] [--lint] [--icon] [--screenshot]" >&2; exit 2 ;;
    esac
done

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
