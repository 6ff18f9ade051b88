#!/usr/bin/env bash
# Lists the commands that the project's scripts, CMake rules and tests run, with the Debian
# package that provides each, and fails when a command's package is neither named in build.sh's
# package lists (nor pulled in by one of them through Depends) nor part of the base system that
# every Debian install has (Essential or Priority: required). Run on a machine where build.sh
# has installed its lists, since a command is looked up where it is installed.
#   tools/scripts/check-commands.sh [SOURCE_DIR]
# Skipped (exit 77) outside a git checkout, where the tracked scripts are unknown.
set -uo pipefail
ROOT=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
# shellcheck source=require.sh
. "$(dirname "$0")/require.sh"
require_git_checkout "$ROOT"
cd "$ROOT" || exit 1

# Commands that a listed tool runs itself, which no script names: xvfb-run starts Xvfb and
# writes its cookie with xauth; dpkg-buildpackage packs the source with dpkg-source and
# debhelper asks dpkg-shlibdeps for the libraries and strips with objcopy, strip and dwz; emcc
# runs on node and python3; apt-get source unpacks with dpkg-source.
IMPLIED=(xauth Xvfb mcookie dpkg-shlibdeps objcopy strip dwz node python3 dpkg-source)
# Words in command position that are not commands here: the programs the build itself makes,
# and awk's print in a double-quoted awk program.
NOT_COMMANDS=(kelvora runner datatool databuilder print)
# Commands that a script runs only where they are installed (root.sh asks for sudo only when the
# user is not root and sudo is there), so no list needs them.
OPTIONAL=(sudo)

# The scripts: every tracked shell script, build.sh, CI's entry and the Debian package's own.
mapfile -t SCRIPTS < <(git ls-files '*.sh' build.sh .ci/run debian/link-duplicates debian/tests/replay)

# The first word of each simple command: at the start of a line or after ; | & ( { ` $( and
# after the words that run the rest of the line (exec, env, sudo, xvfb-run, timeout, ...).
script_commands() {
    # Comments, here-documents, single-quoted text (awk programs, tables) and double-quoted text
    # without a command substitution (messages) hold no commands.
    awk 'FNR == 1 { doc = "" }
         doc != "" { if ($0 ~ "^[[:space:]]*" doc "$") doc = ""; next }
         { if (match($0, /<<-?[[:space:]]*\x27?[A-Z_]+\x27?/)) { doc = substr($0, RSTART, RLENGTH); gsub(/[<\x27 -]/, "", doc) }
           print }' "${SCRIPTS[@]}" |
        sed -e 's/^[[:space:]]*#.*//' -e 's/[[:space:]]#.*//' -e "s/'[^']*'//g" \
            -E -e 's/"([^"$`\\]|\$[^(])*"//g' |
        sed -E 's/(\$\(|`|\|\||&&|[;|&({])/\n/g' |
        sed -E -e 's/^[[:space:]!]*//' \
            -e ':a; s/^(then|do|else|elif|if|while|until|time|exec|command( -v)?|nice|nohup|setsid|sudo|env( -[a-z]+)*|timeout( -[a-z]+( [^ ]+)?)* [0-9.]+[smh]?|xvfb-run( -[a-z]( "[^"]*"| [^ -][^ ]*)?)*|[A-Za-z_][A-Za-z_0-9]*=("[^"]*"|[^ ]*))[[:space:]]+//; ta' |
        tee >(grep -ohwE 'xvfb-run|timeout|env|nice|nohup|setsid|sudo' >&2) |
        grep -oE '^[A-Za-z][A-Za-z0-9_.+-]*([[:space:]]|$)' | sed 's/[[:space:]]*$//'
} 2>&1
# CMake rules: the program after COMMAND, and what find_program looks for.
cmake_commands() {
    git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' | xargs grep -ohE 'COMMAND +[^ $]+' |
        awk '{ print $2 }' | sed 's|.*/||'
}
# The browser test starts its browser and Python itself.
python_commands() {
    git ls-files '*.py' | xargs grep -ohE 'shutil\.which\("[^"]+"\)' | sed -E 's/.*"(.+)".*/\1/'
}

# Shell builtins and keywords, and the functions the scripts define, are not commands.
mapfile -t INTERNAL < <({ compgen -b; compgen -k; grep -ohE '^[[:space:]]*[A-Za-z_][A-Za-z0-9_]*\(\)' "${SCRIPTS[@]}" |
    tr -d ' ()'; printf '%s\n' "${NOT_COMMANDS[@]}"; } | sort -u)

mapfile -t COMMANDS < <({ script_commands; cmake_commands; python_commands; printf '%s\n' "${IMPLIED[@]}"; } |
    sort -u | comm -23 - <(printf '%s\n' "${INTERNAL[@]}"))

# The packages build.sh names, and what they bring with them (Depends and Pre-Depends as installed).
mapfile -t LISTED < <(sed -n '/^[A-Z_]*PACKAGES=(/,/)/p' build.sh | sed -e 's/^[A-Z_]*PACKAGES=(//' -e 's/)//' -e 's/#.*//' |
    tr ' ' '\n' | grep -E '^[a-z0-9]' | sort -u)
[ ${#LISTED[@]} -gt 0 ] || { echo "FAILED: no package lists found in build.sh"; exit 1; }
declare -A IS_LISTED IS_PULLED
for p in "${LISTED[@]}"; do IS_LISTED[$p]=1; done
for p in $(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "${LISTED[@]}" 2>/dev/null | grep -vE '^ |<' | sed 's/:.*//'); do
    IS_PULLED[$p]=1
done

# The package holding a file, through the alternatives and usrmerge links that lead to it.
package_of() {
    local path=$1 real
    real=$(readlink -f "$path")
    for p in "$path" "$real" "${path/#\/usr/}" "${real/#\/usr/}" "/usr$real"; do
        dpkg-query -S "$p" 2>/dev/null | grep -v '^diversion' | head -n1 | cut -d: -f1 && return
    done
}
base_package() { # PACKAGE: Essential, or installed by every Debian system
    dpkg-query -W -f='${Essential} ${Priority}\n' "$1" 2>/dev/null | grep -qE '^yes|required'
}

# Only what packages install counts: not a user's own tools earlier on PATH.
SYSTEM_PATH=/usr/sbin:/usr/bin:/sbin:/bin
FAILED=0
printf '%-22s %-24s %s\n' command package "why it is there"
for cmd in "${COMMANDS[@]}"; do
    # A word that is no installed program is text, not a command (this runs where the lists are installed).
    path=$(PATH=$SYSTEM_PATH type -P "$cmd") || continue
    pkg=$(package_of "$path")
    if [[ " ${OPTIONAL[*]} " == *" $cmd "* ]]; then
        why="used where installed"
    elif [ -z "$pkg" ]; then
        why="NOT FROM A DEBIAN PACKAGE ($path)"; FAILED=1
    elif [ -n "${IS_LISTED[$pkg]:-}" ]; then
        why="listed"
    elif base_package "$pkg"; then
        why="base system"
    elif [ -n "${IS_PULLED[$pkg]:-}" ]; then
        why="dependency of a listed package"
    else
        why="NOT IN build.sh's LISTS"; FAILED=1
    fi
    printf '%-22s %-24s %s\n' "$cmd" "${pkg:--}" "$why"
done
[ "$FAILED" -eq 0 ] && echo "every command is provided" || echo "FAILED: some commands are not provided"
exit "$FAILED"
