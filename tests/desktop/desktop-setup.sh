# What the scripts that start desktop sessions share: the tools the sessions need, a
# scratch home, the vocal to drag in, and a virtual display to run a session on.
# Sourced by end-to-end.sh and scripts/screenshot.sh.

desktop_tools=(xvfb-run xauth xdotool xwd xwdtopnm pamcut pnmtoplainpnm pnmtopng)

# Prints the first of the desktop tools that is not installed; fails when none is missing.
missing_desktop_tool() {
    local tool
    for tool in "${desktop_tools[@]}"; do
        command -v "$tool" >/dev/null || { echo "$tool"; return 0; }
    done
    return 1
}

# A scratch folder WORK, removed on exit, with a home of its own inside: clean settings
# for the program, and its exports land under it.
make_scratch_home() {
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    export HOME="$work/home"
    export XDG_CONFIG_HOME="$HOME/.config"
    mkdir -p "$HOME"
}

# Sets VOCAL: singing-female.wav of the folder VOICES when it is there, else a vocal
# that the reference program REFERENCE writes into WORK.
choose_vocal() {
    vocal="$1/singing-female.wav"
    if [ -z "$1" ] || [ ! -f "$vocal" ]; then
        vocal="$work/vocal.wav"
        "$2" --write-vocal "$vocal" || { echo "could not write the test vocal"; return 1; }
    fi
    echo "vocal: $vocal"
}

# Runs a command on a virtual display of the screen size SCREEN (WxHxDEPTH) for at most
# SECONDS. Each caller starts from a display number of its own, so parallel runs
# rarely race for one.
on_display() {
    timeout --kill-after=10 "$1" xvfb-run -a -n $((200 + $$ % 300)) -s "-screen 0 $2 -nolisten tcp" "${@:3}"
}
