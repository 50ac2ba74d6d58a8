#!/usr/bin/env bash
# The updater's Windows lane: the Windows libraries (scripts/windows-deps.sh:
# built once, then taken from its cache), the Windows build and its tests
# under Wine (updater/scripts/test.sh updater-windows), then dist/windows/
# with its import check (scripts/windows-dist.sh), and the copied
# download.exe run by cmd under Wine with --version (into a pipe), --help and
# an unknown option (on cmd's console). Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/windows-deps.sh
status=0
bash updater/scripts/test.sh updater-windows "$@" || status=1
# check_command_line WHERE WHAT EXPECTED_EXIT PATTERN ARGUMENTS...:
# download.exe of dist/windows run by cmd under Wine, as a user types it:
# WHERE "console" is cmd in a terminal (script(1)), the program's text on
# cmd's console (its drawing sequences taken out), "redirected" its text
# into a pipe.
check_command_line() {
    local where=$1 what=$2 expected=$3 pattern=$4 printed exit=0 command
    shift 4
    command=(wine cmd /c "$(winepath_of dist/windows/download.exe)" "$@")
    if [ "$where" = console ]; then
        command=(env TERM=dumb script -qefc "$(printf '%q ' "${command[@]}")" /dev/null)
    fi
    printed=$(bash scripts/lib/session.sh wine build/updater-windows/dist-check "${command[@]}" 2>&1 |
        tr -d '\r' | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g') || exit=$?
    if [ "$exit" -eq "$expected" ] && [[ $printed =~ $pattern ]]; then
        echo "dist/windows/download.exe $what from cmd under Wine ($where): exit code $exit, $(head -n 1 <<<"$printed")"
    else
        echo "dist/windows/download.exe $what from cmd under Wine ($where): exit code $exit (not $expected), printed: $printed" >&2
        status=1
    fi
}

winepath_of() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\'; }

if bash scripts/windows-dist.sh; then
    check_command_line redirected --version 0 '^download [0-9]' --version
    check_command_line console --help 0 'Options:.*--close-when-done' --help
    check_command_line console --bogus 4 "Unknown option 'bogus'" --bogus
else
    status=1
fi
exit $status
