#!/usr/bin/env bash
# Fails when a tracked C++ file is not in the repository's .clang-format style, with the lines
# that differ; clang-format-14 -i FILE puts it right.
#   tools/scripts/check-format.sh [SOURCE_DIR]     (run by ctest as the test "format")
# Skipped (exit 77) outside a git checkout or without clang-format-14.
set -euo pipefail
ROOT=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
# shellcheck source=require.sh
. "$(dirname "$0")/require.sh"
require clang-format-14:clang-format-14
require_git_checkout "$ROOT"
cd "$ROOT"
mapfile -t FILES < <(git ls-files '*.cpp' '*.h' '*.c')
[ ${#FILES[@]} -gt 0 ] || { echo "no tracked C++ files in $ROOT"; exit 1; }
clang-format-14 --dry-run --Werror "${FILES[@]}"
