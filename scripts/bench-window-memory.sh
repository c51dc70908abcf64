#!/usr/bin/env bash
# The window's resident memory while it runs the demo: VmRSS and RssShmem (shared memory the
# X server also maps, such as a shared-memory window picture) from /proc/PID/status, read after
# the demo has shown a few pages, windowed at scale 1 and fullscreen on a 1920x1080 screen, each
# run under a private Xvfb of its own.
# With BENCH_MAPS=1, each run also prints its resident memory by mapping (from smaps: each
# library and the executable with all their segments, the heap, the stack, the rest of the
# anonymous memory), the largest first.
# Usage: scripts/bench-window-memory.sh BUILD_DIR [RUNS]   (BENCH_SECONDS=N before reading, default 5)
set -euo pipefail

B=$(cd "${1:-build}" && pwd)
RUNS=${2:-3}
SECS=${BENCH_SECONDS:-5}
K=$B/kovane
DEMO=$(cd "$(dirname "$0")/.." && pwd)/demo
[ -x "$K" ] || { echo "bench-window-memory: $K is missing; build it first"; exit 1; }
[ -f "$DEMO/DEMO.CT" ] && [ -f "$DEMO/DEMO.DC" ] || { echo "bench-window-memory: no demo programme in $DEMO"; exit 1; }
command -v Xvfb >/dev/null || { echo "bench-window-memory: Xvfb is missing (scripts/deps.sh installs it)"; exit 1; }

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
xvfb_workdir

by_mapping() {  # smaps file: Rss summed by the name of each mapping
  awk '/^[0-9a-f]+-[0-9a-f]+ / {n = ($6 == "") ? "[anonymous]" : $6; sub(/.*\//, "", n); next}
    /^Rss:/ {rss[n] += $2}
    END {for (n in rss) if (rss[n] > 0) printf "    %6d kB  %s\n", rss[n], n}' "$1" | sort -rn
}

run() {  # label screen-WxH options...
  local label=$1 screen=$2
  shift 2
  start_xvfb "$W" "$screen"
  (cd "$DEMO" && exec "$K" "$@" --autorun DEMO.CT DEMO.DC) >"$W/app.log" 2>&1 &
  APP_PID=$!
  sleep "$SECS"
  kill -0 "$APP_PID" 2>/dev/null || { echo "bench-window-memory: the program ended"; cat "$W/app.log"; exit 1; }
  awk -v l="$label" '/^VmRSS/ {r = $2} /^RssShmem/ {s = $2} /^VmHWM/ {h = $2}
    END {printf "%-30s VmRSS %6d kB  RssShmem %6d kB  VmHWM %6d kB\n", l, r, s, h}' "/proc/$APP_PID/status"
  [ "${BENCH_MAPS:-0}" = 1 ] && by_mapping "/proc/$APP_PID/smaps"
  kill "$APP_PID"; wait "$APP_PID" || true
  APP_PID=
  stop_xvfb
}

for ((i = 1; i <= RUNS; i++)); do
  run "640x480 windowed, run $i:" 1280x1024 --scale 1
  run "1920x1080 fullscreen, run $i:" 1920x1080 --fullscreen
done
