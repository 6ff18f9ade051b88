#!/usr/bin/env bash
# The real program in a real X window, as a player uses it: started from its output folder,
# driven by mouse and keys through xdotool, checked by screenshots of its window.
#   tests/e2e/e2e.sh [OUT_DIR]      (OUT_DIR defaults to the working folder)
# It plays in a private copy of the output folder, so the Config.ini it saves does not change
# what other tests read. Screenshots stay in $E2E_SHOTS (default: a temporary folder, kept and
# named when the test fails). Exit 77: xvfb-run, xdotool or ImageMagick is missing.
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
    for tool in xvfb-run xdotool import compare convert identify; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIPPED: $tool is not installed (Debian: xvfb, xdotool, imagemagick)"
            exit 77
        fi
    done
    [ -x "$OUT/kelvora" ] && [ -d "$OUT/data" ] || { echo "no kelvora or data/ in $OUT"; exit 1; }
    # Room for the window at scale 2.
    exec env GAME_IN_X=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$OUT"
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
park() { x_move 632 240; sleep 0.15; }

GAME=$WORK/game
x_copy_out "$OUT" "$GAME"

# Screenshots of the F12 key go here, not into the pictures folder of whoever runs the test.
export XDG_PICTURES_DIR=$WORK/pictures
STEP="start"
x_start "$GAME" || { fail "the game did not open its window"; exit 1; }
park
x_shot main
check "the window shows a picture" gt "$(channel "$(x_mean main 0 0 640 480)" 3)" 10
check "the FPS overlay is drawn" gt "$(x_count_colour main 5 5 70 20 red)" 15

STEP="the pointer"
x_move 100 400
sleep 0.15
x_shot pointer
check "the pointer is drawn where the mouse is" gt "$(x_diff main pointer 100 400 24 24)" 30
check "and no longer where it was" gt "$(x_diff main pointer 632 240 8 24)" 10

STEP="screenshot key"
x_shot before_f12
xdotool key F12
shot=""
for _ in $(seq 1 100); do # up to 5 s on a loaded machine
    shot=$(ls "$XDG_PICTURES_DIR"/kelvora-*.png 2>/dev/null | head -n1)
    [ -n "$shot" ] && grep -qF "Screenshot saved: $shot" "$SHOTS/game.out" && break
    sleep 0.05
done
check "F12 writes a picture into XDG_PICTURES_DIR" test -s "$shot"
check "the picture is a PNG of 640 x 480" test "$(identify -format '%m %w %h' "$shot")" = "PNG 640 480"
check "its path is said on stderr" grep -qF "Screenshot saved: $shot" "$SHOTS/game.out"
x_shot main_f12
check "the menu is as it was" lt "$(x_diff before_f12 main_f12 0 60 600 420)" 50

STEP="information and back by quick clicks"
x_click 320 324
park
x_shot info
check "the information text replaces the menu picture" gt "$(x_diff main info 250 20 380 340)" 20000
x_click 120 440
park
x_shot main2
check "back on the main menu" lt "$(x_diff main main2 190 150 260 270)" 200

STEP="new game"
x_press 320 220
park
x_shot newgame
before=$(x_mean main 20 140 150 100)
after=$(x_mean newgame 20 140 150 100)
check "the new-game screen is the main menu tinted blue-green" \
    gt "$(channel "$after" 2)" "$(( $(channel "$before" 2) + 30 ))"
check "the tint leaves red alone" lt "$(channel "$after" 1)" "$(( $(channel "$before" 1) + 10 ))"

STEP="story"
x_press 320 220
park
x_shot story
check "the story screen is shown" gt "$(x_diff newgame story 30 50 600 380)" 50000

STEP="base"
x_press 320 448
sleep 1
park
x_shot base
check "the base's main screen is shown" gt "$(x_diff story base 0 0 640 480)" 50000

STEP="equipment: a purchase"
x_press 320 197
park
x_shot equip
check "the equipment screen is shown" gt "$(x_diff base equip 0 0 640 480)" 50000
x_press 565 179 # the shop's first weapon row: selected
park
x_shot equip_selected
check "the selected row is framed in red" gt "$(x_count_colour equip_selected 495 125 140 108 red)" 300
x_press 565 179 # again: bought
park
x_shot equip_bought
check "the credits line changed" gt "$(x_diff equip_selected equip_bought 190 180 260 40)" 20
check "the weapon appears in the second slot" gt "$(x_diff equip_selected equip_bought 15 232 130 100)" 500
check "nothing else changed in the shop" lt "$(x_diff equip_selected equip_bought 500 22 130 100)" 50

