#!/usr/bin/env bash
# The real program in a real X window, as a player uses it: started from its output folder,
# driven by mouse and keys through xdotool, checked by screenshots of its window. Each step
# waits for the picture or the file that shows it happened, up to a generous time-out
# (X_STEP_TIMEOUT seconds, see xlib.sh); nothing waits a fixed time.
#   tests/e2e/e2e.sh [OUT_DIR]      (OUT_DIR defaults to the working folder)
# It plays in a private copy of the output folder, so the Config.ini it saves does not change
# what other tests read. Screenshots stay in $E2E_SHOTS (default: a temporary folder, kept and
# named when the test fails). Exit 77: Xvfb, xdotool or ImageMagick is missing.
set -uo pipefail
# The system libraries' own caches are not leaks of the game (the same list the test programs use).
# Leaks are checked where the game runs headless (the soak and every test program). In a window
# the GL driver's rasterizer threads are still running when a sanitizer build checks for leaks
# at exit, and the driver is unloaded, so that check would report the driver's own memory now
# and then; the address and undefined-behaviour checks stay on.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(cd "${1:-.}" && pwd)

if [ -z "${GAME_IN_X:-}" ]; then
    # shellcheck source=../../tools/scripts/require.sh
    . "$HERE/../../tools/scripts/require.sh"
    require Xvfb:xvfb xdotool:xdotool import:imagemagick compare:imagemagick convert:imagemagick \
            identify:imagemagick
    [ -x "$OUT/kelvora" ] && [ -d "$OUT/data" ] || { echo "no kelvora or data/ in $OUT"; exit 1; }
    # Room for the window at scale 2.
    exec env GAME_IN_X=1 bash "$HERE/../support/with-xvfb.sh" 1280x1024x24 bash "$0" "$OUT"
fi

WORK=$(mktemp -d)
SHOTS=${E2E_SHOTS:-$WORK/shots}
mkdir -p "$SHOTS"
# shellcheck source=xlib.sh
. "$HERE/xlib.sh"

FAILED=0
STEP=""
fail() {
    echo "FAILED at '$STEP': $*"
    FAILED=1
}
finish() {
    x_stop
    rm -rf "$WORK/game"
    if [ "$FAILED" -ne 0 ]; then
        echo "screenshots and the game's output are kept in $SHOTS"
        [ -s "$SHOTS/game.out" ] && { echo "--- game output"; cat "$SHOTS/game.out"; }
    elif [ -z "${E2E_SHOTS:-}" ]; then
        rm -rf "$WORK"
    fi
    [ -n "${E2E_SHOTS:-}" ] && rm -rf "$WORK"
}
trap finish EXIT
# Stops at the first failed check: later steps would only fail for the same reason.
check() { # DESCRIPTION CONDITION...
    local what=$1
    shift
    if ! "$@"; then
        fail "$what"
        exit 1
    fi
    echo "ok: $STEP: $what"
}
gt() { [ "$1" -gt "$2" ]; }
lt() { [ "$1" -lt "$2" ]; }
channel() { echo "$1" | cut -d' ' -f"$2"; }
# Somewhere no button and no text of any screen lies: the pointer waits there for screenshots.
park() { x_move 632 240; }
# A whole new screen: more than 50000 pixels differ from screenshot BEFORE.
new_screen() { x_differs "$1" "$2" 0 0 640 480 50000; } # BEFORE NAME

GAME=$WORK/game
x_copy_out "$OUT" "$GAME"

# Screenshots of the F12 key go here, not into the pictures folder of whoever runs the test.
export XDG_PICTURES_DIR=$WORK/pictures
STEP="start"
# The game is recorded, to be replayed at the end.
x_start "$GAME" --record "$WORK/game.kvr" || { fail "the game did not open its window"; exit 1; }
x_shot unparked
park
check "the pointer is drawn where it was moved" x_await main x_differs unparked main 632 240 8 24 10
check "the window shows a picture" gt "$(channel "$(x_mean main 0 0 640 480)" 3)" 10
check "the FPS overlay is drawn" gt "$(x_count_colour main 5 5 70 20 red)" 15

STEP="the pointer"
x_move 100 400
check "the pointer is drawn where the mouse is" x_await pointer x_differs main pointer 100 400 24 24 30
check "and no longer where it was" gt "$(x_diff main pointer 632 240 8 24)" 10

STEP="minimised"
# Minimised, the game waits for the window system's next event without a time-out: shown and
# focused again, it shows the menu again and draws the pointer where the mouse went.
shown_again() { x_alike main restored 190 150 260 270 200 && x_differs pointer restored 100 300 24 24 30; }
xdotool windowunmap --sync "$WID"
xdotool windowmap --sync "$WID"
timeout 3 xdotool windowfocus --sync "$WID"
x_move 100 300
check "shown again, the game draws again" x_await restored shown_again

