#!/usr/bin/env bash
# Benchmark, not a test: `download` against curl on the same local servers (FTP and HTTPS),
# for one 256 MiB file and for 500 files of 4 KiB. Prints wall times, their
# ratio and the updater's peak memory next to the size of the largest file.
# Needs about 1 GiB of free disk space below build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${UPDATER_BUILD_DIR:-$PWD/build/updater}
cmake -S updater -B "$build" >/dev/null
cmake --build "$build" -j2 --target download manifest-tool >/dev/null
mkdir -p "$build/bench-tmp"
BENCH_TMP=$build/bench-tmp /usr/bin/python3 updater/bench/bench.py "$build/download" "$build/manifest-tool" "$@"
