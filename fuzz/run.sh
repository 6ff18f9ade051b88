#!/bin/sh
# Builds the fuzz targets with clang and runs each for SECONDS; fails on any finding.
# Usage: fuzz/run.sh SECONDS [BUILD_DIR]   (default build folder: build-fuzz beside fuzz/)
# A finding is left in BUILD_DIR/findings/<target>/; copy it to tests/data/regressions/ as
# "<target>-<what>" so that the ordinary tests replay it.
set -eu
seconds=${1:?usage: fuzz/run.sh SECONDS [BUILD_DIR]}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}
targets="menu_list text_list map_list text_payload map_payload"

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DGAME_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++-14 -DGAME_FUZZ=ON -DGAME_SANITIZE=ON -DGAME_TESTS=OFF \
    -DGAME_BENCH=OFF >/dev/null
build_targets="fuzz_seeds"
for t in $targets; do build_targets="$build_targets fuzz_$t"; done
# shellcheck disable=SC2086
cmake --build "$build_dir" --target $build_targets

rm -rf "$build_dir/seeds"
"$build_dir/out/fuzz_seeds" "$build_dir/seeds"
status=0
for t in $targets; do
    corpus="$build_dir/corpus/$t"
    findings="$build_dir/findings/$t"
    mkdir -p "$corpus" "$findings"
    cp "$build_dir/seeds/$t"/* "$corpus"/
    for r in "$source_dir/tests/data/regressions/$t"-*; do
        [ -f "$r" ] && cp "$r" "$corpus"/
    done
    echo "== fuzz_$t for ${seconds}s"
    if ! "$build_dir/out/fuzz_$t" -max_total_time="$seconds" -max_len=32768 -use_value_profile=1 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" \
        >"$build_dir/fuzz_$t.log" 2>&1; then
        echo "fuzz_$t: FINDING (see $build_dir/fuzz_$t.log and $findings/)"
        tail -n 40 "$build_dir/fuzz_$t.log"
        status=1
    else
        grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$build_dir/fuzz_$t.log" || true
    fi
done
exit $status