STEP="screenshot key"
x_shot before_f12
xdotool key F12
saved_shot() {
    shot=$(ls "$XDG_PICTURES_DIR"/kelvora-*.png 2>/dev/null | head -n1)
    [ -n "$shot" ] && grep -qF "Screenshot saved: $shot" "$SHOTS/game.out"
}
shot=""
x_wait_for saved_shot
check "F12 writes a picture into XDG_PICTURES_DIR" test -s "$shot"
check "the picture is a PNG of 640 x 480" test "$(identify -format '%m %w %h' "$shot")" = "PNG 640 480"
check "its path is said on stderr" grep -qF "Screenshot saved: $shot" "$SHOTS/game.out"
x_shot main_f12
check "the menu is as it was" lt "$(x_diff before_f12 main_f12 0 60 600 420)" 50

STEP="information and back by quick clicks"
x_click 320 324
park
check "the information text replaces the menu picture" \
    x_await info x_differs main info 250 20 380 340 20000
x_click 120 440
park
check "back on the main menu" x_await main2 x_alike main main2 190 150 260 270 200

STEP="new game"
x_press 320 220
park
check "a new screen is shown" x_await newgame x_differs main2 newgame 20 140 150 100 5000
before=$(x_mean main 20 140 150 100)
after=$(x_mean newgame 20 140 150 100)
check "the new-game screen is the main menu tinted blue-green" \
    gt "$(channel "$after" 2)" "$(( $(channel "$before" 2) + 30 ))"
check "the tint leaves red alone" lt "$(channel "$after" 1)" "$(( $(channel "$before" 1) + 10 ))"

STEP="story"
x_press 320 220
park
check "the story screen is shown" x_await story x_differs newgame story 30 50 600 380 50000

STEP="base"
x_press 320 448
park
check "the base's main screen is shown" x_await base new_screen story base

STEP="equipment: a purchase"
x_press 320 197
park
check "the equipment screen is shown" x_await equip new_screen base equip
x_press 565 179 # the shop's first weapon row: selected
park
check "the selected row is framed in red" \
    x_await equip_selected x_has_colour equip_selected 495 125 140 108 red 300
x_press 565 179 # again: bought
park
check "the credits line changed" \
    x_await equip_bought x_differs equip_selected equip_bought 190 180 260 40 20
check "the weapon appears in the second slot" gt "$(x_diff equip_selected equip_bought 15 232 130 100)" 500
check "nothing else changed in the shop" lt "$(x_diff equip_selected equip_bought 500 22 130 100)" 50

STEP="equipment: the name"
x_click 252 450 # Jméno: the caret at the start
park
check "the name field opens" x_await name_field x_differs equip_bought name_field 170 120 300 60 100
xdotool key End BackSpace
xdotool type --delay 30 QQQQQ
xdotool key Return
before=$(x_count_colour equip_bought 175 125 290 50 red)
check "five letters fit after the name, one letter shorter ($before red pixels before)" \
    x_await name_edited x_has_colour name_edited 175 125 290 50 red "$((before + 100))"
x_press 387 450 # Zpět
park
check "back on the base" x_await base_again new_screen name_edited base_again
x_press 320 197 # Výstroj again
park
check "the typed name is shown on coming back" \
    x_await equip_again x_alike name_edited equip_again 175 125 290 50 30
x_press 387 450
park
check "back on the base" x_await base_again new_screen equip_again base_again

STEP="research"
x_press 320 241
park
check "the research screen is shown" x_await research new_screen base_again research
x_press 110 95
park
check "the entry is framed in red" x_await research_selected x_has_colour research_selected \
    40 40 140 110 red "$(($(x_count_colour research 40 40 140 110 red) + 300))"
x_press 320 438
park
check "back on the base" x_await base_again new_screen research_selected base_again

# The base's quit button (button 8) as it looks with the pointer over it, for the held press
# below.
STEP="the quit button"
x_move 320 428
# (The pointer alone changes some hundred pixels there; the look changes the button's frame.)
check "the pointer over it changes its look" \
    x_await base_hover x_differs base_again base_hover 200 416 240 38 2000
park

STEP="options"
xdotool mousedown 1 # beside every button, then held on Nastavení: that chooses it
x_move 320 285
check "the options screen is shown" x_await options new_screen base_again options
xdotool mouseup 1
park
check "FPS is drawn on the options screen" gt "$(x_count_colour options 5 5 70 20 red)" 15
x_press 208 435 # the frame-rate switch
park
# The overlay is drawn after the screen: a picture may show the one changed before the other.
switched() {
    x_lacks_colour options_nofps 5 5 70 20 red 5 && x_differs options options_nofps 120 420 75 25 20
}
check "the FPS overlay is gone and the switch reads false" x_await options_nofps switched
# Back, held on: the base's quit button lies under the pointer, and the press that chose back
# must not choose it as well.
x_move 320 428
xdotool mousedown 1
check "Config.ini is written with ShowFrameRate=0" \
    x_wait_for grep -q '^ShowFrameRate=0' "$GAME/Config.ini"
check "the base is shown, the quit button under the held press only as pointed at" \
    x_await base_held x_alike base_hover base_held 200 416 240 38 30
xdotool mouseup 1
check "the held press did not end the game" x_alive
park
check "back on the base" x_await base_again new_screen options_nofps base_again

