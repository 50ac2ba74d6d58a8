#!/usr/bin/env bash
# Reads the product version of every version fixture through the Windows
# version-information functions under Wine, then has the portable reader's
# test compare its own results with them. Run in the
# wine session of scripts/lib/session.sh.
# Usage: windowsversions.sh WINE_FOLDER QUERY_EXE FIXTURES_DIR READER_TEST
set -euo pipefail
wine_folder=$1 query=$2 fixtures=$3 reader_test=$4

results=$wine_folder/windows-versions.tsv
cd "$fixtures"
files=(*.exe notaprogram.txt missing.exe)
wine "$query" "${files[@]}" >"$results" </dev/null 2>/dev/null
echo "Windows functions under Wine:"
sed 's/^/  /' "$results"

WINDOWS_VERSIONS_FILE=$results "$reader_test" sameAsWindowsFunctions
