#!/usr/bin/env bash
# Installs what is missing, builds both programs and runs every test.
# The two programs are built and tested side by side (the marker's tests
# use their own virtual display and Wine prefix, the updater's theirs);
# every line is prefixed with the program it comes from. First the C++
# sources' layout is checked. After each suite a
# test interrupts runs of that program and checks that nothing they started
# is left.
# Artefacts (screenshots, logs) land in artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Sources laid out as .clang-format says (a few seconds).
layout=0
bash scripts/check-format.sh || layout=1

# lane NAME: runs one program's tests, then the interrupt test, its lines prefixed.
lane() {
    set -o pipefail
    {
        local status=0
        bash "$1/scripts/test.sh" || status=1
        /usr/bin/python3 scripts/tests/interrupt_test.py "$1" || status=1
        exit $status
    } 2>&1 | sed -u "s/^/$1 | /"
}

# Each lane is a job of its own, so that it sees an interrupt as a job in
# the foreground would (a background command of a script ignores SIGINT).
# The Wine prefix that both programs' tests copy is booted while they build.
started=$SECONDS
set -m
bash scripts/lib/session.sh wine-template &
template=$!
lane marker &
marker=$!
lane updater &
updater=$!
set +m
interrupted=0
trap 'interrupted=130; kill -INT -- -$template -$marker -$updater 2>/dev/null || true' INT
trap 'interrupted=143; kill -TERM -- -$template -$marker -$updater 2>/dev/null || true' TERM

status=$layout
# wait returns early when a signal arrives: wait again for the lane to end.
until wait $marker; do
    kill -0 $marker 2>/dev/null || { status=1; echo "marker: FAILED"; break; }
done
until wait $updater; do
    kill -0 $updater 2>/dev/null || { status=1; echo "updater: FAILED"; break; }
done
wait $template || true # a failed boot shows again, in the tests that need it
[ $interrupted -eq 0 ] || exit $interrupted
echo "Both programs' tests took $((SECONDS - started)) s."
exit $status
