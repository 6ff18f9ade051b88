#!/usr/bin/env bash
# A crash at a chosen tick (Ctrl+F11, a hook of test builds, ends the next tick by SIGSEGV)
# leaves its recording in the crash folder, named by the time, with the path and the replay
# command on standard error; replaying the recording reaches the same tick and the same crash.
# A game that ends without a crash leaves nothing there; one stopped by SIGTERM writes the
# recording asked for with --record.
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

# The crash folder: $XDG_STATE_HOME/kelvora/, else ~/.local/state/kelvora/.
for where in "XDG_STATE_HOME=$WORK/state|$WORK/state/kelvora" \
    "HOME=$WORK/home|$WORK/home/.local/state/kelvora"; do
    setting=${where%%|*}
    folder=${where#*|}
    env -u XDG_STATE_HOME "$setting" "$RUNNER" "$WORK/crash.txt" >"$WORK/out" 2>"$WORK/err"
    status=$?
    [ "$status" -eq $((128 + 11)) ] || fail "$setting: the runner ended with $status, not by SIGSEGV"
    recording=$(ls "$folder"/crash-*.kvr 2>/dev/null | head -n1)
    [ -s "$recording" ] || { fail "$setting: no crash recording in $folder"; cat "$WORK/err"; continue; }
    [[ "$(basename "$recording")" =~ ^crash-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.kvr$ ]] ||
        fail "$setting: the recording is named $(basename "$recording")"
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

# A recording asked for is written when SIGTERM stops the game: the script comes through a pipe
# held open, so that the game waits for its next line after 50 ticks.
mkfifo "$WORK/script"
XDG_STATE_HOME=$WORK/stopped "$RUNNER" --record "$WORK/stopped.kvr" - <"$WORK/script" \
    >"$WORK/out" 2>"$WORK/err" &
runner=$!
exec 3>"$WORK/script"
printf 'wait 50\nshot %s\n' "$WORK/ready.png" >&3
for _ in $(seq 1 600); do [ -s "$WORK/ready.png" ] && break; sleep 0.1; done
kill -TERM "$runner"
wait "$runner"
status=$?
exec 3>&-
[ "$status" -eq $((128 + 15)) ] || fail "the stopped game ended with $status, not by SIGTERM"
grep -qF "SIGTERM during tick 50; the game so far is recorded in $WORK/stopped.kvr" "$WORK/err" ||
    fail "standard error does not say where the stopped game is: $(cat "$WORK/err")"
"$RUNNER" --replay "$WORK/stopped.kvr" >"$WORK/out" 2>&1 || fail "the stopped game's replay failed"
grep -qF "replayed 50 of 50 ticks" "$WORK/out" && grep -qF "stopped by signal 15 during tick 50" "$WORK/out" ||
    fail "the stopped game's replay: $(cat "$WORK/out")"
[ -z "$(ls -A "$WORK/stopped/kelvora" 2>/dev/null)" ] || fail "SIGTERM left a crash recording"

# Without the crash the folder stays empty.
printf 'wait 50\nkey Escape\nexpect-exit 0\n' >"$WORK/calm.txt"
XDG_STATE_HOME=$WORK/calm "$RUNNER" "$WORK/calm.txt" >"$WORK/out" 2>&1 || fail "the calm game failed"
[ -z "$(ls -A "$WORK/calm/kelvora" 2>/dev/null)" ] || fail "a game without a crash left a file"

[ "$FAILED" -eq 0 ] && echo "crash recording: all checks passed"
exit "$FAILED"
