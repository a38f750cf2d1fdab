#!/usr/bin/env bash
# Installs what is missing, builds the client and its tools, generates the demo game directory
# and starts what exists so far (see README.md for what the client does not do yet).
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
        # and prints every message each way.
        "$build/tools/testserver/testserver" --http 2080 --update-text data/update/info.txt \
            --chat-words "$chat_words" --scenario basic --log - &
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
    token=$(cat "$build/launch-token.txt")
    # The client opens on the main menu with the update text as its news. The autopilot first shows
    # the option pages (the Options tab: Video, where it picks the next panel colour scheme, Audio and
    # Controls; each change is applied at once and kept in "config.ini" for the next start), then logs
    # in through the menu as a player would (the first tab, Connect; its Log in button; the two fields
    # typed, Enter), waits for the character list, chooses the demo character "Tessaly" (the first slot)
    # and plays it: the world is the player logic's from then on (the log-in text and the stages show in
    # the debug output on the terminal). In the world it opens the main panel with the Gear key ("e"):
    # the equipment page shows the Hirudon outline with the sword, the leather armour, the helmet, the
    # Ring of Sight and the potion in the first quick slot; it clicks the sword (its statistics show
    # below the outline) and double-clicks the helmet, which comes off (request 864 in the server's
    # log), and closes the panel with the key again. Then it says a line and tells one to Sparrow of the
    # cast: the lines the server read show in its log. Then it answers the computer screen's popups with
    # their first button: Bessa's trade request, then Arvel's party invitation; it offers and accepts the
    # deal. Then it asks to be taken to the road outside the town, where the town's protection ends, and
    # attacks a wolf with its sword (step 1120) until it dies. Meanwhile the cast introduces itself,
    # tells, says, shouts and writes to the party once a minute. Every game text (the greeting, the
    # echoes, "You have joined ...", the trade lines and "The deal is done !", the combat texts, the
    # cast's lines) goes to the chat window. A second passes before each click where a box has just faded
    # or a button was clicked at the same place (two clicks within 500 ms are a double click). Escape in
    # the world opens the menu (Resume, Disconnect); its System tab offers the help and Quit; by hand, New
    # on the third slot shows the race screen with the 3D preview, whose arrows change the race and the
    # skin.
    script="wait-window Options 20000; frames 10; click Options; wait-window Video 20000; frames 15"
    script="$script; click Video; wait-window VideoOptionsMainWnd 20000; frames 60"
    script="$script; click VideoSelectButton 32; frames 60; click Audio; frames 90; click Controls; frames 90"
    script="$script; click Options; frames 30"
    script="$script; wait-window Connect 20000; frames 10; click Connect; wait-window LogIn 20000; frames 15"
    script="$script; click LogIn; wait-window LoginBox 20000; frames 10; type \"demo\"; key Tab; frames 2"
    script="$script; type \"demo\"; key Return; wait-state 1 30000; stage 4 20000; wait 1000"
    script="$script; click ChooseCreatureButton; click ChooseCreatureAction; wait-state 5 60000; frames 60"
    script="$script; type \"e\"; wait-window HeadIcon 20000; wait 1500; click Weapon; wait 2000"
    script="$script; dblclick HeadIcon; wait 2000; type \"e\"; wait 1000"
    script="$script; chat HELLO EVERYONE; frames 60; chat #SPARROW \\TELL HOW ARE YOU"
    script="$script; wait-window TextButton 20000; wait 1000; click TextButton; wait 1000"
    script="$script; wait-window TextButton 20000; wait 1000; click TextButton; wait 1000; action 7360 1"
    script="$script; wait 1000; action 7392 1; wait 1000; chat TO THE ROAD; wait 3000"
    for attack in 1 2 3 4 5; do
        script="$script; action 1120 5001; wait 2500"
    done
    (cd "$demo" && VR_AUTOPILOT="$script" "$OLDPWD/$build/velkari" "$token")
else
    echo "The client binary is not built yet; the archive tool is at $build/tools/datpack."
fi
