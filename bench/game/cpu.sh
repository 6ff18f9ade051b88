#!/usr/bin/env bash
# CPU share of one core that the real game takes while it runs at its 100 frames per second in
# a (virtual) X window: on the main menu and on the mission screen, 10 s each.
#   bench/game/cpu.sh OUT_DIR
# Prints one line per figure: measure <TAB> percent <TAB> target <TAB> unit. The game runs in a
# private copy of OUT_DIR (its Config.ini is not touched).
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
OUT=$(cd "${1:?usage: cpu.sh OUT_DIR}" && pwd)
SECONDS_MEASURED=${CPU_SECONDS:-10}

if [ -z "${GAME_IN_X:-}" ]; then
    for tool in xvfb-run xdotool import; do
        command -v "$tool" >/dev/null || { echo "$tool is missing: CPU use not measured" >&2; exit 1; }
    done
    exec env GAME_IN_X=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

WORK=$(mktemp -d)
SHOTS=$WORK/shots
mkdir -p "$SHOTS"
# shellcheck source=../../tests/e2e/xlib.sh
. "$ROOT/tests/e2e/xlib.sh"
trap 'x_stop; rm -rf "$WORK"' EXIT

ticks() { # utime + stime of the game, in clock ticks
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$GAME_PID/stat"
}
wakeups() {
    awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$GAME_PID/status"
}
# Percent of one core over SECONDS_MEASURED; the wake-ups of the main thread per second show
# that the frame loop ran.
measure() { # LABEL
    local t0 w0 t1 w1 hz
    hz=$(getconf CLK_TCK)
    t0=$(ticks); w0=$(wakeups)
    sleep "$SECONDS_MEASURED"
    t1=$(ticks); w1=$(wakeups)
    echo "$1: $((t1 - t0)) ticks of 1/$hz s, $(( (w1 - w0) / SECONDS_MEASURED )) wake-ups/s" >&2
    awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$SECONDS_MEASURED" -v m="$1" \
        'BEGIN { printf "%s\t%.1f\t10\t%%\n", m, 100 * d / hz / s }'
}

x_copy_out "$OUT" "$WORK/game"

# One run: the main menu, then the mission, each measured for SECONDS_MEASURED.
run() { # LABEL (the environment says how the picture is presented)
    x_start "$WORK/game" || { printf '%s, main menu\t\t10\t%%\n%s, mission\t\t10\t%%\n' "$1" "$1"; return; }
    x_move 620 470
    sleep 1
    measure "$1, main menu"
    if x_go_to_mission; then
        sleep 1
        measure "$1, mission"
    else
        echo "could not reach the mission screen" >&2
        printf '%s, mission\t\t10\t%%\n' "$1"
    fi
    x_key Escape
    x_wait_exit 5
    x_stop
}

# As the game starts: the accelerated renderer, which without a graphics card (a virtual X
# server) is the GL driver's software rasterizer.
run "CPU at 100 fps, accelerated renderer (% of a core)"
# SDL's software renderer on the plain X11 framebuffer: no GL anywhere, what a machine without
# working GL gets at best.
SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    run "CPU at 100 fps, software renderer (% of a core)"
