#!/usr/bin/env bash
# Fails when a source file includes across a layer boundary that the tables below do not allow,
# naming the file, the line and what it may include instead.
#   tools/scripts/check-layers.sh [SOURCE_DIR]     (run by ctest as the test "layers")
set -euo pipefail
ROOT=$(cd "${1:-$(dirname "$0")/../..}" && pwd)

# Our own headers ("folder/File.h"). A row: a folder, then what its files may include besides
# their own folder: "folder/" is all of it, a path is that one header, "*" is anything of ours,
# "-" is nothing more.
# The longest folder that holds a file rules it. The arrows point down, from the game object
# (app/) to the screens, widgets and engine, to the data readers, to platform/; the one arrow
# back up is the screens' reference to the game object that owns them (the widgets see only the
# part of it in widgets/GameBase.h).
OWN="
platform/core/     -
platform/          -
data/              platform/core/
engine/            data/ platform/ ingame/Items.h
widgets/           data/ platform/
ingame/            app/ widgets/ engine/ data/ platform/
app/               ingame/ widgets/ engine/ data/ platform/
tools/databuilder/ widgets/MenuDef.h widgets/TextLooks.h widgets/Layout.h ingame/Items.h data/ platform/
tools/datatool/    tools/databuilder/ data/ platform/
tools/runner/      app/ widgets/DXMenu.h platform/
fuzz/              engine/Mission.h app/Recording.h data/ platform/core/
fuzz/loaders/      fuzz/ engine/RotationCache.h platform/
fuzz/game/         fuzz/ app/ platform/
tests/             *
bench/             *
"

# The libraries' headers (<...>) that only some folders may include: a row is a pattern of the
# header and the folders whose files may include it ("!folder/" takes a folder out of those).
# Other <...> headers are free to all. platform/core/ is the SDL-free part of platform/.
FOREIGN="
SDL.h              platform/ !platform/core/ tests/platform/ bench/platform/
SDL_*              platform/ !platform/core/ tests/platform/ bench/platform/
fontconfig/*       platform/ !platform/core/
ft2build.h         platform/ !platform/core/
emscripten*        platform/ !platform/core/ bench/platform/
png.h              platform/ !platform/core/
pngconf.h          platform/ !platform/core/
jpeglib.h          platform/ !platform/core/
jerror.h           platform/ !platform/core/
toml++/*           tools/databuilder/
librsvg/*          tools/databuilder/
cairo*             tools/databuilder/
"

cd "$ROOT"
includes() { # every include line of our sources, as file:line:text
    find . \( -name 'build*' -o -name '.git' -o -name node_modules \) -prune -o \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print | sed 's|^\./||' | sort |
        xargs grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' || true
}
awk -v own="$OWN" -v foreign="$FOREIGN" '
function rows(text, keys, vals,    n, lines, i, f, k, v) {
    n = split(text, lines, "\n")
    k = 0
    for (i = 1; i <= n; ++i) {
        if (split(lines[i], f, " ") < 2) continue
        keys[++k] = f[1]
        v = lines[i]
        sub(/^[^ ]+ +/, "", v)
        vals[k] = v
    }
    return k
}
function glob(pattern,    re) {
    re = pattern
    gsub(/[.+]/, "\\\\&", re)
    gsub(/\*/, ".*", re)
    return "^" re "$"
}
function ruling(file, keys, n,    i, best) {
    best = 0
    for (i = 1; i <= n; ++i)
        if (index(file, keys[i]) == 1 && (best == 0 || length(keys[i]) > length(keys[best])))
            best = i
    return best
}
function within(folder, list,    items, n, i) {
    n = split(list, items, " ")
    for (i = 1; i <= n; ++i)
        if (items[i] ~ /^!/ && index(folder, substr(items[i], 2)) == 1) return 0
    for (i = 1; i <= n; ++i)
        if (items[i] !~ /^!/ && index(folder, items[i]) == 1) return 1
    return 0
}
function allows(list, header, folder,    items, n, i) {
    if (index(header, folder) == 1) return 1
    n = split(list, items, " ")
    for (i = 1; i <= n; ++i)
        if (items[i] == "*" || items[i] == header ||
            (items[i] ~ /\/$/ && index(header, items[i]) == 1))
            return 1
    return 0
}
BEGIN {
    nown = rows(own, ownKey, ownVal)
    nforeign = rows(foreign, forKey, forVal)
    bad = 0
}
{
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    if (!match(text, /[<"][^>"]+[>"]/)) next
    header = substr(text, RSTART + 1, RLENGTH - 2)
    quoted = substr(text, RSTART, 1) == "\""
    folder = file; sub(/[^\/]*$/, "", folder)
    if (quoted && header !~ /\//) next  # a header beside the file
    if (quoted && header ~ /^(app|data|widgets|ingame|engine|platform|tools|tests|bench|fuzz)\//) {
        r = ruling(file, ownKey, nown)
        if (r == 0) {
            printf "%s:%s: includes %s, but no row of the table in check-layers.sh rules %s\n", file, line, header, folder
            bad = 1
        } else if (!allows(ownVal[r], header, ownKey[r])) {
            printf "%s:%s: includes %s; besides its own folder, %s may include: %s\n", file, line, header, ownKey[r], ownVal[r]
            bad = 1
        }
        next
    }
    for (i = 1; i <= nforeign; ++i)
        if (header ~ glob(forKey[i])) {
            if (!within(folder, forVal[i])) {
                printf "%s:%s: includes <%s>, which only %s may include\n", file, line, header, forVal[i]
                bad = 1
            }
            break
        }
}
END { exit bad }
' < <(includes)
