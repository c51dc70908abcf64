#!/usr/bin/env bash
# What the window costs while the program waits: the real program in an SDL window under Xvfb,
# at the main menu (and running the demo programme when there is one), measured over 30 s of
# wall time. Prints CPU seconds per wall second (utime+stime from /proc/PID/stat) and the peak
# resident size (VmHWM). Targets: below 0.2 % of one core while it waits at the menu, below
# 0.5 % while a programme runs (its countdown changes every 100 ms), and below 20 MB.
# Usage: scripts/bench-window.sh BUILD_DIR   (BENCH_SECONDS=N to measure for another span)
set -euo pipefail

B=$(cd "${1:-build}" && pwd)
K=$B/kovane
SECONDS_TO_MEASURE=${BENCH_SECONDS:-30}
HERE=$(cd "$(dirname "$0")" && pwd)
DEMO=$HERE/../demo
[ -x "$K" ] || { echo "bench-window: $K is missing; build it first"; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "bench-window: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
xvfb_workdir

start_xvfb "$W" 1280x1024
TICK=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Nanoseconds on the CPU, all threads: finer than the clock ticks of utime+stime.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
now() { date +%s.%N; }

# Starts the program in DIR with ARGS, presses KEYS once its window is up, lets it settle,
# then measures.
measure() {  # label dir keys args...; the CPU target comes in $limit (percent of one core)
  local label=$1 dir=$2 keys=$3 limit=${limit:?}
  shift 3
  (cd "$dir" && exec "$K" --scale 1 "$@") >"$W/app.log" 2>&1 &
  APP_PID=$!
  local wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '^KOVANE$' 2>/dev/null | head -1) || true
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "bench-window: no window appeared"; cat "$W/app.log"; exit 1; }
  timeout 10 xdotool windowfocus --sync "$wid" || { echo "bench-window: the window never took the focus"; exit 1; }
  [ -n "$keys" ] && xdotool $keys
  sleep 3
  local t0 c0 t1 c1
  local n0 n1
  t0=$(now); c0=$(cpu_ticks "$APP_PID"); n0=$(cpu_ns "$APP_PID")
  sleep "$SECONDS_TO_MEASURE"
  t1=$(now); c1=$(cpu_ticks "$APP_PID"); n1=$(cpu_ns "$APP_PID")
  local hwm threads
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$APP_PID/status")
  threads=$(awk '/^Threads/ {print $2}' "/proc/$APP_PID/status")
  kill -TERM "$APP_PID"; wait "$APP_PID" || true
  APP_PID=
  awk -v l="$label" -v limit="$limit" -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v tick="$TICK" \
      -v hwm="$hwm" -v th="$threads" -v n0="$n0" -v n1="$n1" 'BEGIN {
    cpu = (c1 - c0) / tick; wall = t1 - t0; pct = 100 * cpu / wall; mb = hwm / 1024;
    fine = 100 * (n1 - n0) / 1e9 / wall;
    printf "%-22s CPU %.3f %% of one core (%.2f s in %.1f s; scheduler: %.3f %%)  peak RSS %.1f MB  threads %d  [%s]\n",
      l, pct, cpu, wall, fine, mb, th, (pct < limit && mb < 20) ? sprintf("within %.1f %% / 20 MB", limit) : "OVER TARGET";
  }'
}

limit=0.2 measure "window, main menu:" "$B" "key space"

# The demo programme, as make run shows it: run with the menu's C and Enter, and measured while
# its pages stand and count down.
if [ -f "$DEMO/DEMO.CT" ]; then
  settings=()
  [ -f "$DEMO/DEMO.DC" ] && settings=(DEMO.DC)
  limit=0.5 measure "window, demo running:" "$DEMO" "key space key c key Return" DEMO.CT "${settings[@]}"
else
  echo "window, demo running:  skipped (no demo programme in demo/)"
fi
