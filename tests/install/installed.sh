#!/usr/bin/env bash
# The installed program as a user meets it: installed into a prefix that is then made
# read-only, started from an unrelated folder with a home of its own, in a virtual X display.
# The main menu appears, a walk to the options screen and back saves Config.ini with the seven
# keys in the user's configuration folder, and nothing changes inside the prefix.
#   tests/install/installed.sh BUILD_DIR
# Exit 77: Xvfb, xdotool or ImageMagick is missing.
set -uo pipefail
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "$1" && pwd)

if [ -z "${GAME_IN_X:-}" ]; then
    # shellcheck source=../../tools/scripts/require.sh
    . "$HERE/../../tools/scripts/require.sh"
    require Xvfb:xvfb xdotool:xdotool import:imagemagick convert:imagemagick
    exec env GAME_IN_X=1 bash "$HERE/../support/with-xvfb.sh" 1024x768x24 bash "$0" "$@"
fi

WORK=$(mktemp -d)
SHOTS=$WORK/shots
mkdir -p "$SHOTS"
# shellcheck source=../e2e/xlib.sh
. "$HERE/../e2e/xlib.sh"
finish() {
    x_stop
    chmod -R u+w "$WORK"
    rm -rf "$WORK"
}
trap finish EXIT
FAILED=0
check() { # DESCRIPTION CONDITION...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; FAILED=1; fi
}
gt() { [ "$1" -gt "$2" ]; }

PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || { cat "$WORK/install.log"; exit 1; }
chmod -R a-w "$PREFIX"
(cd "$PREFIX" && find . -printf '%p %s %T@ %m\n' | sort) >"$WORK/before"
mkdir -p "$WORK/home" "$WORK/elsewhere"
export HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config

X_PROGRAM=$PREFIX/bin/kelvora x_start "$WORK/elsewhere" || { cat "$SHOTS/game.out"; exit 1; }
x_shot main
check "the main menu is drawn" gt "$(x_count_colour main 5 5 70 20 red)" 15
INI=$XDG_CONFIG_HOME/kelvora/Config.ini
check "a new game is chosen" x_press_screen 320 220 newgame
check "the campaign shows the story" x_press_screen 320 220 story
check "the game starts on the base" x_press_screen 320 448 base
check "the options screen is shown" x_press_screen 320 285 options
x_press 208 435 # the frame-rate switch: a change to save
check "the frame-rate overlay goes" \
    x_await options_nofps x_lacks_colour options_nofps 5 5 70 20 red 5
x_press 320 428 # back: the settings are saved
x_wait_for grep -q "^ShowFrameRate=0" "$INI"
x_stop

check "Config.ini is saved in the configuration folder" test -f "$INI"
for key in MoveSpeed AnimSpeed Wave Midi Acceleration FullScreen ShowFrameRate; do
    check "Config.ini holds $key" grep -q "^$key=" "$INI"
done
check "the changed switch is saved" grep -q "^ShowFrameRate=0" "$INI"
check "no error was shown" bash -c "! grep -qE 'ERROR: |runtime error' '$SHOTS/game.out'"
(cd "$PREFIX" && find . -printf '%p %s %T@ %m\n' | sort) >"$WORK/after"
check "nothing changed inside the prefix" cmp -s "$WORK/before" "$WORK/after"
check "nothing was written in the working folder" test -z "$(ls -A "$WORK/elsewhere")"
[ "$FAILED" -eq 0 ] || { echo "--- game output"; cat "$SHOTS/game.out"; }
exit "$FAILED"
