#!/usr/bin/env bash
# The fleet console's page with many boards, by simulation: a real mosquitto on 127.0.0.1 with
# TLS and the fleet's ACL, kovane-fleet-bench's N boards (each turning a page every 6 s with its
# status and thumbnail), a real kovane-fleet, and the page in Debian's chromium
# (bench/fleet_page.mjs): the time until the grid of every board is painted, and how soon a
# board's change shows on its card while the others keep turning. A measurement, no test.
# Usage: scripts/bench-fleet-page.sh BUILD_DIR [BOARDS [SECONDS]]
set -euo pipefail
B=$(cd "${1:-build}" && pwd)
N=${2:-1000}
WINDOW=${3:-90}
SRC=$(cd "$(dirname "$0")/.." && pwd)
export T; T=$(mktemp -d)
FLEET_PID=
BENCH_PID=
# shellcheck source=tests/remote_fleet/broker.sh
# (it defines a function `command`: the builtin is not called below)
source "$SRC/tests/remote_fleet/broker.sh"
# shellcheck source=tests/e2e/lib.sh
source "$SRC/tests/e2e/lib.sh"
cleanup() {
  [ -n "$BENCH_PID" ] && kill "$BENCH_PID" 2>/dev/null
  [ -n "$FLEET_PID" ] && kill "$FLEET_PID" 2>/dev/null
  stop_broker
  rm -rf "$T"
}
trap cleanup EXIT
for tool in chromium curl jq; do type -P "$tool" >/dev/null || { echo "bench-fleet-page: $tool is missing"; exit 1; }; done
[ -d "$SRC/tests/web/node_modules/playwright-core" ] || (cd "$SRC/tests/web" && npm ci --no-audit --no-fund >/dev/null)
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

make_pki
# Written in the clear and hashed in one go: a thousand mosquitto_passwd runs take a while.
{ printf 'fleet-bench:op-bench\nfleet:fleet-secret\nprobe:probe-secret\n'; for ((i = 0; i < N; i++)); do echo "sim$i:pw-sim$i"; done; } >"$T/passwd"
chmod 600 "$T/passwd"
mosquitto_passwd -U "$T/passwd"
printf 'bench-pass\n' | "$B/kovane-passwd" "$T/users" bench operator >/dev/null 2>&1
printf 'username fleet\npassword fleet-secret\ncafile %s\n' "$T/pki/ca.crt" >"$T/fleet.auth"
chmod 600 "$T/fleet.auth"
P=$(free_port)
write_broker_conf "$P"
sed -i '/^connection_messages/d; /^log_type/d' "$T/mosquitto.conf"
echo "log_type error" >>"$T/mosquitto.conf"
printf 'user fleet\ntopic read kovane/#\ntopic write kovane/+/cmd\n' >>"$T/acl"
start_broker "$P"

W=$(free_port)
"$B/kovane-fleet" --mqtt "mqtts://127.0.0.1:$P" --mqtt-auth "$T/fleet.auth" --web "127.0.0.1:$W" \
  --web-users "$T/users" 2>"$T/fleet.err" &
FLEET_PID=$!
URL=http://127.0.0.1:$W
up() { curl -s -o /dev/null "$URL/"; }
wait_until 10 up || { echo "kovane-fleet did not start: $(cat "$T/fleet.err")"; exit 1; }
"$B/kovane-fleet-bench" --port "$P" --cafile "$T/pki/ca.crt" --boards "$N" --broker-pid "$BROKER_PID" \
  --seconds "$WINDOW" --listen replies >"$T/bench.out" 2>&1 &
BENCH_PID=$!
curl -s -c "$T/jar" -H "Origin: $URL" -H 'Content-Type: application/json' \
  -d '{"name":"bench","password":"bench-pass"}' "$URL/login" >/dev/null
seen() { [ "$(curl -s -b "$T/jar" "$URL/api/fleet" | jq -r '.boards // 0')" -ge "$N" ]; }
wait_until 120 seen || { echo "kovane-fleet saw $(curl -s -b "$T/jar" "$URL/api/fleet" | jq -r .boards) of $N boards"; exit 1; }
# The probe: one more board, published as a board would, whose page the browser waits for.
probe() { timeout 10 mosquitto_pub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u probe -P probe-secret "$@"; }
probe -r -t kovane/probe/online -m 1
probe -r -t kovane/probe/status -m '{"mode":"running","news":"PROBE.TXT","page":0}'
echo "$N simulated boards, $(nproc) cores; chromium $(chromium --version 2>/dev/null | awk '{print $2}')"
node "$SRC/bench/fleet_page.mjs" "$URL" "$T/pki/ca.crt" "$P" "$((N + 1))"
