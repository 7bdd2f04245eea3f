#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, with a window manager (JUCE's
# windows need one: without it the first window dies of an X error), then ends
# both. Each call takes a free display of its own, so tests can run side by side.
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

# A display number well away from :0, which JUCE falls back to when DISPLAY is
# unset: programs running beside this one without a display must not find ours.
start_xvfb() {
    local display
    for _ in $(seq 1 50); do
        display=$(( 100 + RANDOM % 900 ))
        [ -e "/tmp/.X${display}-lock" ] && continue

        Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!

        for _ in $(seq 1 200); do
            if [ -S "/tmp/.X11-unix/X$display" ]; then
                export DISPLAY=":$display"
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done

        # Taken by a neighbour in the meantime, or too slow: try another number.
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=""
    done
    return 1
}

if ! start_xvfb; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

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
