#!/usr/bin/env bash
# Installs what is missing, builds the client and its tools, generates the demo game directory, starts
# the test server (scenario "basic", its log of every message on the terminal) and the client, which
# plays the tour of data/demo/tour.autopilot and then stays with the player (also when a station of the
# tour fails; see README.md).
# With --play the client starts at the main menu without the tour.
# With --gallery it opens the layout gallery "ui\gallery.ui" of the demo archive instead (tools/uiview,
# every widget of the toolkit with its pictures); with --gallery FILE another layout: a source
# (data/ui/NAME.uilayout) or an entry of the demo archive ("ui\NAME.ui"), with the demo archive's
# pictures. The arguments after it go to the viewer (for example --max-texture 256). `uiview` alone
# shows the toolkit's gallery built in code.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-packages.sh
build=build
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build"
demo="$PWD/$build/demo"
if [ "${1:-}" = "--gallery" ]; then
    shift
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
        echo "No display: the gallery runs headless; press Ctrl-C to end it."
        export SDL_VIDEODRIVER=offscreen
    fi
    layout='ui\gallery.ui'
    if [ -n "${1:-}" ] && [ "${1#-}" = "$1" ]; then
        layout="$1"
        shift
    fi
    # The demo archive of this build, with the pictures the layouts name.
    mkdir -p "$demo"
    "$build/tools/demogen/demogen" "$demo" --no-mp3 >/dev/null
    exec "$build/tools/uiview/uiview" --layout "$layout" --archive "$demo/archive.dat" "$@"
fi
rm -rf "$demo"
mkdir -p "$demo"
"$build/tools/demogen/demogen" "$demo"
echo "Demo game directory: $demo"
# The chat dictionaries of the demo's game data, for the test server.
chat_words="$PWD/$build/chat-words"
"$build/tools/chatdict/chatdict" "$chat_words" >/dev/null
if [ -x "$build/velkari" ]; then
    server_pid=""
    if [ -x "$build/tools/testserver/testserver" ]; then
        # The game server on port 2001 and the update text on port 2080 (demogen's "UpdateHost"); its
        # chat codec reads the same dictionaries as the demo's game data. It plays the start-up stages
        # and prints every message each way. It keeps the characters the accounts create beside the
        # demo directory, which each run makes anew, so that they are there at the next run.
        "$build/tools/testserver/testserver" --http 2080 --update-text data/update/info.txt \
            --chat-words "$chat_words" --scenario basic --accounts "$PWD/$build/demo-accounts.txt" --log - &
        server_pid=$!
        trap 'kill $server_pid 2>/dev/null || true' EXIT
    fi
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
        # Nobody watches or listens: OpenAL Soft's null device keeps the sound system working on
        # machines without a sound card.
        echo "No display: the client runs headless, without sound output; press Ctrl-C to end it."
        export SDL_VIDEODRIVER=offscreen
        export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
    fi
    # A display without any sound output (a virtual machine, a remote desktop): the demo plays silent on
    # OpenAL Soft's null device instead of stopping at the sound system's start.
    source tools/sound-check.sh
    choose_sound_device
    token=$(cat "$build/launch-token.txt")
    if [ "${1:-}" = "--play" ]; then
        (cd "$demo" && "$OLDPWD/$build/velkari" "$token")
    else
        # The tour of data/demo/tour.autopilot (its comments describe it), one command a line there; when
        # it ends, or when one of its stations fails (which the terminal shows), the game stays with the
        # player.
        script=$(bash tools/autopilot-script.sh data/demo/tour.autopilot)
        (cd "$demo" && VR_AUTOPILOT="$script" VR_AUTOPILOT_ON_FAILURE=stay "$OLDPWD/$build/velkari" "$token")
    fi
else
    echo "The client binary is not built yet; the archive tool is at $build/tools/datpack."
fi
