#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and builds everything.
#   ./build.sh play   installs what is missing, builds program, tools and data, starts the game
#   ./build.sh test   installs what is missing, builds with the sanitizers and runs every test
#   ./build.sh web    installs what is missing, builds the browser page into build-web/out
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
JOBS=$(nproc)

# What building and playing need: the tools, the libraries and the faces the game asks for.
PLAY_PACKAGES=(build-essential cmake ninja-build pkg-config fontconfig
               libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev libpng-dev libjpeg-dev
               libtomlplusplus-dev librsvg2-dev libcairo2-dev
               fonts-liberation2 fonts-play fonts-paratype)
# What the tests, the fuzzing and the benchmarks add.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
               xvfb xdotool x11-utils imagemagick file desktop-file-utils appstream lintian python3)
# What the browser page adds: the compiler, the library sources and the browser of its test.
WEB_PACKAGES=(emscripten dpkg-dev chromium python3-websocket python3-pil)

install_packages() { # PACKAGE...
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Missing packages. As root, run:" >&2
            echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

case "${1:-}" in
play)
    install_packages "${PLAY_PACKAGES[@]}"
    cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_TESTS=OFF -DGAME_BENCH=OFF
    cmake --build "$ROOT/build" -j "$JOBS"
    cd "$ROOT/build/out" && exec ./kelvora
    ;;
test)
    install_packages "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    cmake -S "$ROOT" -B "$ROOT/build-test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_SANITIZE=ON \
        -DGAME_WERROR=ON
    cmake --build "$ROOT/build-test" -j "$JOBS"
    # Fuzzed before the tests run, so that the test summary is the last thing printed; the built
    # data files seed the loaders' targets.
    bash "$ROOT/fuzz/run.sh" "${FUZZ_SECONDS:-60}" "$ROOT/build-fuzz" "$ROOT/build-test/out/data"
    # The browser page, for the browser test among the tests.
    bash "$ROOT/tools/web/build-page.sh" "$ROOT/build-test/out/data" "$ROOT/build-web"
    ctest --test-dir "$ROOT/build-test" --output-on-failure -j "$JOBS" --timeout 1200
    ;;
web)
    install_packages "${PLAY_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
    cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_TESTS=OFF -DGAME_BENCH=OFF
    cmake --build "$ROOT/build" -j "$JOBS" --target gamecontent
    bash "$ROOT/tools/web/build-page.sh" "$ROOT/build/out/data" "$ROOT/build-web"
    echo "The page is in build-web/out; serve it with:"
    echo "    python3 -m http.server -d build-web/out 8000"
    ;;
bench)
    install_packages "${PLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    cmake -S "$ROOT" -B "$ROOT/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAME_TESTS=OFF
    cmake --build "$ROOT/build-bench" -j "$JOBS"
    bash "$ROOT/bench/run.sh" "$ROOT/build-bench"
    ;;
*)
    echo "usage: $0 play|test|web|bench" >&2
    exit 2
    ;;
esac
