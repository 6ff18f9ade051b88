#!/usr/bin/env bash
# The Debian package built twice from this source, in two build folders: the two .deb files (and
# the two -dbgsym packages) must be the same bytes. The first build is left in OUT/a for the
# package's other checks.
#   tests/install/reproducible.sh OUT
# Exit 77: dpkg-dev (dpkg-buildflags, dpkg-shlibdeps) or git is missing.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(realpath -m "$1")
# shellcheck source=../../tools/scripts/require.sh
. "$HERE/../../tools/scripts/require.sh"
require dpkg-buildflags:dpkg-dev dpkg-shlibdeps:dpkg-dev git:git
rm -rf "$OUT"
for build in a b; do
    bash "$HERE/../../packaging/build-deb.sh" "$OUT/$build" >"$OUT.$build.log" 2>&1 ||
        { tail -40 "$OUT.$build.log"; echo "FAILED: the package build in $OUT/$build"; exit 1; }
done
FAILED=0
for file in "$OUT"/a/*.deb "$OUT"/a/*.ddeb; do
    name=$(basename "$file")
    if cmp "$file" "$OUT/b/$name"; then
        echo "ok: $name is the same when built twice"
    else
        echo "FAILED: $name differs between two builds"; FAILED=1
    fi
done
exit "$FAILED"
