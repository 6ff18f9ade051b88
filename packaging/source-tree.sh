#!/usr/bin/env bash
# Writes into DEST what a release tarball of this source holds: in a git checkout its tracked
# files as they stand (changes not yet committed too), elsewhere the whole folder less .git and
# the build folders; files rw-r--r-- and folders and programs rwxr-xr-x, whatever the umask.
#   packaging/source-tree.sh DEST
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEST=$1

source_files() {
    if [ "$(git -C "$ROOT" rev-parse --show-toplevel 2>/dev/null)" = "$ROOT" ]; then
        git -C "$ROOT" ls-files -z | while IFS= read -r -d '' file; do
            [ -e "$ROOT/$file" ] || [ -L "$ROOT/$file" ] && printf '%s\0' "$file"
        done
    else
        (cd "$ROOT" && find . \( -name .git -o -path ./build -o -path './build-*' -o -path './obj-*' \) \
            -prune -o ! -type d -print0)
    fi
}
mkdir -p "$DEST"
source_files | tar -C "$ROOT" --null -T - -cf - | tar -C "$DEST" --no-same-owner -xf -
chmod -R u=rwX,go=rX "$DEST"
