#!/usr/bin/env bash
# A Config.ini that cannot be written: leaving the options screen reports "Unable to write to"
# with the file's name, the file stays as it was, and the game goes on to a normal end.
#   tests/soak/readonly_config.sh [OUT_DIR]
set -uo pipefail
# The system libraries' own caches are not leaks of the game (the same list the test programs use).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
OUT=$(cd "${1:-.}" && pwd)
[ -x "$OUT/runner" ] && [ -d "$OUT/data" ] || { echo "no runner or data/ in $OUT"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
chmod 755 "$WORK"
DIR=$WORK/game
mkdir -p "$DIR"
cp -l "$OUT/runner" "$DIR/runner" 2>/dev/null || cp "$OUT/runner" "$DIR/runner"
cp -r "$OUT/data" "$DIR/data"
printf '[Settings]\r\nMoveSpeed=4\r\nAnimSpeed=150\r\nWave=0\r\nMidi=0\r\nAcceleration=1\r\nFullScreen=0\r\nShowFrameRate=1\r\n' >"$DIR/Config.ini"
chmod 444 "$DIR/Config.ini"
cp "$DIR/Config.ini" "$WORK/before.ini"

cat >"$WORK/play.txt" <<'SCRIPT'
wait 120
click 320 220     # new game
wait 5
click 320 220     # campaign: the story
wait 5
click 320 448     # the game starts on the base
wait 10
click 320 285     # options
wait 5
click 208 435     # the frame-rate switch: a change to save
wait 5
click 320 428     # back: the settings cannot be saved
wait 100          # and the game goes on
key Escape
expect-exit 0
SCRIPT

# Permissions do not hold back root: the game then runs as nobody, which may not reach the
# source tree, so the leak suppressions go along in the private folder.
RUN=()
if [ "$(id -u)" -eq 0 ]; then
    RUN=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    cp "$(cd "$(dirname "$0")/.." && pwd)/lsan.supp" "$WORK/lsan.supp"
    chmod 644 "$WORK/lsan.supp"
    export LSAN_OPTIONS=suppressions=$WORK/lsan.supp
fi
(cd "$DIR" && "${RUN[@]}" ./runner "$WORK/play.txt") >"$WORK/log.txt" 2>&1
status=$?
cat "$WORK/log.txt"
expected="Unable to write to $(cd "$DIR" && pwd -P)/Config.ini"
fail() { echo "FAILED: $*"; exit 1; }
grep -q 'Sanitizer\|runtime error' "$WORK/log.txt" && fail "a sanitizer report"
grep -q '^script:\|^expectation failed' "$WORK/log.txt" && fail "the game did not go on to a normal end"
[ "$(grep -c '^error: ' "$WORK/log.txt")" -eq 1 ] || fail "expected exactly one error"
line=$(grep -n 'back: the settings' "$WORK/play.txt" | cut -d: -f1)
grep -qxF "error: line $line: $expected" "$WORK/log.txt" || fail "expected '$expected' on leaving the options"
[ "$status" -eq 1 ] || fail "runner status $status, expected 1 (the error was reported)"
cmp -s "$DIR/Config.ini" "$WORK/before.ini" || fail "Config.ini was changed"
echo "ok: $expected; the game went on and ended normally"
