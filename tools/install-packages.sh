#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with. Quiet and idempotent:
# nothing is fetched when all of them are installed already.
set -euo pipefail
packages=(
    cmake ninja-build ccache g++ clang libclang-rt-14-dev lld clang-format pkg-config universal-ctags python3
    libsdl2-dev libgl-dev libgl1-mesa-dri libegl-dev libegl-mesa0
    libopenal-dev libmpg123-dev libcurl4-openssl-dev
    libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
    zlib1g-dev libjpeg62-turbo-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    lame xvfb xdotool gdb
)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
