#!/usr/bin/env bash
# The Debian package of a build: what it depends on and holds, and that its desktop entry and
# AppStream metadata validate; lintian, where installed, finds no errors.
#   tests/install/package.sh BUILD_DIR
# Exit 77: cpack's Debian tools (dpkg-deb, dpkg-shlibdeps) or the validators are missing.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
check() { # DESCRIPTION CONDITION...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; FAILED=1; fi
}
has() { grep -qE "$2" "$WORK/$1"; }

cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log"; exit 1; }
DEB=$(ls "$WORK"/out/kelvora_*.deb 2>/dev/null | head -n1)
[ -n "$DEB" ] || { echo "FAILED: no kelvora_*.deb"; cat "$WORK/cpack.log"; exit 1; }
echo "package: $(basename "$DEB")"
dpkg-deb --info "$DEB" >"$WORK/info"
dpkg-deb --contents "$DEB" | awk '{ print $NF }' >"$WORK/contents"

check "the package is kelvora" has info '^ Package: kelvora$'
check "its version is the program's" has info "^ Version: $("$BUILD/out/kelvora" --version | cut -d' ' -f2)\$"
check "the libraries come from dpkg-shlibdeps" has info '^ Depends: .*libsdl2-2\.0-0.*'
check "the run-time fonts are required" has info '^ Depends: .*fonts-liberation2'
check "fontconfig is required" has info '^ Depends: .*fontconfig[ ,]'
while IFS='|' read -r what path; do
    check "it holds $what" has contents "^\./usr/$path\$"
done <<'TABLE'
the program|bin/kelvora
the data|share/kelvora/data/com\.dgr
the bundled font|share/kelvora/data/Font\.ttf
the font's licence beside it|share/kelvora/data/Font-OFL\.txt
the desktop entry|share/applications/kelvora\.desktop
the scalable icon|share/icons/hicolor/scalable/apps/kelvora\.svg
the 48 px icon|share/icons/hicolor/48x48/apps/kelvora\.png
the 64 px icon|share/icons/hicolor/64x64/apps/kelvora\.png
the 128 px icon|share/icons/hicolor/128x128/apps/kelvora\.png
the 256 px icon|share/icons/hicolor/256x256/apps/kelvora\.png
the AppStream metadata|share/metainfo/org\.kelvora\.Kelvora\.metainfo\.xml
the manual page|share/man/man6/kelvora\.6\.gz
the copyright file|share/doc/kelvora/copyright
the code's licence|share/doc/kelvora/LICENSE
the font licence|share/doc/kelvora/Font-OFL\.txt
TABLE

dpkg-deb -x "$DEB" "$WORK/root"
check "the desktop entry validates" desktop-file-validate "$WORK/root/usr/share/applications/kelvora.desktop"
check "the desktop entry starts kelvora" grep -q '^Exec=kelvora ' "$WORK/root/usr/share/applications/kelvora.desktop"
for size in 48 64 128 256; do
    check "the ${size} px icon is ${size} x ${size}" bash -c "file '$WORK/root/usr/share/icons/hicolor/${size}x${size}/apps/kelvora.png' | grep -q '${size} x ${size},'"
done
check "the desktop entry offers the English edition" grep -q '^Exec=kelvora .*--lang en$' "$WORK/root/usr/share/applications/kelvora.desktop"
check "the package holds the English data" test -f "$WORK/root/usr/share/kelvora/data/en/menudef.dmn"
check "the AppStream metadata validates" appstreamcli validate --no-net \
    "$WORK/root/usr/share/metainfo/org.kelvora.Kelvora.metainfo.xml"
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$DEB" >"$WORK/lintian" 2>&1
    cat "$WORK/lintian"
    check "lintian finds no errors" bash -c "! grep -q '^E: ' '$WORK/lintian'"
else
    echo "lintian is not installed: not run"
fi
exit "$FAILED"
