#!/usr/bin/env bash
# Installs what is missing, builds both programs and runs every test.
# Three lanes side by side, each with its own virtual displays and Wine
# prefixes: the marker, the updater, and the updater's Windows build under
# Wine (updater/scripts/test-windows.sh; the first time on a machine it
# builds the Windows libraries from Debian's sources first, at a lowered
# priority). Every line is prefixed with the lane it comes from. First the
# C++ sources' layout is checked. After the marker's and the updater's
# suites a test interrupts runs of that program and checks that nothing they
# started is left.
# Artefacts (screenshots, logs) land in artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Sources laid out as .clang-format says (a few seconds).
layout=0
bash scripts/check-format.sh || layout=1

# lane NAME: runs one lane's tests (for a program, then the interrupt
# test), its lines prefixed; they are also kept in
# artifacts/NAME/test-output.log.
lane() {
    set -o pipefail
    mkdir -p "artifacts/$1"
    {
        local status=0
        if [ "$1" = windows ]; then
            # At a lowered priority: the marker's tests under Wine time
            # real input and screen updates.
            nice -n 10 bash updater/scripts/test-windows.sh || status=1
        else
            bash "$1/scripts/test.sh" || status=1
            /usr/bin/python3 scripts/tests/interrupt_test.py "$1" || status=1
        fi
        exit $status
    } 2>&1 | sed -u "s/^/$1 | /" | tee "artifacts/$1/test-output.log"
}

# report NAME: shown again at the end, where a long log is read first: what
# failed in a failed lane, or which tests of a passing lane failed once and
# then passed when run again.
report() {
    local log="artifacts/$1/test-output.log" what
    if [[ " ${failed[*]} " == *" $1 "* ]]; then
        what="FAILED; what failed"
    elif grep -qE '\*\*\*(Failed|Timeout|Exception)' "$log"; then
        what="passed, but these tests passed only when run again"
    else
        return 0
    fi
    echo "$1: $what (whole log in $log):"
    grep -E -A8 '\*\*\*(Failed|Timeout|Exception|Not Run)|FAIL! |: Failure$|tests FAILED|^[^|]*\| *(FAILED|Error|error):' \
        "$log" | head -n 120 || true
}

# Each lane is a job of its own, so that it sees an interrupt as a job in
# the foreground would (a background command of a script ignores SIGINT).
# The Wine prefix that both programs' tests copy is booted while they build.
started=$SECONDS
bash scripts/windows-deps.sh --print-prefix >/dev/null 2>&1 ||
    echo "The Windows libraries are not built on this machine yet: the windows lane builds them first, once" \
        "(about 50 minutes beside the other lanes on two processors; kept in ~/.cache/kelvo-windows-deps)."
set -m
bash scripts/lib/session.sh wine-template &
template=$!
lane marker &
marker=$!
lane updater &
updater=$!
lane windows &
windows=$!
set +m
interrupted=0
trap 'interrupted=130; kill -INT -- -$template -$marker -$updater -$windows 2>/dev/null || true' INT
trap 'interrupted=143; kill -TERM -- -$template -$marker -$updater -$windows 2>/dev/null || true' TERM

status=$layout
failed=()
# wait returns early when a signal arrives: wait again for the lane to end.
until wait $marker; do
    kill -0 $marker 2>/dev/null || { status=1; failed+=(marker); break; }
done
until wait $updater; do
    kill -0 $updater 2>/dev/null || { status=1; failed+=(updater); break; }
done
until wait $windows; do
    kill -0 $windows 2>/dev/null || { status=1; failed+=(windows); break; }
done
wait $template || true # a failed boot shows again, in the tests that need it
[ $interrupted -eq 0 ] || exit $interrupted
for lane in marker updater windows; do report $lane; done
echo "The three lanes took $((SECONDS - started)) s."
exit $status
