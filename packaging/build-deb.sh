#!/usr/bin/env bash
# Builds the Debian package in a build folder of its own: a release build for the prefix /usr
# (the program in /usr/games, where Debian puts games) with Debian's hardening flags, the data
# folder's fonts linked to the system's font packages, the binary stripped with its symbols in a
# -dbgsym package, and every date taken from the last commit, so that the same commit gives the
# same bytes.
#   packaging/build-deb.sh [BUILD_DIR]    (default build-deb; JOBS: parallel jobs, all cores)
# Writes BUILD_DIR/kelvora_VERSION_ARCH.deb and kelvora-dbgsym_VERSION_ARCH.ddeb.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-deb}")
JOBS=${JOBS:-$(nproc)}

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
# dpkg-buildflags maps the folder it is asked in to "." in the debug information; the build
# folder is mapped too, so that any build folder gives the same files.
cd "$ROOT"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with the compiler's.
export CFLAGS="$CFLAGS $CPPFLAGS -ffile-prefix-map=$BUILD=build"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS -ffile-prefix-map=$BUILD=build"
export LDFLAGS

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DGAME_TESTS=OFF -DGAME_BENCH=OFF -DGAME_SYSTEM_FONTS=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
# The staging folder starts empty, so that no file of an earlier run (or its date) is packed.
rm -rf "$BUILD/_CPack_Packages"
(cd "$BUILD" && cpack -G DEB -C RelWithDebInfo >/dev/null)

# CMake 3.25's generator lists the -dbgsym package's files in md5sums by the staging folder's
# absolute paths: wrong for dpkg --verify, and different for every build folder. The control
# member is packed again with the paths relative, deterministically.
fix_dbgsym_md5sums() { # DDEB
    local work
    work=$(mktemp -d)
    (cd "$work" && ar x "$1" && mkdir control && tar -xzf control.tar.gz -C control &&
        sed -i -E 's|^([0-9a-f]+  )/.*-dbgsym/|\1|' control/md5sums &&
        tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
            -C control -cf - . | gzip -9n >control.tar.gz &&
        rm "$1" && ar rcD "$1" debian-binary control.tar.gz data.tar.*)
    rm -rf "$work"
}
fix_dbgsym_md5sums "$(ls "$BUILD"/kelvora-dbgsym_*.ddeb)"
ls "$BUILD"/kelvora_*.deb "$BUILD"/kelvora-dbgsym_*.ddeb
