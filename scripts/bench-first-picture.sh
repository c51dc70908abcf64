#!/usr/bin/env bash
# Exec to the first picture (bench/first_picture.c: the first non-black pixel of the root
# window, looked at every millisecond), each run under a private Xvfb of its own at 640x480,
# the programs interleaved run by run: KOVANE windowed (--scale 1) and --fullscreen, the same
# with the SDL module alone (the window's first stage left out: how it started before), and feh
# windowed and fullscreen on the demo's pages as kovane-render draws them. Prints the median
# and the range of each, in milliseconds.
# Usage: scripts/bench-first-picture.sh BUILD_DIR [RUNS]   (RUNS: 10)
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
B=$(cd "${1:?usage: bench-first-picture.sh BUILD_DIR [RUNS]}" && pwd)
RUNS=${2:-10}
DEMO=$HERE/demo
for tool in Xvfb cc feh; do
  command -v "$tool" >/dev/null || { echo "bench-first-picture: $tool is missing"; exit 1; }
done
[ -x "$B/kovane" ] && [ -x "$B/kovane-render" ] || { echo "bench-first-picture: build first"; exit 1; }

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
xvfb_workdir

cc -O2 -o "$W/first-picture" "$HERE/bench/first_picture.c" -lX11
(cd "$DEMO" && "$B/kovane-render" --settings DEMO.DC --out "$W/pages" DEMO.CT >/dev/null)
# The program as it started before the first stage: its window module found alone.
mkdir "$W/sdl-alone"
cp "$B/kovane" "$B/kovane-sdl.so" "$W/sdl-alone/"
DELAY=$(od -An -tu2 -j2 -N2 "$DEMO/DEMO.DC" | awk '{printf "%.1f", $1 / 10}')


command_of() {
  case $1 in
    kovane) echo "$B/kovane --scale 1 DEMO.CT DEMO.DC" ;;
    kovane-full) echo "$B/kovane --fullscreen DEMO.CT DEMO.DC" ;;
    sdl-alone) echo "$W/sdl-alone/kovane --scale 1 DEMO.CT DEMO.DC" ;;
    sdl-alone-full) echo "$W/sdl-alone/kovane --fullscreen DEMO.CT DEMO.DC" ;;
    feh) echo "feh -g 640x480 -D $DELAY $W/pages" ;;
    feh-full) echo "feh -F -Z -D $DELAY $W/pages" ;;
  esac
}

NAMES=(kovane kovane-full sdl-alone sdl-alone-full feh feh-full)
for ((run = 0; run < RUNS; run++)); do
  for name in "${NAMES[@]}"; do
    start_xvfb "$W" 640x480 -br
    # shellcheck disable=SC2046
    ms=$(cd "$DEMO" && "$W/first-picture" 10000 $(command_of "$name")) ||
      { echo "bench-first-picture: $name showed no picture"; exit 1; }
    stop_xvfb
    echo "$name $ms" >>"$W/times"
  done
done

for name in "${NAMES[@]}"; do
  awk -v n="$name" '$1 == n {print $2}' "$W/times" | sort -g |
    awk -v n="$name" '{v[NR] = $1} END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%-15s median %6.1f ms  range %6.1f-%6.1f ms  (%d runs)\n", n, m, v[1], v[NR], NR
    }'
done
