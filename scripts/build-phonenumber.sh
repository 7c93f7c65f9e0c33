#!/usr/bin/env bash
# Builds Google's libphonenumber, its core library, static, from Debian's own source package, with
# RE2 for its regular expressions (as the Windows build has it), into Quenvara's cache, where the
# project's CMakeLists.txt finds it. Debian's binary package uses ICU's regular expressions, which
# read a list's numbers three times slower: 100,000 local numbers took 0.98 s to parse and check,
# against 0.29 s with RE2. Called by scripts/install-deps.sh; does nothing when the cache holds
# this build already (it is rebuilt when this recipe or a library it is compiled against changes).
#   scripts/build-phonenumber.sh
set -euo pipefail

cache="${XDG_CACHE_HOME:-$HOME/.cache}/quenvara"
dest=$cache/phonenumber
re2=$(g++ -print-file-name=libre2.a)
key=$({
    sha256sum <"$0"
    dpkg-query -W -f='${Package} ${Version}\n' libre2-dev libabsl-dev libprotobuf-dev libicu-dev
} | sha256sum | cut -c1-16)

mkdir -p "$cache"
exec 9>"$cache/phonenumber.lock" # one build at a time: CI's passes start together
flock 9
[[ -f "$dest/built-$key" ]] && exit 0

echo "Building libphonenumber with RE2 into $dest"
# A fixed folder, so that ccache knows the build again.
work=$cache/phonenumber-work
rm -rf "$work" && mkdir -p "$work/lists/partial"
trap 'rm -rf "$work"' EXIT

# Debian's source, through a sources list of our own so the machine's apt set-up stays untouched,
# from the mirror the machine already uses. apt checks what it fetches against the signed index.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | tr ' ' '\n' | grep -v security | head -n 1 || true)
[[ -n $mirror ]] || mirror=$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
. /etc/os-release
printf 'deb-src %s %s main\n' "${mirror:-http://deb.debian.org/debian}" "$VERSION_CODENAME" >"$work/sources.list"
apt=(-o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts=/dev/null
     -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User="$(id -un)")
apt-get "${apt[@]}" update -qq
(cd "$work" && apt-get "${apt[@]}" source -qq libphonenumber >/dev/null)
source=$(echo "$work"/libphonenumber-*/)

# 8.12.57's RE2 adapter does not compile as shipped: StringPiece is not in the global namespace
# of Debian's RE2, and one call has a stray parenthesis.
adapter=$source/cpp/src/phonenumbers/regexp_adapter_re2.cc
sed -i -e 's|^namespace i18n {$|using re2::StringPiece;\n\n&|' \
    -e 's|matched_string, NULL, NULL), NULL, NULL, NULL);|matched_string, NULL, NULL, NULL, NULL, NULL);|' "$adapter"
grep -q '^using re2::StringPiece;' "$adapter"

# RE2 static as well: its CMake then builds no shared library, which nothing here would use. Its
# CMake looks for gtest even when no test is built: it is pointed at a folder of the source.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$source/cpp" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/out" -DCMAKE_INSTALL_LIBDIR=lib \
    "${launcher[@]}" -DUSE_RE2=ON -DUSE_ICU_REGEXP=OFF -DUSE_BOOST=OFF -DRE2_LIB="$re2" \
    -DBUILD_GEOCODER=OFF -DREGENERATE_METADATA=OFF -DBUILD_TESTING=OFF \
    -DGTEST_INCLUDE_DIR="$source/cpp/test" -DGTEST_LIB=gtest >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" --target phonenumber --parallel "$(( $(nproc) < 2 ? $(nproc) : 2 ))" >/dev/null
cmake --install "$work/build" >/dev/null

# Its CMake package: the library and what it is linked with.
mkdir -p "$work/out/lib/cmake/libphonenumber"
cat >"$work/out/lib/cmake/libphonenumber/libphonenumber-config.cmake" <<EOF
# libphonenumber's core library, static, with RE2 regular expressions, as
# scripts/build-phonenumber.sh built it. Use:
#   find_package(libphonenumber CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE libphonenumber::phonenumber)
include(CMakeFindDependencyMacro)
find_dependency(absl)
find_dependency(Protobuf)
find_dependency(ICU COMPONENTS uc)
find_dependency(Threads)
if(NOT TARGET libphonenumber::phonenumber)
    get_filename_component(_phonenumber_prefix "\${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
    add_library(libphonenumber::phonenumber STATIC IMPORTED)
    set_target_properties(libphonenumber::phonenumber PROPERTIES
        IMPORTED_LOCATION "\${_phonenumber_prefix}/lib/libphonenumber.a"
        INTERFACE_INCLUDE_DIRECTORIES "\${_phonenumber_prefix}/include"
        INTERFACE_LINK_LIBRARIES
            "$re2;absl::node_hash_set;absl::strings;absl::synchronization;protobuf::libprotobuf;ICU::uc;Threads::Threads")
    unset(_phonenumber_prefix)
endif()
EOF
touch "$work/out/built-$key"
rm -rf "$dest" && mv "$work/out" "$dest"
