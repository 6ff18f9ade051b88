#!/usr/bin/env bash
# Builds the browser page into BUILD/out: the libraries first (from the cache when it has them),
# then the game with Debian's emscripten, packing DATA (a built data/ folder) beside it.
#   tools/web/build-page.sh DATA BUILD
# Environment: JOBS (default: all cores), KELVORA_WEB_CACHE (see build-libs.sh).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
DATA=$(cd "${1:?the built data/ folder}" && pwd)
BUILD=${2:?the build folder}
export JOBS=${JOBS:-$(nproc)}
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

"$HERE/build-libs.sh" >/dev/null
emcmake cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DGAME_TESTS=OFF -DGAME_BENCH=OFF -DGAME_WEB_DATA_DIR="$DATA" >/dev/null
cmake --build "$BUILD" -j "$JOBS"
