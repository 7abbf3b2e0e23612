# The second session, on a virtual display of 1024 x 600, run by end-to-end.sh under
# xvfb-run after drag-session.sh: the program opened again with the settings that the
# first session saved must fit its editor to the small screen and bring back the
# vocal and the gate steps.
#
#     bash small-screen-session.sh PROGRAM WORK
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/desktop-kit.sh"
source "$here/desktop-scene.sh"
program="$1" work="$2"
trap stop_started_programs EXIT

read -r frame_width frame_height <"$work/frame"
start_stabwright "$program" "$work/program-small.log" 787 600 || exit 1
editor_size="$((WINDOW[2] - frame_width)) x $((WINDOW[3] - frame_height))"
check "the editor comes up 787 x 600 (found $editor_size)" test "$editor_size" = "787 x 600" || exit 1
park_mouse
check "the saved vocal loads again within 30 s" wait_for_loaded_pads "$work/reopened.ppm" 30
steps="$(gate_steps_shown "$work/reopened.ppm")"
check "the gate steps come back as they were left ($steps)" test "$steps" = "$(cat "$work/gate-steps")"
check "the program ends after its close button is clicked" close_stabwright
check "the program ends with status 0" test "${ended_status:-1}" -eq 0

[ "$failures" -eq 0 ]
