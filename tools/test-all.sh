#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test.
# Usage: bash tools/test-all.sh [BUILD_DIR [CMAKE_OPTION...]]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/phases.sh
build="${1:-build}"
shift || true

configure_and_build() {
    cmake -S . -B "$build" -G Ninja -DVR_WERROR=ON "$@" >/dev/null && cmake --build "$build"
}

phase install bash tools/install-packages.sh
source tools/env.sh
phase build configure_and_build "$@"
phase tests ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
