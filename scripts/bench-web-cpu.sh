#!/usr/bin/env bash
# What the web console costs the board: the board's own CPU (utime+stime of all its threads, from
# /proc/PID/stat, over SECONDS) in three runs taken in turn ROUNDS times: (a) without --web,
# (b) with --web and no client, (c) with --web and CLIENTS viewers polling every INTERVAL_MS
# (bench/web_load.mjs), or with LOAD=stream CLIENTS viewers each holding an event stream and
# asking for a picture only when told of a new one (bench/web_stream_load.mjs; PICTURES=0: the
# streams alone). The real board headless on the real clock, the demo at page time 0 (a
# page every 100 ms) or PAGE_TIME; the page interval from each run's journal. Prints each run's
# CPU, the medians, c-a in % of a core and the worst page-interval deviation.
# Usage: scripts/bench-web-cpu.sh BUILD_DIR [SECONDS [CLIENTS [INTERVAL_MS [ROUNDS]]]]
#   BOARD_CPUS=0,1: the board alone on those cores (taskset), the clients on the others
#   PAGE_TIME=60: the page time in tenths of a second (60: the demo's DEMO.DC, a page every 6.1 s)
set -euo pipefail
# shellcheck source=tests/web/board.sh
source "$(dirname "$0")/../tests/web/board.sh"
B=$(cd "${1:-build}" && pwd)
DURATION=${2:-60}
CLIENTS=${3:-200}
INTERVAL=${4:-1000}
ROUNDS=${5:-1}
SRC=$(cd "$(dirname "$0")/.." && pwd)
T=$(mktemp -d)
PID=
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$T"; }
trap cleanup EXIT

fast_demo_board "$SRC" "$B" "$T"
PAGE_TIME=${PAGE_TIME:-0}
if [ "$PAGE_TIME" != 0 ]; then
  # The settings record's page time, a 16-bit number, low byte first.
  printf "\\003\\000\\$(printf %03o $((PAGE_TIME % 256)))\\$(printf %03o $((PAGE_TIME / 256)))\\016\\001" >"$T/board/FAST.DC"
fi

# Ticks of CPU the board has used so far: fields 14 and 15 of its stat line, counted after the
# command name (which is in parentheses and may hold spaces).
cpu_ticks() { sed 's/^.*) //' "/proc/$PID/stat" | awk '{ print $12 + $13 }'; }

# One run: RUN (a, b or c) for DURATION seconds; appends "RUN ticks journal" to $T/runs.
run() {
  local name=$1 web=() journal="$T/journal-$1-$2.jsonl"
  [ "$name" = a ] || web=(--web 127.0.0.1:0 --web-users "$T/users")
  : >"$T/log"  # emptied before the board starts: the earlier board's port must not be read
  (cd "$T/board" && exec ${BOARD_CPUS:+taskset -c "$BOARD_CPUS"} "$B/kovane" --headless --clock real \
    --autorun "${web[@]}" --journal "$journal" DEMO.CT FAST.DC) >"$T/log" 2>&1 &
  PID=$!
  local url=
  if [ "$name" != a ]; then
    local port
    port=$(console_port "$T/log")
    [ -n "$port" ] || { echo "bench-web-cpu: the board did not start: $(cat "$T/log")"; exit 1; }
    url=http://127.0.0.1:$port
  fi
  sleep 2 # the run under way before the clock of the measurement starts
  : >"$journal"
  local before
  before=$(cpu_ticks)
  if [ "$name" = c ]; then
    local cookie
    cookie=$(viewer_cookie "$url" "$T/jar")
    if [ "${LOAD:-poll}" = stream ]; then
      node "$SRC/bench/web_stream_load.mjs" "$url" "$cookie" "$CLIENTS" "$DURATION" "${PICTURES:-1}" >"$T/load-$2"
    else
      node "$SRC/bench/web_load.mjs" "$url" "$cookie" "$CLIENTS" "$DURATION" "$INTERVAL" >"$T/load-$2"
    fi
  else
    sleep "$DURATION"
  fi
  echo "$name $(($(cpu_ticks) - before)) $journal" >>"$T/runs"
  kill "$PID"
  wait "$PID" 2>/dev/null || true
  PID=
}

for round in $(seq "$ROUNDS"); do
  for name in a b c; do run "$name" "$round"; done
done

echo "bench-web-cpu: $(nproc) cores${BOARD_CPUS:+ (the board on cores $BOARD_CPUS)}, $ROUNDS round(s) of $DURATION s each, (c): $CLIENTS clients $([ "${LOAD:-poll}" = stream ] && echo "on event streams" || echo "polling every $INTERVAL ms"), page time $PAGE_TIME"
python3 - "$T/runs" "$DURATION" "$(getconf CLK_TCK)" "$T" "$PAGE_TIME" <<'PY'
import glob, json, statistics, sys
runs, seconds, hz, tmp = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
# A page stands its page time and the tick at which the countdown reaches 0.
page_ms = (int(sys.argv[5]) + 1) * 100
label = {"a": "(a) without --web", "b": "(b) --web, no client", "c": "(c) --web, clients"}
cpu = {"a": [], "b": [], "c": []}
worst = {"a": 0, "b": 0, "c": 0}
for line in open(runs):
    name, ticks, journal = line.split()
    cpu[name].append(100.0 * int(ticks) / hz / seconds)
    clock = [json.loads(l)["clock_ms"] for l in open(journal) if l.strip()]
    worst[name] = max([worst[name]] + [abs(b - a - page_ms) for a, b in zip(clock, clock[1:])])
for name in "abc":
    runs_text = ", ".join(f"{x:.2f}" for x in cpu[name])
    print(f"{label[name]}: CPU {statistics.median(cpu[name]):.2f} % of a core "
          f"(runs {runs_text}), worst page off {page_ms} ms by {worst[name]} ms")
for path in sorted(glob.glob(tmp + "/load-*")):
    load = json.load(open(path))
    if "events" in load:
        print(f"clients: {load['events']} events ({load['events'] / load['seconds']:.0f}/s), "
              f"{load['keep_alives']} keep-alives, streams cut {load['cut']}, "
              f"kept connections closed for room {load['resets']}, "
              f"failures {load['failures']} {load['errors'] or ''}, pictures {load['pictures']}, "
              f"unchanged (304) {load['unchanged']}, picture latency p99 "
              f"{load['picture_latency_ms']['p99']} ms")
        continue
    print(f"clients: {load['requests']} requests ({load['requests'] / load['seconds']:.0f}/s), "
          f"failures {load['failures']} {load['errors'] or ''}, pictures {load['pictures']}, "
          f"unchanged (304) {load['unchanged']}, latency p99 {load['latency_ms']['p99']} ms")
b_a = statistics.median(cpu["b"]) - statistics.median(cpu["a"])
c_a = statistics.median(cpu["c"]) - statistics.median(cpu["a"])
print(f"b-a: {b_a:+.2f} % of a core; c-a: {c_a:+.2f} % of a core; "
      f"worst page deviation {max(worst.values())} ms")
ok = c_a <= 1.0 and max(worst.values()) <= 5
print("bench-web-cpu: " + ("within bounds" if ok else "OUT OF BOUNDS"))
sys.exit(0 if ok else 1)
PY
