#!/usr/bin/env bash
# What the real game costs while it runs at its 100 frames per second in a virtual 24-bit X
# window with its default settings (no Config.ini), beside a sound server as a player's desktop
# has one (pulseaudio on a null sink, started here as this user's own process with a private
# runtime folder; its CPU is counted with the game's): the share of one core on the main menu,
# the base, the mission standing still, the window unmapped (minimised) and the mission walking,
# and walking again at --scale 3, each beside the floor it is compared with, measured in the
# same run (bare SDL programs woken every 10 ms, see bench/platform/PresentFloor.cpp): the idle
# floor (presents nothing) for the still screens and the minimised window, the present floor (a
# changing 640 x 480 RGB565 picture through SDL's software renderer) for walking, the scaled
# floor (a changing 1920 x 1440 picture in the window's format copied unscaled) for walking at
# scale 3. Then the peak resident memory of the session and when its first frame and first
# picture reached the window, beside a bare SDL program's first picture in a window of the
# same size.
#   bench/game/cpu.sh OUT_DIR [TOOLS_DIR]
# TOOLS_DIR holds present_floor and frame_clock.so (default: OUT_DIR/../bench/platform).
# RUNS (default 3) whole runs are made, one after another; each figure is their median, then
# the least and the most of them.
# Prints one line per figure: measure <TAB> median <TAB> target <TAB> unit <TAB> least <TAB>
# most; no target: an empty field. The game runs in a private copy of OUT_DIR (its Config.ini
# is not touched).
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
OUT=$(cd "${1:?usage: cpu.sh OUT_DIR [TOOLS_DIR]}" && pwd)
TOOLS=$(cd "${2:-$OUT/../bench/platform}" && pwd)
SECONDS_MEASURED=${CPU_SECONDS:-10}
RUNS=${RUNS:-3}

if [ -z "${GAME_IN_X:-}" ]; then
    for tool in Xvfb xdotool import; do
        command -v "$tool" >/dev/null || { echo "$tool is missing: CPU use not measured" >&2; exit 1; }
    done
    # Room for the window at scale 3.
    exec env GAME_IN_X=1 bash "$ROOT/tests/support/with-xvfb.sh" 2048x1536x24 bash "$0" "$OUT" "$TOOLS"
fi

