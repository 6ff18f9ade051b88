#!/usr/bin/env bash
# The whole scripted playthrough must end without an error. It runs in a private copy of the
# output folder, so that the Config.ini it saves beside the runner changes no other run.
#   tests/e2e/playthrough.sh OUT_DIR SCRIPT
set -euo pipefail
OUT=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -l "$OUT/runner" "$WORK/runner" 2>/dev/null || cp "$OUT/runner" "$WORK/runner"
cp -r "$OUT/data" "$WORK/data"
cd "$WORK" && ./runner "$2"
