#!/usr/bin/env bash
# A crash at a chosen tick (Ctrl+F11, a hook of test builds, ends the next tick by SIGSEGV)
# leaves its recording in the crash folder, named by the time and the process, with the path and
# the replay command on standard error; replaying the recording reaches the same tick and the
# same crash. Games crashing at once keep a recording each; the folder keeps the newest few
# dozen; under a file-size limit the crash says that nothing could be kept and still ends as
# the crash. A game that ends without a crash leaves nothing there; one stopped by a signal
# finishes the recording asked for with --record, which a kill -9 leaves readable up to its
# last block, and which is refused before the game starts where it cannot be written.
#   tests/app/crash_recording.sh RUNNER
set -uo pipefail
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/lsan.supp}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
RUNNER=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
fail() { echo "FAILED: $*"; FAILED=1; }

# Into the information screen and back, then the crash key during the main menu.
cat >"$WORK/crash.txt" <<'SCRIPT'
wait 120
click 320 324
wait 30
click 120 440
mouse 400 300
wait 17
key Ctrl+F11
wait 50
SCRIPT

# The crash folder: $XDG_STATE_HOME/kelvora/, else ~/.local/state/kelvora/. The names are in
# local time: a zone five and a half hours east of UTC, written as POSIX has it (no tzdata).
export TZ=LOCAL-5:30
for where in "XDG_STATE_HOME=$WORK/state|$WORK/state/kelvora" \
    "HOME=$WORK/home|$WORK/home/.local/state/kelvora"; do
    setting=${where%%|*}
    folder=${where#*|}
    started=$(date +%s)
    env -u XDG_STATE_HOME "$setting" "$RUNNER" "$WORK/crash.txt" >"$WORK/out" 2>"$WORK/err" &
    pid=$!
    wait "$pid"
    status=$?
    ended=$(date +%s)
    [ "$status" -eq $((128 + 11)) ] || fail "$setting: the runner ended with $status, not by SIGSEGV"
    recording=$(ls "$folder"/crash-*.kvr 2>/dev/null | head -n1)
    [ -s "$recording" ] || { fail "$setting: no crash recording in $folder"; cat "$WORK/err"; continue; }
    [[ "$(basename "$recording")" =~ ^crash-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.[0-9]{6}-[0-9]+\.kvr$ ]] ||
        fail "$setting: the recording is named $(basename "$recording")"
    # The local time of the crash and the crashed process, in the name.
    moment=$(basename "$recording" | sed -E 's/^crash-([0-9-]{10})-([0-9]{2})([0-9]{2})([0-9]{2})\..*/\1 \2:\3:\4/')
    named=$(date -d "$moment" +%s 2>/dev/null || echo 0)
    [ "$named" -ge "$started" ] && [ "$named" -le "$ended" ] ||
        fail "$setting: the name's moment $moment is not the crash's (between $(date -d "@$started" '+%F %T') and $(date -d "@$ended" '+%T'))"
    [[ "$(basename "$recording")" == *"-$pid.kvr" ]] ||
        fail "$setting: the name $(basename "$recording") does not end in the process $pid"
    grep -qF "The game up to it is recorded in $recording" "$WORK/err" ||
        fail "$setting: standard error does not name $recording"
    grep -qF "Replay it with: kelvora --replay $recording" "$WORK/err" ||
        fail "$setting: standard error does not say how to replay it"
    tick=$(sed -nE 's/.*SIGSEGV during tick ([0-9]+)\..*/\1/p' "$WORK/err")
    # 120 + 31 + 30 + 31 + 17 ticks before the key, and the next one.
    [ "$tick" = 230 ] || fail "$setting: the crash came during tick '$tick', not 230"

    "$RUNNER" --replay "$recording" >"$WORK/out" 2>"$WORK/err"
    status=$?
    [ "$status" -eq $((128 + 11)) ] || fail "$setting: the replay ended with $status, not by SIGSEGV"
    grep -qF "SIGSEGV during tick $tick of the replay" "$WORK/err" ||
        { fail "$setting: the replay did not crash during tick $tick"; cat "$WORK/out" "$WORK/err"; }
done

# Four games crashing at once: four recordings, each named on its own game's standard error.
for i in 1 2 3 4; do
    XDG_STATE_HOME=$WORK/four "$RUNNER" "$WORK/crash.txt" >/dev/null 2>"$WORK/four-$i.err" &
done
wait
[ "$(ls "$WORK/four/kelvora"/crash-*.kvr 2>/dev/null | wc -l)" -eq 4 ] ||
    fail "four crashes at once left $(ls "$WORK/four/kelvora" | wc -l) recordings"
[ "$(sed -n 's/^The game up to it is recorded in //p' "$WORK"/four-*.err | sort -u | wc -l)" -eq 4 ] ||
    fail "four crashes at once did not name four recordings: $(cat "$WORK"/four-*.err)"

# The folder keeps the newest 50: older recordings go when a game starts, other files stay.
mkdir -p "$WORK/full/kelvora"
for i in $(seq 100 159); do : >"$WORK/full/kelvora/crash-2020-01-01-000$i.kvr"; done
echo "mine" >"$WORK/full/kelvora/notes.txt"
XDG_STATE_HOME=$WORK/full "$RUNNER" "$WORK/crash.txt" >/dev/null 2>"$WORK/err"
[ "$(ls "$WORK/full/kelvora"/crash-*.kvr | wc -l)" -eq 50 ] ||
    fail "the crash folder holds $(ls "$WORK/full/kelvora"/crash-*.kvr | wc -l) recordings, not 50"
[ -e "$WORK/full/kelvora/crash-2020-01-01-000159.kvr" ] && [ ! -e "$WORK/full/kelvora/crash-2020-01-01-000110.kvr" ] ||
    fail "the crash folder did not keep the newest"
ls "$WORK/full/kelvora"/crash-20[2-9][1-9]-*.kvr >/dev/null 2>&1 || fail "the new crash recording is missing"
[ -e "$WORK/full/kelvora/notes.txt" ] || fail "a file that is no crash recording was removed"

# Under a file-size limit nothing can be kept: the crash says so, leaves no partial file, and
# ends as the crash.
# (Standard error through a pipe: a file would be held to the limit too.)
(ulimit -f 0; XDG_STATE_HOME=$WORK/limited exec "$RUNNER" "$WORK/crash.txt") 2>&1 >/dev/null |
    cat >"$WORK/err"
status=${PIPESTATUS[0]}
[ "$status" -eq $((128 + 11)) ] || fail "the crash under ulimit -f 0 ended with $status, not by SIGSEGV"
grep -qF "No recording could be kept in $WORK/limited/kelvora/: the file size limit (ulimit -f) stops it" "$WORK/err" ||
    fail "the crash under ulimit -f 0 does not say why nothing was kept: $(cat "$WORK/err")"
[ -z "$(ls -A "$WORK/limited/kelvora" 2>/dev/null)" ] || fail "the crash under ulimit -f 0 left a file"

# A crash folder of another user's is not written into (root is the one who can make one).
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    mkdir -p "$WORK/other/kelvora"
    chown nobody "$WORK/other/kelvora"
    XDG_STATE_HOME=$WORK/other "$RUNNER" "$WORK/crash.txt" >/dev/null 2>"$WORK/err"
    grep -qF "No recording could be kept in $WORK/other/kelvora/: the folder is not the user's own" "$WORK/err" ||
        fail "a crash folder of another user's: $(cat "$WORK/err")"
    [ -z "$(ls -A "$WORK/other/kelvora")" ] || fail "a crash recording went into another user's folder"
fi

# A recording asked for is finished when a signal ends the game: the script comes through a
# pipe held open, so that the game waits for its next line after 50 ticks.
# signal | number | what standard error says | crash recordings left
while IFS='|' read -r signal number said crashes; do
    rm -f "$WORK/script" "$WORK/ready.png" "$WORK/stopped.kvr"
    rm -rf "$WORK/stopped"
    mkfifo "$WORK/script"
    XDG_STATE_HOME=$WORK/stopped "$RUNNER" --record "$WORK/stopped.kvr" - <"$WORK/script" \
        >"$WORK/out" 2>"$WORK/err" &
    runner=$!
    exec 3>"$WORK/script"
    printf 'wait 50\nshot %s\n' "$WORK/ready.png" >&3
    for _ in $(seq 1 600); do [ -s "$WORK/ready.png" ] && break; sleep 0.1; done
    kill "-$signal" "$runner"
    wait "$runner"
    status=$?
    exec 3>&-
    [ "$status" -eq $((128 + number)) ] || fail "SIG$signal: the game ended with $status"
    grep -qF "$said" "$WORK/err" || fail "SIG$signal: standard error says: $(cat "$WORK/err")"
    "$RUNNER" --replay "$WORK/stopped.kvr" >"$WORK/out" 2>&1 || fail "SIG$signal: the replay failed"
    grep -qF "replayed 50 of 50 ticks" "$WORK/out" &&
        grep -qF "stopped by signal $number during tick 50" "$WORK/out" ||
        fail "SIG$signal: the stopped game's replay: $(cat "$WORK/out")"
    [ "$(ls -A "$WORK/stopped/kelvora" 2>/dev/null | wc -l)" -eq "$crashes" ] ||
        fail "SIG$signal: the crash folder holds $(ls -A "$WORK/stopped/kelvora" 2>/dev/null | wc -l) files, not $crashes"
done <<TABLE
TERM|15|SIGTERM during tick 50; the game so far is recorded in $WORK/stopped.kvr|0
USR1|10|SIGUSR1 during tick 50; the game so far is recorded in $WORK/stopped.kvr|0
PIPE|13|SIGPIPE during tick 50; the game so far is recorded in $WORK/stopped.kvr|0
QUIT|3|The recording asked for is finished in $WORK/stopped.kvr|1
TABLE

# Killed outright, the game leaves what it wrote as it went: whole blocks, every 500 ticks.
rm -f "$WORK/script" "$WORK/ready.png"
mkfifo "$WORK/script"
"$RUNNER" --record "$WORK/killed.kvr" - <"$WORK/script" >/dev/null 2>&1 &
runner=$!
exec 3>"$WORK/script"
printf 'wait 700\nshot %s\n' "$WORK/ready.png" >&3
for _ in $(seq 1 600); do [ -s "$WORK/ready.png" ] && break; sleep 0.1; done
kill -KILL "$runner"
wait "$runner" 2>/dev/null
exec 3>&-
"$RUNNER" --replay "$WORK/killed.kvr" >"$WORK/out" 2>&1 || fail "the killed game's replay failed"
grep -qF "replayed 500 of 500 ticks" "$WORK/out" && grep -qF "the recording has no end" "$WORK/out" ||
    fail "the killed game's replay: $(cat "$WORK/out")"

# Where a recording cannot be written it is refused before the game starts, with the reason.
mkdir -p "$WORK/shut"
chmod 555 "$WORK/shut"
# file | what standard error says
while IFS='|' read -r file said; do
    "$RUNNER" --record "$file" "$WORK/crash.txt" >"$WORK/out" 2>"$WORK/err"
    status=$?
    [ "$status" -eq 2 ] || fail "--record $file: status $status, not 2"
    grep -qF "runner: cannot record into $file: $said" "$WORK/err" ||
        fail "--record $file: standard error says: $(cat "$WORK/err")"
    [ -s "$WORK/out" ] && fail "--record $file: the game was played: $(cat "$WORK/out")"
done <<TABLE
$WORK/nosuch/x.kvr|the folder $WORK/nosuch does not exist
$WORK/shut/x.kvr|the folder $WORK/shut is read-only
/dev/full|No space left on device
$WORK|it is a folder
TABLE
chmod 755 "$WORK/shut"

# The runner names a damaged language file as the game does.
mkdir -p "$WORK/cut"
cp -r "$(dirname "$RUNNER")/data" "$WORK/cut/data"
truncate -s 3000 "$WORK/cut/data/en/program.dtx"
(cd "$WORK/cut" && "$RUNNER" --lang en "$WORK/crash.txt") >/dev/null 2>"$WORK/err"
grep -qF "program.dtx: Stream read error at byte " "$WORK/err" ||
    fail "the runner does not name the damaged language file: $(cat "$WORK/err")"

# Without the crash the folder stays empty.
printf 'wait 50\nkey Escape\nexpect-exit 0\n' >"$WORK/calm.txt"
XDG_STATE_HOME=$WORK/calm "$RUNNER" "$WORK/calm.txt" >"$WORK/out" 2>&1 || fail "the calm game failed"
[ -z "$(ls -A "$WORK/calm/kelvora" 2>/dev/null)" ] || fail "a game without a crash left a file"

[ "$FAILED" -eq 0 ] && echo "crash recording: all checks passed"
exit "$FAILED"
