#!/usr/bin/env bash
# Builds the libraries the game links (zlib, libpng, libjpeg, FreeType, HarfBuzz, SDL2, SDL2_ttf,
# SDL2_mixer)
# for the browser from Debian's own source packages with Debian's emscripten, whose ports cannot
# be downloaded here. The result is installed into a cache folder outside the clone, keyed by the
# source versions, the compiler and this script, so a repeated build reuses it.
#   tools/web/build-libs.sh        prints the prefix holding include/ and lib/ (builds it if missing)
#   tools/web/build-libs.sh --root-commands   prints what root has to run first (nothing if done)
# Environment: KELVORA_WEB_CACHE (default ~/.cache/kelvora-web), JOBS (default: all cores).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
CACHE=${KELVORA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvora-web}
JOBS=${JOBS:-$(nproc)}
SOURCE_PACKAGES=(zlib libpng1.6 libjpeg-turbo freetype harfbuzz libsdl2 libsdl2-ttf libsdl2-mixer)

log() { echo "[web libs] $*" >&2; }
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# shellcheck source=../scripts/root.sh
. "$HERE/../scripts/root.sh"
SOURCE_ENTRIES=/etc/apt/sources.list.d/kelvora-web-src

# The archive the machine installs from also serves the sources: the commands that add its
# deb-src twin, none when the sources are already known.
source_entry_commands() {
    # grep reads to the end: a pipe closed early would fail the pipeline.
    apt-cache showsrc zlib 2>/dev/null | grep '^Version:' >/dev/null && return
    local f debian=()
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] && [ "$f" != "$SOURCE_ENTRIES.sources" ] && grep -q '^URIs:.*debian' "$f" && debian+=("$f")
    done
    [ ${#debian[@]} -gt 0 ] &&
        echo "sed -s -e 's/^Types:.*/Types: deb-src/' -e '\$G' ${debian[*]} > $SOURCE_ENTRIES.sources"
    grep -qs '^deb\s.*debian' /etc/apt/sources.list &&
        echo "sed -n 's/^deb\(\s.*debian.*\)/deb-src\1/p' /etc/apt/sources.list > $SOURCE_ENTRIES.list"
    echo "apt-get update"
}

ensure_source_entries() {
    local commands c
    commands=$(source_entry_commands)
    [ -n "$commands" ] || return 0
    if ! can_run_as_root; then
        log "the libraries are built from Debian's source packages, which need a deb-src entry."
        log "As root, run:"
        sed 's/^/    /' <<<"$commands" >&2
        exit 1
    fi
    log "adding deb-src entries for the configured Debian archive"
    while IFS= read -r c; do as_root sh -c "$c" >/dev/null; done <<<"$commands"
}

# Everything from here on shapes the built files, and is hashed into the cache key.
# Versions newest first; a security mirror may list a version it no longer serves.
source_versions() {
    apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -u -r -V
}

fetch_source() {  # package -> prints the extracted folder; records the version used
    local pkg=$1 v
    for v in $(source_versions "$pkg"); do
        if (cd "$SRC" && apt-get source -qq "$pkg=$v" >"$SRC/$pkg.log" 2>&1); then
            echo "$pkg=$v" >>"$SRC/versions"
            find "$SRC" -maxdepth 1 -mindepth 1 -type d -name "${pkg}-*" -newer "$SRC/$pkg.stamp" | head -n1
            return
        fi
        log "$pkg $v is not served, trying an older one"
    done
    log "no source of $pkg could be fetched"; exit 1
}

cmake_build() {  # source folder, extra CMake options...
    local src=$1; shift
    local out="$WORK/build-$(basename "$src")"
    emcmake cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DCMAKE_C_FLAGS="-O2" -DBUILD_SHARED_LIBS=OFF "$@" >"$out.log" 2>&1 ||
        { tail -40 "$out.log" >&2; exit 1; }
    cmake --build "$out" -j "$JOBS" >>"$out.log" 2>&1 && cmake --install "$out" >>"$out.log" 2>&1 ||
        { tail -40 "$out.log" >&2; exit 1; }
}

if [ "${1:-}" = --root-commands ]; then
    source_entry_commands; exit 0
fi
command -v emcc >/dev/null || { log "emcc is missing (apt-get install emscripten)"; exit 1; }
ensure_source_entries

# The key covers everything that shapes the built files, not the machine's set-up above.
KEY=$( { for p in "${SOURCE_PACKAGES[@]}"; do echo "$p=$(source_versions "$p" | tr '\n' ' ')"; done
         emcc --version | head -n1; sed -n '/^# Everything from here on shapes/,$p' "$HERE/build-libs.sh" | sha256sum; } | sha256sum | cut -c1-16)
PREFIX="$CACHE/libs-$KEY"
if [ -f "$PREFIX/.complete" ]; then
    echo "$PREFIX"; exit 0
fi

log "building the browser libraries into $PREFIX"
WORK=$(mktemp -d "$CACHE/work.XXXXXX" 2>/dev/null || { mkdir -p "$CACHE"; mktemp -d "$CACHE/work.XXXXXX"; })
trap 'log "failed; logs are kept in $WORK"' ERR
SRC="$WORK/src"
mkdir -p "$SRC"
rm -rf "$PREFIX"
declare -A DIR
for p in "${SOURCE_PACKAGES[@]}"; do
    touch "$SRC/$p.stamp"; sleep 0.01
    DIR[$p]=$(fetch_source "$p")
done

# zlib's CMake list wants Windows resources that Debian's source leaves out; its own configure does not.
(cd "${DIR[zlib]}" && emconfigure ./configure --static --prefix="$PREFIX" >"$WORK/zlib.log" 2>&1 &&
    emmake make -j "$JOBS" install >>"$WORK/zlib.log" 2>&1) || { tail -40 "$WORK/zlib.log" >&2; exit 1; }
cmake_build "${DIR[libpng1.6]}" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$PREFIX" -Dld-version-script=OFF
# CMake misreads type sizes from a wasm object; give them (wasm32 is ILP32).
cmake_build "${DIR[libjpeg-turbo]}" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
# FreeType takes the zlib above, so that its own copy does not clash with it at link time.
cmake_build "${DIR[freetype]}" -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$PREFIX" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# SDL2_ttf lays its text out with HarfBuzz, as Debian's does: without it, it kerns by the fonts'
# old kern tables instead of their GPOS ones, and the page's texts would differ from the
# desktop's by a pixel here and there (and so would every recorded game's pictures).
cmake_build "${DIR[harfbuzz]}" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF
# The window's pixels laid out as a 24-bit X display's (XRGB) instead of the canvas's order (red
# in the lowest byte): the present converts the game's 16-bit pixels to that layout with
# shifts known to the compiler, which it turns into vector code, and the page swaps red and
# blue as it takes the changed rectangles (platform/web/Canvas.cpp).
framebuffer="${DIR[libsdl2]}/src/video/emscripten/SDL_emscriptenframebuffer.c"
sed -i 's/surface_format = SDL_PIXELFORMAT_BGR888;/surface_format = SDL_PIXELFORMAT_RGB888;/' "$framebuffer"
grep -q 'surface_format = SDL_PIXELFORMAT_RGB888;' "$framebuffer" ||
    { log "SDL's browser window format is no longer where it was: $framebuffer"; exit 1; }
cmake_build "${DIR[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
cmake_build "${DIR[libsdl2-ttf]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
cmake_build "${DIR[libsdl2-mixer]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON

cp "$SRC/versions" "$PREFIX/versions"
touch "$PREFIX/.complete"
rm -rf "$WORK"
log "done: $(tr '\n' ' ' <"$PREFIX/versions")"
echo "$PREFIX"
