#!/usr/bin/env bash
# Builds the Windows kit that scripts/package-windows.sh builds against, for a contributor
# without the prebuilt one: Qt 5 qtbase, libcurl, the single-header cpp-httplib and
# nlohmann-json for 64-bit Windows, from Debian's own source packages, with Debian's MinGW-w64
# (POSIX threads). About an hour on two cores.
#   scripts/build-windows-kit.sh OUT.tar.xz [WORK]
# Then: QUENVARA_WINDOWS_KIT=OUT.tar.xz scripts/package-windows.sh
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: scripts/build-windows-kit.sh OUT.tar.xz [WORK]" >&2; exit 2; }
project=$(realpath "$(dirname "$0")/..")
out=$(realpath -m "$1")
work=$(realpath -m "${2:-$(mktemp -d)}")
kit=$work/quenvara-windows-kit
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nlohmann-json3-dev dpkg-dev perl make xz-utils

# Debian's source packages, through a sources list of our own so the machine's apt set-up stays
# untouched. The mirror is the one the machine already uses.
mkdir -p "$work/apt/lists/partial" "$work/src"
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
printf 'deb-src %s bookworm main\n' "$mirror" >"$work/apt/sources.list"
apt=(-o Dir::Etc::sourcelist="$work/apt/sources.list" -o Dir::Etc::sourceparts=/dev/null
     -o Dir::State::Lists="$work/apt/lists")
apt-get "${apt[@]}" update -q
(cd "$work/src" && apt-get "${apt[@]}" source --download-only qtbase-opensource-src curl cpp-httplib)

# Qt's and curl's build scripts call the compilers by their plain target names.
mkdir -p "$work/bin"
for tool in gcc g++ cpp; do
    ln -sf "/usr/bin/x86_64-w64-mingw32-$tool-posix" "$work/bin/x86_64-w64-mingw32-$tool"
done
export PATH=$work/bin:$PATH
rm -rf "$kit"
mkdir -p "$kit"

# Qt: Core, Gui, Widgets and the rest of qtbase, shared, with the Windows platform plugin and
# the windowsvista style. Debian's source has no Wintab header, so tablet input is left out.
cd "$work/src"
rm -rf qtbase-everywhere-src-* && tar xJf qtbase-opensource-src_*.orig.tar.xz
qt=$(realpath qtbase-everywhere-src-*)
sed -i 's|#if QT_CONFIG(tabletevent)|#if 0 // no Wintab header in this source|' \
    "$qt/src/plugins/platforms/windows/qwindowscontext.cpp"
perl -0pi -e 's/qtConfig\(tabletevent\) \{.*?\n\}\n//s' "$qt/src/plugins/platforms/windows/windows.pri"
rm -rf "$work/qt-build" && mkdir -p "$work/qt-build" && cd "$work/qt-build"
"$qt/configure" -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- -prefix "$kit/qt5" \
    -opensource -confirm-license -release -shared -strip -silent -nomake examples -nomake tests \
    -no-opengl -no-dbus -no-icu -no-openssl -no-direct2d -no-freetype -no-fontconfig \
    -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-harfbuzz \
    -no-feature-sql -no-sql-sqlite -no-sql-odbc -no-sql-mysql -no-sql-psql
make -j"$(nproc)"
make install

# libcurl as a DLL: plain HTTP for the WebDriver wire on loopback, and HTTPS through Schannel,
# Windows' own TLS, for the driver download (no OpenSSL and no certificate bundle to ship).
cd "$work/src"
rm -rf curl-*/ && tar xzf curl_*.orig.tar.gz
rm -rf "$work/curl-build" && mkdir -p "$work/curl-build" && cd "$work/curl-build"
"$work"/src/curl-*/configure --host=x86_64-w64-mingw32 --prefix="$kit/curl" --enable-shared --disable-static \
    --with-schannel --without-zlib --without-brotli --without-zstd --without-libpsl --without-libidn2 \
    --without-nghttp2 --disable-ldap --disable-ldaps --disable-rtsp --disable-dict --disable-telnet \
    --disable-tftp --disable-pop3 --disable-imap --disable-smtp --disable-gopher --disable-mqtt \
    --disable-ntlm --disable-manual --disable-docs
make -C lib -j"$(nproc)"
make -C lib install
make -C include install

# cpp-httplib's single header (Debian's binary package splits it into a Linux library) and
# nlohmann-json's headers with its CMake package.
cd "$work/src"
tar xJf cpp-httplib_*.orig.tar.xz
mkdir -p "$kit/httplib/include" "$kit/nlohmann/include" "$kit/nlohmann/share/cmake" "$kit/mingw/bin"
cp "$(find . -path '*cpp-httplib*/httplib.h' | head -n 1)" "$kit/httplib/include/"
cp -r /usr/include/nlohmann "$kit/nlohmann/include/"
cp -r /usr/share/cmake/nlohmann_json "$kit/nlohmann/share/cmake/"

# The MinGW runtime every program built with the kit loads.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll \
    "$kit/mingw/bin/"
x86_64-w64-mingw32-strip --strip-unneeded "$kit"/mingw/bin/*.dll "$kit"/curl/bin/*.dll

cp "$project/packaging/windows/toolchain.cmake" "$kit/"
tar -C "$work" -cJf "$out" quenvara-windows-kit
echo "wrote $out"