WORK=$(mktemp -d)
SHOTS=$WORK/shots
mkdir -p "$SHOTS"
# shellcheck source=../../tests/e2e/xlib.sh
. "$ROOT/tests/e2e/xlib.sh"
FLOOR_PID=""
WALK_PID=""
IDLE_PID=""
SERVER_PID=""
stop_all() {
    [ -n "$WALK_PID" ] && kill "$WALK_PID" 2>/dev/null
    [ -n "$FLOOR_PID" ] && kill "$FLOOR_PID" 2>/dev/null
    [ -n "$IDLE_PID" ] && kill "$IDLE_PID" 2>/dev/null
    x_stop
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap stop_all EXIT

# The sound server, as a desktop session starts it: the user's own process, its socket in the
# user's runtime folder (here a private one), idle outputs suspended after 5 s. The programs
# started from here find it through XDG_RUNTIME_DIR.
start_sound_server() {
    command -v pulseaudio >/dev/null || { echo "pulseaudio is missing: measured without a sound server" >&2; return; }
    export XDG_RUNTIME_DIR=$WORK/runtime
    mkdir -p "$XDG_RUNTIME_DIR/pulse"
    chmod 700 "$XDG_RUNTIME_DIR"
    HOME=$WORK/runtime pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --log-target=stderr -L module-null-sink \
        -L "module-native-protocol-unix socket=$XDG_RUNTIME_DIR/pulse/native" \
        -L module-suspend-on-idle 2>"$WORK/pulseaudio.log" &
    SERVER_PID=$!
    local i
    for i in $(seq 1 100); do
        [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && return
        sleep 0.05
    done
    echo "the sound server did not start:" >&2
    cat "$WORK/pulseaudio.log" >&2
    exit 1
}
start_sound_server

# Run time of every thread of the PIDs, in nanoseconds (the scheduler's own account, far finer
# than the 10 ms clock ticks of /proc/PID/stat, which hid a still screen's cost in rounding).
runtime() { # "PID..."
    local p
    for p in $1; do cat "/proc/$p/task/"*/schedstat 2>/dev/null; done | awk '{ s += $1 } END { printf "%d", s }'
}
wakeups() { # "PID..."
    local p
    for p in $1; do cat "/proc/$p/task/"*/status 2>/dev/null; done |
        awk '/^voluntary_ctxt_switches/ { s += $2 } END { printf "%d", s }'
}
# Percent of one core that the PIDs take together over SECONDS_MEASURED; the wake-ups per
# second in the log show that the frame loop ran. With a side PID, that one's share over the
# same seconds follows on the same line (a floor running beside the game).
percent() { # "PID..." LABEL [SIDE_PID]
    local t0 w0 t1 w1 s0=0 s1=0 p
    t0=$(runtime "$1") w0=$(wakeups "$1")
    [ -n "${3:-}" ] && s0=$(runtime "$3")
    sleep "$SECONDS_MEASURED"
    t1=$(runtime "$1") w1=$(wakeups "$1")
    [ -n "${3:-}" ] && s1=$(runtime "$3")
    echo "$2: $(((t1 - t0) / 1000000)) ms of run time, $(((w1 - w0) / SECONDS_MEASURED)) wake-ups/s" >&2
    for p in $1; do
        echo "  $(cat "/proc/$p/comm" 2>/dev/null) ($p): threads $(ls "/proc/$p/task" 2>/dev/null | wc -l)" >&2
    done
    awk -v d=$((t1 - t0)) -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.3f", d / 1e7 / s }'
    [ -n "${3:-}" ] && awk -v d=$((s1 - s0)) -v s="$SECONDS_MEASURED" 'BEGIN { printf " %.3f", d / 1e7 / s }'
    echo
}

declare -A FLOOR=()
report() { # LABEL PERCENT FLOOR_NAME RATIO_TARGET
    printf '%s (%% of a core)\t%s\t\t%%\n' "$1" "$2"
    local floor=${FLOOR[$3]:-}
    [ -n "$2" ] && [ -n "$floor" ] &&
        printf '%s / %s floor\t%s\t%s\tx\n' "$1" "$3" "$(awk -v a="$2" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')" "$4"
}

# A still screen beside the idle floor, which runs during the game's still screens: each is
# compared with the floor's share over the same seconds.
report_still() { # LABEL [RATIO_TARGET]
    local game side
    read -r game side <<<"$(percent "$GAME_PID $SERVER_PID" "$1" "$IDLE_PID")"
    if [ -n "$side" ]; then
        FLOOR[idle]=$side
        printf 'idle floor beside the %s (%% of a core)\t%s\t\t%%\n' "$1" "$side"
    fi
    report "$1" "$game" idle "${2:-1.25}"
}

# Walks in a square until stopped, so that the view keeps moving.
walk() {
    while true; do
        for key in Right Down Left Up; do x_hold "$key" 1.5; done
    done
}
measure_walking() { # LABEL FLOOR_NAME RATIO_TARGET
    walk &
    WALK_PID=$!
    sleep 1
    local p
    p=$(percent "$GAME_PID $SERVER_PID" "$1")
    kill "$WALK_PID" 2>/dev/null
    wait "$WALK_PID" 2>/dev/null
    WALK_PID=""
    for key in Right Down Left Up; do xdotool keyup "$key"; done
    report "$1" "$p" "$2" "$3"
}

# The floors, in the same X server as the game.
measure_floor() { # NAME DESCRIPTION [present_floor OPTION]
    "$TOOLS/present_floor" ${3:+"$3"} >"$WORK/floor.out" 2>&1 &
    FLOOR_PID=$!
    sleep 1.5
    FLOOR[$1]=$(percent "$FLOOR_PID" "$1 floor" | tr -d '\n')
    kill "$FLOOR_PID"
    wait "$FLOOR_PID" 2>/dev/null
    FLOOR_PID=""
    printf '%s floor: %s (%% of a core)\t%s\t\t%%\n' "$1" "$2" "${FLOOR[$1]}"
}
# The window unmapped, as a minimised one is: without the focus, the game does not tick. Mapped
# and given the focus again afterwards.
measure_minimised() {
    local root
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    timeout 3 xdotool windowfocus --sync "$root" 2>/dev/null
    xdotool windowunmap --sync "$WID"
    sleep 1.5
    report_still "minimised" 0.1
    xdotool windowmap --sync "$WID"
    timeout 3 xdotool windowfocus --sync "$WID" 2>/dev/null
    sleep 1
}

# When a bare SDL program's first picture is in a window of the game's size, after its start,
# in ms.
bare_first_picture() {
    local clock=$WORK/bare-times
    rm -f "$clock"
    (GAME_STARTED_NS=$(date +%s%N) && export GAME_STARTED_NS &&
        exec env LD_PRELOAD="$TOOLS/frame_clock.so" FRAME_CLOCK_FILE="$clock" "$TOOLS/present_floor" --first) \
        >/dev/null 2>&1
    awk -F'\t' '$1 == "first picture" { print $2; exit }' "$clock" 2>/dev/null
}

# One whole run: its figures, one line each (measure, figure, target, unit).
one_run() {
    printf 'load average over the minute before the run\t%s\t\t\n' "$(cut -d' ' -f1 /proc/loadavg)"
    FLOOR=()
    if [ -x "$TOOLS/present_floor" ]; then
        measure_floor idle "an SDL window woken every 10 ms, presenting nothing" --idle
        measure_floor present "SDL software renderer, a changing 640 x 480 RGB565 picture every 10 ms"
        measure_floor scaled "a changing 1920 x 1440 picture in the window's format copied unscaled every 10 ms" --scaled
        "$TOOLS/present_floor" --idle >"$WORK/idle.out" 2>&1 &
        IDLE_PID=$!
    else
        echo "no $TOOLS/present_floor: no floor to compare with" >&2
    fi
    local bare=""
    [ -e "$TOOLS/frame_clock.so" ] && bare=$(bare_first_picture)
    x_copy_out "$OUT" "$WORK/game"
    CLOCK=$WORK/frame-times
    rm -f "$CLOCK"
    export FRAME_CLOCK_FILE=$CLOCK
    [ -e "$TOOLS/frame_clock.so" ] && X_PRELOAD=$TOOLS/frame_clock.so

    # Scale 1: every screen, then memory and the first frames.
    if x_start "$WORK/game"; then
        X_PRELOAD=""
        # The pointer rests where no button is, as a player's hand does.
        x_move 620 470
        sleep 1
        report_still "main menu"
        # Each screen waited for, so that a loaded machine measures the screen it names.
        x_press_screen 320 220 .newgame # Nová hra
        x_press_screen 320 220 .story   # Kampaň: the story
        x_press_screen 320 448 .base    # Další: the base
        x_move 632 240
        sleep 1.5
        report_still "base"
        x_press 320 109 # Zahájit misi
        x_await .mission x_has_colour .mission 5 45 120 22 red 15
        x_move 632 240
        sleep 1.5
        report_still "mission standing"
        measure_minimised
        [ -n "$IDLE_PID" ] && kill "$IDLE_PID" && wait "$IDLE_PID" 2>/dev/null
        IDLE_PID=""
        measure_walking "mission walking" present 0.8
        awk '/^VmHWM/ { printf "peak resident memory of the windowed session\t%.1f\t32\tMB\n", $2 / 1024 }' \
            "/proc/$GAME_PID/status"
        x_key Escape
        x_wait_exit
        x_stop
    else
        X_PRELOAD=""
        echo "the game did not start" >&2
    fi
    [ -n "$IDLE_PID" ] && kill "$IDLE_PID" && wait "$IDLE_PID" 2>/dev/null
    IDLE_PID=""
    first() { awk -F'\t' -v w="$1" '$1 == w { print $2; exit }' "$CLOCK" 2>/dev/null; }
    local picture
    picture=$(first "first picture")
    printf 'first frame presented after start\t%s\t\tms\n' "$(first "first frame")"
    printf 'first picture (main menu) presented after start\t%s\t60\tms\n' "$picture"
    printf "a bare SDL program's first picture in a window of the game's size, after start\t%s\t\tms\n" "$bare"
    [ -n "$picture" ] && [ -n "$bare" ] &&
        printf "first picture / the bare program's\t%s\t1.25\tx\n" "$(awk -v a="$picture" -v b="$bare" 'BEGIN { printf "%.2f", a / b }')"

    # Scale 3.
    if X_SCALE=3 x_start "$WORK/game" --scale 3; then
        X_SCALE=3
        x_go_to_mission
        x_move 632 240
        sleep 1.5
        measure_walking "mission walking at --scale 3" scaled 0.8
        X_SCALE=1
        x_key Escape
        x_wait_exit
        x_stop
    else
        printf 'mission walking at --scale 3 (%% of a core)\t\t\t%%\n'
    fi
    rm -rf "$WORK/game"
}

for run in $(seq 1 "$RUNS"); do
    echo "run $run of $RUNS" >&2
    one_run >"$WORK/run-$run.tsv"
done
# Each measure in the order of the first run: the median of the runs' figures, then the least
# and the most.
awk -F'\t' '
{
    if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1; target[$1] = $3; unit[$1] = $4 }
    if ($2 != "") values[$1] = values[$1] " " $2
}
END {
    for (i = 1; i <= n; i++) {
        m = order[i]
        k = split(values[m], v, " ")
        for (a = 1; a <= k; a++) for (b = a + 1; b <= k; b++) if (v[b] + 0 < v[a] + 0) { t = v[a]; v[a] = v[b]; v[b] = t }
        median = (k == 0) ? "" : (k % 2) ? v[(k + 1) / 2] : sprintf("%.3f", (v[k / 2] + v[k / 2 + 1]) / 2)
        printf "%s\t%s\t%s\t%s\t%s\t%s\n", m, median, target[m], unit[m], (k ? v[1] : ""), (k ? v[k] : "")
    }
}' "$WORK"/run-*.tsv
