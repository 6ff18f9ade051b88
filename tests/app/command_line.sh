#!/usr/bin/env bash
# The program's command line and its failures as a user meets them in a terminal: one line per
# case. Then, in a virtual X display, a missing data file named by its absolute path on
# standard error while the error box is up, and SIGTERM / SIGINT ending the game at once, in
# the box (which ends with it) and in the menu.
#   tests/app/command_line.sh PROGRAM VERSION
set -uo pipefail
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The cases choose the desktop's language themselves; without them the game is Czech.
unset LANGUAGE LC_ALL LC_MESSAGES LANG
PROGRAM=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
VERSION=$2
WORK=$(mktemp -d)
trap 'chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILED=0
fail() { echo "FAILED: $*"; FAILED=1; }

# Runs the program with a time limit; STATUS, OUT and ERR hold what it did.
run() { # ENV... -- ARGS...
    local envs=()
    while [ "$1" != "--" ]; do envs+=("$1"); shift; done
    shift
    env "${envs[@]}" timeout 10 "$PROGRAM" "$@" >"$WORK/out" 2>"$WORK/err"
    STATUS=$?
    OUT=$(cat "$WORK/out")
    ERR=$(cat "$WORK/err")
}

# A copy of the program's data with a damaged text list and a damaged language file, each cut
# short: standard error names the file and the byte where reading stopped.
cp -r "$(dirname "$PROGRAM")/data" "$WORK/cut"
truncate -s 2000 "$WORK/cut/com.dtx"
truncate -s 3000 "$WORK/cut/en/program.dtx"
# The German and Polish ones too: the message shows which edition a start chose.
truncate -s 3000 "$WORK/cut/de/program.dtx" "$WORK/cut/pl/program.dtx"

# A data/ in the working folder that is not the game's (a launcher starts programs in $HOME):
# the game's own folder is looked for further. The program alone in a folder of its own finds
# none and names every folder it tried, absolutely.
mkdir -p "$WORK/data" "$WORK/alone"
echo "some notes" >"$WORK/data/notes.txt"
cp "$PROGRAM" "$WORK/alone/kelvora"
# Recordings that cannot be replayed: one of a later format, one cut short after its start.
printf 'KELVREC\032\003\000' >"$WORK/later.kvr"
printf 'KELVREC\032\001\000H\100\000\000\000abcdef' >"$WORK/cut.kvr"
# A folder no recording can be written into.
mkdir -p "$WORK/shut"
chmod 555 "$WORK/shut"

# name | environment | arguments | status | text on stdout | text on stderr
# (no display: DISPLAY and WAYLAND_DISPLAY gone, no driver asked for)
NODISPLAY="-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=$WORK"
[ -z "${GAME_IN_X:-}" ] && while IFS='|' read -r name envs args status out err; do
    [ -z "$name" ] && continue
    # shellcheck disable=SC2086
    run $envs -- $args
    if [ "$status" = "nonzero" ]; then
        [ "$STATUS" -ne 0 ] && [ "$STATUS" -ne 124 ] || fail "$name: status $STATUS, expected an end with an error"
    else
        [ "$STATUS" -eq "$status" ] || fail "$name: status $STATUS, expected $status"
    fi
    [[ "$OUT" == *"$out"* ]] || fail "$name: stdout lacks '$out': $OUT"
    [[ "$ERR" == *"$err"* ]] || fail "$name: stderr lacks '$err': $ERR"
    [ "$FAILED" -eq 0 ] && echo "ok: $name"
