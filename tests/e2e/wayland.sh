#!/usr/bin/env bash
# The real program on a Wayland desktop without X: weston (its X backend, inside a virtual X
# display only so that the test can see and drive it) with DISPLAY unset for the game. The main
# menu appears without any focus given, Alt+Enter fills the compositor's output and leaves it
# again, a mouse choice and a key act, and --scale 2 doubles the window.
#   tests/e2e/wayland.sh OUT_DIR
# Exit 77: Xvfb, xdotool, weston or ImageMagick is missing.
set -uo pipefail
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(cd "${1:-.}" && pwd)
# The compositor's output, and its panel along the top, which the game's window never covers.
OUTPUT_W=1400
OUTPUT_H=1100
PANEL_H=40
: "${X_STEP_TIMEOUT:=60}"

if [ -z "${GAME_IN_X:-}" ]; then
    # shellcheck source=../../tools/scripts/require.sh
    . "$HERE/../../tools/scripts/require.sh"
    require Xvfb:xvfb xdotool:xdotool xwininfo:x11-utils weston:weston import:imagemagick \
            convert:imagemagick compare:imagemagick
    [ -x "$OUT/kelvora" ] && [ -d "$OUT/data" ] || { echo "no kelvora or data/ in $OUT"; exit 1; }
    exec env GAME_IN_X=1 bash "$HERE/../support/with-xvfb.sh" 1600x1200x24 bash "$0" "$OUT"
fi

