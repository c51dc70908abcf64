#!/usr/bin/env bash
# The fleet at scale, by simulation: a real mosquitto on 127.0.0.1 with TLS, one user per
# simulated board and the fleet's ACL, and kovane-fleet-bench opening N boards' sessions (each
# turning a page every 6 s with its status, played record and thumbnail, and taking commands).
# The broker's CPU, memory and bytes a second. With the fleet console built (BUILD_DIR/
# kovane-fleet), a real kovane-fleet listens under its own login beside them: its CPU and memory
# in the window, and how soon a board's change reaches GET /api/boards/ID (ten changes,
# published as a board would, each waited for up to 2 s). One broker and one console per size,
# so their memory is that size's alone. Usage: scripts/bench-fleet.sh BUILD_DIR [SECONDS [N...]]
set -euo pipefail
B=$(cd "${1:-build}" && pwd)
SECONDS_WINDOW=${2:-30}
shift 2 2>/dev/null || shift $#
COUNTS=("$@"); [ ${#COUNTS[@]} -gt 0 ] || COUNTS=(10 100 1000)
SRC=$(cd "$(dirname "$0")/.." && pwd)
export T; T=$(mktemp -d)
FLEET_PID=
stop_fleet() {
  [ -n "$FLEET_PID" ] || return 0
  kill "$FLEET_PID" 2>/dev/null || true
  wait "$FLEET_PID" 2>/dev/null || true
  FLEET_PID=
}
trap 'stop_fleet; stop_broker; rm -rf "$T"' EXIT
# shellcheck source=tests/remote_fleet/broker.sh
source "$SRC/tests/remote_fleet/broker.sh"
# shellcheck source=tests/e2e/lib.sh
source "$SRC/tests/e2e/lib.sh"
CONSOLE=
[ -x "$B/kovane-fleet" ] && [ -x "$B/kovane-passwd" ] && type -P curl jq bc >/dev/null && CONSOLE=1

max=0; for n in "${COUNTS[@]}"; do [ "$n" -gt "$max" ] && max=$n; done
# Each simulated board holds a socket and a wake-up pair in this process, the broker one socket.
need=$((max * 4 + 256))
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt "$need" ]; then
  echo "bench-fleet: $max boards need $need file descriptors, the limit is $(ulimit -n) (ulimit -n)"; exit 1
fi
make_pki
# Written in the clear and hashed in one go: a thousand mosquitto_passwd runs take a while.
{ echo "fleet-bench:op-bench fleet:fleet-secret prober:probe-secret" | tr ' ' '\n'; for ((i = 0; i < max; i++)); do echo "sim$i:pw-sim$i"; done; } >"$T/passwd"
chmod 600 "$T/passwd"
mosquitto_passwd -U "$T/passwd"
if [ -n "$CONSOLE" ]; then
  printf 'bench-pass\n' | "$B/kovane-passwd" "$T/users" bench viewer >/dev/null 2>&1
  printf 'username fleet\npassword fleet-secret\ncafile %s\n' "$T/pki/ca.crt" >"$T/fleet.auth"
  chmod 600 "$T/fleet.auth"
fi

start_console() {  # start_console PORT: kovane-fleet on the broker; its URL, a session in $T/jar
  : >"$T/fleet.err"
  "$B/kovane-fleet" --mqtt "mqtts://127.0.0.1:$1" --mqtt-auth "$T/fleet.auth" --web 127.0.0.1:0 \
    --web-users "$T/users" 2>>"$T/fleet.err" &
  FLEET_PID=$!
  listening() { grep -q 'listening on .*(port [0-9]*)' "$T/fleet.err"; }
  wait_until 10 listening || { echo "kovane-fleet did not start: $(cat "$T/fleet.err")"; exit 1; }
  URL=http://127.0.0.1:$(sed -n 's/.*listening on .*(port \([0-9]*\)).*/\1/p' "$T/fleet.err" | tail -1)
  curl -s -c "$T/jar" -H "Origin: $URL" -H 'Content-Type: application/json' \
    -d '{"name":"bench","password":"bench-pass"}' "$URL/login" >/dev/null
}
api() { curl -s -b "$T/jar" "$URL$1"; }
boards_seen() { [ "$(api /api/fleet | jq -r '.boards // 0')" -ge "$1" ]; }
page_is() { [ "$(api /api/boards/probe | jq -r .page)" = "$1" ]; }
mb() { echo "scale=1; $(sed -n "s/^$1:[[:space:]]*\([0-9]*\).*/\1/p" "/proc/$FLEET_PID/status") / 1024" | bc; }

# probe_console: ten changes of the board "probe", published as a board would, each timed until
# GET /api/boards/probe shows it; the console's CPU over that time and its memory.
probe_console() {
  local k t0 c0 w0 times=() late=0 sorted
  c0=$(cpu_ticks "$FLEET_PID"); w0=$(now_us)
  for k in $(seq 10); do
    t0=$(now_us)
    mosquitto_pub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u prober -P probe-secret -q 1 -r \
      -t kovane/probe/status -m "{\"mode\":\"running\",\"page\":$k,\"news\":\"PROBE.TXT\"}"
    if wait_until 2 page_is "$k"; then times+=($((($(now_us) - t0) / 1000))); else late=$((late + 1)); fi
    sleep 0.5  # pacing: the changes spread over the window
  done
  local cpu; cpu=$(echo "scale=1; 100 * ($(cpu_ticks "$FLEET_PID") - $c0) / $(getconf CLK_TCK) / (($(now_us) - $w0) / 1000000)" | bc)
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  echo "  console: CPU $cpu % of a core, RSS $(mb VmRSS) MB (peak $(mb VmHWM)); a change on /api/boards" \
    "in $(sed -n "$(((${#times[@]} + 1) / 2))p" <<<"$sorted") ms (median), $(tail -1 <<<"$sorted") ms (max)," \
    "$late of 10 later than 2 s"
}

echo "mosquitto $(mosquitto -h 2>/dev/null | sed -n 's/^mosquitto version //p'), $(nproc) cores, window ${SECONDS_WINDOW} s"
for n in "${COUNTS[@]}"; do
  P=$(free_port)
  write_broker_conf "$P"
  sed -i '/^connection_messages/d; /^log_type/d' "$T/mosquitto.conf"
  echo "log_type error" >>"$T/mosquitto.conf"
  # The console's login (docs/fleet.md) and the prober's, which speaks as the board "probe".
  printf 'user fleet\ntopic read kovane/#\ntopic write kovane/+/cmd\nuser prober\ntopic write kovane/probe/#\n' \
    >>"$T/acl"
  start_broker "$P"
  listen=all
  if [ -n "$CONSOLE" ]; then start_console "$P"; listen=replies; fi
  "$B/kovane-fleet-bench" --port "$P" --cafile "$T/pki/ca.crt" --boards "$n" --broker-pid "$BROKER_PID" \
    --seconds "$SECONDS_WINDOW" --listen "$listen" &
  bench=$!
  if [ -n "$CONSOLE" ]; then
    # Once the console has seen every board, the probes run inside the window.
    wait_until 200 boards_seen "$n" || echo "  console: saw $(api /api/fleet | jq -r .boards) of $n boards"
    probe_console
  fi
  wait "$bench" || echo "  the benchmark failed for $n boards"
  stop_fleet
  stop_broker
done