done <<TABLE
help|X=1|--help|0|Usage: kelvora [OPTION]...|
help lists the options|X=1|--help|0|--data-dir DIR|
version|X=1|--version|0|kelvora $VERSION|
unknown option|X=1|--frobnicate|2||unknown option '--frobnicate'
unknown option shows the usage|X=1|--frobnicate|2||Usage: kelvora [OPTION]...
argument that is no option|X=1|somefile|2||unexpected argument 'somefile'
missing data folder, named absolutely|X=1|--data-dir no-such|2||no data folder $WORK/no-such
scale out of range|X=1|--scale 7|2||--scale takes 1 to 6 or auto
help lists the languages|X=1|--help|0|cs (Czech, the default), de (German), en (English), |
language without a folder|X=1|--lang xx|2||No language "xx": the data folder $(dirname "$PROGRAM")/data/ has no edition of it; the editions are cs, de, en, 
language name refused|X=1|--lang ..|2||No language "..": the name is refused
damaged language file named|X=1|--data-dir cut --lang en|1||kelvora: $WORK/cut/en/program.dtx: Stream read error at byte 
a locale's code for --lang|X=1|--data-dir cut --lang de_DE.UTF-8|1||$WORK/cut/de/program.dtx: Stream read error
a browser's code for --lang|X=1|--data-dir cut --lang pl-PL|1||$WORK/cut/pl/program.dtx: Stream read error
the desktop's language without --lang|LANG=de_DE.UTF-8|--data-dir cut|1||$WORK/cut/de/program.dtx: Stream read error
LANGUAGE before the locale|LANGUAGE=pl:de LANG=de_DE.UTF-8|--data-dir cut|1||$WORK/cut/pl/program.dtx: Stream read error
--lang before the desktop's|$NODISPLAY LANG=de_DE.UTF-8|--data-dir cut --lang cs|nonzero||cannot open a window
no LANGUAGE under the C locale|$NODISPLAY LANG=C LANGUAGE=de|--data-dir cut|nonzero||cannot open a window
a language without an edition plays Czech|$NODISPLAY LANG=ja_JP.UTF-8|--data-dir cut|nonzero||cannot open a window
no display at all|$NODISPLAY|--window|nonzero||cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY is set
help names the crash folder|X=1|--help|0|~/.local/state/kelvora/|
record and replay at once|X=1|--record a.kvr --replay b.kvr|2||--record and --replay do not go together
record into a missing folder, before the game|$NODISPLAY|--record nosuch/x.kvr|2||kelvora: cannot record into nosuch/x.kvr: the folder nosuch does not exist
record into a read-only folder|$NODISPLAY|--record shut/x.kvr|2||kelvora: cannot record into shut/x.kvr: the folder shut is read-only
record into a full device|$NODISPLAY|--record /dev/full|2||kelvora: cannot record into /dev/full: No space left on device
replay of a missing file|X=1|--replay none.kvr|2||kelvora: none.kvr: cannot be read: it does not exist
replay of a folder|X=1|--replay data|2||kelvora: data: cannot be read: it is a folder
replay of a file that is no recording|X=1|--replay data/notes.txt|2||data/notes.txt: not a recording of the game
replay of a later format|X=1|--replay later.kvr|2||later.kvr: recorded in format version 3; this program reads versions 1 to 2
replay of a cut recording|X=1|--replay cut.kvr|2||cut.kvr: cut short at byte 10: the block needs 73 bytes, the file has 11 left
TABLE

# (Without a display: the program ends right after it has looked.)
if [ -z "${GAME_IN_X:-}" ]; then
    # shellcheck disable=SC2086
    ALONE_ERR=$(env $NODISPLAY timeout 10 "$WORK/alone/kelvora" 2>&1 >/dev/null)
    [[ "$ALONE_ERR" == *"no data folder; tried $WORK/data $WORK/alone/data "* ]] &&
        echo "ok: no game data anywhere: the folders tried are named" ||
        fail "the folders tried are not named: $ALONE_ERR"
fi

# The X cases need a display of their own.
if [ -z "${GAME_IN_X:-}" ]; then
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null &&
        command -v convert >/dev/null || {
        echo "SKIPPED the window cases: Xvfb, xdotool or ImageMagick is missing"
        exit $((FAILED ? 1 : 77))
    }
    [ "$FAILED" -eq 0 ] || exit 1
    exec env GAME_IN_X=1 bash "$(dirname "$0")/../support/with-xvfb.sh" 1024x768x24 bash "$0" "$@"
fi

# Starts the game in the background and waits for a window named NAME.
start() { # NAME ARGS...
    local name=$1
    shift
    # A shell starts background commands with SIGINT ignored; a terminal's game has it as usual.
    env --default-signal=INT "$PROGRAM" "$@" >"$WORK/out" 2>"$WORK/err" &
    PID=$!
    local i
    for i in $(seq 1 600); do
        xdotool search --onlyvisible --name "$name" >/dev/null 2>&1 && return 0
        kill -0 "$PID" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}
