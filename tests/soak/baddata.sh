#!/usr/bin/env bash
# Bad data files: for one file of data/, a missing, an empty, a truncated (half), a garbage and a
# corrupted copy
# (header kept, the rest garbage), each in a private copy of the output folder. The runner
# plays a new game into the mission and quits with Escape; each case must end with the expected
# error message (or none), in the expected way, and without any sanitizer report.
#   tests/soak/baddata.sh FILE [OUT_DIR]       FILE: a name in data/, such as ig.dgr
set -uo pipefail
# The system libraries' own caches are not leaks of the game (the same list the test programs use).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
FILE=${1:?usage: baddata.sh FILE [OUT_DIR]}
OUT=$(cd "${2:-.}" && pwd)
[ -x "$OUT/runner" ] && [ -f "$OUT/data/$FILE" ] || { echo "no runner or data/$FILE in $OUT"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Which resource group reads the file decides the outcome: without group 0 or 1 the game object
# cannot be made and the program ends at once with status 1; without group 2 a game cannot
# start, the loading banner stays and Escape still ends the program normally. The font is only
# offered to the text renderer: without it the texts fall back to another face, silently.
case "$FILE" in
com.dgr | ng.dgr | menudef.dmn | com.dsn | com.dtx) OUTCOME=fatal ;;
ig.dgr | agents.dgr | base.dgr | guns.dgr | faces.dgr | ig.dsn | maps.dma) OUTCOME=nogame ;;
Font.ttf) OUTCOME=silent ;;
*) echo "unknown data file $FILE"; exit 1 ;;
esac

garbage() { # BYTES: the same pseudo-random bytes on every machine
    LC_ALL=C awk -v n="$1" 'BEGIN { s = 11; for (i = 0; i < n; i++) {
        s = (s * 1103515245 + 12345) % 2147483648; printf "%c", int(s / 65536) % 256 } }'
}

cat >"$WORK/play.txt" <<'SCRIPT'
wait 120
click 320 220     # new game
wait 5
click 320 220     # campaign: the story
wait 5
click 320 448     # the game starts
wait 20
click 320 109     # the mission
wait 50
hold Space Right 40
wait 20
key Escape
SCRIPT

failures=0
run_case() { # VARIANT
    local variant=$1 dir=$WORK/$1 size expected log status
    mkdir -p "$dir"
    cp -l "$OUT/runner" "$dir/runner" 2>/dev/null || cp "$OUT/runner" "$dir/runner"
    cp -r "$OUT/data" "$dir/data"
    local f=$dir/data/$FILE
    size=$(stat -c %s "$f")
    case "$variant" in
    missing) rm "$f" ;;
    empty) : >"$f" ;;
    truncated) head -c $((size / 2)) "$OUT/data/$FILE" >"$f" ;;
    garbage) garbage "$size" >"$f" ;;
    corrupted) { head -c 16 "$OUT/data/$FILE"; garbage $((size - 16)); } >"$f" ;;
    esac
    # The messages the platform raises for a file it cannot open or read.
    if [ "$variant" = missing ]; then
        expected="Cannot open file data/$FILE"
    else
        expected="Stream read error|Invalid stream format"
    fi
    local script=$dir/play.txt
    cp "$WORK/play.txt" "$script"
    case "$OUTCOME" in
    fatal) echo "expect-exit 1" >>"$script" ;;
    *) echo "expect-exit 0" >>"$script" ;;
    esac
    log=$dir/log.txt
    (cd "$dir" && ./runner "$script") >"$log" 2>&1
    status=$?
    local why=""
    if grep -q 'Sanitizer\|runtime error' "$log"; then
        why="a sanitizer report"
    elif grep -q '^script:\|^expectation failed' "$log"; then
        why="the game did not end as expected"
    elif [ "$OUTCOME" = silent ]; then
        [ "$status" -eq 0 ] || why="exit status $status, expected 0 (no error)"
    else
        local errors
        errors=$(grep -c '^error: ' "$log")
        if [ "$status" -ne 1 ]; then
            why="exit status $status, expected 1 (an error reported)"
        elif [ "$errors" -ne 1 ]; then
            why="$errors errors reported, expected exactly one"
        elif ! grep -E '^error: ' "$log" | grep -qE ": ($expected)\$"; then
            why="not the expected message ($expected)"
        fi
    fi
    if [ -n "$why" ]; then
        echo "FAILED: data/$FILE $variant: $why"
        sed 's/^/    /' "$log" | head -40
        failures=$((failures + 1))
    else
        local message
        message=$(grep -E '^error: ' "$log" | sed 's/^error: line [0-9]*: //')
        echo "ok: data/$FILE $variant: ${message:-no error}, ended as expected"
    fi
}

for variant in missing empty truncated garbage corrupted; do
    run_case "$variant"
done
[ "$failures" -eq 0 ]
