#!/usr/bin/env bash
# What a new page costs the window and its X server: the demo at page time 0 (a new page every
# 100 ms) under a private Xvfb, the CPU of the program and of the server (all threads, from the
# scheduler's own accounting) over SECONDS after 3 s of settling, windowed at scale 1 on a
# 1280x1024 screen and full screen on 1920x1080. Prints microseconds a page for each. Run it
# again with KOVANE_X11_NO_SHM=1 to see the pictures go through the socket instead.
# Usage: scripts/bench-page-turn.sh BUILD_DIR [SECONDS]
set -euo pipefail

B=$(cd "${1:-build}" && pwd)
SECS=${2:-30}
SRC=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$B/kovane" ] && [ -x "$B/kovane-passwd" ] || { echo "bench-page-turn: build first (make build)"; exit 1; }
command -v Xvfb >/dev/null || { echo "bench-page-turn: Xvfb is missing (scripts/deps.sh installs it)"; exit 1; }

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
# shellcheck source=tests/web/board.sh
source "$SRC/tests/web/board.sh"
xvfb_workdir
mkdir "$W/fast"
fast_demo_board "$SRC" "$B" "$W/fast"

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }

run() {  # label screen [options]
  local label=$1 screen=$2
  shift 2
  start_xvfb "$W" "$screen" -br
  (cd "$W/fast/board" && exec "$B/kovane" "$@" --autorun DEMO.CT FAST.DC) >"$W/app.log" 2>&1 &
  APP_PID=$!
  sleep 3
  kill -0 "$APP_PID" 2>/dev/null || { echo "bench-page-turn: the board ended early"; cat "$W/app.log"; exit 1; }
  local p0 x0 p1 x1
  p0=$(cpu_ns "$APP_PID"); x0=$(cpu_ns "$XVFB_PID")
  sleep "$SECS"
  p1=$(cpu_ns "$APP_PID"); x1=$(cpu_ns "$XVFB_PID")
  kill -TERM "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
  stop_xvfb
  awk -v l="$label" -v p="$((p1 - p0))" -v x="$((x1 - x0))" -v n="$((SECS * 10))" \
    'BEGIN { printf "%-24s program %6.0f us a page   X server %6.0f us a page\n", l, p / n / 1000, x / n / 1000 }'
}

run "windowed, scale 1" 1280x1024 --scale 1
run "full screen 1920x1080" 1920x1080 --fullscreen