# Sends SIGNAL and expects the program to be gone within a generous 30 s (the default action of
# the signal: nothing of the program's runs).
ends_on() { # SIGNAL WHAT
    kill "-$1" "$PID"
    local i
    for i in $(seq 1 600); do
        kill -0 "$PID" 2>/dev/null || { wait "$PID"; echo "ok: $1 ends the game $2"; return; }
        sleep 0.05
    done
    fail "$1 did not end the game $2"
    kill -9 "$PID"
    wait "$PID"
}

# The children the game had (the error box) must follow it, within a generous 30 s.
children_end_with_the_game() { # PIDS
    local i child left
    for i in $(seq 1 600); do
        left=""
        for child in $1; do kill -0 "$child" 2>/dev/null && left="$left $child"; done
        [ -z "$left" ] && { echo "ok: the error box ends with the game"; return; }
        sleep 0.05
    done
    fail "the game's children$left outlived it"
    for child in $left; do kill -9 "$child"; done
}

# Waits, a generous minute, for the game's standard error to hold TEXT; false when it never does.
err_says() { # TEXT
    for _ in $(seq 1 1200); do
        grep -qF "$1" "$WORK/err" && return 0
        sleep 0.05
    done
    return 1
}

# An empty data folder: the first file the game reads is missing, and its box stays up.
mkdir -p "$WORK/empty"
for signal in TERM INT; do
    if start '^Game$' --data-dir empty; then
        # The first tick loads the data: the message comes with the box.
        err_says "Cannot open file $WORK/empty/com.dgr" ||
            fail "the missing file is not named on stderr: $(cat "$WORK/err")"
        # The box is shown by a child process, which a loaded machine may start late.
        children=""
        for _ in $(seq 1 1200); do
            children=$(pgrep -P "$PID") && break
            sleep 0.05
        done
        [ -n "$children" ] || fail "no child process shows the error box"
        ends_on "$signal" "while its error box is shown"
        children_end_with_the_game "$children"
    else
        fail "no window for the missing-data case: $(cat "$WORK/err")"
    fi
done

# The program's own folder lacking one file, started there: the messages name that folder, not
# the installed one that does not exist, and each folder tried is named once.
mkdir -p "$WORK/lost"
cp "$PROGRAM" "$WORK/lost/kelvora"
cp -r "$(dirname "$PROGRAM")/data" "$WORK/lost/data"
rm "$WORK/lost/data/com.dgr"
cd "$WORK/lost" || exit 1
if PROGRAM=$WORK/lost/kelvora start '^Game$'; then
    err_says "Cannot open file data/com.dgr" &&
        echo "ok: the program's own data folder is named as lacking the file" ||
        fail "the program's data folder is not named: $(cat "$WORK/err")"
    [ "$(grep -o "$WORK/lost/data" "$WORK/err" | wc -l)" -eq 1 ] &&
        echo "ok: each folder tried is named once" ||
        fail "a folder is named twice: $(cat "$WORK/err")"
    ends_on TERM "while the box of a lost file is shown"
else
    fail "no window for the lost-file case: $(cat "$WORK/err")"
fi
cd "$WORK" || exit 1

# A damaged data file: the box keeps the reader's message, standard error names file and byte.
if start '^Game$' --data-dir cut; then
    err_says "kelvora: $WORK/cut/com.dtx: Stream read error at byte " &&
        echo "ok: the damaged file and its byte are named" ||
        fail "the damaged file is not named on stderr: $(cat "$WORK/err")"
    ends_on TERM "while the box of a damaged file is shown"
else
    fail "no window for the damaged-data case: $(cat "$WORK/err")"
fi

# A scale the desktop (1024 x 768 here) has no room for: the largest that fits, with a note.
if start '^Game$' --scale 2; then
    note="kelvora: --scale 2 does not fit the desktop's 1024 x 768: the window has scale 1"
    size=""
    for _ in $(seq 1 1200); do
        # This game's own window: the one of the game before may not have gone yet.
        size=$(xdotool search --onlyvisible --pid "$PID" 2>/dev/null | head -n1 |
            xargs -r xdotool getwindowgeometry | awk '/Geometry/ { print $2 }')
        [ -n "$size" ] && grep -qF "$note" "$WORK/err" && break
        sleep 0.05
    done
    [ "$size" = "640x488" ] && echo "ok: --scale 2 too large for the desktop is reduced to 1" ||
        fail "--scale 2 on a 1024 x 768 desktop gave a window of '$size'"
    grep -qF "$note" "$WORK/err" || fail "no note of the reduced scale: $(cat "$WORK/err")"
    ends_on TERM "at a reduced scale"
