#!/usr/bin/env bash
# Checks the sources without changing them: which folder includes which (layers), clang-format
# (layout), clang-tidy (with the compile commands of build-lint) and cppcheck, over app/
# automation/ tests/ bench/. Runs every check, prints every finding, and exits non-zero if any
# check found something.
#   scripts/lint.sh            all four
#   scripts/lint.sh format     only the layers and the layout (fast)
set -euo pipefail
cd "$(dirname "$0")/.."

what="${1:-all}"
case "$what" in
    all | format) ;;
    *)
        echo "usage: scripts/lint.sh [format]" >&2
        exit 2
        ;;
esac

scripts/install-deps.sh --tests --lint
missing=()
for tool in clang-format clang-tidy cppcheck; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if (( ${#missing[@]} )); then
    echo "Missing: ${missing[*]} (Debian packages of the same names)" >&2
    exit 2
fi

folders=()
for folder in app automation tests bench; do
    [[ -d "$folder" ]] && folders+=("$folder")
done
mapfile -t sources < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

failed=()

echo "== layers"
# Each folder includes only the folders below it (docs/architecture.md): a folder and the
# includes it must not have.
layer_rules=(
    "automation/ app/"
    "automation/system/ automation/webdriver/ automation/driver/ automation/page/ automation/Settings.h"
    "automation/webdriver/ automation/driver/ automation/page/ automation/Settings.h"
    "automation/driver/ automation/page/ automation/Settings.h"
    "app/settings/ app/recipients/ app/list/ app/records/ app/decision/ app/workers/ app/window/"
    "app/recipients/ app/list/ app/records/ app/decision/ app/workers/ app/window/"
    "app/list/ app/records/ app/decision/ app/workers/ app/window/"
    "app/records/ app/decision/ app/workers/ app/window/"
    "app/decision/ app/workers/ app/window/"
    "app/workers/ app/window/"
)
layers_ok=true
for rule in "${layer_rules[@]}"; do
    read -r folder forbidden <<<"$rule"
    for target in $forbidden; do
        if grep -rnF --include='*.h' --include='*.cpp' "#include \"$target" "$folder"; then
            echo "  $folder must not include $target" >&2
            layers_ok=false
        fi
    done
done
$layers_ok || failed+=(layers)

echo "== clang-format"
clang-format --dry-run --Werror "${sources[@]}" || failed+=(clang-format)

if [[ "$what" == all ]]; then
    echo "== clang-tidy"
    # The moc output must exist before clang-tidy can follow the includes.
    cmake -S . -B build-lint -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        -DCMAKE_GLOBAL_AUTOGEN_TARGET=ON >/dev/null
    cmake --build build-lint --target autogen >/dev/null
    # Only the translation units of our folders that the build knows (not moc's).
    mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' | while read -r file; do
        grep -qF "\"$PWD/$file\"" build-lint/compile_commands.json && echo "$file"
    done)
    # A unit found clean before, unchanged, is not checked again (the cache is outside the clone).
    scripts/clang-tidy-cached.py build-lint "${units[@]}" || failed+=(clang-tidy)

    echo "== cppcheck"
    # QtTest's checking macros leave the test function on failure; cppcheck's Qt library has
    # them carry on, which makes every check after a QVERIFY look unguarded.
    qtest_cfg="$(mktemp --suffix=.cfg)"
    trap 'rm -f "$qtest_cfg"' EXIT
    cat >"$qtest_cfg" <<'EOF'
<?xml version="1.0"?>
<def format="2">
  <define name="QVERIFY(condition)" value="if (!(condition)) return"/>
  <define name="QVERIFY2(condition, message)" value="if (!(condition)) return"/>
  <define name="QCOMPARE(actual, expected)" value="if (!((actual) == (expected))) return"/>
  <define name="QFAIL(message)" value="return"/>
  <define name="QSKIP(statement)" value="return"/>
</def>
EOF
    # The first library to define a macro wins, so ours comes before Qt's.
    cppcheck --enable=warning,performance,portability --std=c++17 --language=c++ \
        --library="$qtest_cfg" --library=qt -I . --suppress=missingIncludeSystem --inline-suppr \
        --error-exitcode=1 --quiet --template='{file}:{line}: {severity}: {message} [{id}]' \
        "${folders[@]}" || failed+=(cppcheck)
fi

if (( ${#failed[@]} )); then
    echo "Findings from: ${failed[*]}" >&2
    exit 1
fi
echo "No findings."
