#!/usr/bin/env bash
# KOVANE side by side with feh (a slideshow of the same demo pages, as kovane-render draws them),
# an SDL2 floor program (bench/sdl_floor.c: one picture and a 52x16 box redrawn every 100 ms)
# and the Xlib floor (bench/xfloor.c: the least an X11 program can do for a held page, one
# picture and a 56x17 box put every 100 ms on an absolute timer), interleaved round by round,
# each run under a private Xvfb of its own:
#   - CPU of the program and of the X server while the demo runs, on a 640x480 screen (no
#     scaling) and full screen on 1920x1080 (scaled);
#   - exec to the first picture on the screen (bench/first_picture.c looks every millisecond);
#   - resident memory (VmRSS) after the 640x480 run.
# Prints each program's median with its range over the rounds, and KOVANE's ratio to each of
# the others, the median of the per-round ratios with their range. feh comes from Debian's
# packages: installed here, when missing, as root.
# The windows are settled and long: each program runs BENCH_SETTLE seconds before it is
# measured, since feh spends most of its CPU on its first page changes and then idles between
# pages while a board redraws its countdown ten times a second; over short windows feh looks
# several times dearer than it is. On a shared machine pin the whole run to cores others use
# less (taskset -c LIST scripts/bench-compare.sh ...); the rounds are interleaved so that a
# burst of someone else's work falls on every program alike.
# Usage: scripts/bench-compare.sh BUILD_DIR
#   BENCH_ROUNDS=N (default 3), BENCH_SECONDS=S measured per run (default 30: five of the
#   demo's pages), BENCH_SETTLE=S before it (default 10),
#   BENCH_PROGRAMS="kovane feh floor xfloor" (a subset, to try one alone)
set -euo pipefail

B=$(cd "${1:-build}" && pwd)
HERE=$(cd "$(dirname "$0")/.." && pwd)
DEMO=$HERE/demo
ROUNDS=${BENCH_ROUNDS:-3}
SECS=${BENCH_SECONDS:-30}
SETTLE=${BENCH_SETTLE:-10}
K=$B/kovane
[ -x "$K" ] && [ -x "$B/kovane-render" ] || { echo "bench-compare: build first (make build)"; exit 1; }
[ -f "$DEMO/DEMO.CT" ] && [ -f "$DEMO/DEMO.DC" ] || { echo "bench-compare: no demo programme in $DEMO"; exit 1; }

if ! command -v feh >/dev/null; then
  if [ "$(id -u)" != 0 ]; then
    echo "bench-compare: feh is missing. As root, run: apt-get install -y --no-install-recommends feh"
    exit 1
  fi
  echo "bench-compare: installing feh"
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends feh >/dev/null 2>&1 ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends feh >/dev/null; }
fi
for tool in Xvfb cc sdl2-config; do
  command -v "$tool" >/dev/null || { echo "bench-compare: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
xvfb_workdir

# sdl2-config prints the compiler's flags and the linker's on lines of their own.
read -ra SDL_FLAGS <<<"$(sdl2-config --cflags --libs | tr '\n' ' ')"
cc -O2 -o "$W/sdl-floor" "$HERE/bench/sdl_floor.c" "${SDL_FLAGS[@]}"
cc -O2 -o "$W/xfloor" "$HERE/bench/xfloor.c" -lX11
cc -O2 -o "$W/first-picture" "$HERE/bench/first_picture.c" -lX11
(cd "$DEMO" && "$B/kovane-render" --settings DEMO.DC --out "$W/pages" DEMO.CT >/dev/null)
# The demo's page time, in tenths of a second, is the second 16-bit word of its settings.
DELAY=$(od -An -tu2 -j2 -N2 "$DEMO/DEMO.DC" | awk '{printf "%.1f", $1 / 10}')


# Nanoseconds on the CPU, all threads, from the scheduler's own accounting.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }

# The command line of a program on a screen: NAME full|window [start]
command_of() {
  local full=$2
  case $1 in
    kovane)
      local opts=(--scale 1)
      [ "$full" = full ] && opts=(--fullscreen)
      [ "${3:-}" = start ] || opts+=(--autorun)
      echo "$K ${opts[*]} DEMO.CT DEMO.DC" ;;
    feh)
      if [ "$full" = full ]; then echo "feh -F -Z -D $DELAY $W/pages"
      else echo "feh -g 640x480 -D $DELAY $W/pages"; fi ;;
    floor)
      if [ "$full" = full ]; then echo "$W/sdl-floor --fullscreen"; else echo "$W/sdl-floor"; fi ;;
    xfloor)
      if [ "$full" = full ]; then echo "$W/xfloor fullscreen"; else echo "$W/xfloor"; fi ;;
  esac
}

