#!/usr/bin/env bash
# Cross-builds Quenvara for 64-bit Windows and writes dist/quenvara-windows-x64.zip: the
# program with every DLL it needs, its icon and a first-use text.
#   scripts/package-windows.sh [--tests]     --tests builds the Windows test programs too
# The Windows kit (Qt, libcurl, ... built for Windows) comes from QUENVARA_WINDOWS_KIT, an
# unpacked kit folder or its .tar.xz; unset, ../shared/windows-kit/quenvara-windows-kit.tar.xz.
# scripts/build-windows-kit.sh makes a kit from Debian's sources.
set -euo pipefail
cd "$(dirname "$0")/.."

testing=OFF
case "${1:-}" in
    "") ;;
    --tests) testing=ON ;;
    *) echo "usage: scripts/package-windows.sh [--tests]" >&2; exit 2 ;;
esac

scripts/install-deps.sh --windows

kit="${QUENVARA_WINDOWS_KIT:-../shared/windows-kit/quenvara-windows-kit.tar.xz}"
if [[ -f "$kit" ]]; then
    # Unpacked once per kit version, outside the tree.
    sum=$(sha256sum "$kit" | cut -c1-16)
    cache="${XDG_CACHE_HOME:-$HOME/.cache}/quenvara/windows-kit-$sum"
    if [[ ! -d "$cache/qt5" ]]; then
        rm -rf "$cache.partial" && mkdir -p "$cache.partial"
        tar -C "$cache.partial" -xJf "$kit"
        inner=$(find "$cache.partial" -mindepth 1 -maxdepth 2 -type d -name qt5 -printf '%h\n' | head -n 1)
        [[ -n "$inner" ]] || { echo "$kit holds no qt5/ folder: not a Windows kit" >&2; exit 1; }
        rm -rf "$cache" && mv "$inner" "$cache" && rm -rf "$cache.partial"
    fi
    kit="$cache"
elif [[ ! -d "$kit/qt5" ]]; then
    echo "No Windows kit at $kit. Set QUENVARA_WINDOWS_KIT to a kit folder or .tar.xz" \
         "(scripts/build-windows-kit.sh makes one)." >&2
    exit 1
fi
kit=$(realpath "$kit")

build=build-mingw
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/packaging/windows/toolchain.cmake" \
    -DQUENVARA_WINDOWS_KIT="$kit" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING="$testing" >/dev/null
cmake --build "$build" --parallel "$(( $(nproc) < 2 ? $(nproc) : 2 ))"

# Every DLL the program and its plugins load, found by following their imports through the
# kit; Windows' own DLLs are not in the kit and stay out.
runtime=("$kit/qt5/bin" "$kit/curl/bin" "$kit/mingw/bin")
stage="$build/zip/quenvara"
rm -rf "$build/zip" && mkdir -p "$stage/platforms" "$stage/styles"
cp "$build/quenvara.exe" "$stage/"
x86_64-w64-mingw32-strip --strip-unneeded "$stage/quenvara.exe"
cp "$kit/qt5/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$kit/qt5/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
queue=("$stage/quenvara.exe" "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll")
while (( ${#queue[@]} )); do
    file="${queue[0]}"
    queue=("${queue[@]:1}")
    for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
        [[ -e "$stage/$dll" ]] && continue
        for folder in "${runtime[@]}"; do
            if [[ -e "$folder/$dll" ]]; then
                cp "$folder/$dll" "$stage/"
                queue+=("$stage/$dll")
                break
            fi
        done
    done
done
cp packaging/icon.png packaging/windows/README.txt "$stage/"

mkdir -p dist
zip="$PWD/dist/quenvara-windows-x64.zip"
rm -f "$zip"
(cd "$build/zip" && zip -qr9 "$zip" quenvara)
echo "wrote dist/quenvara-windows-x64.zip ($(du -k "$zip" | cut -f1) KiB):"
(cd "$build/zip" && find quenvara -type f | sort | sed 's/^/  /')
