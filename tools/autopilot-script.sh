#!/usr/bin/env bash
# Prints the autopilot script of FILE as VR_AUTOPILOT takes it: one command a line in the file, lines
# starting with '#' and blank lines skipped, blanks around a command dropped, the commands joined with
# "; ". tests/e2e/TourScript.h reads the same way.
set -euo pipefail
awk '{ sub(/^[ \t]+/, ""); sub(/[ \t\r]+$/, "") }
     $0 == "" || substr($0, 1, 1) == "#" { next }
     { printf "%s%s", sep, $0; sep = "; " }' "$1"
