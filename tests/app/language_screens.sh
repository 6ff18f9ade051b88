#!/usr/bin/env bash
# Each language's main menu, base and equipment screen, played by the runner with --lang and
# compared pixel for pixel with the reviewed pictures in tests/app/screens/.
#   tests/app/language_screens.sh RUNNER LANG...
# With UPDATE=1 it writes the pictures there instead: look at each before committing it
# ($FIXTURES_COMMAND does so for every language, with the recorded games).
# Skipped (exit 77) without ImageMagick's compare.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tools/scripts/require.sh
. "$HERE/../../tools/scripts/require.sh"
[ -n "${UPDATE:-}" ] || require compare:imagemagick
RUNNER=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
REVIEWED=$HERE/screens
FAILED_DIR=$PWD/language-screens-failed
FIXTURES_COMMAND=${FIXTURES_COMMAND:-cmake --build BUILD --target fixtures}
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export SDL_AUDIODRIVER=dummy
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The runner keeps Config.ini beside itself: a private copy, so the screens show the defaults.
cp "$RUNNER" "$WORK/runner"
ln -s "$(dirname "$RUNNER")/data" "$WORK/data"
FAILED=0
for lang in "$@"; do
    sed "s|@OUT@|$WORK|g; s|@LANG@|$lang|g" "$HERE/language_screens.txt" >"$WORK/script.txt"
    if ! (cd "$WORK" && ./runner --lang "$lang" script.txt >"$WORK/log" 2>&1); then
        echo "FAILED: $lang: the runner failed"; cat "$WORK/log"; FAILED=1; continue
    fi
    for screen in main-menu base equipment; do
        shot=$WORK/$lang-$screen.png
        if [ -n "${UPDATE:-}" ]; then
            cp "$shot" "$REVIEWED/"
            echo "wrote $REVIEWED/$lang-$screen.png"
        elif [ ! -f "$REVIEWED/$lang-$screen.png" ] ||
             ! differing=$(compare -metric AE "$shot" "$REVIEWED/$lang-$screen.png" null: 2>&1); then
            mkdir -p "$FAILED_DIR"
            cp "$shot" "$FAILED_DIR/"
            what="${differing:-?} pixels differ from the reviewed picture"
            [ -f "$REVIEWED/$lang-$screen.png" ] || what="there is no reviewed picture yet (a new language)"
            echo "FAILED: $lang $screen: $what" \
                 "(the new one is in $FAILED_DIR; $FIXTURES_COMMAND writes every language's)"
            FAILED=1
        else
            echo "ok: $lang $screen"
        fi
    done
done
exit $FAILED
