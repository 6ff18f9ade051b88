# Sourced by the checks and tests that run other programs: a missing program ends the test as
# skipped (CTest's SKIP_RETURN_CODE) with the reason, instead of a failure with the wrong cause.
# `./build.sh test` installs every one of them, so nothing is skipped there.
SKIP_STATUS=77

# require COMMAND:PACKAGE...   skips unless every COMMAND is on PATH, naming the Debian package
require() {
    local want
    for want in "$@"; do
        command -v "${want%%:*}" >/dev/null && continue
        echo "SKIPPED: ${want%%:*} is not installed (Debian package ${want#*:})"
        exit "$SKIP_STATUS"
    done
}

# require_git_checkout DIR   skips unless DIR is the top of a git work tree, whose tracked files
# are checked (a copy of the source inside another checkout, as build-deb/ is, is not one)
require_git_checkout() {
    require git:git
    [ "$(git -C "$1" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$1" && pwd -P)" ] && return
    echo "SKIPPED: $1 is not a git checkout, so which files are the project's is unknown"
    exit "$SKIP_STATUS"
}
