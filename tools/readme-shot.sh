#!/usr/bin/env bash
# Takes the README's picture, docs/screenshot.png: the demo character in the world with the game's
# screens, as the client draws it headless (Mesa's software GL). It builds what it runs, writes a demo
# game directory into a scratch folder, starts the test server on a loopback address of its own (in
# 127.0.0.0/16, the block of manual runs, so that a running demo keeps 127.0.0.1), logs in through the
# main menu with the autopilot, plays the first character, lets the world stream in and takes the
# picture with the autopilot's screenshot command (a lossless TGA), which tools/tga2png.py turns into
# the PNG.
# Usage: bash tools/readme-shot.sh [BUILD_DIR]   (default build, configured as tools/demo.sh does)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/env.sh
build="${1:-build}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target velkari demogen chatdict testserver >/dev/null

work=$(mktemp -d /tmp/readme-shot.XXXXXX)
server_pid=""
cleanup() {
    [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

address=127.0.104.1
"$build/tools/demogen/demogen" "$work/game" --no-mp3 >/dev/null
"$build/tools/chatdict/chatdict" "$work/chat-words" >/dev/null
printf 'GameServer= %s\nUpdateHost= %s:2080\n' "$address" "$address" >"$work/game/connection.ini"
"$build/tools/testserver/testserver" --address "$address" --http 2080 --update-text data/update/info.txt \
    --chat-words "$work/chat-words" --scenario basic --log "$work/server.log" &
server_pid=$!

# Log in as a player would, play the first slot, then give the world, the cast and the screens' slides
# a few seconds before the picture.
script="wait-window Connect 20000; frames 10; click Connect; wait-window LogIn 20000; frames 15"
script="$script; click LogIn; wait-window LoginBox 20000; frames 10; type \"demo\"; key Tab; frames 2"
script="$script; type \"demo\"; key Return; wait-state 1 30000; stage 4 20000; wait 1000"
script="$script; click ChooseCreatureButton; click ChooseCreatureAction; wait-state 5 60000"
script="$script; chat HELLO EVERYONE; wait 8000; screenshot $work/shot.tga; close"
token=$(cat "$build/launch-token.txt")
if ! (cd "$work/game" && VR_AUTOPILOT="$script" "$OLDPWD/$build/velkari" "$token" >"$work/client.log" 2>&1); then
    echo "The client's run failed; the end of its output:"
    tail -n 30 "$work/client.log"
    exit 1
fi
python3 tools/tga2png.py "$work/shot.tga" docs/screenshot.png
echo "Wrote docs/screenshot.png"
