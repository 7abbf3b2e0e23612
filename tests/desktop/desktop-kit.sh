# Helpers for driving X programs under a virtual display: processes ended by their
# ids, windows found by name, a mouse moved like a hand, screenshots read back as
# pixels, the shape of a WAV file, and checks that report themselves. Sourced by the
# desktop sessions; needs xdotool, x11-apps (xwd), netpbm and awk. Every wait is
# bounded.

started_pids=()

# Starts a program in the background with its output in LOG; its id is in $started_pid
# and is ended by stop_started_programs.
start_program() {
    local log="$1"; shift
    "$@" >"$log" 2>&1 &
    started_pid=$!
    started_pids+=("$started_pid")
}

# Asks a program to end, waits up to 5 s, then kills it.
stop_program() {
    local pid="$1"
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 20); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

stop_started_programs() {
    local pid
    for pid in "${started_pids[@]}"; do stop_program "$pid"; done
    started_pids=()
}

# Waits up to SECONDS for a process to end by itself; its exit status is then in
# $ended_status. Fails when it is still running.
wait_for_exit() {
    local pid="$1" seconds="$2" waited=0
    while kill -0 "$pid" 2>/dev/null; do
        [ "$waited" -ge $((seconds * 4)) ] && return 1
        sleep 0.25
        waited=$((waited + 1))
    done
    wait "$pid"
    ended_status=$?
}

# Waits up to SECONDS for a window whose name is exactly NAME and prints its screen
# position and size, the frame included: "X Y WIDTH HEIGHT".
find_window() {
    local name="$1" seconds="$2" id="" waited=0
    while [ -z "$id" ]; do
        [ "$waited" -ge $((seconds * 4)) ] && { echo "no window named '$name' after $seconds s" >&2; return 1; }
        sleep 0.25
        waited=$((waited + 1))
        id="$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1)"
    done
    xdotool getwindowgeometry --shell "$id" | awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }'
}

# Presses the left button at (X1, Y1), moves to (X2, Y2) in steps with pauses, so that a
# drag starts in the source and the X clients under the pointer see every position
# of the drag, and releases there. A drag source drops only once the target has
# answered a position, so the pointer rests on the target a while, moving a pixel
# back and forth, before the release.
drag_mouse() {
    local x1="$1" y1="$2" x2="$3" y2="$4" steps=24 i
    xdotool mousemove "$x1" "$y1"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    for i in $(seq 1 "$steps"); do
        xdotool mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
        sleep 0.05
    done
    for i in 1 0 1 0; do
        sleep 0.15
        xdotool mousemove $((x2 + i)) "$y2"
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.3
}

click_at() {
    xdotool mousemove "$1" "$2"
    sleep 0.2
    xdotool click 1
    sleep 0.3
}

# Moves the pointer out of the way, so that no hover shows in a screenshot.
park_mouse() {
    xdotool mousemove 0 0
    sleep 0.2
}

# The whole screen as a PPM file.
take_screenshot() {
    xwd -root -silent | xwdtopnm >"$1" 2>/dev/null
}

# Counts the pixels of the rectangle (X, Y, W, H) of a PPM screenshot whose red, green
# and blue each lie within TOLERANCE (0-255) of the colour RRGGBB.
count_colour() {
    local image="$1" x="$2" y="$3" w="$4" h="$5" colour="$6" tolerance="$7"
    pamcut -left "$x" -top "$y" -width "$w" -height "$h" "$image" | pnmtoplainpnm |
        awk -v r=$((16#${colour:0:2})) -v g=$((16#${colour:2:2})) -v b=$((16#${colour:4:2})) -v t="$tolerance" '
            function off(v, want) { v = v * 255 / maxval - want; return v < 0 ? -v : v }
            {
                for (i = 1; i <= NF; i++) {
                    token++
                    if (token == 4) maxval = $i
                    if (token <= 4) continue
                    channel[k++] = $i
                    if (k == 3) {
                        if (off(channel[0], r) <= t && off(channel[1], g) <= t && off(channel[2], b) <= t) n++
                        k = 0
                    }
                }
            }
            END { print n + 0 }'
}

# Prints "CHANNELS BITS FRAMES" of an uncompressed WAV file; fails when the file is not
# one, or when its data chunk runs past the end of the file.
wav_shape() {
    local file="$1"
    [ -f "$file" ] || { echo "no file $file"; return 1; }
    head -c 4096 "$file" | od -An -v -t u1 | awk -v size="$(stat -c %s "$file")" '
        function text(at) { return sprintf ("%c%c%c%c", b[at], b[at + 1], b[at + 2], b[at + 3]) }
        function le(at, bytes,    v, i) { v = 0; for (i = bytes - 1; i >= 0; i--) v = v * 256 + b[at + i]; return v }
        { for (i = 1; i <= NF; i++) b[n++] = $i }
        END {
            if (text(0) != "RIFF" || text(8) != "WAVE") { print "not a RIFF WAVE file"; exit 1 }
            for (at = 12; at + 8 <= n; at += 8 + chunk + chunk % 2) {
                chunk = le(at + 4, 4)
                if (text(at) == "fmt ") { format = le(at + 8, 2); channels = le(at + 10, 2); bits = le(at + 22, 2) }
                if (text(at) == "data") {
                    if (format != 1 && format != 65534) { print "not PCM (format " format ")"; exit 1 }
                    if (at + 8 + chunk > size) { print "data runs past the end of the file"; exit 1 }
                    print channels, bits, chunk / (channels * bits / 8)
                    exit 0
                }
            }
            print "no data chunk"; exit 1
        }'
}

failures=0

# Runs a check given as a command and reports it as "ok - WHAT" or "FAIL - WHAT",
# counting the failures; fails with the check.
check() {
    local what="$1"; shift
    if "$@"; then
        echo "ok - $what"
    else
        echo "FAIL - $what"
        failures=$((failures + 1))
        return 1
    fi
}

# The number of lines of a file, 0 when it does not exist yet.
line_count() {
    if [ -f "$1" ]; then wc -l <"$1"; else echo 0; fi
}

# Waits up to 5 s for the file RECORD to grow past COUNT lines and prints its last line.
wait_for_new_line() {
    local record="$1" count="$2" waited=0
    while [ "$(line_count "$record")" -le "$count" ]; do
        [ "$waited" -ge 20 ] && return 1
        sleep 0.25
        waited=$((waited + 1))
    done
    tail -n 1 "$record"
}
