#!/usr/bin/env bash
# Every language's PO file as gettext's own compiler checks it: what the translators' tools will
# read. Skipped (exit 77) without msgfmt.
#   tests/tools/po_files.sh PO_DIR
set -uo pipefail
# shellcheck source=../../tools/scripts/require.sh
. "$(dirname "$0")/../../tools/scripts/require.sh"
require msgfmt:gettext
FAILED=0
for po in "$1"/*.po; do
    msgfmt --check -o /dev/null "$po" || { echo "FAILED: $po"; FAILED=1; }
done
exit "$FAILED"
