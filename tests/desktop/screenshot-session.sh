# The README's screenshot: the editor with a vocal loaded, dragged in from the peer as
# a producer would, cut from a virtual display of 1600 x 1024. Run by
# scripts/screenshot.sh under xvfb-run.
#
#     bash screenshot-session.sh PROGRAM PEER VOCAL OUT.png
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/desktop-kit.sh"
source "$here/desktop-scene.sh"
program="$1" peer="$2" vocal="$3" out="$4"
work="$(mktemp -d)"
trap 'stop_started_programs; rm -rf "$work"' EXIT

start_stabwright "$program" "$work/program.log" "$content_width" "$content_height" || exit 1
start_peer "$peer" "$vocal" "$work/drops.txt" "$work/peer.log" || exit 1
drop_vocal_from_peer
park_mouse
wait_for_loaded_pads "$work/loaded.ppm" 30 || { echo "the vocal did not load"; exit 1; }
pamcut -left "$EDITOR_X" -top "$EDITOR_Y" -width "$EDITOR_WIDTH" -height "$EDITOR_HEIGHT" "$work/loaded.ppm" |
    pnmtopng -compression 9 >"$out" 2>/dev/null
