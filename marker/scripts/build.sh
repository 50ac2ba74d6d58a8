#!/usr/bin/env bash
# Cross-builds lumbra.exe, its test programs and its benchmark (64-bit)
# into build/marker/bin.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/marker
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S marker -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/marker/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j2