STEP="mission"
x_press 320 109
park
check "the actor count is drawn" x_await mission x_has_colour mission 5 45 120 22 red 15
check "the mission screen is shown" new_screen base_again mission
check "no FPS overlay" lt "$(x_count_colour mission 5 5 70 20 red)" 5
x_shot mission_idle
idle=$(x_diff mission mission_idle 0 80 640 400)
check "the actor count stays while nobody fires" lt "$(x_diff mission mission_idle 5 45 120 22)" 5
xdotool keydown Right
x_await mission_walked x_differs mission_idle mission_walked 0 80 640 400 "$((2 * idle + 2000))"
walked=$?
xdotool keyup Right
check "walking moves the view (more than $((2 * idle + 2000)) pixels change)" test "$walked" = 0
# The weapon fires once 250 ms of frame time have gathered while the button is held.
xdotool keydown space
x_await mission_firing x_differs mission_walked mission_firing 5 45 120 22 5
fired=$?
xdotool keyup space
check "firing adds projectiles to the actor count" test "$fired" = 0

STEP="quit"
x_shots_start closing "$X_STEP_TIMEOUT"
x_wait_for test -s "$SHOTS/closing-1.png"
xdotool key Escape
x_shots_wait closing
taken=$SHOTS_TAKEN
banner=0
for k in $(seq 1 "$taken"); do
    [ -s "$SHOTS/closing-$k.png" ] || continue
    if [ "$(x_count_colour "closing-$k" 150 200 340 80 yellow)" -gt 100 ] &&
        [ "$(channel "$(x_mean "closing-$k" 0 300 640 180)" 3)" -lt 3 ]; then
        banner=$k
        break
    fi
done
check "the closing banner is shown on black ($taken pictures before the window went)" gt "$banner" 0
x_wait_exit
check "the game ends with status 0 (got $GAME_STATUS)" test "$GAME_STATUS" = 0
check "no sanitizer report and no error message" \
    bash -c "! grep -qE 'ERROR: |runtime error|^error' '$SHOTS/game.out'"

# The recording, replayed without a window and in one, ends on the picture the window showed
# last before its closing banner; the replay saves no settings over the player's.
STEP="replay"
recorded=$(sed -nE 's/.*recorded [0-9]+ ticks into .*; last picture ([0-9a-f]{8})$/\1/p' "$SHOTS/game.out")
check "the game wrote its recording and said its last picture" test -n "$recorded" -a -s "$WORK/game.kvr"
(cd "$GAME" && "$OUT/runner" --replay "$WORK/game.kvr") >"$SHOTS/replay.out" 2>&1
check "runner --replay ends on the window's last picture $recorded" \
    grep -q "last picture $recorded\$" "$SHOTS/replay.out"
settings=$(md5sum <"$GAME/Config.ini")
mv "$SHOTS/game.out" "$SHOTS/recorded-game.out"
x_start "$GAME" --replay "$WORK/game.kvr" || { fail "the replay did not open its window"; exit 1; }
X_STEP_TIMEOUT=$((5 * X_STEP_TIMEOUT)) x_wait_exit
check "the replay in the window ends by itself with status 0 (got $GAME_STATUS)" test "$GAME_STATUS" = 0
check "on the same picture" grep -q "last picture $recorded\$" "$SHOTS/game.out"
check "the replay saved no settings" test "$(md5sum <"$GAME/Config.ini")" = "$settings"

# Once more at --scale 2: the window is twice the size, sharp, and a click at a button's
# scaled place chooses it. With the default settings again, so that the start sees the
# frame-rate overlay.
STEP="scale 2"
X_SCALE=2
rm "$GAME/Config.ini"
x_start "$GAME" --scale 2 || { fail "the game did not open its window at --scale 2"; exit 1; }
size=$(xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
check "the window is 1280 x 976 (got $size)" test "$size" = 1280x976
x_shot scaled_unparked
park
check "the pointer is drawn where it was moved" \
    x_await scaled_main x_differs scaled_unparked scaled_main 1264 480 16 48 20
convert "$SHOTS/scaled_main.png" -sample 50% "$SHOTS/scaled_half.png"
check "halved, it is the menu at scale 1 (but for the frame-rate figure)" \
    lt "$(x_diff main scaled_half 0 0 640 480)" 3000
# Nearest-neighbour: every 2 x 2 block of window pixels is one back-surface pixel.
convert "$SHOTS/scaled_main.png" -crop 1280x960+0+0 +repage -sample 50% -sample 200% "$SHOTS/scaled_blocks.png"
check "each back-surface pixel is a sharp 2 x 2 block" \
    lt "$(compare -metric AE "$SHOTS/scaled_main.png[1280x960+0+0]" "$SHOTS/scaled_blocks.png" null: 2>&1 | cut -d' ' -f1)" 1
x_press 320 324 # Informace, at (641, 649) in the window
park
check "the click at the scaled button opens the information" \
    x_await scaled_info x_differs scaled_main scaled_info 500 40 760 680 80000
x_key Escape
x_wait_exit
check "the scaled game ends with status 0 (got $GAME_STATUS)" test "$GAME_STATUS" = 0
X_SCALE=1

echo "end-to-end: all checks passed"
