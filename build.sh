#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and builds everything.
#   ./build.sh play   installs what is missing, builds program, tools and data, starts the game
#   ./build.sh test   installs what is missing, builds with the sanitizers and runs every test
#   ./build.sh check  the quick loop: the sanitizer build brought up to date, its unit tests run
#   ./build.sh web    installs what is missing, builds the browser page into build-web/out
#   ./build.sh deb    installs what is missing, builds the Debian packages into build-deb/
#   ./build.sh bench  installs what is missing, builds without tests and runs the benchmarks
# Settings, from the environment (the usage text lists them too):
USAGE_SETTINGS="  JOBS=N             parallel build jobs (default: the number of processors)
  FUZZ_SECONDS=N     seconds each fuzz target runs in 'test' (default 60)
  FUZZ_JOBS=N        fuzz targets run at once in 'test' (default 2)
  CPU_SECONDS=N      seconds each CPU figure of 'bench' is measured (default 10)
  KELVORA_WEB_CACHE=DIR  where the browser page's libraries are built once
                     (default \$XDG_CACHE_HOME/kelvora-web or ~/.cache/kelvora-web)"
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
export JOBS=${JOBS:-$(nproc)}

# What building and playing need: the tools, the libraries and the faces the game asks for.
PLAY_PACKAGES=(build-essential cmake ninja-build pkg-config fontconfig
               libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libx11-dev libfontconfig-dev libpng-dev
               libjpeg-dev libtomlplusplus-dev librsvg2-dev libcairo2-dev
               fonts-liberation2 fonts-play fonts-paratype)
# What the tests, the fuzzing and the benchmarks add: weston is the Wayland desktop of the window
# test without X; xvfb-run needs xauth, and SDL's error box
# in Xvfb a core X font (xfonts-base), which xvfb only recommends; git lists the tracked scripts
# for the command check and the tracked sources for the format check (clang-format-14); gettext
# checks the PO files; the CPU benchmark runs the game beside a sound server (pulseaudio);
# clang-tidy-14 is the static analysis.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
               xvfb xauth xfonts-base xdotool x11-utils imagemagick weston file desktop-file-utils
               appstream lintian python3 git gettext clang-format-14 pulseaudio clang-tidy-14)
# What the Debian package adds: dpkg-buildpackage and debhelper, and the test libraries of the
# headless tests that its build runs (debian/control's Build-Depends, with PLAY_PACKAGES).
DEB_PACKAGES=(dpkg-dev debhelper libgtest-dev)
# What the browser page adds: the compiler, the library sources and the browser of its test, with
# the setuid sandbox that an ordinary user's Chromium needs where user namespaces are not allowed
# (a chroot, many containers).
WEB_PACKAGES=(emscripten dpkg-dev chromium chromium-sandbox python3-websocket python3-pil)

# shellcheck source=tools/scripts/root.sh
. "$ROOT/tools/scripts/root.sh"

# Installs what is missing, and for the browser page adds the deb-src entry its libraries come
# from. Without root or a sudo that works without a password, prints every command that root has
# to run, once, and stops.
set_up() { # [--web] PACKAGE...
    local web=0 p missing=() commands=()
    [ "${1:-}" = --web ] && { web=1; shift; }
    for p in "$@"; do
        [[ " ${missing[*]} " == *" $p "* ]] && continue
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep "install ok installed" >/dev/null || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] &&
        commands+=("apt-get update && apt-get install -y --no-install-recommends ${missing[*]}")
    [ "$web" -eq 1 ] && mapfile -t -O ${#commands[@]} commands < <(bash "$ROOT/tools/web/build-libs.sh" --root-commands)
    [ ${#commands[@]} -eq 0 ] && return
    if ! can_run_as_root; then
        echo "Setting up needs root (and sudo is missing here or asks for a password). As root, run:" >&2
        printf '    %s\n' "${commands[@]}" >&2
        echo "then run $0 ${ACTION} again." >&2
        exit 1
    fi
    [ ${#missing[@]} -gt 0 ] || return 0
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

ACTION=${1:-}
# The builds are CMakePresets.json's, which cmake and ctest read from the source folder.
cd "$ROOT"
case "$ACTION" in
play)
    set_up "${PLAY_PACKAGES[@]}"
    cmake --preset release
    cmake --build --preset release -j "$JOBS"
    cd "$ROOT/build/out" && exec ./kelvora
    ;;
test)
    set_up --web "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DEB_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    # Every documented build configures and builds (the sanitizer one, which the tests use, first).
    for preset in sanitizer $(cmake --list-presets | sed -n 's/^  "\([^"]*\)".*/\1/p' | grep -vx sanitizer); do
        cmake --preset "$preset" >/dev/null
        cmake --build --preset "$preset" -j "$JOBS"
    done
    # Fuzzed before the tests run, so that the test summary is the last thing printed; the built
    # data files seed the loaders' targets.
    bash "$ROOT/fuzz/run.sh" "${FUZZ_SECONDS:-60}" "$ROOT/build-fuzz" "$ROOT/build-test/out/data"
    # The browser page, for the browser test among the tests.
    bash "$ROOT/tools/web/build-page.sh" "$ROOT/build-test/out/data" "$ROOT/build-web"
    ctest --preset sanitizer -j "$JOBS"
    ;;
check)
    # The quick loop: the unit tests of the sanitizer build, brought up to date.
    set_up "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    cmake --preset sanitizer >/dev/null
    cmake --build --preset sanitizer -j "$JOBS"
    ctest --preset unit -j "$JOBS"
    ;;
web)
    set_up --web "${PLAY_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    cmake --preset release
    cmake --build --preset release -j "$JOBS" --target gamecontent editions
    bash "$ROOT/tools/web/build-page.sh" "$ROOT/build/out/data" "$ROOT/build-web"
    echo "The page is in build-web/out; serve it with:"
    echo "    python3 -m http.server -d build-web/out 8000"
    ;;
deb)
    set_up "${PLAY_PACKAGES[@]}" "${DEB_PACKAGES[@]}"
    bash "$ROOT/packaging/build-deb.sh" "$ROOT/build-deb"
    ;;
bench)
    set_up "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    cmake -S "$ROOT" -B "$ROOT/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_TESTS=OFF
    cmake --build "$ROOT/build-bench" -j "$JOBS"
    bash "$ROOT/bench/run.sh" "$ROOT/build-bench"
    ;;
*)
    printf 'usage: %s play|test|check|web|deb|bench\nsettings:\n%s\n' "$0" "$USAGE_SETTINGS" >&2
    exit 2
    ;;
esac
