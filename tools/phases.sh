# Sourced by the scripts: `phase NAME COMMAND...` runs one step and prints how long it took.
# With VR_PHASE_LOG set, each phase also appends "NAME SECONDS" (or "NAME failed") to that file.
phase() {
    local name=$1 start=$SECONDS
    shift
    echo "== $name"
    if ! "$@"; then
        echo "== $name FAILED after $((SECONDS - start)) s"
        [ -z "${VR_PHASE_LOG:-}" ] || echo "$name failed" >>"$VR_PHASE_LOG"
        return 1
    fi
    echo "== $name took $((SECONDS - start)) s"
    [ -z "${VR_PHASE_LOG:-}" ] || echo "$name $((SECONDS - start))" >>"$VR_PHASE_LOG"
}
