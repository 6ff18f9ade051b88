#!/usr/bin/env bash
# Saves a picture of every screen of the game into OUTDIR, with the runner of a build.
#   tools/scripts/screenshots.sh OUTDIR [BUILD_DIR [LANG]]
# BUILD_DIR defaults to build, LANG to the game's own Czech (en, fr, ru, ...: an edition's code).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
mkdir -p "${1:?usage: screenshots.sh OUTDIR [BUILD_DIR]}"
OUTDIR=$(cd "$1" && pwd)
BUILD=$(cd "${2:-$ROOT/build}" && pwd)
RUNNER=$BUILD/out/runner
LANG_ARGS=()
[ -n "${3:-}" ] && LANG_ARGS=(--lang "$3")
[ -x "$RUNNER" ] || { echo "no runner in $BUILD/out: build the target runner first" >&2; exit 1; }
# Pictures only: leaks are the tests' business (a sanitizer build would otherwise fail here).
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export SDL_AUDIODRIVER=dummy

rm -f "$OUTDIR"/[0-9][0-9]-*.png
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The runner reads data/ from the working folder and keeps Config.ini beside itself: a private
# copy of both, so the pictures show the default settings.
copy() { # DEST
    mkdir -p "$1"
    cp -l "$RUNNER" "$1/runner" 2>/dev/null || cp "$RUNNER" "$1/runner"
    cp -r "$BUILD/out/data" "$1/data"
}

copy "$WORK/all"
sed "s|@OUT@|$OUTDIR|g" "$HERE/screenshots.txt" >"$WORK/screenshots.txt"
(cd "$WORK/all" && ./runner "${LANG_ARGS[@]}" "$WORK/screenshots.txt")

copy "$WORK/loading"
rm -f "$WORK/loading/data/ig.dgr" "$WORK/loading/data/"*/ig.dgr
sed "s|@OUT@|$OUTDIR|g" "$HERE/loading.txt" >"$WORK/loading.txt"
# That run ends with the missing file's error, which is the point: nothing else may go wrong.
(cd "$WORK/loading" && ./runner "${LANG_ARGS[@]}" "$WORK/loading.txt") >"$WORK/loading.log" 2>&1 || true
if ! grep -q 'Cannot open file' "$WORK/loading.log" || grep -q 'Sanitizer' "$WORK/loading.log" || [ ! -s "$OUTDIR/06-loading-banner.png" ]; then
    cat "$WORK/loading.log" >&2
    exit 1
fi
ls "$OUTDIR"/*.png
