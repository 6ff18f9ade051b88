#!/usr/bin/env bash
# Runs clang-tidy-14 with the repository's .clang-tidy on every source file that a build
# compiles (its compile_commands.json), JOBS files at a time, and fails on any finding, printing
# each once (a header's findings come from every file that includes it).
#   tools/scripts/check-tidy.sh BUILD_DIR [FILE_REGEX]     (run by ctest as the test "tidy")
# FILE_REGEX keeps the files whose path matches it (e.g. '/ingame/'). Skipped (exit 77) without
# clang-tidy-14.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:?usage: check-tidy.sh BUILD_DIR [FILE_REGEX]}" && pwd)
FILTER=${2:-}
JOBS=${JOBS:-$(nproc)}
# shellcheck source=require.sh
. "$HERE/require.sh"
require clang-tidy-14:clang-tidy-14 python3:python3
[ -f "$BUILD/compile_commands.json" ] || { echo "no compile_commands.json in $BUILD"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The build's database cut to the project's own sources, each once (a file that several programs
# compile, such as the tests' shared defaults, is listed once per program), nothing generated
# inside a build folder, and without the options that only GCC knows (clang stops on them).
mapfile -t FILES < <(python3 "$HERE/tidy-database.py" "$BUILD/compile_commands.json" "$WORK" \
                             "$ROOT" "$BUILD" "$FILTER")
[ -n "${FILES[0]:-}" ] || { echo "no source files in $BUILD/compile_commands.json"; exit 1; }

# One output file for each source, named after its path, so that the parallel runs do not
# interleave their lines.
printf '%s\n' "${FILES[@]}" |
    xargs -d '\n' -n1 -P "$JOBS" sh -c \
        'out=$0/$(printf %s "$1" | tr / _); clang-tidy-14 -p "$0" --quiet "$1" >"$out.out" 2>&1 || touch "$out.failed"' \
        "$WORK"
if ls "$WORK"/*.failed >/dev/null 2>&1; then
    # The findings, each once, then what failed otherwise (an option or a file clang rejects).
    cat "$WORK"/*.out | grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sort -u | sed "s|^$ROOT/||"
    cat "$WORK"/*.out | grep -E '(warning|error): ' | grep -vE '^/[^ ]+:[0-9]+:[0-9]+: ' | sort -u
    echo "clang-tidy: findings in $(ls "$WORK"/*.failed | wc -l) of ${#FILES[@]} files" \
         "(tools/scripts/check-tidy.sh BUILD_DIR FILE_REGEX runs it on some of them)"
    exit 1
fi
echo "clang-tidy: ${#FILES[@]} files, no findings"
