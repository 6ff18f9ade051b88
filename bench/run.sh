#!/usr/bin/env bash
# Runs every benchmark program of a build (the executables built from bench/) in its output
# folder, measures the real game's CPU use at 100 frames per second (and the browser page's, where
# build-web/out holds it), and prints one table:
# measure, figure, target, met or missed.
#   bench/run.sh BUILD_DIR            runs everything, then prints the table
#   bench/run.sh BUILD_DIR --table    prints the table of the last run again
# The raw results stay in BUILD_DIR/bench-results/ (one JSON file and one log per program).
set -uo pipefail
BUILD=$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$BUILD/out
RESULTS=$BUILD/bench-results
status=0
if [ "${2:-}" != "--table" ]; then
    rm -rf "$RESULTS"
    mkdir -p "$RESULTS"

    # The Google Benchmark programs, as the build lists them.
    PROGRAM_LIST=$BUILD/bench-programs.txt
    PROGRAMS=()
    [ -f "$PROGRAM_LIST" ] && mapfile -t PROGRAMS < <(xargs -n1 basename <"$PROGRAM_LIST" | sort)
    if [ ${#PROGRAMS[@]} -eq 0 ]; then
        echo "no benchmark programs in $BUILD" >&2
        exit 1
    fi

    for p in "${PROGRAMS[@]}"; do
        if [ ! -x "$OUT/$p" ]; then
            echo "$p: not built" >&2
            status=1
            continue
        fi
        echo "running $p ..." >&2
        if ! (cd "$OUT" && SDL_AUDIODRIVER=dummy "./$p" --benchmark_out="$RESULTS/$p.json" \
                --benchmark_out_format=json >"$RESULTS/$p.log" 2>&1); then
            echo "$p failed; see $RESULTS/$p.log" >&2
            status=1
        fi
    done

    # The real program in a real (virtual) window: CPU share of one core at 100 frames per second.
    echo "measuring the CPU use of the game ..." >&2
    if ! bash "$ROOT/bench/game/cpu.sh" "$OUT" >"$RESULTS/cpu.txt" 2>"$RESULTS/cpu.log"; then
        echo "CPU measurement failed; see $RESULTS/cpu.log" >&2
    fi
    # The browser page in headless Chromium, where ./build.sh web has built it.
    if [ -f "$ROOT/build-web/out/index.html" ]; then
        echo "measuring the CPU use of the browser page ..." >&2
        /usr/bin/python3 "$ROOT/bench/web/cpu.py" "$ROOT/build-web/out" >>"$RESULTS/cpu.txt" \
            2>>"$RESULTS/cpu.log" || echo "browser measurement failed; see $RESULTS/cpu.log" >&2
    fi
fi

# One row per benchmark: name, time per iteration in ms, error, counters (NAME=VALUE); of
# repeated runs only the median.
python3 - "$RESULTS" >"$RESULTS/rows.tsv" <<'EOF_PY'
import glob, json, os, sys

MS_PER_UNIT = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
# What Google Benchmark writes for every run; the other fields are the benchmark's counters.
STANDARD = {"name", "run_name", "run_type", "family_index", "per_family_instance_index",
            "repetitions", "repetition_index", "threads", "iterations", "real_time", "cpu_time",
            "time_unit", "error_occurred", "error_message", "aggregate_name", "aggregate_unit",
            "label"}
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    with open(path) as f:
        benchmarks = json.load(f).get("benchmarks", [])
    for b in benchmarks:
        aggregate = b.get("aggregate_name", "")
        if aggregate not in ("", "median"):
            continue
        name = b["name"].removesuffix("_median")
        ms = b.get("real_time", 0) * MS_PER_UNIT.get(b.get("time_unit", "ms"), 1.0)
        counters = [f"{k}={v}" for k, v in b.items() if k not in STANDARD]
        print("\t".join([name, str(ms), b.get("error_message", "")] + counters))
EOF_PY

# The table: a row for every benchmark that a rule of targets.txt matches, then the CPU figures,
# then the rules that matched nothing, then the benchmarks without a target.
awk -F'\t' -v rules="$ROOT/bench/targets.txt" -v cpu="$RESULTS/cpu.txt" '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function fmt(x) { return (x >= 100) ? sprintf("%.0f", x) : (x >= 1) ? sprintf("%.2f", x) : (x >= 0.01) ? sprintf("%.3f", x) : sprintf("%.4f", x) }
function row(measure, figure, target, verdict) {
    printf "| %-66s | %24s | %10s | %-6s |\n", measure, figure, target, verdict
    if (verdict == "missed") missed++
}
function judge(measure, value, r) {
    if (value == "") { row(measure, "no figure", "<= " tgt[r] " " un[r], "missed"); return }
    row(measure, fmt(value + 0) " " un[r], "<= " tgt[r] " " un[r], (value + 0 <= tgt[r] + 0) ? "met" : "missed")
}
BEGIN {
    n = 0
    while ((getline line < rules) > 0) {
        if (line ~ /^[ \t]*(#|$)/) continue
        k = split(line, p, "|")
        n++; pat[n] = trim(p[1]); meas[n] = trim(p[2]); src[n] = trim(p[3]); tgt[n] = trim(p[4]); un[n] = trim(p[5])
    }
}
{
    # The name without what Google Benchmark appends: /manual_time, /repeats:5, /min_time:2.000 ...
    base = $1; gsub(/\/(manual_time|real_time|process_time)/, "", base); gsub(/\/[a-z_]+:[^\/]*/, "", base)
    names[NR] = base; ms[base] = $2; err[base] = $3
    for (k = 4; k <= NF; k++) { split($k, kv, "="); counter[base, kv[1]] = kv[2] }
}
END {
    printf "| %-66s | %24s | %10s | %-6s |\n", "measure", "figure", "target", "result"
    printf "|%s|%s|%s|%s|\n", "--------------------------------------------------------------------", "--------------------------", "------------", "--------"
    for (i = 1; i <= NR; i++) {
        base = names[i]
        for (r = 1; r <= n; r++) {
            if (base !~ pat[r]) continue
            used[r] = 1; targeted[base] = 1
            label = meas[r]; sub(/%s/, base, label)
            if (err[base] != "") { row(label, "error", "<= " tgt[r] " " un[r], "missed"); continue }
            split(src[r], how, /[ \t]+/)
            if (how[1] == "time") judge(label, ms[base], r)
            else if (how[1] == "counter") judge(label, ((base, how[2]) in counter) ? counter[base, how[2]] : "", r)
            else if (how[1] == "ratio") {
                other = base; sub(how[2], how[3], other); targeted[other] = 1
                if (!(other in ms) || err[other] != "" || ms[other] + 0 <= 0) judge(label " / " other, "", r)
                else judge(label " / " other, ms[base] / ms[other], r)
            }
        }
    }
    cpuseen = 0
    while ((getline line < cpu) > 0) {
        split(line, c, "\t")
        cpuseen = 1
        # The median of the runs, and the least and the most of them where they differ.
        figure = fmt(c[2] + 0) " " c[4]
        if (c[5] != "" && c[5] != c[6]) figure = figure " (" fmt(c[5] + 0) "-" fmt(c[6] + 0) ")"
        if (c[3] == "") { row(c[1], (c[2] == "") ? "not measured" : figure, "-", "-"); continue }
        if (c[2] == "") { row(c[1], "not measured", "<= " c[3] " " c[4], "missed"); continue }
        row(c[1], figure, "<= " c[3] " " c[4], (c[2] + 0 <= c[3] + 0) ? "met" : "missed")
    }
    if (!cpuseen) row("CPU use at 100 fps (% of one core)", "not measured", "<= 10 %", "missed")
    for (r = 1; r <= n; r++) if (!used[r]) row(meas[r] " [" pat[r] "]", "not run", "<= " tgt[r] " " un[r], "missed")
    for (i = 1; i <= NR; i++) {
        base = names[i]
        if (targeted[base]) continue
        row(base, (err[base] != "") ? "error" : fmt(ms[base] + 0) " ms", "-", "-")
    }
    printf "\n%d of the targets missed.\n", missed
}' "$RESULTS/rows.tsv"
exit $status
