#!/usr/bin/env bash
# Instructions of one held page's tick, counted by callgrind: the demo with a page time of
# 99.9 s (so that no page turns) in a 640x480 window under a private Xvfb, instrumented only
# for SECONDS of the held page after the settling time. A count of instructions is the same
# from run to run whatever else the machine does, where a CPU time is not. Prints the
# instructions a tick (the ticks come ten a second) and the functions that took most of them.
# Needs valgrind.
# Usage: scripts/bench-held-tick.sh BUILD_DIR [SECONDS (default 10)] [fullscreen]
#   BENCH_OUT=FILE keeps callgrind's record, for callgrind_annotate FILE SOURCE...
#   BENCH_CACHE=1 simulates the caches as well (callgrind's --cache-sim and --branch-sim) and
#     prints a tick's misses, and the code the held page runs: its 64-byte lines and 4 kB
#     pages. The simulated caches stay warm from tick to tick, as nothing else runs in them;
#     after a real 100 ms sleep they are cold, and what a tick costs is rather the memory it
#     touches, which the count of instructions does not show.
#   BENCH_FLOOR=1 measures the Xlib floor (bench/xfloor.c, compiled here) in the board's place,
#     on the same screen, to set a tick's figures beside it.
set -euo pipefail

B=$(cd "${1:-build}" && pwd)
SECS=${2:-10}
FULL=${3:-}
HERE=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$B/kovane" ] || { echo "bench-held-tick: build first (make build)"; exit 1; }
for tool in Xvfb valgrind callgrind_control callgrind_annotate; do
  command -v "$tool" >/dev/null || { echo "bench-held-tick: $tool is missing"; exit 1; }
done

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
xvfb_workdir

cp -r "$HERE/demo" "$W/demo"
# The page time, in tenths of a second, is the second 16-bit word of the settings.
printf '\xe7\x03' | dd of="$W/demo/DEMO.DC" bs=1 seek=2 conv=notrunc status=none

screen=640x480
opts=(--scale 1)
if [ "$FULL" = fullscreen ]; then
  screen=1920x1080
  opts=(--fullscreen)
fi
program=("$B/kovane" "${opts[@]}" --autorun DEMO.CT DEMO.DC)
if [ "${BENCH_FLOOR:-0}" = 1 ]; then
  cc -O2 -o "$W/xfloor" "$HERE/bench/xfloor.c" -lX11
  program=("$W/xfloor")
  [ "$FULL" = fullscreen ] && program+=(fullscreen)
fi
sim=()
[ "${BENCH_CACHE:-0}" = 1 ] && sim=(--cache-sim=yes --branch-sim=yes --dump-instr=yes)
start_xvfb "$W" "$screen" -br
(cd "$W/demo" && exec valgrind --tool=callgrind --instr-atstart=no "${sim[@]}" \
  --callgrind-out-file="$W/callgrind.out" "${program[@]}") >"$W/app.log" 2>&1 &
APP_PID=$!
# Under valgrind the first page takes some seconds to draw.
sleep 15
kill -0 "$APP_PID" 2>/dev/null || { echo "bench-held-tick: the board ended early"; cat "$W/app.log"; exit 1; }
callgrind_control -i on "$APP_PID" >/dev/null
sleep "$SECS"
callgrind_control -i off "$APP_PID" >/dev/null
callgrind_control -d "$APP_PID" >/dev/null
kill -TERM "$APP_PID" 2>/dev/null || true
wait "$APP_PID" 2>/dev/null || true
APP_PID=

dump=$(find "$W" -name 'callgrind.out*' -size +0 | sort | tail -1)
[ -n "${BENCH_OUT:-}" ] && cp "$dump" "$BENCH_OUT"
callgrind_annotate --inclusive=no "$dump" >"$W/annotated" 2>/dev/null
total=$(awk '/PROGRAM TOTALS/ && !t {gsub(",", "", $1); t = $1} END {print t + 0}' "$W/annotated")
# The ticks are the window's puts: each tick of a held page sends its countdown's digit.
ticks=$(awk '
  # Names are given once, as fn=(ID) NAME or cfn=(ID) NAME, then by their ID alone.
  /^c?fn=/ {
    id = $0; sub(/^c?fn=\(/, "", id); sub(/\).*/, "", id)
    if ($0 ~ /\) XPutImage$/) put[id] = 1
    if ($0 ~ /^cfn=/) callee = id
  }
  /^calls=/ && (callee in put) { split(substr($0, 7), c, " "); n += c[1] }
  END { print n + 0 }' "$dump")
[ "$ticks" -gt 0 ] || { echo "bench-held-tick: the window was sent nothing while measured"; cat "$W/app.log"; exit 1; }
echo "bench-held-tick: $total instructions in $ticks ticks ($screen)"
awk -v i="$total" -v n="$ticks" 'BEGIN { printf "bench-held-tick: %.0f instructions a tick\n", i / n }'
if [ "${BENCH_CACHE:-0}" = 1 ]; then
  # The totals line holds the events in the order of the "events:" line; each cost line
  # starts with its instruction's place in its object (absolute, +N or -N from the last, or *).
  awk -v n="$ticks" '
    function hex(s,   i, v) {
      v = 0; s = tolower(substr(s, 3))
      for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return v
    }
    function num(s) { return s ~ /^0x/ ? hex(s) : s + 0 }
    /^events:/ { for (i = 2; i <= NF; i++) name[i - 1] = $i; k = NF - 1 }
    /^totals:/ { for (i = 2; i <= NF; i++) v[i - 1] = $i }
    /^ob=/ { ob = $0; sub(/^ob=/, "", ob); sub(/ .*/, "", ob) }
    /^(0x|[0-9]|[+*-])/ {
      p = $1
      if (p ~ /^\+/) at += num(substr(p, 2)); else if (p ~ /^-/) at -= num(substr(p, 2))
      else if (p != "*") at = num(p)
      lines[ob, int(at / 64)] = 1; pages[ob, int(at / 4096)] = 1
    }
    END {
      line = "bench-held-tick: per tick,"
      for (i = 1; i <= k; i++)
        if (name[i] != "Ir") line = line sprintf(" %s %.1f", name[i], v[i] / n)
      print line
      for (x in lines) nl++
      for (x in pages) np++
      printf "bench-held-tick: code run while measured: %d lines of 64 B, %d pages of 4 kB\n", nl, np
    }' "$dump"
fi
sed -n '/PROGRAM TOTALS/,$p' "$W/annotated" | sed -n '3,32p'
