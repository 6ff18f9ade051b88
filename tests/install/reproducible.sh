#!/usr/bin/env bash
# The Debian package built twice from this source by packaging/build-deb.sh, as an ordinary user
# (nobody, when run as root), in two folders and with everything else a builder's machine may
# differ in: umask, time zone, locale, and the tests run in one build and skipped (nocheck) in
# the other. The two .deb files and the two -dbgsym packages must be the same bytes. What the
# first build (under umask 077) made is left in OUT for the package's other checks, with the
# build's own data folder (fonts copied, not linked) in OUT/out-data.
#   tests/install/reproducible.sh OUT
# Exit 77: dpkg-dev or debhelper is missing.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
OUT=$(realpath -m "$1")
# shellcheck source=../../tools/scripts/require.sh
. "$ROOT/tools/scripts/require.sh"
require dpkg-buildpackage:dpkg-dev dh:debhelper
rm -rf "$OUT" "$OUT".*.log
mkdir -p "$OUT"
# The builds run where the user may write, whatever the folders above OUT allow.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
AS_USER=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 65534:65534 "$WORK"
fi
# A copy of the source that the user may read; without .git, build-deb.sh packs all of it.
bash "$ROOT/packaging/source-tree.sh" "$WORK/src"
[ ${#AS_USER[@]} -eq 0 ] || chown -R 65534:65534 "$WORK/src"
build() { # NAME UMASK TZ LOCALE DEB_BUILD_OPTIONS
    "${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$WORK" TZ="$3" LC_ALL="$4" DEB_BUILD_OPTIONS="$5" \
        JOBS="${JOBS:-$(nproc)}" bash -c "umask $2 && bash '$WORK/src/packaging/build-deb.sh' '$WORK/$1'" \
        >"$OUT.$1.log" 2>&1 ||
        { tail -40 "$OUT.$1.log"; echo "FAILED: the package build in $WORK/$1 (log: $OUT.$1.log)"; exit 1; }
}
build a 077 UTC C.UTF-8 ""
build b 022 XYZ-11 C nocheck
FAILED=0
for file in "$WORK"/a/*.deb; do
    name=$(basename "$file")
    if cmp "$file" "$WORK/b/$name"; then
        echo "ok: $name is the same when built twice"
    else
        echo "FAILED: $name differs between two builds"; FAILED=1
    fi
done
cp "$WORK"/a/*.deb "$WORK"/a/*.changes "$WORK"/a/*.dsc "$WORK"/a/*.tar.* "$WORK"/a/*.buildinfo "$OUT/"
cp -r "$WORK"/a/kelvora-*/obj-*/out/data "$OUT/out-data"
exit "$FAILED"
