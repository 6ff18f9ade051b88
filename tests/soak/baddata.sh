#!/usr/bin/env bash
# Bad data files: for one file of data/, a missing, an empty, a truncated (half), a garbage and a
# corrupted copy (header kept, the rest garbage), a FIFO, a link to itself and a link to an
# endless device in its place, and for the lists of sounds and the font the damage of their own
# kind; each in a private copy of the output folder. The runner plays a new game with a purchase
# and a research (each plays a sound, decoded by the mixer into a silent device) into the
# mission and quits with Escape; each case must end with the expected error message (or none),
# in the expected way, and without any sanitizer report.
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
# offered to the text renderer: without it the texts fall back to another face, silently, and a
# damaged one is named once and then treated as missing: the main menu looks the same.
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
click 320 197     # equipment
wait 5
click 565 179     # the shop's first weapon: selected
click 565 179     # bought, with its sound
click 387 450     # back
wait 5
click 320 241     # research
click 110 95      # the entry: selected
click 110 95      # researched, with its sound
click 320 438     # back
wait 5
click 320 109     # the mission
wait 50
hold Space Right 40
wait 20
key Escape
SCRIPT

patch_each() { # FILE TAG OFFSET BYTES: BYTES written at OFFSET from every TAG in FILE
    local at
    LC_ALL=C grep -obUa -- "$2" "$1" | cut -d: -f1 | while read -r at; do
        printf "$4" | dd of="$1" bs=1 seek=$((at + $3)) conv=notrunc status=none
    done
}

failures=0
run_case() { # VARIANT
    local variant=$1 dir=$WORK/$1 size expected log status outcome=$OUTCOME
    mkdir -p "$dir"
    cp -l "$OUT/runner" "$dir/runner" 2>/dev/null || cp "$OUT/runner" "$dir/runner"
    cp -r "$OUT/data" "$dir/data"
    local f=$dir/data/$FILE
    size=$(stat -c %s "$f")
    # The messages the platform raises for a file it cannot open or read.
    expected="Stream read error|Invalid stream format"
    case "$variant" in
    missing) rm "$f" ;;
    empty) : >"$f" ;;
    truncated) head -c $((size / 2)) "$OUT/data/$FILE" >"$f" ;;
    garbage) garbage "$size" >"$f" ;;
    corrupted) { head -c 16 "$OUT/data/$FILE"; garbage $((size - 16)); } >"$f" ;;
    fifo) rm "$f" && mkfifo "$f" ;;
    self-link) rm "$f" && ln -s "$FILE" "$f" ;;
    endless) rm "$f" && ln -s /dev/zero "$f" ;;
    folder-loop) rm -r "$dir/data" && ln -s data "$dir/data" ;;
    intact) ;;
    # Every wave at 1 Hz, or with a data chunk of 0xFFFFFF00 bytes: the mixer's conversion
    # wrote past its buffer or allocated 4 GB for these.
    wave-1hz) patch_each "$f" 'fmt ' 12 '\x01\x00\x00\x00' ;;
    wave-huge-data) patch_each "$f" data 4 '\x00\xff\xff\xff' ;;
    wave-8000hz) patch_each "$f" 'fmt ' 12 '\x40\x1f\x00\x00' && outcome=normal ;;
    esac
    case "$variant" in
    missing | fifo | self-link | endless | folder-loop) expected="Cannot open file data/$FILE" ;;
    wave-*) expected="Wave '[^']*' cannot be played: (not 8000 to 48000 Hz|the data chunk runs past the end of the sound)" ;;
    esac
    local script=$dir/play.txt
    cp "$WORK/play.txt" "$script"
    # The main menu, for the font's cases to compare.
    [ "$FILE" = Font.ttf ] && sed -i "0,/^wait 120/s||wait 120\nshot $dir/menu.png|" "$script"
    case "$outcome" in
    fatal) echo "expect-exit 1" >>"$script" ;;
    *) echo "expect-exit 0" >>"$script" ;;
    esac
    log=$dir/log.txt
    (cd "$dir" && ./runner "$script") >"$log" 2>&1
    status=$?
    local why="" font_reports
    font_reports=$(grep -cxF "Font data/Font.ttf is damaged: the texts use another face" "$log")
    if grep -q 'Sanitizer\|runtime error' "$log"; then
        why="a sanitizer report"
    elif grep -q '^script:\|^expectation failed' "$log"; then
        why="the game did not end as expected"
    elif [ "$outcome" = silent ] || [ "$outcome" = normal ]; then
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
    if [ -z "$why" ] && [ "$FILE" = Font.ttf ]; then
        case "$variant" in
        missing | intact) [ "$font_reports" -eq 0 ] || why="a font reported that is not damaged" ;;
        *) [ "$font_reports" -eq 1 ] || why="the damaged font reported $font_reports times, expected once" ;;
        esac
        if [ -z "$why" ] && [ "$variant" != missing ]; then
            if [ "$variant" = intact ]; then
                ! cmp -s "$dir/menu.png" "$WORK/missing/menu.png" ||
                    why="the main menu looks as without the font: the shot shows no face"
            else
                cmp -s "$dir/menu.png" "$WORK/missing/menu.png" ||
                    why="the main menu differs from the one without the font"
            fi
        fi
    fi
    if [ -n "$why" ]; then
        echo "FAILED: data/$FILE $variant: $why"
        sed 's/^/    /' "$log" | head -40
        failures=$((failures + 1))
    else
        local message
        message=$(grep -E '^error: |^Font ' "$log" | sed 's/^error: line [0-9]*: //')
        echo "ok: data/$FILE $variant: ${message:-no error}, ended as expected"
    fi
}

variants="missing empty truncated garbage corrupted fifo self-link endless"
case "$FILE" in
*.dsn) variants="$variants wave-1hz wave-huge-data wave-8000hz" ;;
Font.ttf) variants="$variants intact" ;;
com.dgr) variants="$variants folder-loop" ;;
esac
for variant in $variants; do
    run_case "$variant"
done
[ "$failures" -eq 0 ]
