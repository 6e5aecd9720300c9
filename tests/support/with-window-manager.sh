#!/bin/sh
# Runs a test program on a virtual X screen of its own under a real window manager, so that its
# windows get their frames as on a desktop: later than they are placed. Exits 77, which CTest
# shows as skipped, where Xvfb or openbox is not installed (packages xvfb and openbox).
set -u
for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed; windows framed by a window manager are not tested"
        exit 77
    fi
done

dir=$(mktemp -d)
server=""
manager=""
cleanup() {
    [ -n "$manager" ] && kill "$manager" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait
    rm -rf "$dir"
}
trap cleanup EXIT

# Waits up to ten seconds for a file to have something in it.
waitFor() {
    tries=0
    while [ ! -s "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -gt 100 ] && return 1
        sleep 0.1
    done
}

# The server picks a free display and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
if ! waitFor "$dir/display"; then
    echo "Xvfb did not start:"
    cat "$dir/server.log"
    exit 1
fi
DISPLAY=:$(cat "$dir/display")
export DISPLAY

# openbox runs the startup command once it manages the screen.
HOME=$dir openbox --sm-disable --startup "sh -c 'echo up >$dir/managed'" >"$dir/manager.log" 2>&1 &
manager=$!
if ! waitFor "$dir/managed"; then
    echo "openbox did not start:"
    cat "$dir/manager.log"
    exit 1
fi

# In a sanitized build: libxkbcommon-x11, which Qt's X11 plugin loads, gives strndup a buffer with
# its length and no NUL, as strndup allows; the strict string check would read on to a NUL and
# stop every run at start-up. Everything else stays checked.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0" QT_QPA_PLATFORM=xcb "$@"
