#!/usr/bin/env bash
# Runs a command with DISPLAY on a new virtual X server of the given screen and stops the
# server after it; the command's status is the script's.
#   tests/support/with-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND...
# The server picks a free display number itself (-displayfd), so that any number of these run
# at once: xvfb-run -a guesses a free number, and two started together can take the same one.
# -noreset: a server resets when its last client leaves, and a program started while it does
# (the next case of a test) finds no display.
set -uo pipefail
SCREEN=${1:?usage: with-xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND...}
shift
WORK=$(mktemp -d)
: >"$WORK/display"
Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
# The number is written once the server takes clients.
end=$((SECONDS + 60))
until grep -q '^[0-9][0-9]*$' "$WORK/display"; do
    if ! kill -0 "$XVFB_PID" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
        echo "Xvfb did not start:" >&2
        cat "$WORK/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=:$(cat "$WORK/display") "$@"
