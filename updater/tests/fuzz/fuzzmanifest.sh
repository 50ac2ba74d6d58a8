#!/usr/bin/env bash
# Fuzzes the manifest reader with libFuzzer under the address and
# undefined-behaviour sanitizers, starting from hostile seeds (deep nesting,
# many elements and attributes, long names, invalid UTF-8, entities, patches).
# Prints how many inputs were tried; fails on any crash, leak or hang.
# Usage: fuzzmanifest.sh WORK_FOLDER SECONDS
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
release=$here/../../release
work=$1 seconds=$2
command -v clang++ >/dev/null || { echo "clang++ not installed"; exit 77; }
mkdir -p "$work/seeds" "$work/corpus" "$work/crashes"

fuzzer=$work/manifestreader_fuzz
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$release" $(pkg-config --cflags Qt5Core) \
  "$here/manifestreader_fuzz.cpp" "$release/manifestreader.cpp" "$release/manifest.cpp" \
  $(pkg-config --libs Qt5Core) -o "$fuzzer"

# Seeds: a real manifest and the shapes an attacker would try first.
repeat() { local i; for ((i = 0; i < $2; i++)); do printf '%s' "$1"; done; }
seeds=$work/seeds
printf '<?xml version="1.0" encoding="UTF-8"?>\n<fileList>\n    <entry dir="[2.2.9]">\n        <file>\n            <name>download.exe</name>\n            <size>65536</size>\n            <sha256>%064d</sha256>\n        </file>\n    </entry>\n</fileList>\n' 0 >"$seeds/manifest.xml"
{ printf '<fileList><entry dir="[1]">'; repeat '<x>' 5000; repeat '</x>' 5000; printf '</entry></fileList>'; } >"$seeds/deep-unknown.xml"
printf '<fileList><entry dir="[1]"><file><name>a</name><size>9</size><sha256>%064d</sha256><patch><from>%064d</from><name>a.from-0000000000000000.zpatch</name><size>3</size><sha256>%064d</sha256></patch></file></entry></fileList>' 0 1 2 >"$seeds/patch.xml"
{ printf '<fileList><entry dir="[1]"><file><patch>'; repeat '<patch><file><from>' 3000; printf '</fileList>'; } >"$seeds/deep-patch.xml"
{ printf '<fileList>'; repeat '<entry><file>' 100; printf '</fileList>'; } >"$seeds/deep-rows.xml"
{ printf '<fileList><entry dir="[1]">'; repeat '<file><name>a</name><size>1</size></file>' 3000; printf '</entry></fileList>'; } >"$seeds/many-files.xml"
{ printf '<fileList><entry dir="[1]"><file '; for i in $(seq 1 1200); do printf 'a%d="1" ' "$i"; done; printf '/></entry></fileList>'; } >"$seeds/many-attributes.xml"
{ printf '<fileList><entry dir="[1]"><file><name>'; head -c 60000 /dev/zero | tr '\0' n; printf '</name></file></entry></fileList>'; } >"$seeds/long-name.xml"
printf '<fileList><entry dir="[\xff\xfe]"><file><name>\xc3(\xed\xa0\x80</name></file></entry></fileList>' >"$seeds/invalid-utf8.xml"
printf '<?xml version="1.0"?><!DOCTYPE fileList [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY x SYSTEM "file:///etc/passwd">]><fileList><entry dir="&d;"><file><name>&x;</name></file></entry></fileList>' >"$seeds/entities.xml"

log=$work/fuzz.log
status=0
(cd "$work/crashes" && ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -max_total_time="$seconds" -max_len=262144 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work/corpus" "$seeds") >"$log" 2>&1 || status=$?
tried=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
echo "Manifest reader fuzzed for ${seconds} s: ${tried:-0} inputs tried (log: $log)"
if [ $status -ne 0 ]; then
  grep -E 'ERROR|SUMMARY|timeout|crash-|leak' "$log" | head -20
  exit 1
fi
