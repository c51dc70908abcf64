#!/usr/bin/env bash
# An orderly stop always leaves kovane/ID/online at "0", its own goodbye, and never at the Last
# Will's "offline": a board on a real mosquitto (TLS, by password and by client certificate) is
# started and stopped with SIGTERM again and again while its status is being published, and the
# broker's log shows each session ended by the board, not lost.
# Usage: bash tests/e2e/fleet_goodbye.sh BUILD_DIR   (FLEET_STOPS=N rounds; default 12)
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
DEMO=$B/kovane-fleetdemo
STOPS=${FLEET_STOPS:-12}
export T; T=$(mktemp -d)
BOARD_PID=
cleanup() {
  [ -z "$BOARD_PID" ] || kill -KILL "$BOARD_PID" 2>/dev/null || true
  stop_broker
  rm -rf "$T"
}
trap cleanup EXIT
# The board is bounded by timeout --foreground: it hands SIGTERM on once, with no SIGCONT.
# shellcheck source=tests/remote_fleet/broker.sh
source "$SRC/tests/remote_fleet/broker.sh"
# shellcheck source=tests/e2e/lib.sh
source "$SRC/tests/e2e/lib.sh"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

make_pki b2
add_user b1 pw-one-secret
add_operator op-secret
P=$(free_port); PC=$(free_port)
write_broker_conf "$P" "$PC"
start_broker "$P"
operator_on "$P" op-secret
CA="cafile $T/pki/ca.crt"
AUTH_B1=$(auth b1 'username b1' 'password pw-one-secret' "$CA")
AUTH_B2=$(auth b2 "certfile $T/pki/b2.crt" "keyfile $T/pki/b2.key" "$CA")

online_is() { [ "$(retained "kovane/$1/online")" = "$2" ]; }
has_status() { [ -n "$(retained "kovane/$1/status")" ]; }
lost() { grep -c "Client kovane-$1 closed its connection\|Client $1 closed its connection" "$T/broker.log" || true; }

for round in $(seq "$STOPS"); do
  if [ $((round % 2)) = 1 ]; then id=b1 url="mqtts://127.0.0.1:$P" file=$AUTH_B1
  else id=b2 url="mqtts://127.0.0.1:$PC" file=$AUTH_B2; fi
  # Pages turn every 0.1 s: the board has a status on its way to the broker most of the time.
  timeout --foreground -s KILL 60 "$DEMO" --mqtt "$url" --board-id "$id" --mqtt-auth "$file" --page-ms 100 \
    >"$T/$id.out" 2>"$T/$id.err" &
  BOARD_PID=$!
  wait_until 15 online_is "$id" 1 || bad "round $round: $id is not online: $(cat "$T/$id.err")"
  wait_until 10 has_status "$id" || bad "round $round: $id published no status"
  kill -TERM "$BOARD_PID"
  rc=0; wait "$BOARD_PID" || rc=$?
  BOARD_PID=
  [ $rc = 0 ] || bad "round $round: $id ended with status $rc: $(cat "$T/$id.err")"
  got=$(retained "kovane/$id/online")
  [ "$got" = 0 ] || bad "round $round: $id stopped in order but online is '$got'; the broker's log: $(grep "$id" "$T/broker.log" | tail -4)"
  [ "$fail" = 0 ] || break
done
[ "$fail" = 1 ] || echo "ok    $STOPS orderly stops, each left online at 0"
# The broker saw every session end with the board's DISCONNECT; a lost one would be logged as
# "closed its connection" and its Will sent.
n=$(lost b1)
m=$(lost b2)
[ "$n" = 0 ] && [ "$m" = 0 ] || bad "the broker lost $((n + m)) sessions: $(grep 'closed its connection' "$T/broker.log" | head -3)"
exit $fail
