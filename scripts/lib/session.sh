#!/usr/bin/env bash
# Test sessions for both programs: the one place that starts a virtual X
# display, prepares a Wine prefix, makes a runtime folder or runs a test
# server for a script or a test. Each piece is waited for until it is ready,
# and everything a session started is stopped when it ends: after the
# command, after a failure, or on an interrupt (INT, TERM, HUP).
#
# As a command, a named session around one command:
#   bash scripts/lib/session.sh <session> COMMAND [ARGUMENTS...]
#     marker        the marker's tests: two sessions side by side ("a" and
#                   "b"), each an Xvfb of 1280 x 800, a prefix with Wine's
#                   virtual desktop (build/marker/wineprefix, ...-b) and one
#                   persistent wineserver. COMMAND runs in "a"; a test that
#                   CTest gives a slot ("sessions" in marker/tests/sessions.json)
#                   runs in that one (session_enter_slot).
#     monitors      the marker on three monitors: a nested Xephyr with three
#                   Xinerama heads (the left one at negative coordinates)
#                   inside an Xvfb, the prefix build/marker/wineprefix-monitors
#                   with Wine outside its virtual desktop
#     compositing   the marker's per-pixel alpha as it shows: an Xvfb of
#                   1280 x 800 with the Composite extension and the picom
#                   compositing manager, the prefix
#                   build/marker/wineprefix-compositing with Wine outside its
#                   virtual desktop (Wine blends per-pixel alpha only there)
#     display       an Xvfb of 1024 x 768 (the updater's start-up test)
#     updater-windows  the updater's Windows build under Wine: an Xvfb of
#                   1024 x 768, the prefix build/updater-windows/wineprefix,
#                   one wineserver, and updater/tests/serverbroker.py, which
#                   starts the test servers for the Windows test programs
#                   (its port in UPDATER_SERVER_BROKER_PORT)
#     wine FOLDER   console programs and batch files under Wine, no display:
#                   the prefix FOLDER/prefix (exits with 77, "skipped", when
#                   Wine is not installed)
#   bash scripts/lib/session.sh wine-template
#                   only makes the prefix every prefix is copied from
#   COMMAND runs with DISPLAY, WINEPREFIX, TMPDIR, ... set for it; the
#   session exits with its status.
#
# Sourced, the session_* functions compose other sessions (the demos and
# benchmarks):
#   source scripts/lib/session.sh
#   session_begin                  # from here on, the end of the script stops everything
#   session_display 1024x768x24    # exports DISPLAY
#   session_marker own             # or: a display, prefix and wineserver as for the tests
#   session_ftp_server ROOT USER PASSWORD [OPTION...]  # sets SESSION_FTP_PORT
#                                  # (e.g. --tls explicit --state DIR: FTPS)
#   session_vsftpd_server ROOT STATE USER PASSWORD explicit|implicit  # as root: vsftpd's
#                                  # FTPS with TLS session reuse required, a local
#                                  # account USER made for it; sets SESSION_VSFTPD_PORT
#   session_web_server ROOT STATE USER PASSWORD  # nginx, HTTP and HTTPS with HTTP/2;
#                                  # sets SESSION_HTTP_PORT, SESSION_HTTPS_PORT
#   session_proxy_server http|socks5 STATE [USER PASSWORD]  # tinyproxy or dante;
#                                  # sets SESSION_PROXY_PORT
#   session_runtime_dir FOLDER     # exports XDG_RUNTIME_DIR
#   session_adopt PID              # a process of the caller's, stopped with the session
#   session_run COMMAND...
#
# Wine's helper processes keep inherited stdout/stderr open until their
# wineserver exits, so every Wine tool started here has its streams
# redirected; wineserver leaves our process group, so it is stopped by its
# prefix (wineserver -k), the rest by process (group). The servers started
# here also end when the session's shell dies without its traps (SIGKILL,
# as CTest ends a test past its time-out): they get SIGTERM from the kernel
# when their parent goes (setpriv --pdeathsig).

