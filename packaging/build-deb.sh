#!/usr/bin/env bash
# Builds the source and binary packages as a distribution does: dpkg-buildpackage, by debian/,
# on a copy of the source that holds what a release tarball holds (no .git, no build folders).
# Every date comes from debian/changelog, so the same source gives the same bytes.
#   packaging/build-deb.sh [BUILD_DIR]    (default build-deb; JOBS: parallel jobs, all cores;
#                                          DEB_BUILD_OPTIONS as dpkg-buildpackage reads it)
# Writes into BUILD_DIR the source package (.dsc, .tar.xz), kelvora_VERSION_ARCH.deb,
# kelvora-dbgsym_VERSION_ARCH.deb and the .changes; the build tree stays in BUILD_DIR/kelvora-VERSION.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-deb}")
JOBS=${JOBS:-$(nproc)}
VERSION=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Version)
SOURCE=$BUILD/kelvora-$VERSION

# Files that a checkout has not committed yet are built too, as they stand.
source_files() {
    if [ "$(git -C "$ROOT" rev-parse --show-toplevel 2>/dev/null)" = "$ROOT" ]; then
        git -C "$ROOT" ls-files -z | while IFS= read -r -d '' file; do
            [ -e "$ROOT/$file" ] || [ -L "$ROOT/$file" ] && printf '%s\0' "$file"
        done
    else
        (cd "$ROOT" && find . \( -name .git -o -path ./build -o -path './build-*' -o -path './obj-*' \) -prune -o \
            ! -type d -print0)
    fi
}
rm -rf "$BUILD"
mkdir -p "$SOURCE"
source_files | tar -C "$ROOT" --null -T - -cf - | tar -C "$SOURCE" -xf -
# The source package keeps the modes of the copy: git's, whatever the umask of the checkout.
chmod -R u=rwX,go=rX "$SOURCE"
(cd "$SOURCE" && dpkg-buildpackage -us -uc -j"$JOBS")
ls "$BUILD"/*.changes "$BUILD"/kelvora_*.deb "$BUILD"/kelvora-dbgsym_*.deb
