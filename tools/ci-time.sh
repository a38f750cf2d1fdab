#!/usr/bin/env bash
# Times CI as a two-core machine runs it: .ci/run pinned to two cores (taskset -c 0,1) in a fresh
# clone of the committed HEAD, first with an empty compiler cache (cold), then in a second fresh
# clone with the cache the first run filled (warm). Prints each run's phases and ends with
#   RATIO ci_minutes_two_cores <minutes> target <= 30
#   RATIO ci_minutes_two_cores_warm <minutes> target <= 30
# and, for each run, the minutes two idle cores would take by the CPU seconds the phases used
# (half of them, but the fuzzing phase's own time, which its budget fixes):
#   RATIO ci_minutes_two_cores_by_cpu <minutes> target <= 30   (and ..._warm_by_cpu)
# On a machine shared with other work the pinned cores are shared too, so the wall-clock figure
# grows with the load and the CPU figure is the one to compare.
# Usage: bash tools/ci-time.sh [cold|both]   (default both). The logs stay in /tmp/ci-time-*.log.
set -euo pipefail
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
runs=(cold warm)
[ "${1:-both}" = cold ] && runs=(cold)

work=$(mktemp -d /tmp/ci-time.XXXXXX)
trap 'rm -rf "$work"' EXIT
# CI's own environment: no developer settings for parallelism or the compiler cache.
unset CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
unset CCACHE_BASEDIR CCACHE_NOHASHDIR CCACHE_MAXSIZE CCACHE_SLOPPINESS
export CCACHE_DIR="$work/ccache" CI=true

# Minutes on two idle cores by the phase table at the end of a CI log ("name seconds CPU-s" rows).
minutes_by_cpu() {
    awk '/^== phases$/ { table = 1; next }
         table && NF == 3 && $2 ~ /^[0-9]+$/ && $3 ~ /^[0-9]+$/ { total += $1 == "fuzzing" ? $2 : $3 / 2 }
         END { printf "%.1f", total / 60 }' "$1"
}

ratios=()
for run in "${runs[@]}"; do
    clone="$work/$run"
    log="/tmp/ci-time-$run.log"
    git clone -q "$repo" "$clone"
    git -C "$clone" checkout -q "$commit"
    echo "== $run run of $commit on two cores (load before: $(cut -d' ' -f1-3 /proc/loadavg))"
    begin=$(date +%s)
    if ! (cd "$clone" && taskset -c 0,1 bash .ci/run </dev/null >"$log" 2>&1); then
        tail -n 80 "$log"
        echo "$run run FAILED; log in $log"
        exit 1
    fi
    seconds=$(($(date +%s) - begin))
    sed -n '/^== phases$/,$p' "$log"
    echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
    name=ci_minutes_two_cores
    [ "$run" = warm ] && name=ci_minutes_two_cores_warm
    ratios+=("RATIO $name $(awk -v s="$seconds" 'BEGIN { printf "%.1f", s / 60 }') target <= 30")
    ratios+=("RATIO ${name}_by_cpu $(minutes_by_cpu "$log") target <= 30")
    rm -rf "$clone"
done
printf '%s\n' "${ratios[@]}"
