#!/usr/bin/env bash
# The Debian packages as a distribution's packager looks at them (those reproducible.sh left in
# DEB_BUILD_DIR, built under umask 077): the program's package and the data's, their control
# fields, what they hold and with which modes,
# no file stored twice, the hardening of its stripped program and the symbols in its -dbgsym
# package, the font links into the system's font packages (the main menu the same to the pixel
# as with the build's own copies), and its desktop entry, AppStream metadata and lintian's
# verdict on the source and binary packages.
#   tests/install/package.sh DEB_BUILD_DIR
# Exit 77: the validators or lintian are missing.
set -uo pipefail
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export SDL_AUDIODRIVER=dummy
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "$1" && pwd)
# shellcheck source=../../tools/scripts/require.sh
. "$ROOT/tools/scripts/require.sh"
require dpkg-deb:dpkg readelf:binutils desktop-file-validate:desktop-file-utils \
        appstreamcli:appstream lintian:lintian
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
check() { # DESCRIPTION CONDITION...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; FAILED=1; fi
}
has() { grep -qE -- "$2" "$WORK/$1"; }
lacks() { ! grep -qE -- "$2" "$WORK/$1"; }

DEB=$(ls "$BUILD"/kelvora_*.deb 2>/dev/null | head -n1)
DATA=$(ls "$BUILD"/kelvora-data_*_all.deb 2>/dev/null | head -n1)
DBGSYM=$(ls "$BUILD"/kelvora-dbgsym_*.deb 2>/dev/null | head -n1)
CHANGES=$(ls "$BUILD"/kelvora_*.changes 2>/dev/null | head -n1)
[ -n "$DEB" ] && [ -n "$DATA" ] && [ -n "$DBGSYM" ] && [ -n "$CHANGES" ] ||
    { echo "FAILED: no kelvora_*.deb, kelvora-data, -dbgsym and .changes in $BUILD"; exit 1; }
echo "packages: $(basename "$DEB") $(basename "$DATA")"
dpkg-deb --info "$DEB" >"$WORK/info"
dpkg-deb --info "$DATA" >"$WORK/data-info"
dpkg-deb --info "$DBGSYM" >"$WORK/dbgsym-info"
# What the two packages hold, as installed together.
{ dpkg-deb --contents "$DEB"; dpkg-deb --contents "$DATA"; } >"$WORK/listing"
awk '{ print $6 }' "$WORK/listing" >"$WORK/contents"
dpkg-deb -x "$DEB" "$WORK/root"
dpkg-deb -x "$DATA" "$WORK/root"
dpkg-deb -x "$DBGSYM" "$WORK/dbgsym"
PROGRAM=$WORK/root/usr/games/kelvora

check "the package is kelvora" has info '^ Package: kelvora$'
VERSION=$("$PROGRAM" --version | cut -d' ' -f2)
check "its version is the program's" has info "^ Version: $VERSION\$"
check "it is in the games section" has info '^ Section: games$'
check "the description keeps its semicolon" has info '^ .*new weapons; each mission$'
check "it names its homepage" has info '^ Homepage: https://kelvora\.org/$'
check "the libraries come from dpkg-shlibdeps" has info '^ Depends: .*libsdl2-2\.0-0.*'
for dep in fontconfig fonts-liberation2 "kelvora-data \\(= $VERSION\\)"; do
    check "it depends on $dep" has info "^ Depends: (.*, )?$dep(,|\$)"
done
check "the data package is the same for every architecture" has data-info '^ Architecture: all$'
for dep in fonts-play fonts-paratype; do
    check "the data package depends on $dep" has data-info "^ Depends: (.*, )?$dep(,|\$)"
done
while IFS='|' read -r what path; do
    check "it holds $what" has contents "^\./usr/$path\$"
done <<'TABLE'
the program in games/|games/kelvora
the data|share/kelvora/data/com\.dgr
the English data|share/kelvora/data/en/menudef\.dmn
the desktop entry|share/applications/kelvora\.desktop
the scalable icon|share/icons/hicolor/scalable/apps/kelvora\.svg
the 48 px icon|share/icons/hicolor/48x48/apps/kelvora\.png
the 256 px icon|share/icons/hicolor/256x256/apps/kelvora\.png
the AppStream metadata|share/metainfo/org\.kelvora\.kelvora\.metainfo\.xml
the manual page|share/man/man6/kelvora\.6\.gz
the copyright file|share/doc/kelvora/copyright
the changelog|share/doc/kelvora/changelog\.gz
the README|share/doc/kelvora/README\.md(\.gz)?
the runner for replays|libexec/kelvora/runner
TABLE
# Whatever the umask of the build: folders and programs rwxr-xr-x, other files rw-r--r--.
check "every folder is drwxr-xr-x" test -z "$(awk '/^d/ && $1 != "drwxr-xr-x"' "$WORK/listing")"
check "every file is rw-r--r-- but the two programs" test -z "$(awk '/^-/ && $1 != "-rw-r--r--" &&
    !($1 == "-rwxr-xr-x" && $6 ~ /\/(games\/kelvora|kelvora\/runner)$/)' "$WORK/listing")"
check "every file is root's" test -z "$(awk '$2 != "root/root"' "$WORK/listing")"
check "the source package's folders and files are rwxr-xr-x or rw-r--r--" test -z \
    "$(tar -tvf "$BUILD"/kelvora_*.tar.* | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/')"
check "the README is compressed when long" bash -c "! grep -q 'README\.md\$' '$WORK/contents' ||
    [ \$(stat -c %s '$ROOT/README.md') -le 4096 ]"
