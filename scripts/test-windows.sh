#!/usr/bin/env bash
# Builds the Windows zip and the Windows test programs, then checks them under Wine on a
# virtual X server, each in a throwaway Wine prefix:
#   unit tests      the tests that need no browser, the job object's with a Windows-built
#                   stand-in driver that starts a child;
#   driver fetch    the browser's version from a stand-in chrome.exe's version resource, and
#                   the driver fetched over HTTPS from a local stand-in index (a Linux program,
#                   built here) into the cache;
#   zip, no driver  the zip unpacked into a fresh prefix starts, and with no Chrome and no
#                   chromedriver.exe reports the start-up failure (no Debian advice) and exits
#                   non-zero; with no Chrome there is no version to fetch a driver for, so
#                   it sends no request anywhere;
#   window          the program aimed at the fake web client shows its window, with the Linux
#                   chromedriver offered as chromedriver.exe, and ends within seconds when closed;
#   send run        messages (and a file) reach the fake web client through the Linux driver
#                   and browser, in order.
# Wine cannot end the Linux processes a Windows program starts, so this script ends them: every
# process it starts carries a tag in its environment. Prints "N passed, M failed" at the end
# and exits non-zero on any failure. --screenshot also writes docs/windows-wine.png.
# --part units runs only the unit tests, and --part rest the others: the unit tests start no
# browser, so CI runs them beside the browser passes rather than between them.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" != --under-display ]]; then
    screenshot=0 part=all
    while (( $# )); do
        case "$1" in
            --screenshot) screenshot=1 ;;
            --part) part=${2:-bad}; (( $# > 1 )) && shift ;;
            *) part=bad ;;
        esac
        shift
    done
    if [[ $part != all && $part != units && $part != rest ]]; then
        echo "usage: scripts/test-windows.sh [--screenshot] [--part units|rest]" >&2
        exit 2
    fi
    scripts/package-windows.sh --tests
    scripts/install-deps.sh --tests --screenshot --windows
    display=(xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24")
    # The unit tests need no browser, nor the Linux test tree.
    [[ $part == units ]] && exec "${display[@]}" "$0" --under-display "$screenshot" "$part"
    # The driver index stand-in serves HTTPS from Linux: the Windows cpp-httplib has no TLS.
    cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
    cmake --build build-tests --target driver_index_stand_in --parallel 2
    # One browser suite at a time on a machine.
    exec flock --close /tmp/quenvara-browser.lock "${display[@]}" "$0" --under-display "$screenshot" "$part"
fi
screenshot="${2:-0}" part="${3:-all}"

root=$PWD
build=$root/build-mingw
kit=$(sed -n 's/^QUENVARA_WINDOWS_KIT:[A-Z]*=//p' "$build/CMakeCache.txt")
work=$(mktemp -d /tmp/quenvara-wine.XXXXXX)
tag=$(basename "$work")
export QUENVARA_WINE_TAG=$tag WINEDEBUG=-all
export WINEPATH="$kit/qt5/bin;$kit/curl/bin;$kit/mingw/bin"
export QT_PLUGIN_PATH="$kit/qt5/plugins"
passed=0 failed=0
failures=()

# Ends the processes this run started that Wine cannot: found by the tag in their environment.
end_linux_leftovers() {
    local pid ended=0
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}; pid=${pid%/environ}
        [[ $pid == "$$" ]] && continue
        if tr '\0' '\n' 2>/dev/null <"$environ" | grep -qx "QUENVARA_WINE_TAG=$tag" \
            && tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qE 'chromedriver|chrom(e|ium)'; then
            kill -9 "$pid" 2>/dev/null && ended=$((ended + 1))
        fi
    done
    (( ended == 0 )) || echo "(ended $ended Linux browser processes that Wine left behind)"
}
finish() {
    for prefix in "$work"/prefix-*; do
        [[ -d "$prefix" ]] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
    end_linux_leftovers
    rm -rf "$work"
}
trap finish EXIT

check() { # check NAME RESULT
    if [[ "$2" == 0 ]]; then
        passed=$((passed + 1)); echo "PASS  $1"
    else
        failed=$((failed + 1)); failures+=("$1"); echo "FAIL  $1"
    fi
}

# A QtTest program under Wine; its report is written to a file and printed from there.
qtest() { # qtest NAME [ENV=VALUE...] [TEST_FUNCTION...]
    local name=$1 rc=0 vars=() functions=()
    shift
    for arg in "$@"; do
        if [[ $arg == *=* ]]; then vars+=("$arg"); else functions+=("$arg"); fi
    done
    (cd "$build/tests" && env "${vars[@]}" timeout 600 wine "$name.exe" "${functions[@]}" -o "$work/$name.txt,txt" \
        >/dev/null 2>&1) || rc=$?
    echo "== $name (status $rc)"
    cat "$work/$name.txt" 2>/dev/null || echo "(no report)"
    end_linux_leftovers
    check "$name" "$rc"
}

# Waits up to $2 seconds for file $1 to contain $3.
wait_for() {
    for _ in $(seq 1 $(($2 * 10))); do
        grep -q "$3" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

export WINEPREFIX=$work/prefix-tests
echo "== Wine prefix set-up"
wineboot -i >/dev/null 2>&1 || true

# The suites that start no browser.
unit_tests() {
    echo "== unit tests"
    for name in test_page_contract test_numbers_file test_profile_folder test_send_plan test_send_decision test_journal \
        test_pacing test_table_files test_recipients test_group_header test_send_history test_error_box \
        test_sending_hours test_message_variants test_driver_lifetime_windows; do
        qtest "$name" QT_QPA_PLATFORM=minimal
    done
    # Only the formats: without Debian's id_ID locale, Wine makes Unix file names ASCII in this run.
    echo "== workbooks under an Indonesian Windows locale: its separators and short forms"
    # A Wine server still running from the runs before keeps their locale: this run starts its own.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    qtest test_table_files QT_QPA_PLATFORM=minimal LC_ALL=id_ID.UTF-8 showsNumberFormats underIndonesianLocale
}

# The fetch over HTTPS, the send run and the window through the Linux driver and browser, the zip.
other_checks() {
    echo "== the driver fetched over HTTPS from the stand-in index"
    # Its zip holds the Windows-built stand-in driver, which names the stand-in chrome.exe's version.
    coproc INDEX { exec "$root/build-tests/tests/driver_index_stand_in" "$build/tests/stand_in_driver_windows.exe" \
        120.0.6099.109 2>&1; }
    read -r index_address index_ca <&"${INDEX[0]}"
    qtest test_driver_fetch_windows QT_QPA_PLATFORM=minimal "QUENVARA_TEST_DRIVER_INDEX=$index_address $index_ca"
    grep -q "PASS   : TestDriverFetchWindows::fetchedOverHttpsAndCached" "$work/test_driver_fetch_windows.txt" \
        || check "the fetch over HTTPS ran (not skipped)" 1
    exec {INDEX[1]}>&-
    wait "$INDEX_PID" 2>/dev/null || true

    # The Linux driver, offered to the Windows programs as chromedriver.exe.
    mkdir -p "$work/driver" "$work/files"
    ln -s "$(command -v chromedriver)" "$work/driver/chromedriver.exe"

    echo "== send run through the Linux driver and browser"
    qtest test_send_run_windows "WINEPATH=$WINEPATH;$work/driver" "QUENVARA_TEST_PROFILE=$work/profile-send" \
        "QUENVARA_TEST_FILES=$work/files"

    echo "== the window, aimed at the fake web client"
    mkdir -p "$work/window"
    cp "$build/tests/quenvara_with_fake_web_client.exe" "$work/window/"
    ln -s "$(command -v chromedriver)" "$work/window/chromedriver.exe"
    cp packaging/icon.png "$work/window/"
    (cd "$work/window" && exec wine quenvara_with_fake_web_client.exe --profile "$work/profile-window" --demo \
        >"$work/window.out" 2>&1) &
    program=$!
    rc=0
    wait_for "$work/window.out" 90 ready || rc=1
    check "window shown with the Linux driver beside it" "$rc"
    if [[ $rc == 0 ]]; then
        sleep 2
        window=$(xdotool search --name '^Quenvara$' | head -n 1 || true)
        if [[ -n "$window" ]]; then
            eval "$(xdotool getwindowgeometry --shell "$window")"
            import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$work/window.png"
            [[ "$screenshot" == 1 ]] && cp "$work/window.png" "$root/docs/windows-wine.png" && echo "wrote docs/windows-wine.png"
        fi
        # Closed as Windows closes it (WM_CLOSE), it ends within seconds although Wine cannot end
        # the Linux driver.
        start=$(date +%s)
        wine taskkill /im quenvara_with_fake_web_client.exe >/dev/null 2>&1 || true
        rc=1
        for _ in $(seq 1 150); do
            kill -0 "$program" 2>/dev/null || { rc=0; break; }
            sleep 0.1
        done
        echo "closed after $(( $(date +%s) - start )) s"
        check "window closed: the program ends within 15 s" "$rc"
    fi
    kill -9 "$program" 2>/dev/null || true
    end_linux_leftovers

    echo "== the zip in a fresh prefix, without a driver"
    mkdir -p "$work/zip"
    unzip -q "$root/dist/quenvara-windows-x64.zip" -d "$work/zip"
    export WINEPREFIX=$work/prefix-zip
    wineboot -i >/dev/null 2>&1 || true
    # Only what the zip holds: no kit folders, no plugin path.
    (cd "$work/zip/quenvara" && exec env -u QT_PLUGIN_PATH WINEPATH= wine quenvara.exe >"$work/zip.out" 2>&1) &
    program=$!
    rc=0
    wait_for "$work/zip.out" 60 "chromedriver.exe was not found beside Quenvara or on PATH" || rc=1
    cat "$work/zip.out"
    grep -q "no Chrome was found" "$work/zip.out" || rc=1
    ! grep -q "apt-get" "$work/zip.out" || { echo "Debian advice shown to a Windows user"; rc=1; }
    # The message box is closed as a user closes it; the program then exits with status 1.
    sleep 1
    wine taskkill /im quenvara.exe >/dev/null 2>&1 || true
    status=0
    for _ in $(seq 1 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    wait "$program" || status=$?
    echo "exit status $status"
    [[ $status != 0 && $status -lt 128 ]] || rc=1
    check "zip: starts, names the missing browser and driver, exits non-zero" "$rc"
}

if [[ $part != rest ]]; then unit_tests; fi
if [[ $part != units ]]; then other_checks; fi

echo
for name in "${failures[@]}"; do echo "failed: $name"; done
echo "Windows checks under Wine: $passed passed, $failed failed"
(( failed == 0 ))
