#!/usr/bin/env bash
# The web console under load while the board runs: the real board (kovane headless on the real
# clock, the demo at page time 0, so a page every 100 ms) with CLIENTS viewers polling its status
# and picture (bench/web_load.mjs) for SECONDS. Prints the page interval from the journal's
# clock, the requests and failures, and the board's memory through the run.
# Usage: scripts/bench-web.sh BUILD_DIR [SECONDS [CLIENTS [INTERVAL_MS]]]
#   INTERVAL_MS: each client's pause between polls (default 500, the page's own; 0: none)
#   BOARD_CPUS=0,1: the board alone on those cores (taskset), the clients on the others, as a
#   two-core board polled from other machines
set -euo pipefail
# shellcheck source=tests/web/board.sh
source "$(dirname "$0")/../tests/web/board.sh"
B=$(cd "${1:-build}" && pwd)
DURATION=${2:-60}
CLIENTS=${3:-200}
INTERVAL=${4:-500}
SRC=$(cd "$(dirname "$0")/.." && pwd)
T=$(mktemp -d)
PID=
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$T"; }
trap cleanup EXIT

fast_demo_board "$SRC" "$B" "$T"
(cd "$T/board" && exec ${BOARD_CPUS:+taskset -c "$BOARD_CPUS"} "$B/kovane" --headless --clock real --autorun --web 127.0.0.1:0 \
  --web-users "$T/users" --journal "$T/journal.jsonl" DEMO.CT FAST.DC) >"$T/log" 2>&1 &
PID=$!
PORT=$(console_port "$T/log")
[ -n "$PORT" ] || { echo "bench-web: the board did not start: $(cat "$T/log")"; exit 1; }
URL=http://127.0.0.1:$PORT
COOKIE=$(viewer_cookie "$URL" "$T/jar")

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$PID/status"; }
sleep 2  # the run under way before the clock of the measurement starts
: >"$T/journal.jsonl"
(for _ in $(seq $((DURATION / 5))); do sleep 5; rss; done) >"$T/rss" &
SAMPLER=$!
node "$SRC/bench/web_load.mjs" "$URL" "$COOKIE" "$CLIENTS" "$DURATION" "$INTERVAL" >"$T/load"
wait "$SAMPLER"

echo "bench-web: $(nproc) cores${BOARD_CPUS:+ (the board on cores $BOARD_CPUS)}, $CLIENTS clients polling every $INTERVAL ms for $DURATION s, page time 0"
python3 - "$T/journal.jsonl" "$T/load" "$T/rss" <<'PY'
import json, sys
clock = [json.loads(line)["clock_ms"] for line in open(sys.argv[1]) if line.strip()]
gaps = sorted(b - a for a, b in zip(clock, clock[1:]))
load = json.load(open(sys.argv[2]))
rss = [int(x) for x in open(sys.argv[3]).read().split()]
def q(p): return gaps[min(len(gaps) - 1, int(p * len(gaps)))]
outside = sum(1 for g in gaps if abs(g - 100) > 5)
print(f"pages: {len(clock)}, interval ms: mean {sum(gaps) / len(gaps):.2f}, min {gaps[0]}, "
      f"p1 {q(0.01)}, p99 {q(0.99)}, max {gaps[-1]}, outside 95-105: {outside}")
print(f"requests: {load['requests']} ({load['requests'] / load['seconds']:.0f}/s), failures: "
      f"{load['failures']} {load['errors'] or ''}, pictures sent {load['pictures']}, "
      f"unchanged (304) {load['unchanged']}, latency ms p50 {load['latency_ms']['p50']} "
      f"p99 {load['latency_ms']['p99']} max {load['latency_ms']['max']}")
print(f"board memory (VmRSS, every 5 s): first {rss[0]} kB, last {rss[-1]} kB, "
      f"max {max(rss)} kB")
ok = outside == 0 and load["failures"] == 0 and rss[-1] <= rss[0] * 1.1
print("bench-web: " + ("within bounds" if ok else "OUT OF BOUNDS"))
sys.exit(0 if ok else 1)
PY
