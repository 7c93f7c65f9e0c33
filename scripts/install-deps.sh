#!/usr/bin/env bash
# Installs the Debian packages Quenvara builds and runs with, when any is missing, and builds
# libphonenumber from Debian's source (scripts/build-phonenumber.sh); --tests, --lint, --icon,
# --screenshot and --windows add what the tests, the checks, redrawing the icon, the window's
# picture and the Windows cross-build with its Wine checks need.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache
    qtbase5-dev libcurl4-openssl-dev nlohmann-json3-dev libxlsxwriter-dev libzip-dev
    libre2-dev libabsl-dev libprotobuf-dev protobuf-compiler libicu-dev dpkg-dev xz-utils
    chromium chromium-driver
)
for arg in "$@"; do
    case "$arg" in
        --tests) packages+=(libcpp-httplib-dev libssl-dev openssl libx11-dev xvfb xauth xdotool) ;;
        --lint) packages+=(clang-format clang-tidy cppcheck) ;;
        --icon) packages+=(librsvg2-bin) ;;
        --screenshot) packages+=(libcpp-httplib-dev xvfb xauth imagemagick xdotool) ;;
        --windows) packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 zip unzip xz-utils) ;;
        *) echo "usage: scripts/install-deps.sh [--tests] [--lint] [--icon] [--screenshot] [--windows]" >&2; exit 2 ;;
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

"$(dirname "$0")/build-phonenumber.sh"
