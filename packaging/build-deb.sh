#!/usr/bin/env bash
# Builds the source and binary packages as a distribution does: dpkg-buildpackage, by debian/,
# on a copy of the source that holds what a release tarball holds (packaging/source-tree.sh).
# Every date comes from debian/changelog, so the same source gives the same bytes.
#   packaging/build-deb.sh [BUILD_DIR]    (default build-deb; JOBS: parallel jobs, all cores;
#                                          DEB_BUILD_OPTIONS as dpkg-buildpackage reads it)
# Writes into BUILD_DIR the source package (.dsc, .tar.xz), kelvora_VERSION_ARCH.deb,
# kelvora-data_VERSION_all.deb, kelvora-dbgsym_VERSION_ARCH.deb and the .changes; the build tree
# stays in BUILD_DIR/kelvora-VERSION.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-deb}")
JOBS=${JOBS:-$(nproc)}
VERSION=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Version)
SOURCE=$BUILD/kelvora-$VERSION

rm -rf "$BUILD"
bash "$ROOT/packaging/source-tree.sh" "$SOURCE"
(cd "$SOURCE" && dpkg-buildpackage -us -uc -j"$JOBS")
ls "$BUILD"/*.changes "$BUILD"/*.deb