# One measured run: NAME SCREEN(WxH) full|window; appends "name screen cpu% xcpu% rss_kb".
run_cpu() {
  local name=$1 screen=$2 full=$3
  start_xvfb "$W" "$screen" -br
  # shellcheck disable=SC2046
  (cd "$DEMO" && exec $(command_of "$name" "$full")) >"$W/app.log" 2>&1 &
  APP_PID=$!
  sleep "$SETTLE"
  kill -0 "$APP_PID" 2>/dev/null || { echo "bench-compare: $name ended early"; cat "$W/app.log"; exit 1; }
  local t0 p0 x0 t1 p1 x1 rss
  t0=$(date +%s%N); p0=$(cpu_ns "$APP_PID"); x0=$(cpu_ns "$XVFB_PID")
  sleep "$SECS"
  t1=$(date +%s%N); p1=$(cpu_ns "$APP_PID"); x1=$(cpu_ns "$XVFB_PID")
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$APP_PID/status")
  kill -TERM "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
  stop_xvfb
  awk -v n="$name" -v s="$screen" -v t="$((t1 - t0))" -v p="$((p1 - p0))" -v x="$((x1 - x0))" -v r="$rss" \
    'BEGIN { printf "%s %s %.4f %.4f %d\n", n, s, 100 * p / t, 100 * x / t, r }' >>"$W/cpu"
}

run_start() {  # NAME: exec to the first picture on a 640x480 screen
  start_xvfb "$W" 640x480 -br
  local ms
  # shellcheck disable=SC2046
  ms=$(cd "$DEMO" && "$W/first-picture" 10000 $(command_of "$1" window start)) ||
    { echo "bench-compare: $1 showed no picture"; exit 1; }
  stop_xvfb
  echo "$1 $ms" >>"$W/start"
}

read -ra PROGRAMS <<<"${BENCH_PROGRAMS:-kovane feh floor xfloor}"
echo "bench-compare: $ROUNDS rounds of ${SECS} s per run (demo page time $DELAY s)"
for r in $(seq "$ROUNDS"); do
  for p in "${PROGRAMS[@]}"; do
    run_cpu "$p" 640x480 window
    run_cpu "$p" 1920x1080 full
    run_start "$p"
  done
  echo "  round $r done"
done

# Per program: median [min-max]; per round, KOVANE's ratio to each other program.
summary() {  # FILE FIELD SELECT LABEL UNIT
  awk -v f="$2" -v sel="$3" -v label="$4" -v unit="$5" '
    function med(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    sel == "" || $2 == sel {
      n[$1]++; v[$1, n[$1]] = $f
    }
    END {
      line = sprintf("%-34s", label)
      split("kovane feh floor xfloor", names, " ")
      for (k = 1; k <= 4; k++) {
        p = names[k]; m = n[p]
        if (m == 0) continue  # not among BENCH_PROGRAMS
        for (i = 1; i <= m; i++) a[i] = v[p, i]
        lo = a[1]; hi = a[1]
        for (i = 1; i <= m; i++) { if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }
        line = line sprintf("  %s %s%s [%s-%s]", p, fmt(med(a, m)), unit, fmt(lo), fmt(hi))
      }
      print line
      for (k = 2; k <= 4; k++) {
        p = names[k]; m = n[p] < n["kovane"] ? n[p] : n["kovane"]
        if (m == 0) continue
        for (i = 1; i <= m; i++) a[i] = v[p, i] > 0 ? v["kovane", i] / v[p, i] : 0
        lo = a[1]; hi = a[1]
        for (i = 1; i <= m; i++) { if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }
        printf "%-34s  KOVANE / %s: %.2f x [%.2f-%.2f]\n", "", p, med(a, m), lo, hi
      }
    }
    function fmt(x) { return x >= 100 ? sprintf("%.0f", x) : x >= 1 ? sprintf("%.1f", x) : sprintf("%.3f", x) }
  ' "$1"
}

echo
echo "medians over $ROUNDS rounds [range]; KOVANE's ratio per round, median [range]:"
summary "$W/cpu" 3 640x480 "CPU, 640x480 screen (% of a core)" " %"
summary "$W/cpu" 4 640x480 "X server CPU, 640x480 (%)" " %"
summary "$W/cpu" 3 1920x1080 "CPU, 1920x1080 full screen (%)" " %"
summary "$W/cpu" 4 1920x1080 "X server CPU, 1920x1080 (%)" " %"
summary "$W/start" 2 "" "exec to first picture (ms)" " ms"
awk '$2 == "640x480" { $5 = $5 / 1024; print }' "$W/cpu" >"$W/rss"
summary "$W/rss" 5 640x480 "RSS after the 640x480 run (MB)" " MB"