SESSION_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
SESSION_PIDS=()        # servers we started, stopped last to first
SESSION_PREFIXES=()    # Wine prefixes whose wineserver we started,
SESSION_PREFIX_TMPDIRS=() # and their TMPDIR (Wine finds a server through both)
SESSION_COMMAND=""     # process group of the command run by session_run
SESSION_STATE=""       # a private folder for the session's small files

# Stops everything when the script ends, however it ends.
session_begin() {
    SESSION_STATE=$(mktemp -d "${TMPDIR:-/tmp}/session.XXXXXX")
    trap session_end EXIT
    trap 'session_interrupted 130' INT
    trap 'session_interrupted 143' TERM
    trap 'session_interrupted 129' HUP
}

session_interrupted() {
    trap '' INT TERM HUP
    session_end
    trap - EXIT
    exit "$1"
}

# True while a process of the group is still running (zombies do not count).
session_group_running() {
    local pid state
    for pid in $(pgrep -g "$1" 2>/dev/null); do
        state=$(ps -o stat= -p "$pid" 2>/dev/null) || continue
        case $state in Z*) ;; *) return 0 ;; esac
    done
    return 1
}

# Ends a process group: TERM, up to 10 s to finish, then KILL.
session_stop_group() {
    local group=$1 waited=0
    kill -TERM -- "-$group" 2>/dev/null || return 0
    while session_group_running "$group" && [ $waited -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -KILL -- "-$group" 2>/dev/null || true
}

session_stop_process() {
    local pid=$1 waited=0
    kill -TERM "$pid" 2>/dev/null || return 0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

session_end() {
    local status=$? i
    trap '' INT TERM HUP # a second interrupt must not leave half of it running
    if [ -n "$SESSION_COMMAND" ]; then
        session_stop_group "$SESSION_COMMAND"
        SESSION_COMMAND=""
    fi
    for i in "${!SESSION_PREFIXES[@]}"; do
        WINEPREFIX=${SESSION_PREFIXES[$i]} TMPDIR=${SESSION_PREFIX_TMPDIRS[$i]} \
            wineserver -k >/dev/null 2>&1 </dev/null || true
    done
    SESSION_PREFIXES=()
    SESSION_PREFIX_TMPDIRS=()
    for ((i = ${#SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        session_stop_process "${SESSION_PIDS[$i]}"
    done
    SESSION_PIDS=()
    [ -n "$SESSION_STATE" ] && rm -rf "$SESSION_STATE"
    SESSION_STATE=""
    trap - INT TERM HUP
    return $status
}

# Runs a command to its end and returns its status. From a terminal it runs
# in the foreground (a debugger can read the keyboard; Ctrl-C reaches it);
# otherwise in a process group of its own, so that an interrupt of the
# session stops the command with everything it started.
session_run() {
    if [ -t 0 ]; then
        "$@"
        return
    fi
    set -m
    "$@" &
    SESSION_COMMAND=$!
    set +m
    local status=0
    wait "$SESSION_COMMAND" || status=$?
    SESSION_COMMAND=""
    return $status
}

# session_adopt PID: a process started by the caller, stopped with the session.
session_adopt() {
    SESSION_PIDS+=("$1")
}

# session_runtime_dir FOLDER: a private XDG runtime folder (Qt wants 0700).
session_runtime_dir() {
    mkdir -p "$1"
    chmod 700 "$1"
    export XDG_RUNTIME_DIR=$1
}

# session_x_server COMMAND...: starts an X server that writes its display
# number to descriptor 3 once it accepts clients (-displayfd 3), so that
# parallel sessions never pick the same display; exports DISPLAY.
session_x_server() {
    local file waited=0
    file=$(mktemp "$SESSION_STATE/display.XXXXXX")
    setpriv --pdeathsig TERM "$@" 3>"$file" >/dev/null 2>&1 </dev/null &
    local pid=$!
    SESSION_PIDS+=("$pid")
    until [ -s "$file" ]; do
        if ! kill -0 "$pid" 2>/dev/null || [ $waited -gt 200 ]; then
            echo "$1 did not start" >&2
            return 1
        fi
        sleep 0.05
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n1 "$file")"
}

# session_display WIDTHxHEIGHTxDEPTH: a virtual display (Xvfb) of our own.
session_display() {
    session_x_server Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp
}

# session_wine_template: the prefix every session's prefix starts as a copy
# of (build/wine-template). Booting a prefix (wineboot) takes half a minute
# of CPU; a copy, a second or two. Made once, by whichever session or script
# comes first (a lock makes the others wait); scripts/test.sh has it made
# while the programs build.
session_wine_template() {
    local template=$SESSION_REPO/build/wine-template
    mkdir -p "$SESSION_REPO/build"
    (
        flock 9
        [ ! -f "$template/.session-ready" ] || exit 0
        echo "Preparing the Wine prefix template $template (once)..." >&2
        rm -rf "$template" "$template.tmp"
        mkdir -p "$template" "$template.tmp"
        chmod 700 "$template"
        export WINEPREFIX=$template TMPDIR=$template.tmp WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        unset DISPLAY WAYLAND_DISPLAY
        # wineserver is not in our process group: stop it when interrupted.
        trap 'wineserver -k >/dev/null 2>&1 </dev/null || true; exit 130' INT TERM HUP
        wineboot -u >/dev/null 2>&1 </dev/null
        wineserver -w
        rm -rf "$template.tmp"
        touch "$template/.session-ready"
    ) 9>"$SESSION_REPO/build/wine-template.lock"
}

# session_wine PREFIX [REGISTRY_FILE]: the one recipe for a Wine prefix,
# served from TMPDIR (which the caller has set).
# Made once (a copy of the template above); at every session start the registry file is
# applied again (a changed setting takes effect at the next run), Wine's
# links from the shell folders to the Linux home folder are replaced by
# real folders inside the prefix, and one persistent wineserver serves the
# whole session (a program then starts in 0.15 s instead of 1.5 s). With a
# display and a registry file, this also starts the prefix's desktop
# process, so that no test program's streams are held by it.
session_wine() {
    local prefix=$1 registry=${2:-}
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    chmod 700 "$WINEPREFIX"
    # A server left over from an interrupted run would serve a dead display.
    wineserver -k >/dev/null 2>&1 </dev/null || true
    SESSION_PREFIXES+=("$WINEPREFIX")
    SESSION_PREFIX_TMPDIRS+=("$TMPDIR")
    if [ ! -f "$WINEPREFIX/.session-ready" ]; then
        session_wine_template
        rm -rf "$WINEPREFIX"
        cp -a "$SESSION_REPO/build/wine-template" "$WINEPREFIX"
    fi
    local folder
    for folder in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos}; do
        if [ -L "$folder" ]; then
            rm -f "$folder" && mkdir -p "$folder"
        fi
    done
    wineserver -p >/dev/null 2>&1 </dev/null
    if [ -n "$registry" ]; then
        wine regedit /S "$registry" >/dev/null 2>&1 </dev/null
    fi
}

# session_wine_restart: restarts the session's wineserver (and desktop), for
# settings Wine reads once per process, such as the display scale.
session_wine_restart() {
    local registry=$1
    wineserver -k >/dev/null 2>&1 </dev/null || true
    wineserver -w >/dev/null 2>&1 </dev/null || true
    wineserver -p >/dev/null 2>&1 </dev/null
    # A windowed program with no streams to hold starts the desktop again.
    wine regedit /S "$registry" >/dev/null 2>&1 </dev/null
}

# session_server NAME SCRIPT ARGUMENTS...: one of the test servers
# (updater/tests/*.py) on 127.0.0.1, each on a free port of its own that it
# prints on its first line; sets SESSION_PORTS to that line. The servers
# are our own processes: never the system services their packages install.
session_server() {
    local name=$1 script=$2 fifo=$SESSION_STATE/$1-ports
    shift 2
    mkfifo "$fifo"
    # The interpreter that sees Debian's pyftpdlib.
    setpriv --pdeathsig TERM /usr/bin/python3 "$SESSION_REPO/updater/tests/$script" "$@" >"$fifo" 2>/dev/null </dev/null &
    SESSION_PIDS+=("$!")
    read -r -t 30 SESSION_PORTS <"$fifo" || { echo "The $name server did not start" >&2; return 1; }
    rm -f "$fifo"
}

# session_ftp_server ROOT USER PASSWORD [OPTION...]: the test FTP server
# (updater/tests/ftpserver.py; "--tls explicit|implicit --state DIR" for
# FTPS); sets SESSION_FTP_PORT.
session_ftp_server() {
    local root=$1 user=$2 password=$3
    shift 3
    session_server ftp ftpserver.py --root "$root" --user "$user" --password "$password" "$@"
    SESSION_FTP_PORT=$SESSION_PORTS
}

# session_vsftpd_server ROOT STATE USER PASSWORD explicit|implicit: vsftpd
# (updater/tests/vsftpdserver.py, as root: it makes the local account USER,
# removed again when it stops; its CA in STATE/ca.pem); sets
# SESSION_VSFTPD_PORT.
session_vsftpd_server() {
    session_server vsftpd vsftpdserver.py --root "$1" --state "$2" --user "$3" --password "$4" --tls "$5"
    SESSION_VSFTPD_PORT=$SESSION_PORTS
}

# session_web_server ROOT STATE USER PASSWORD: the test web server
# (updater/tests/webserver.py: nginx, HTTPS with HTTP/2, its CA in
# STATE/ca.pem); sets SESSION_HTTP_PORT and SESSION_HTTPS_PORT.
session_web_server() {
    session_server web webserver.py --root "$1" --state "$2" --user "$3" --password "$4"
    read -r SESSION_HTTP_PORT SESSION_HTTPS_PORT <<<"$SESSION_PORTS"
}

# session_proxy_server http|socks5 STATE [USER PASSWORD]: a test proxy
# (updater/tests/proxyserver.py: tinyproxy with Basic authentication, or
# dante); sets SESSION_PROXY_PORT.
session_proxy_server() {
    local account=()
    [ $# -lt 4 ] || account=(--user "$3" --password "$4")
    session_server proxy proxyserver.py --kind "$1" --state "$2" "${account[@]}"
    SESSION_PROXY_PORT=$SESSION_PORTS
}

# The named sessions.

# session_marker [own|given] [a|b]: "given" keeps the display in $DISPLAY
# when there is one (the demo shows the marker on the user's screen).
session_marker() {
    local build=$SESSION_REPO/build/marker suffix=""
    [ "${2:-a}" = a ] || suffix=-$2
    export TMPDIR=$build/tmp$suffix
    mkdir -p "$TMPDIR"
    if [ "${1:-own}" = own ] || [ -z "${DISPLAY:-}" ]; then
        session_display 1280x800x24
    fi
    session_wine "$build/wineprefix$suffix" "$SESSION_REPO/marker/scripts/wine-desktop.reg"
}

# The marker's tests, two at a time: sessions "b" and "a", each one's
# environment kept in $SESSION_SLOTS/<name>.env; "a" stays in force here.
session_marker_slots() {
    export SESSION_SLOTS=$SESSION_STATE
    local slot name
    for slot in b a; do
        session_marker own "$slot"
        for name in DISPLAY WINEPREFIX TMPDIR WINEDEBUG WINEDLLOVERRIDES; do
            printf 'export %s=%q\n' "$name" "${!name}"
        done >"$SESSION_SLOTS/$slot.env"
    done
}

# In a test that CTest runs with a slot of the resource "sessions"
# (CTEST_RESOURCE_GROUP_0_SESSIONS="id:b,slots:1"): that session's
# environment. Without a slot, the environment stays as it is.
session_enter_slot() {
    local slot=${CTEST_RESOURCE_GROUP_0_SESSIONS:-}
    [ -n "$slot" ] || return 0
    slot=${slot#id:}
    slot=${slot%%,*}
    if [ ! -f "${SESSION_SLOTS:-}/$slot.env" ]; then
        echo "No marker session \"$slot\": run the tests through scripts/lib/session.sh marker" >&2
        return 1
    fi
    source "$SESSION_SLOTS/$slot.env"
}

session_monitors() {
    local build=$SESSION_REPO/build/marker
    export TMPDIR=$build/tmp-monitors
    mkdir -p "$TMPDIR"
    session_display 3400x900x24
    session_x_server Xephyr -origin 1024,0 -screen 1280x800x24 -origin 0,0 -screen 1024x768x24 \
        -origin 2304,0 -screen 1024x768x24 +xinerama -extension RANDR -ac -displayfd 3 -nolisten tcp
    session_wine "$build/wineprefix-monitors" "$SESSION_REPO/marker/scripts/wine-monitors.reg"
}

session_compositing() {
    local build=$SESSION_REPO/build/marker waited=0
    export TMPDIR=$build/tmp-compositing
    mkdir -p "$TMPDIR"
    session_x_server Xvfb -displayfd 3 -screen 0 1280x800x24 +extension Composite -nolisten tcp
    setpriv --pdeathsig TERM picom --backend xrender --no-vsync --config /dev/null >/dev/null 2>&1 </dev/null &
    SESSION_PIDS+=("$!")
    # picom's own window shows once it composites.
    until xwininfo -root -children 2>/dev/null | grep -q '"picom"'; do
        if [ $waited -gt 200 ]; then
            echo "picom did not start" >&2
            return 1
        fi
        sleep 0.05
        waited=$((waited + 1))
    done
    session_wine "$build/wineprefix-compositing" "$SESSION_REPO/marker/scripts/wine-monitors.reg"
}

session_updater_windows() {
    local build=$SESSION_REPO/build/updater-windows
    export TMPDIR=$build/tmp
    mkdir -p "$TMPDIR"
    session_display 1024x768x24
    session_wine "$build/wineprefix" "$SESSION_REPO/updater/tests/windows-session.reg"
    session_server broker serverbroker.py
    export UPDATER_SERVER_BROKER_PORT=$SESSION_PORTS
}

session_wine_console() {
    local folder
    folder=$(mkdir -p "$1" && cd "$1" && pwd) # Wine takes an absolute prefix only
    command -v wine >/dev/null && command -v wineserver >/dev/null || { echo "wine not installed"; exit 77; }
    unset DISPLAY WAYLAND_DISPLAY
    export TMPDIR=$folder/tmp
    mkdir -p "$TMPDIR"
    session_wine "$folder/prefix"
}

session_main() {
    local name=${1:-}
    shift || true
    case $name in
        marker) session_begin; session_marker_slots ;;
        monitors) session_begin; session_monitors ;;
        compositing) session_begin; session_compositing ;;
        display) session_begin; session_display 1024x768x24 ;;
        updater-windows) session_begin; session_updater_windows ;;
        wine-template) session_wine_template; exit 0 ;;
        wine)
            local folder=$1
            shift
            session_begin
            session_wine_console "$folder"
            ;;
        *)
            echo "usage: session.sh marker|monitors|compositing|display|updater-windows|wine FOLDER COMMAND [ARGUMENTS...] | wine-template" >&2
            exit 2
            ;;
    esac
    [ $# -gt 0 ] || { echo "session.sh: no command to run" >&2; exit 2; }
    session_run "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    session_main "$@"
fi
