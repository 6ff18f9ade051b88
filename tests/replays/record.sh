#!/usr/bin/env bash
# Makes the fixtures that tests compare the game with anew, without a window: the games of this
# folder, each played by its runner script (games/GAME.txt, whose presses name the buttons) and
# recorded with `runner --record` as GAME.kvr, their last pictures written into checksums.txt;
# and the reviewed pictures of every language in tests/app/screens/. Needed when the data, the
# version or the game's drawing changes on purpose; the build runs it as
# `cmake --build BUILD --target fixtures`.
#   tests/replays/record.sh OUT_DIR LANG...   (a build's output folder: runner, data/)
set -uo pipefail
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(cd "${1:?usage: record.sh OUT_DIR LANG...}" && pwd)
shift
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

: >"$WORK/checksums.txt"
for script in "$HERE"/games/*.txt; do
    game=$(basename "$script" .txt)
    # A folder of its own: the runner keeps Config.ini beside itself, and each game starts from
    # the default settings.
    mkdir "$WORK/$game"
    cp "$OUT/runner" "$WORK/$game/runner"
    ln -s "$OUT/data" "$WORK/$game/data"
    if ! (cd "$WORK/$game" && ./runner --record "$WORK/$game.kvr" "$script") >"$WORK/$game.out" 2>&1; then
        echo "$game: the script failed:"
        cat "$WORK/$game.out"
        exit 1
    fi
    picture=$(sed -nE 's/.*; last picture ([0-9a-f]{8})$/\1/p' "$WORK/$game.out")
    [ -n "$picture" ] || { echo "$game: no recording was written:"; cat "$WORK/$game.out"; exit 1; }
    echo "$game.kvr $picture" >>"$WORK/checksums.txt"
done
cp "$WORK"/*.kvr "$WORK/checksums.txt" "$HERE/"
cat "$HERE/checksums.txt"

UPDATE=1 bash "$HERE/../app/language_screens.sh" "$OUT/runner" "$@"
