# Sourced by the scripts: `phase NAME COMMAND...` runs one step and prints how long it took, in
# wall-clock seconds and in CPU seconds (user + system of every process it waited for); on a shared
# or loaded machine the CPU figure is the one that compares between runs.
# With VR_PHASE_LOG set, each phase also appends "NAME SECONDS CPU_SECONDS" (or "NAME failed").

# CPU seconds (user + system) used so far by the waited-for children of this shell ($$ is the
# shell itself even inside a command substitution): fields 16 and 17 of its /proc stat, in ticks.
children_cpu_seconds() {
    local stat
    stat=$(</proc/$$/stat)
    awk -v ticks="$(getconf CLK_TCK)" '{ printf "%d", ($14 + $15) / ticks }' <<<"${stat##*) }"
}

phase() {
    local name=$1 start=$SECONDS cpu_start took cpu
    cpu_start=$(children_cpu_seconds)
    shift
    echo "== $name"
    if ! "$@"; then
        echo "== $name FAILED after $((SECONDS - start)) s"
        [ -z "${VR_PHASE_LOG:-}" ] || echo "$name failed" >>"$VR_PHASE_LOG"
        return 1
    fi
    took=$((SECONDS - start))
    cpu=$(($(children_cpu_seconds) - cpu_start))
    echo "== $name took $took s, $cpu CPU-s"
    [ -z "${VR_PHASE_LOG:-}" ] || echo "$name $took $cpu" >>"$VR_PHASE_LOG"
}
