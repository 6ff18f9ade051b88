#!/usr/bin/env bash
# Replays every recorded game of this folder without a window and checks that each ends on the
# picture checksums.txt gives for it. A recording refused because the data or the version
# changed is made anew with $FIXTURES_COMMAND (record.sh, through the build).
#   tests/replays/replay.sh RUNNER
set -uo pipefail
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
HERE=$(cd "$(dirname "$0")" && pwd)
RUNNER=$1
FIXTURES_COMMAND=${FIXTURES_COMMAND:-cmake --build BUILD --target fixtures}
FAILED=0
while read -r file picture; do
    [ -n "$file" ] || continue
    out=$("$RUNNER" --check-drawing --replay "$HERE/$file" 2>&1)
    status=$?
    if [ "$status" -ne 0 ] || ! grep -q "; last picture $picture\$" <<<"$out"; then
        echo "FAILED: $file (status $status, wanted the last picture $picture):"
        echo "$out"
        if grep -q "cannot be replayed here" <<<"$out"; then
            echo "(the data or the version changed: record the games again with $FIXTURES_COMMAND)"
        else
            echo "(where the game's drawing or play changed on purpose: $FIXTURES_COMMAND)"
        fi
        FAILED=1
    else
        echo "ok: $file ends on $picture"
    fi
done <"$HERE/checksums.txt"
exit "$FAILED"
