# One session on a virtual display of 1600 x 1024, run by end-to-end.sh under xvfb-run:
# a vocal dragged in from the peer, pads, chip and strip dragged out onto it, the loop
# PLAY button and a gate step clicked, and the program closed by its close button.
#
#     bash drag-session.sh PROGRAM PEER VOCAL EXPECTED WORK
#
# EXPECTED holds the reference lengths ("pad I SAMPLES", "loop SAMPLES"). The session
# writes WORK/frame (the window's width and height beyond the editor's) and
# WORK/gate-steps (the steps after the click) for the next session, and its
# screenshots as WORK/*.ppm.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/desktop-kit.sh"
source "$here/desktop-scene.sh"
program="$1" peer="$2" vocal="$3" expected="$4" work="$5"
drops="$work/drops.txt"
trap stop_started_programs EXIT

expected_samples() {
    awk -v what="$1" -v pad="${2:-}" '$1 == what && (pad == "" || $2 == pad) { print $NF }' "$expected"
}

# Drags from the content rectangle (X Y W H) onto the peer and checks the one file that
# arrives: a 24-bit stereo WAV of SAMPLES frames in the program's export folder FOLDER.
check_drag_out() {
    local what="$1" folder="$2" samples="$3"; shift 3
    local before path shape
    before="$(line_count "$drops")"
    drag_to_peer "$@"
    path="$(wait_for_new_line "$drops" "$before")"
    check "$what reaches the peer" test -n "$path"
    check "$what is a file in the exports' $folder folder: $path" is_export_in "$folder" "$path"
    shape="$(wav_shape "$path")"
    check "$what is a 24-bit stereo WAV of $samples frames (found: $shape)" test "$shape" = "2 24 $samples"
}

is_export_in() {
    [[ "$2" == "$HOME/Documents/Stabwright/$1/"* && -f "$2" ]]
}

# The pink of a lit button in the content rectangle (X Y W H) of the screenshot IMAGE.
lit_pixels() {
    count_colour "$1" $(screen_rect "${@:2}") ef45a0 30
}

start_stabwright "$program" "$work/program.log" 960 732 || exit 1
echo "$((WINDOW[2] - EDITOR_WIDTH)) $((WINDOW[3] - EDITOR_HEIGHT))" >"$work/frame"
start_peer "$peer" "$vocal" "$drops" "$work/peer.log" || exit 1
park_mouse
take_screenshot "$work/empty.ppm"

# 1. A vocal dragged from the peer onto the vocal strip: analysed, chopped, on the pads.
drop_vocal_from_peer
park_mouse
check "the pads load within 30 s of the drop" wait_for_loaded_pads "$work/loaded.ppm" 30 || exit 1
loaded_pads=" $(awk '$1 == "pad" { printf "%s ", $2 }' "$expected")"
for pad in $(seq 0 15); do
    ink="$(pad_number_ink "$work/loaded.ppm" "$pad")"
    check "pad $((pad + 1)) shows no orange number before the drop" test "$(pad_number_ink "$work/empty.ppm" "$pad")" -eq 0
    if [[ "$loaded_pads" == *" $pad "* ]]; then
        check "pad $((pad + 1)) is loaded: its number is orange" test "$ink" -gt 0
    else
        check "pad $((pad + 1)) stays empty" test "$ink" -eq 0
    fi
done
# Chop markers: orange at 0.28 over the strip, in a band below the strip's drips.
markers=(16 124 928 14)
check "the vocal strip has no chop markers before the drop" test "$(count_colour "$work/empty.ppm" $(screen_rect "${markers[@]}") 4f271a 12)" -eq 0
check "the vocal strip marks the chops" test "$(count_colour "$work/loaded.ppm" $(screen_rect "${markers[@]}") 4f271a 12)" -gt 20
# The status line: light text in the pill at the strip's top left.
status=(32 67 600 15)
check "the vocal strip has no status line before the drop" test "$(count_colour "$work/empty.ppm" $(screen_rect "${status[@]}") a09098 50)" -lt 10
check "the vocal strip shows a status line" test "$(count_colour "$work/loaded.ppm" $(screen_rect "${status[@]}") a09098 50)" -gt 60

# 2. Pad 01, the LOOP WAV chip and the loop strip dragged out onto the peer.
check_drag_out "pad 01's drag" Chops "$(expected_samples pad 0)" $(pad_rect 0)
check_drag_out "the LOOP WAV chip's drag" Loops "$(expected_samples loop)" "${loop_wav_chip[@]}"
check_drag_out "the loop strip's drag" Loops "$(expected_samples loop)" "${loop_strip[@]}"

# 3. The loop PLAY button lights, the gate's stays dark.
click_at $(screen_centre "${loop_play[@]}")
park_mouse
take_screenshot "$work/playing.ppm"
check "the loop PLAY button is dark before the click" test "$(lit_pixels "$work/loaded.ppm" "${loop_play[@]}")" -lt 20
check "the loop PLAY button is lit" test "$(lit_pixels "$work/playing.ppm" "${loop_play[@]}")" -gt 600
check "the gate PLAY button stays dark" test "$(lit_pixels "$work/playing.ppm" "${gate_play[@]}")" -lt 20

# 4. A click on gate step 3 flips that step and no other.
steps_before="$(gate_steps_shown "$work/playing.ppm")"
click_at $(screen_centre $(gate_step_rect 2))
park_mouse
take_screenshot "$work/gate.ppm"
steps_after="$(gate_steps_shown "$work/gate.ppm")"
flipped="${steps_before:0:2}$((1 - ${steps_before:2:1}))${steps_before:3}"
check "a click on gate step 3 flips it alone ($steps_before became $steps_after)" test "$steps_after" = "$flipped"
echo "$steps_after" >"$work/gate-steps"

# 5. The close button ends the program by itself, with status 0, its state saved.
check "the program ends after its close button is clicked" close_stabwright
check "the program ends with status 0" test "${ended_status:-1}" -eq 0
check "the program saved its state on closing" grep -q filterState "$HOME/.config/Stabwright.settings"

[ "$failures" -eq 0 ]
