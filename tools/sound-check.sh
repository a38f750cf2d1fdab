# Sourced by tools/demo.sh: whether any sound output can open, and OpenAL Soft's silent device where none
# can (a virtual machine, a remote desktop), so that the client starts instead of stopping at "Failed to
# init DirectSound !". The places it looks are variables, which the tests point at trees of their own:
#   VR_ASOUND_DIR    the ALSA cards (default /proc/asound): a card is a folder "cardN" there
#   XDG_RUNTIME_DIR  the user's runtime folder (default /run/user/UID): the socket "pulse/native" of a
#                    PulseAudio server, "pipewire-0" (or $PIPEWIRE_REMOTE) of a PipeWire server
#   PULSE_SERVER     a PulseAudio server named by the user

# Succeeds when an ALSA card or a sound server of the user is there.
sound_output_present() {
    local cards="${VR_ASOUND_DIR:-/proc/asound}"
    local runtime="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"
    local card
    for card in "$cards"/card[0-9]*; do
        if [ -d "$card" ]; then
            return 0
        fi
    done
    [ -n "${PULSE_SERVER:-}" ] || [ -S "$runtime/pulse/native" ] || [ -S "$runtime/${PIPEWIRE_REMOTE:-pipewire-0}" ]
}

# Without any sound output, says so in one line and chooses OpenAL Soft's null device; a choice already
# made (ALSOFT_DRIVERS set by the user, or by the headless run) stays.
choose_sound_device() {
    if [ -n "${ALSOFT_DRIVERS+set}" ] || sound_output_present; then
        return 0
    fi
    echo "No sound device: the demo plays silent."
    export ALSOFT_DRIVERS=null
}
