#!/usr/bin/env bash
# Starts the standalone program under a virtual X display and checks that it shows a
# window titled "Stabwright" and is still running a few seconds later; then ends it
# by its process id. Needs xvfb, xauth and x11-utils. Every wait is bounded, and the
# program runs without an audio device (JUCE's standalone then plays nowhere).
set -u

program="${1:?usage: standalone-smoke.sh <path to the Stabwright program>}"
[ -x "$program" ] || { echo "not built: $program"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A home of its own, so the run never touches the user's device settings.
export HOME="$work"
export XDG_CONFIG_HOME="$work/config"

session='
    program="$1"; log="$2"
    source "$3"
    "$program" >"$log" 2>&1 &
    pid=$!
    started=$SECONDS

    window=""
    while [ -z "$window" ] && [ $((SECONDS - started)) -lt 20 ] && kill -0 "$pid" 2>/dev/null; do
        sleep 0.5
        window="$(xwininfo -root -tree 2>/dev/null | grep -m1 "\"Stabwright\"")"
    done

    # Give it a few seconds with its window open before looking again.
    while [ $((SECONDS - started)) -lt 4 ]; do sleep 0.5; done

    status=0
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        echo "the program ended by itself with status $?"
        status=1
    elif [ -z "$window" ]; then
        echo "no window titled Stabwright"
        xwininfo -root -tree 2>/dev/null | head -20
        status=1
    else
        echo "running after $((SECONDS - started)) s with window:$window"
    fi

    stop_program "$pid"

    [ "$status" -eq 0 ] || cat "$log"
    exit "$status"
'

timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$session" smoke "$program" "$work/program.log" \
    "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../desktop/desktop-kit.sh"
