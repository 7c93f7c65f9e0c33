#!/usr/bin/env bash
# Draws packaging/icon.png from packaging/icon.svg. The PNG is kept in the repository, so only
# a change to the drawing needs this (and Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"

../scripts/install-deps.sh --icon
if ! command -v rsvg-convert >/dev/null; then
    echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2
    exit 1
fi
rsvg-convert --width 256 --height 256 --format png icon.svg --output icon.png