WORK=$(mktemp -d)
SHOTS=$WORK/shots
mkdir -p "$SHOTS"
FAILED=0
WESTON_PID=""
GAME_PID=""
cleanup() {
    [ -n "$GAME_PID" ] && kill -9 "$GAME_PID" 2>/dev/null
    [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null && wait "$WESTON_PID" 2>/dev/null
    if [ "$FAILED" -ne 0 ]; then echo "screenshots and logs kept in $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; FAILED=1; }

# The compositor, with a runtime folder of its own and no user's configuration.
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
SOCKET=wayland-test
# The compositor follows the pointer from the moment it enters its window: it must not be in it
# already when the window opens.
xdotool mousemove "$((OUTPUT_W + 10))" "$((OUTPUT_H + 10))"
weston --backend=x11-backend.so --use-pixman --no-config --socket="$SOCKET" \
    --width="$OUTPUT_W" --height="$OUTPUT_H" --idle-time=0 >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
COMPOSITOR=""
for _ in $(seq 1 1200); do
    # The compositor's own X window (xdotool's search does not see it).
    [ -S "$XDG_RUNTIME_DIR/$SOCKET" ] &&
        COMPOSITOR=$(xwininfo -root -tree | awk '/"Weston Compositor/ { print $1; exit }')
    [ -n "$COMPOSITOR" ] && break
    kill -0 "$WESTON_PID" 2>/dev/null || break
    sleep 0.05
done
[ -n "$COMPOSITOR" ] || { echo "weston did not start:"; cat "$WORK/weston.log"; exit 1; }

shot() { timeout 10 import -window "$COMPOSITOR" "$SHOTS/$1.png" 2>/dev/null; }
# The pointer rests on the middle of the panel, which every comparison leaves out (over the
# panel's launcher it would show a tooltip below the panel).
# Positions are the output's: xdotool's --window does not find the compositor's window either,
# which sits at the top-left of the X screen.
park_pointer() { xdotool mousemove $((OUTPUT_W / 2)) 5; }

# The empty desktop, once the shell has drawn it (two screenshots alike, not black).
park_pointer
desktop_drawn() {
    shot desktop-next &&
        [ "$(convert "$SHOTS/desktop-next.png" -format '%[fx:int(255*mean)]' info:)" -gt 10 ] &&
        cmp -s <(convert "$SHOTS/desktop-next.png" -crop "${OUTPUT_W}x$((OUTPUT_H - PANEL_H))+0+$PANEL_H" rgb:-) \
            <(convert "$SHOTS/desktop.png" -crop "${OUTPUT_W}x$((OUTPUT_H - PANEL_H))+0+$PANEL_H" rgb:- 2>/dev/null)
}
for _ in $(seq 1 600); do
    desktop_drawn && break
    cp "$SHOTS/desktop-next.png" "$SHOTS/desktop.png" 2>/dev/null
    sleep 0.1
done

# Where the game's window is: the box of what differs from the empty desktop below the panel,
# as "W H X Y".
game_box() { # NAME
    convert "$SHOTS/desktop.png" "$SHOTS/$1.png" -compose difference -composite \
        -crop "${OUTPUT_W}x$((OUTPUT_H - PANEL_H))+0+$PANEL_H" -threshold 2% -trim \
        -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}
# Waits until the game's window has the size W x H; BOX_X, BOX_Y are then its place.
await_box() { # W H
    local end=$((SECONDS + X_STEP_TIMEOUT)) w h
    while [ "$SECONDS" -lt "$end" ]; do
        if shot box; then
            read -r w h BOX_X BOX_Y < <(game_box box)
            [ "${w:-0}" = "$1" ] && [ "${h:-0}" = "$2" ] && return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# Waits until the picture covers the output in full screen: black all round (the panel covered
# too) and the picture at the largest whole scale that fits, in the middle.
await_full_screen() {
    local scale=$(((OUTPUT_W / 640) < (OUTPUT_H / 488) ? OUTPUT_W / 640 : OUTPUT_H / 488))
    local want="$((640 * scale)) $(((OUTPUT_W - 640 * scale) / 2))"
    local end=$((SECONDS + X_STEP_TIMEOUT)) w h x y
    while [ "$SECONDS" -lt "$end" ]; do
        if shot full; then
            read -r w h x y < <(convert "$SHOTS/full.png" -threshold 1% -trim -format '%w %h %X %Y' info: | tr -d '+')
            [ "$w $x" = "$want" ] && [ "${y:-0}" -ge "$PANEL_H" ] && return 0
        fi
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# Pixels of the game's picture (640 x 480 from its top-left) that differ from a picture.
differing() { # SHOT PICTURE
    convert "$SHOTS/$1.png" -crop "640x480+$BOX_X+$BOX_Y" +repage "$SHOTS/.crop.png"
    convert "$2" -crop 640x480+0+0 +repage "$SHOTS/.ref.png"
    compare -metric AE -fuzz 10% "$SHOTS/.crop.png" "$SHOTS/.ref.png" null: 2>&1 | cut -d' ' -f1
}
# The overlays (frame rate, full-screen hint) and the pointer differ from the reviewed picture.
OVERLAY_PIXELS=3000
MENU=$HERE/../app/screens/cs-main-menu.png
await_picture() { # NAME PICTURE
    local end=$((SECONDS + X_STEP_TIMEOUT))
    until shot "$1" && [ "$(differing "$1" "$2")" -lt "$OVERLAY_PIXELS" ]; do
        { [ "$SECONDS" -lt "$end" ] && kill -0 "$GAME_PID" 2>/dev/null; } || return 1
        sleep 0.1
    done
}
await_other_than() { # NAME PICTURE
    local end=$((SECONDS + X_STEP_TIMEOUT))
    until shot "$1" && [ "$(differing "$1" "$2")" -gt $((OVERLAY_PIXELS * 10)) ]; do
        { [ "$SECONDS" -lt "$end" ] && kill -0 "$GAME_PID" 2>/dev/null; } || return 1
        sleep 0.1
    done
}
# A menu choice at back-surface pixel X Y of a window at scale 1: down for a few frames, up.
# The pointer stays: the game takes the choice in a later tick, where it must still be there.
# It comes from nearby: after the window has left full screen, the compositor passes a motion
# on only from the second one.
press() { # X Y
    xdotool mousemove $((BOX_X + $1 - 10)) $((BOX_Y + $2 - 10))
    sleep 0.1
    xdotool mousemove $((BOX_X + $1)) $((BOX_Y + $2))
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

start_game() { # DIR OPTION...
    (cd "$1" && exec env -u DISPLAY WAYLAND_DISPLAY="$SOCKET" ./kelvora "${@:2}") \
        >>"$WORK/game.log" 2>&1 &
    GAME_PID=$!
}

mkdir -p "$WORK/game"
cp "$OUT/kelvora" "$WORK/game/kelvora"
cp -r "$OUT/data" "$WORK/game/data"

# The main menu, with nothing done to give the window focus.
start_game "$WORK/game"
if await_box 640 488 && await_picture menu "$MENU"; then
    echo "ok: the main menu is shown under Wayland without X"
else
    fail "no main menu under Wayland: $(cat "$WORK/game.log")"
fi

# Alt+Enter: the picture fills the output, panel and all; again: the window is back.
if [ "$FAILED" -eq 0 ]; then
    xdotool key alt+Return
    await_full_screen && echo "ok: Alt+Enter fills the output, the picture scaled in its middle" ||
        fail "Alt+Enter did not fill the output"
    xdotool key alt+Return
    await_box 640 488 && await_picture windowed "$MENU" && echo "ok: Alt+Enter again gives the window back" ||
        fail "Alt+Enter again did not give the window back"
fi

# A mouse choice: Informace opens its screen; Escape, a key, ends the game there with status 0.
if [ "$FAILED" -eq 0 ]; then
    press 320 324
    await_other_than info "$MENU" && echo "ok: a mouse choice opens the information screen" ||
        fail "Informace did not open its screen"
    xdotool key Escape
    end=$((SECONDS + X_STEP_TIMEOUT))
    while kill -0 "$GAME_PID" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    if kill -0 "$GAME_PID" 2>/dev/null; then
        fail "Escape did not end the game"
    else
        wait "$GAME_PID"
        status=$?
        [ "$status" -eq 0 ] && echo "ok: Escape ends the game with status 0" ||
            fail "the game ended with status $status"
    fi
    GAME_PID=""
fi

# --scale 2: a window of twice the size.
[ -n "$GAME_PID" ] && kill -9 "$GAME_PID" 2>/dev/null && wait "$GAME_PID" 2>/dev/null
start_game "$WORK/game" --scale 2
await_box 1280 976 && echo "ok: --scale 2 doubles the window" ||
    fail "--scale 2 did not give a 1280 x 976 window: $(cat "$WORK/game.log")"
kill "$GAME_PID" 2>/dev/null
wait "$GAME_PID" 2>/dev/null
GAME_PID=""

exit "$FAILED"
