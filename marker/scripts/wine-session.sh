# Sourced by the marker's scripts: a private Wine prefix under build/marker
# with Wine's 1280 x 800 virtual desktop, run on a virtual X display of our
# own when none is given (or always with LUMBRA_OWN_DISPLAY=1), and one
# persistent wineserver for the whole session. wine_session_stop undoes it.
#
# Wine's helper processes keep stdout/stderr open until the wineserver
# exits, so everything started here has its standard streams redirected.

# start_x_server <file> <command...>: starts an X server that writes its
# display number to descriptor 3, waits for it and exports DISPLAY; the
# server's process id is left in X_SERVER_PID.
start_x_server() {
    local file=$1
    shift
    : >"$file"
    "$@" 3>"$file" >/dev/null 2>&1 </dev/null &
    X_SERVER_PID=$!
    local waited=0
    until [ -s "$file" ]; do
        sleep 0.1
        waited=$((waited + 1))
        if [ $waited -gt 100 ]; then
            echo "$1 did not start" >&2
            return 1
        fi
    done
    export DISPLAY=":$(head -n1 "$file")"
}

# wine_prefix_prepare <registry file>: makes $WINEPREFIX once, with the
# settings of the given registry file.
wine_prefix_prepare() {
    if [ ! -f "$WINEPREFIX/.lumbra-ready" ]; then
        echo "Preparing the Wine prefix $WINEPREFIX (once)..."
        wineboot -u >/dev/null 2>&1 </dev/null
        wineserver -w
        wine regedit /S "$1" >/dev/null 2>&1 </dev/null
        wineserver -w
        touch "$WINEPREFIX/.lumbra-ready"
    fi
}

wine_session_start() {
    local root=$1
    export WINEPREFIX="$root/build/marker/wineprefix"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export TMPDIR="$root/build/marker/tmp"
    mkdir -p "$WINEPREFIX" "$TMPDIR"

    WINE_SESSION_XVFB_PID=""
    if [ -z "${DISPLAY:-}" ] || [ "${LUMBRA_OWN_DISPLAY:-0}" = 1 ]; then
        start_x_server "$TMPDIR/xvfb-display" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp
        WINE_SESSION_XVFB_PID=$X_SERVER_PID
    fi

    wine_prefix_prepare "$root/marker/scripts/wine-desktop.reg"
    # Wine links the user's shell folders (Pictures, ...) to the Linux home
    # folder: the programs run here get real folders inside the prefix.
    local folder
    for folder in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos}; do
        if [ -L "$folder" ]; then
            rm -f "$folder" && mkdir -p "$folder"
        fi
    done
    # A server left over from an interrupted run would serve a dead display.
    wineserver -k >/dev/null 2>&1 </dev/null || true
    wineserver -p >/dev/null 2>&1 </dev/null
    # The first windowed program starts the virtual desktop's explorer, which
    # then stays for the session: start it here, with no streams to hold.
    wine regedit /S "$root/marker/scripts/wine-desktop.reg" >/dev/null 2>&1 </dev/null
}

# Sets Wine's display scale (96 = 100 %) for every process started from now
# on: Wine reads it once per process, and its desktop keeps what it read, so
# the session's wineserver and desktop are restarted.
wine_session_set_dpi() {
    local dpi=$1
    local scale="$TMPDIR/display-scale.reg"
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' \
        "$dpi" >"$scale"
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >/dev/null 2>&1 </dev/null
    wineserver -k >/dev/null 2>&1 </dev/null || true
    wineserver -w >/dev/null 2>&1 </dev/null || true
    wineserver -p >/dev/null 2>&1 </dev/null
    # A windowed program with no streams to hold starts the desktop again.
    wine regedit /S "$scale" >/dev/null 2>&1 </dev/null
}

wine_session_stop() {
    wineserver -k >/dev/null 2>&1 </dev/null || true
    if [ -n "${WINE_SESSION_XVFB_PID:-}" ]; then
        kill "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
        wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
    fi
}
