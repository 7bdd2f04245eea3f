#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, with a window manager (JUCE's
# windows need one: without it the first window dies of an X error), then ends
# both. Each call picks a free display, so tests can run side by side.
# Usage: run_under_xvfb.sh <program> [arguments...]
set -uo pipefail

work="$(mktemp -d "${TMPDIR:-/tmp}/quivera-xvfb.XXXXXX")"
xvfb_pid=""
wm_pid=""

cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The window manager keeps its settings under HOME: never the real user's.
# (Test programs make their own temporary HOME for the plug-in's files.)
mkdir -p "$work/home"
export HOME="$work/home"

# Xvfb writes the number of the display it took to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!

for _ in $(seq 1 200); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done

if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!

# The window manager is ready once it announces the desktops it manages.
for _ in $(seq 1 200); do
    xdotool get_num_desktops >/dev/null 2>&1 && break
    sleep 0.05
done

"$@"
status=$?
exit "$status"
