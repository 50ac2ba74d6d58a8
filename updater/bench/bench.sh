#!/usr/bin/env bash
# Benchmark, not a test: `download` against curl on the same local servers (FTP and HTTPS),
# for one 256 MiB file and for 500 files of 4 KiB. Prints wall times, their
# ratio and the updater's peak memory next to the size of the largest file.
# Then updates by patch against whole files (patchbench.py): bytes sent and
# wall times for a changed 256 MiB file, also on a 100 Mbit/s link, and the
# private memory while a 1 GiB file is patched.
# Needs about 4 GiB of free disk space below build/.
# With --windows: the Windows rows instead (dist/windows/download.exe and
# curl.exe from scripts/windows-deps.sh, under Wine in the session
# updater-windows).
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "${1:-}" = --windows ]; then
    shift
    bash scripts/windows-dist.sh >/dev/null
    prefix=$(bash scripts/windows-deps.sh --print-prefix)
    (cd updater && cmake --preset updater >/dev/null && cmake --build --preset updater --target manifest-tool >/dev/null)
    mkdir -p build/updater-windows/bench-tmp
    exec env BENCH_TMP="$PWD/build/updater-windows/bench-tmp" WINEPATH="Z:$prefix/bin" \
        bash scripts/lib/session.sh updater-windows /usr/bin/python3 updater/bench/bench.py \
        "$PWD/dist/windows/download.exe" "$PWD/build/updater/manifest-tool" --wine "Z:$prefix/bin/curl.exe" "$@"
fi
build=$PWD/build/updater
(cd updater && cmake --preset updater >/dev/null && cmake --build --preset updater --target download manifest-tool >/dev/null)
mkdir -p "$build/bench-tmp"
# In a session: an interrupt stops the servers and updaters it started.
source scripts/lib/session.sh
session_begin
BENCH_TMP=$build/bench-tmp session_run /usr/bin/python3 updater/bench/bench.py "$build/download" "$build/manifest-tool" "$@"
BENCH_TMP=$build/bench-tmp session_run /usr/bin/python3 updater/bench/patchbench.py "$build/download" "$build/manifest-tool"