STEP="equipment: the name"
x_click 252 450 # Jméno: the caret at the start
xdotool key End BackSpace
xdotool type --delay 30 QQQQQ
xdotool key Return
park
x_shot name_edited
before=$(x_count_colour equip_bought 175 125 290 50 red)
check "five letters fit after the name, one letter shorter ($before red pixels before)" \
    gt "$(x_count_colour name_edited 175 125 290 50 red)" "$(( before + 100 ))"
x_press 387 450 # Zpět
x_press 320 197 # Výstroj again
park
x_shot equip_again
check "the typed name is shown on coming back" lt "$(x_diff name_edited equip_again 175 125 290 50)" 30
x_press 387 450

STEP="research"
x_press 320 241
park
x_shot research
check "the research screen is shown" gt "$(x_diff base research 0 0 640 480)" 50000
x_press 110 95
park
x_shot research_selected
check "the entry is framed in red" \
    gt "$(x_count_colour research_selected 40 40 140 110 red)" "$(( $(x_count_colour research 40 40 140 110 red) + 300 ))"
x_press 320 438

STEP="options"
x_press 320 285
park
x_shot options
check "the options screen is shown" gt "$(x_diff base options 0 0 640 480)" 50000
check "FPS is drawn on the options screen" gt "$(x_count_colour options 5 5 70 20 red)" 15
x_press 208 435 # the frame-rate switch
park
x_shot options_nofps
check "the FPS overlay is gone" lt "$(x_count_colour options_nofps 5 5 70 20 red)" 5
check "the switch reads false now" gt "$(x_diff options options_nofps 120 420 75 25)" 20
x_press 320 428 # back: the settings are saved
check "Config.ini is written with ShowFrameRate=0" \
    x_wait_for 5 grep -q '^ShowFrameRate=0' "$GAME/Config.ini"

STEP="mission"
x_press 320 109
sleep 1
park
x_shot mission
check "the mission screen is shown" gt "$(x_diff base mission 0 0 640 480)" 50000
check "the actor count is drawn" gt "$(x_count_colour mission 5 45 120 22 red)" 15
check "no FPS overlay" lt "$(x_count_colour mission 5 5 70 20 red)" 5
sleep 0.3
x_shot mission_idle
idle=$(x_diff mission mission_idle 0 80 640 400)
check "the actor count stays while nobody fires" lt "$(x_diff mission mission_idle 5 45 120 22)" 5
x_hold Right 0.6
sleep 0.2
x_shot mission_walked
walked=$(x_diff mission_idle mission_walked 0 80 640 400)
check "walking moves the view (idle $idle, walked $walked pixels changed)" gt "$walked" "$(( 2 * idle + 2000 ))"
# The weapon fires once 250 ms of frame time have gathered while the button is held.
xdotool keydown space
sleep 0.6
x_shot mission_firing
xdotool keyup space
check "firing adds projectiles to the actor count" gt "$(x_diff mission_walked mission_firing 5 45 120 22)" 5

STEP="quit"
x_shots_start closing 2
sleep 0.3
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
x_wait_exit 10
check "the game ends with status 0 (got $GAME_STATUS)" test "$GAME_STATUS" = 0
check "no sanitizer report and no error message" \
    bash -c "! grep -qE 'ERROR: |runtime error|^error' '$SHOTS/game.out'"

# Once more at --scale 2: the window is twice the size, sharp, and a click at a button's
# scaled place chooses it.
STEP="scale 2"
X_SCALE=2
x_start "$GAME" --scale 2 || { fail "the game did not open its window at --scale 2"; exit 1; }
size=$(xwininfo -id "$WID" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
check "the window is 1280 x 976 (got $size)" test "$size" = 1280x976
park
x_shot scaled_main
convert "$SHOTS/scaled_main.png" -sample 50% "$SHOTS/scaled_half.png"
check "halved, it is the menu at scale 1 (but for the frame-rate overlay, now off)" \
    lt "$(x_diff main scaled_half 0 0 640 480)" 3000
# Nearest-neighbour: every 2 x 2 block of window pixels is one back-surface pixel.
convert "$SHOTS/scaled_main.png" -crop 1280x960+0+0 +repage -sample 50% -sample 200% "$SHOTS/scaled_blocks.png"
check "each back-surface pixel is a sharp 2 x 2 block" \
    lt "$(compare -metric AE "$SHOTS/scaled_main.png[1280x960+0+0]" "$SHOTS/scaled_blocks.png" null: 2>&1 | cut -d' ' -f1)" 1
x_press 320 324 # Informace, at (641, 649) in the window
park
x_shot scaled_info
check "the click at the scaled button opens the information" \
    gt "$(x_diff scaled_main scaled_info 500 40 760 680)" 80000
x_key Escape
x_wait_exit 10
check "the scaled game ends with status 0 (got $GAME_STATUS)" test "$GAME_STATUS" = 0
X_SCALE=1

echo "end-to-end: all checks passed"
