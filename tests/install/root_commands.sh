#!/usr/bin/env bash
# build.sh run by an ordinary user who may not use sudo (a sudo that asks for a password, or
# none at all) while packages are missing: it does not call sudo for the work, prints the
# apt-get line for root once and stops with status 1, before building anything.
#   tests/install/root_commands.sh
# Exit 77: not run as root (it needs another user to become), or setpriv is missing.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null || { echo "SKIPPED: needs root and setpriv"; exit 77; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILED=0
# Every package reads as missing; the refusing sudo notes each call it gets.
mkdir -p "$WORK/refusing" "$WORK/missing"
printf '#!/bin/sh\nexit 1\n' >"$WORK/refusing/dpkg-query"
cp "$WORK/refusing/dpkg-query" "$WORK/missing/"
printf '#!/bin/sh\necho "$*" >>%s/sudo-calls\necho "sudo: a password is required" >&2\nexit 1\n' "$WORK" \
    >"$WORK/refusing/sudo"
# The scripts in a copy that the other user may read, wherever the clone is.
mkdir -p "$WORK/src/tools/scripts"
cp "$ROOT/build.sh" "$WORK/src/"
cp "$ROOT/tools/scripts/root.sh" "$WORK/src/tools/scripts/"
chmod a+x "$WORK"/refusing/* "$WORK"/missing/*
chmod -R a+rwX "$WORK"
for sudo in refusing missing; do
    setpriv --reuid=65534 --regid=65534 --clear-groups env -i HOME="$WORK" \
        PATH="$WORK/$sudo:/usr/bin:/bin" bash "$WORK/src/build.sh" play >"$WORK/out" 2>&1
    status=$?
    if [ "$status" -eq 1 ] && grep -q '^    apt-get update && apt-get install -y --no-install-recommends .*libsdl2-dev' "$WORK/out" &&
        [ "$(grep -c 'apt-get install' "$WORK/out")" -eq 1 ] && ! grep -q '^\[' "$WORK/out"; then
        echo "ok: with sudo $sudo, the commands for root are printed once and nothing is built"
    else
        echo "FAILED: with sudo $sudo (status $status):"; cat "$WORK/out"; FAILED=1
    fi
done
if grep -qv '^-n true$' "$WORK/sudo-calls" 2>/dev/null; then
    echo "FAILED: sudo was asked for more than 'sudo -n true':"; cat "$WORK/sudo-calls"; FAILED=1
else
    echo "ok: sudo was only asked whether it may be used without a password"
fi
exit "$FAILED"
