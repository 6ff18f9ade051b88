#!/usr/bin/env bash
# Records the fixture games of this folder anew: each played by a person's inputs through
# xdotool in a virtual X window, with `kelvora --record`, and its last picture written into
# checksums.txt. Needed when the data, the version or the game's drawing changes on purpose.
#   tests/replays/record.sh OUT_DIR       (a build's output folder: kelvora, runner, data/)
set -uo pipefail
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(cd "${1:?usage: record.sh OUT_DIR}" && pwd)
if [ -z "${GAME_IN_X:-}" ]; then
    exec env GAME_IN_X=1 bash "$HERE/../support/with-xvfb.sh" 1280x1024x24 bash "$0" "$OUT"
fi
WORK=$(mktemp -d)
SHOTS=$WORK
trap 'x_stop; rm -rf "$WORK"' EXIT
# shellcheck source=../e2e/xlib.sh
. "$HERE/../e2e/xlib.sh"
x_copy_out "$OUT" "$WORK/game"

# A menu choice and the time its screen takes to come (a script that makes fixtures may wait).
press() {
    x_press "$1" "$2"
    sleep 1
}

# The games: the menu screens; the base's shop, name and research; a mission walked, fired in
# and switched to full screen and back.
menus() {
    press 320 324 # Informace
    x_move 600 100
    press 120 440 # Zpět
    press 320 272 # Nahrát hru
    press 320 430 # Zpět
    press 320 220 # Nová hra
    press 320 324 # Zpět
}
base() {
    press 320 220 # Nová hra
    press 320 220 # Kampaň: the story
    press 320 448 # Další: the base
    sleep 1
    press 320 197 # Výstroj
    press 565 179 # the shop's first weapon: selected
    press 565 179 # bought
    x_click 252 450 # the name
    xdotool key End BackSpace BackSpace
    xdotool type --delay 40 'Žofie'
    xdotool key Return
    press 387 450 # Zpět
    press 320 241 # Výzkum
    press 110 95  # an entry: selected
    press 110 95  # researched
    press 320 438 # Zpět
}
mission() {
    x_go_to_mission
    sleep 1
    x_hold Right 0.8
    xdotool keydown Down keydown space
    sleep 0.8
    xdotool keyup Down keyup space
    x_key alt+Return
    sleep 1
    x_key alt+Return
    sleep 0.5
    x_hold z 0.6
}

: >"$WORK/checksums.txt"
for game in menus base mission; do
    x_start "$WORK/game" --record "$WORK/$game.kvr" || exit 1
    "$game"
    sleep 0.5
    x_key Escape
    X_STEP_TIMEOUT=30 x_wait_exit
    [ "$GAME_STATUS" = 0 ] || { echo "$game: the game ended with $GAME_STATUS"; cat "$SHOTS/game.out"; exit 1; }
    picture=$(sed -nE 's/.*; last picture ([0-9a-f]{8})$/\1/p' "$SHOTS/game.out")
    echo "$game.kvr $picture" >>"$WORK/checksums.txt"
    rm -f "$WORK/game/Config.ini"
done
cp "$WORK"/*.kvr "$WORK/checksums.txt" "$HERE/"
cat "$HERE/checksums.txt"
