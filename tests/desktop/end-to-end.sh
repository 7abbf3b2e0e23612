#!/usr/bin/env bash
# The standalone program end to end on a virtual X display, used the way a producer
# uses it: a vocal dragged in from another program, chops and the loop dragged out into
# it, PLAY and the gate grid clicked, the window closed and opened again on a small
# screen. The other program is the file-drag peer; xdotool moves the mouse.
#
#     end-to-end.sh PROGRAM PEER REFERENCE [VOICES]
#
# REFERENCE is stabwright_vocal_reference; VOICES a folder of voice recordings, whose
# singing-female.wav is the vocal when present (else a generated one). Exits 77
# (skipped) when a tool is missing; scripts/install-deps.sh installs them all.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/desktop-setup.sh"
program="${1:?usage: end-to-end.sh PROGRAM PEER REFERENCE [VOICES]}"
peer="${2:?}" reference="${3:?}" voices="${4:-}"

if tool="$(missing_desktop_tool)"; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
fi

make_scratch_home
choose_vocal "$voices" "$reference" || exit 1
"$reference" "$vocal" >"$work/expected" || { echo "the reference run failed"; exit 1; }

status=0
on_display 150 1600x1024x24 bash "$here/drag-session.sh" "$program" "$peer" "$vocal" "$work/expected" "$work" || status=1
if [ "$status" -eq 0 ]; then
    on_display 90 1024x600x24 bash "$here/small-screen-session.sh" "$program" "$work" || status=1
fi

if [ "$status" -ne 0 ]; then
    keep="$PWD/end-to-end-screens"
    rm -rf "$keep" && mkdir -p "$keep"
    for image in "$work"/*.ppm; do
        [ -f "$image" ] && pnmtopng "$image" >"$keep/$(basename "$image" .ppm).png" 2>/dev/null
    done
    cp "$work"/*.log "$keep/" 2>/dev/null
    echo "screenshots and logs kept in $keep"
fi
exit "$status"