else
    fail "no window at --scale 2: $(cat "$WORK/err")"
fi

# Waits, a generous minute, for the game PID to show a picture in its window (its first tick,
# which reads the data files and writes them into the recording, is over). Without a window
# manager the window gets the focus from here, so that the game ticks on and draws again
# where a picture drawn before the window was shown was lost.
first_picture() { # PID
    local id i end=$((SECONDS + 60))
    for i in $(seq 1 1200); do
        [ "$SECONDS" -lt "$end" ] || return 1
        id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1)
        [ -n "$id" ] && [ $((i % 4)) -eq 1 ] && timeout 3 xdotool windowfocus "$id" 2>/dev/null
        [ -n "$id" ] && timeout 10 import -window "$id" "$WORK/first.png" 2>/dev/null &&
            [ "$(convert "$WORK/first.png" -format '%[fx:int(255*mean)]' info:)" -gt 10 ] && return 0
        sleep 0.05
    done
    return 1
}

# Replays FILE in a window, giving that window the focus (its ticks need it) until the replay
# ends, a generous two minutes at most; what it printed is in $WORK/out.
replay_in_window() { # FILE
    "$PROGRAM" --replay "$1" >"$WORK/out" 2>&1 &
    local replay=$! id i end=$((SECONDS + 120))
    for i in $(seq 1 2400); do
        [ "$SECONDS" -lt "$end" ] || break
        kill -0 "$replay" 2>/dev/null || break
        id=$(xdotool search --onlyvisible --pid "$replay" 2>/dev/null | head -n1)
        [ -n "$id" ] && [ $((i % 4)) -eq 1 ] && timeout 3 xdotool windowfocus "$id" 2>/dev/null
        sleep 0.05
    done
    kill "$replay" 2>/dev/null
    wait "$replay"
}

# --record - writes into a pipe as the game goes; SIGTERM finishes the recording, which replays.
mkfifo "$WORK/pipe"
cat "$WORK/pipe" >"$WORK/piped.kvr" &
reader=$!
"$PROGRAM" --record - >"$WORK/pipe" 2>"$WORK/err" &
PID=$!
first_picture "$PID" || fail "no first picture while recording into a pipe: $(cat "$WORK/err")"
ends_on TERM "recording into a pipe"
wait "$reader"
replay_in_window "$WORK/piped.kvr"
grep -qE "stopped by signal 15 during tick [0-9]+" "$WORK/out" &&
    echo "ok: the recording written into a pipe replays" ||
    fail "the recording written into a pipe: $(cat "$WORK/out" "$WORK/err")"

# The X server going away under a recording game (the X library then exits the program): what
# was played is kept in the recording, which replays.
Xvfb -displayfd 6 -screen 0 800x600x24 6>"$WORK/display" >/dev/null 2>&1 &
xserver=$!
for _ in $(seq 1 600); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISPLAY=:$(cat "$WORK/display") "$PROGRAM" --record "$WORK/lost.kvr" >"$WORK/out" 2>"$WORK/err" &
PID=$!
(export DISPLAY=:$(cat "$WORK/display") && first_picture "$PID") ||
    fail "no first picture on the X server that goes away: $(cat "$WORK/err")"
kill "$xserver"
wait "$PID"
grep -qF "the program ends unasked during tick" "$WORK/err" &&
    grep -qF "the game so far is recorded in $WORK/lost.kvr" "$WORK/err" ||
    fail "the game whose X server went away: $(cat "$WORK/err")"
replay_in_window "$WORK/lost.kvr"
grep -qE "replayed ([0-9]+) of \1 ticks" "$WORK/out" &&
    echo "ok: the recording of a game whose X server went away replays" ||
    fail "the recording of a game whose X server went away: $(cat "$WORK/out")"

# Started from a folder with an unrelated data/: the data beside the program is found, the menu
# runs.
for signal in TERM INT; do
    if start '^Game$'; then
        sleep 2
        grep -q "Cannot open\|no data folder" "$WORK/err" && fail "the data beside the program was not found: $(cat "$WORK/err")"
        ends_on "$signal" "in the main menu"
    else
        fail "no window from an unrelated folder: $(cat "$WORK/err")"
    fi
done
exit "$FAILED"