check "it carries no font of its own" test -z "$(find "$WORK/root" -type f -name '*.[ot]tf')"
# (Each package carries its own copyright file and changelog, as Debian's policy asks.)
check "no file's bytes are stored twice" test -z "$(find "$WORK/root" -path '*/usr/share/doc' -prune -o \
    -type f -size +0 -exec sha256sum {} + | cut -d' ' -f1 | sort | uniq -d)"
check "it names the installed data folder" bash -c "'$PROGRAM' --help | grep -q '/usr/share/kelvora/data'"

# Hardening, read from the program itself.
readelf -W -h -l -d --dyn-syms -S "$PROGRAM" >"$WORK/elf"
check "the program is position-independent" has elf 'Type: +DYN'
check "its relocations are read-only (RELRO)" has elf 'GNU_RELRO'
check "its symbols are bound at start (BIND_NOW)" has elf '\((FLAGS|FLAGS_1)\).*NOW'
check "it has stack protection" has elf '__stack_chk_fail'
check "it has fortified calls" has elf '__[a-z]+_chk\b'
check "it is stripped" lacks elf '\.symtab'
BUILD_ID=$(readelf -n "$PROGRAM" | sed -n 's/.*Build ID: //p')
check "its symbols are in the -dbgsym package" \
    test -s "$WORK/dbgsym/usr/lib/debug/.build-id/${BUILD_ID:0:2}/${BUILD_ID:2}.debug"
check "the -dbgsym package names its source" has dbgsym-info '^ Source: kelvora'
check "the -dbgsym package's documentation is the package's" \
    test "$(readlink "$WORK/dbgsym/usr/share/doc/kelvora-dbgsym")" = kelvora

# The font links resolve into the font packages, once the package's folder sits under /.
mkdir -p "$WORK/root/usr/share/fonts"
ln -s /usr/share/fonts/truetype "$WORK/root/usr/share/fonts/truetype"
for font in Font.ttf:fonts-play PTSansNarrow-Bold.ttf:fonts-paratype; do
    link=$WORK/root/usr/share/kelvora/data/${font%%:*}
    check "${font%%:*} links into ${font#*:}" bash -c \
        "[ -L '$link' ] && dpkg-query -S \"\$(readlink -f '$link' | sed 's|^$WORK/root||')\" | grep -q '^${font#*:}:'"
done
# The main menu drawn by the package's runner from the package's data and from the build's own
# data folder, which holds copies of the fonts.
menu() { # DATA_DIR PICTURE
    local dir=$WORK/run-$(basename "$2" .png)
    mkdir -p "$dir"
    cp "$WORK/root/usr/libexec/kelvora/runner" "$dir/"
    cp -rL "$1" "$dir/data"
    printf 'wait 120\nmouse 600 80\nwait 2\nshot %s\n' "$2" >"$dir/menu.txt"
    (cd "$dir" && ./runner menu.txt >"$dir/out.txt" 2>&1) || cat "$dir/out.txt"
}
menu "$WORK/root/usr/share/kelvora/data" "$WORK/system-fonts.png"
menu "$BUILD/out-data" "$WORK/bundled-fonts.png"
check "the main menu is the same with the system's fonts" cmp "$WORK/system-fonts.png" "$WORK/bundled-fonts.png"

# Metadata.
DESKTOP=$WORK/root/usr/share/applications/kelvora.desktop
check "the desktop entry validates" bash -c "desktop-file-validate '$DESKTOP' >'$WORK/desktop' 2>&1 && ! [ -s '$WORK/desktop' ]"
for key in 'Name\[cs\]' 'Comment\[cs\]' 'Keywords' 'Keywords\[cs\]'; do
    check "the desktop entry has $key" grep -qE "^$key=." "$DESKTOP"
done
check "the desktop entry's categories" grep -qx 'Categories=Game;ActionGame;StrategyGame;' "$DESKTOP"
check "the AppStream metadata validates, pedantically" bash -c "appstreamcli validate --pedantic --no-net \
    '$WORK/root/usr/share/metainfo/org.kelvora.kelvora.metainfo.xml' >'$WORK/appstream' 2>&1 &&
    ! grep -qE '^[EWIP]:' '$WORK/appstream'"
cat "$WORK/appstream"
COPYRIGHT=$WORK/root/usr/share/doc/kelvora/copyright
check "the copyright file is machine-readable" \
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$COPYRIGHT"
for licence in Expat OFL-1.1 ParaType-Free-Font-License; do
    check "the copyright file holds the $licence text" bash -c \
        "sed -n '/^License: $licence\$/,/^\$/p' '$COPYRIGHT' | wc -l | xargs test 10 -lt"
done
zcat "$WORK/root/usr/share/man/man6/kelvora.6.gz" >"$WORK/man"
for section in FILES ENVIRONMENT 'EXIT STATUS' KEYS; do
    check "the manual page has $section" has man "^\.SH $section\$"
done
for name in F12 XDG_CONFIG_HOME XDG_PICTURES_DIR 'user\\?-dirs\.dirs' SDL_VIDEODRIVER; do
    check "the manual page names $name" has man "$name"
done

# lintian on the .changes (the source package and both binary packages), with the pedantic and
# informational tags too: every tag it still shows is explained in docs/development.md.
lintian --pedantic --display-info --info --tag-display-limit 0 "$CHANGES" >"$WORK/lintian" 2>&1
grep -E '^[EWIPX]: ' "$WORK/lintian" | sort -u
for tag in $(sed -nE 's/^[EWIPX]: kelvora[^:]*: ([a-z0-9.+-]+).*/\1/p' "$WORK/lintian" | sort -u); do
    check "lintian's $tag is explained in docs/development.md" grep -q -- "$tag" "$ROOT/docs/development.md"
done
check "lintian finds no errors or warnings" bash -c "! grep -qE '^[EW]: ' '$WORK/lintian'"
exit "$FAILED"
