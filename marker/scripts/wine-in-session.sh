#!/usr/bin/env bash
# CTest's emulator for the marker's test programs: runs one under Wine in
# the marker session that CTest gave the test (scripts/lib/session.sh).
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/session.sh"
session_enter_slot
exec wine "$@"
