#!/usr/bin/env bash
# Starts the client many times on the demo game directory while other processes load the machine, to
# catch start-up hangs that show once in thousands of runs (threads that load libraries beside the
# main thread's device and window work). Each run shows the window, draws three frames and closes; a
# run that has not ended within the limit is a hang: every thread's stack (gdb in batch mode) goes
# into its directory, the run is killed and kept. Not part of CI: it takes minutes.
# Usage: tools/startup-stress.sh [BUILD_DIR] [RUNS] [PARALLEL] [LOADERS] [LIMIT_SECONDS]
#   defaults: build 500 4 2 120. LOADERS busy processes run beside the clients.
# Ends 0 when every run ended normally; prints the count of runs, failures and hangs.
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/env.sh
build=$(realpath "${1:-build}")
runs=${2:-500}
parallel=${3:-4}
loaders=${4:-2}
limit=${5:-120}
client="$build/velkari"
token=$(cat "$build/launch-token.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/vr-startup-stress.XXXXXX")
loader_pids=()

stop_loaders() {
    for pid in "${loader_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
}
trap stop_loaders EXIT

# One run in its slot's own copy of the game directory (the client writes "startup.log" and its
# settings there); prints "ok", "failed N" or "hang N".
run_once() {
    local number=$1 slot=$(($1 % parallel))
    local game="$work/game$slot" run="$work/run$1"
    mkdir -p "$run"
    (cd "$game" && VR_AUTOPILOT="frames 3; close" exec "$client" "$token") >"$run/out.txt" 2>"$run/err.txt" &
    local pid=$! waited=0
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt $((limit * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        gdb -nx -batch -iex 'set debuginfod enabled off' -p "$pid" -ex 'set pagination off' \
            -ex 'thread apply all bt' >"$run/stacks.txt" 2>&1
        kill -9 "$pid"
        wait "$pid" 2>/dev/null
        cp "$game/startup.log" "$run/" 2>/dev/null
        echo "hang $number"
        return
    fi
    wait "$pid"
    local status=$?
    if [ "$status" -ne 0 ] || ! grep -q "Initialization succeeded" "$game/startup.log"; then
        cp "$game/startup.log" "$run/" 2>/dev/null
        echo "failed $number (status $status)"
        return
    fi
    rm -rf "$run"
    echo ok
}

"$build/tools/demogen/demogen" "$work/game0" --no-mp3 >/dev/null || exit 1
for ((slot = 1; slot < parallel; ++slot)); do
    cp -r "$work/game0" "$work/game$slot"
done
for ((i = 0; i < loaders; ++i)); do
    (while :; do :; done) &
    loader_pids+=($!)
done
echo "load before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
results="$work/results.txt"
for ((first = 0; first < runs; first += parallel)); do
    batch=()
    for ((n = first; n < first + parallel && n < runs; ++n)); do
        run_once "$n" >>"$results" &
        batch+=($!)
    done
    wait "${batch[@]}"
done
stop_loaders
ok=$(grep -c '^ok' "$results")
failed=$(grep -c '^failed' "$results")
hangs=$(grep -c '^hang' "$results")
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs: $runs, ended normally: $ok, failed: $failed, hangs: $hangs"
if [ "$failed" -ne 0 ] || [ "$hangs" -ne 0 ]; then
    grep -v '^ok' "$results"
    echo "kept in $work (each run's output, start-up log and, for a hang, every thread's stack)"
    exit 1
fi
rm -rf "$work"
