#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS, JOBS targets at a time (default
# 2, so that two cores fuzz all eleven in about six times SECONDS; the replay played into the
# game, slow to start each input, for half of SECONDS); fails on any finding.
# Usage: fuzz/run.sh SECONDS [BUILD_DIR [DATA_DIR]]
#   BUILD_DIR: default build-fuzz beside fuzz/. DATA_DIR: a built data/ folder whose files seed
#   the loaders' targets (default build-test/out/data); without one they start from nothing.
# A finding is left in BUILD_DIR/findings/<target>/; copy it to tests/data/regressions/ as
# "<target>-<what>" so that the ordinary tests replay it (the data readers' targets only).
set -euo pipefail
seconds=${1:?usage: fuzz/run.sh SECONDS [BUILD_DIR [DATA_DIR]]}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
data_dir=${3:-$source_dir/build-test/out/data}
jobs=${FUZZ_JOBS:-2}
readers="menu_list text_list map_list text_payload map_payload recording"
loaders="picture_list sound_list profile_file font_check"
# The game itself, on the built data.
games="game_replay"

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DGAME_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++-14 -DGAME_FUZZ=ON -DGAME_SANITIZE=ON -DGAME_TESTS=OFF \
    -DGAME_BENCH=OFF >/dev/null
build_targets="fuzz_seeds"
for t in $readers $loaders $games; do build_targets="$build_targets fuzz_$t"; done
# shellcheck disable=SC2086
cmake --build "$build_dir" --target $build_targets

rm -rf "$build_dir/seeds"
if [ -d "$data_dir" ]; then
    "$build_dir/out/fuzz_seeds" "$build_dir/seeds" "$data_dir"
else
    echo "no built data in $data_dir: the loaders' targets start without seeds"
    "$build_dir/out/fuzz_seeds" "$build_dir/seeds"
fi

max_len() { # TARGET: inputs as large as the seeds it has (a font file is 170 kB)
    case "$1" in
    font_check) echo 262144 ;;
    picture_list) echo 131072 ;;
    *) echo 32768 ;;
    esac
}

fuzz() { # TARGET: runs it; status 1 on a finding
    local t=$1 corpus=$build_dir/corpus/$1 findings=$build_dir/findings/$1 log=$build_dir/fuzz_$1.log
    local time=$seconds
    # The game's inputs take a tenth of a second each, and libFuzzer reads a whole corpus before
    # its time starts: the game's target starts from its seeds every run.
    [ "$t" = game_replay ] && rm -rf "$corpus"
    mkdir -p "$corpus" "$findings"
    [ -d "$build_dir/seeds/$t" ] && cp "$build_dir/seeds/$t"/* "$corpus"/
    if [ "$t" = game_replay ]; then
        cp "$source_dir"/tests/replays/*.kvr "$corpus"/
        time=$(((seconds + 1) / 2))
    fi
    for r in "$source_dir/tests/data/regressions/$t"-*; do
        [ -f "$r" ] && cp "$r" "$corpus"/
    done
    if ! GAME_FUZZ_DATA=$data_dir "$build_dir/out/fuzz_$t" -max_total_time="$time" -max_len="$(max_len "$t")" \
        -use_value_profile=1 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
        -print_final_stats=1 "$corpus" >"$log" 2>&1; then
        echo "fuzz_$t: FINDING (see $log and $findings/)"
        tail -n 40 "$log"
        return 1
    fi
    echo "== fuzz_$t for ${time}s: $(grep -E '^stat::number_of_executed_units' "$log" | cut -d' ' -f2) runs"
}

targets="$readers $loaders"
if [ -d "$data_dir" ]; then
    targets="$targets $games"
else
    echo "no built data in $data_dir: the game's targets are not run"
fi
status=0
running=0
for t in $targets; do
    fuzz "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
