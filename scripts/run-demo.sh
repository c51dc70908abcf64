#!/usr/bin/env bash
# make run: the demo programme in a window; without a display, its pages rendered to a folder.
set -euo pipefail
B=${1:-build}
echo "kovane: the program is being built up; nothing to run yet (build in $B)."
