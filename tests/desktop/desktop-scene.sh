# The scene of the desktop sessions: the standalone program's window, where its editor
# lies on the screen and where the editor's parts lie in it, and the peer window
# beside it that plays the file manager and the host. Sourced after desktop-kit.sh.

# The editor's parts in the content's own 960 x 732 pixels, as the content panel lays
# them out: x y width height.
content_width=960
content_height=732
vocal_strip=(16 64 928 86)
loop_play=(164 458 52 26)
loop_wav_chip=(224 458 92 26)
loop_strip=(28 492 274 212)
gate_play=(636 458 64 26)
gate_grid=(500 646 274 30)

# The peer's window, left of where the program's window opens, centred on a
# 1600 x 1024 screen.
peer_bounds=(40 300 200 200)
peer_centre=(140 400)

# Pad I (0-15) of the 4 x 4 grid of 98 x 59 cells at (16, 172).
pad_rect() {
    echo $((16 + 98 * ($1 % 4))) $((172 + 59 * ($1 / 4))) 98 59
}

# Gate step I (0-15): the inside of its cell in the grid, clear of the cell's outline
# and of the accent dot at its centre.
gate_step_rect() {
    echo $((gate_grid[0] + ($1 * 274) / 16 + 4)) $((gate_grid[1] + 4)) 8 8
}

# Starts the program with its output in LOG and waits for its window: its screen
# position and size are then in WINDOW (x y width height). Given the size of the editor
# in it, sets EDITOR_X and EDITOR_Y, the editor's top left on the screen: JUCE's window
# draws its own title bar above the editor and a frame of one thickness around both.
# Then waits for JUCE's splash in the editor's bottom right corner (2 s shown, 2 s
# fading) to be gone. The program's id is in $program_pid.
start_stabwright() {
    local program="$1" log="$2" found
    EDITOR_WIDTH="$3"
    EDITOR_HEIGHT="$4"
    start_program "$log" "$program"
    program_pid=$started_pid
    found="$(find_window Stabwright 30)" || return 1
    read -r -a WINDOW <<<"$found"
    local frame=$(((WINDOW[2] - EDITOR_WIDTH) / 2))
    EDITOR_X=$((WINDOW[0] + frame))
    EDITOR_Y=$((WINDOW[1] + WINDOW[3] - frame - EDITOR_HEIGHT))
    sleep 5
}

# Starts the peer program PEER offering the file OFFER and writing the paths dropped on
# it to RECORD, with its output in LOG.
start_peer() {
    start_program "$4" "$1" --bounds "$(IFS=,; echo "${peer_bounds[*]}")" --offer "$2" --record "$3"
    find_window "Stabwright file drag peer" 20 >/dev/null
}

# Clicks the close button at the right of the window's title bar (found by
# start_stabwright) and waits up to 15 s for the program to end; its status is then in
# $ended_status.
close_stabwright() {
    click_at $((WINDOW[0] + WINDOW[2] - 19)) $((WINDOW[1] + 17))
    wait_for_exit "$program_pid" 15
}

# Screen position of the content point (CX, CY).
screen_point() {
    awk -v cx="$1" -v cy="$2" -v x="$EDITOR_X" -v y="$EDITOR_Y" -v s="$EDITOR_WIDTH" -v c="$content_width" '
        BEGIN { s /= c; printf "%d %d\n", x + int (cx * s + 0.5), y + int (cy * s + 0.5) }'
}

# Screen rectangle of the content rectangle (X Y W H), for count_colour.
screen_rect() {
    local left top right bottom
    read -r left top <<<"$(screen_point "$1" "$2")"
    read -r right bottom <<<"$(screen_point $(($1 + $3)) $(($2 + $4)))"
    echo "$left" "$top" $((right - left)) $((bottom - top))
}

# Screen position of the centre of the content rectangle (X Y W H).
screen_centre() {
    screen_point $(($1 + $3 / 2)) $(($2 + $4 / 2))
}

# Drags from the centre of the content rectangle (X Y W H) onto the peer.
drag_to_peer() {
    drag_mouse $(screen_centre "$@") "${peer_centre[@]}"
}

# Drags the peer's offered file onto the vocal strip.
drop_vocal_from_peer() {
    drag_mouse "${peer_centre[@]}" $(screen_centre "${vocal_strip[@]}")
}

# The orange of a loaded pad's number, counted in the number's corner of pad I.
pad_number_ink() {
    local image="$1" x y
    read -r x y _ _ <<<"$(pad_rect "$2")"
    count_colour "$image" $(screen_rect $((x + 6)) $((y + 6)) 20 14) f5793a 60
}

# Waits up to SECONDS until pad 01 shows its number in orange, taking screenshot after
# screenshot; the last one stays in IMAGE.
wait_for_loaded_pads() {
    local image="$1" seconds="$2" waited=0
    while :; do
        take_screenshot "$image"
        [ "$(pad_number_ink "$image" 0)" -gt 0 ] && return 0
        [ "$waited" -ge $((seconds * 2)) ] && return 1
        sleep 0.5
        waited=$((waited + 1))
    done
}

# The 16 gate steps as a screenshot shows them: 1 for a lit (orange) step, 0 for one
# that is off, as one word.
gate_steps_shown() {
    local image="$1" step states="" rect
    for step in $(seq 0 15); do
        read -r -a rect <<<"$(screen_rect $(gate_step_rect "$step"))"
        if [ "$(count_colour "$image" "${rect[@]}" f5793a 40)" -gt $((rect[2] * rect[3] / 2)) ]; then
            states+=1
        else
            states+=0
        fi
    done
    echo "$states"
}

