#!/usr/bin/env bash
# A flood of commands through a real mosquitto on 127.0.0.1: the board carries out and answers
# every one, while its log takes a burst of lines and then one line that counts the rest.
# Usage: bash tests/e2e/fleet_command_flood.sh BUILD_DIR
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
DEMO=$B/kovane-fleetdemo
export T; T=$(mktemp -d)
BOARD_PID=
cleanup() {
  [ -z "$BOARD_PID" ] || kill "$BOARD_PID" 2>/dev/null || true
  stop_broker
  rm -rf "$T"
}
trap cleanup EXIT
# shellcheck source=tests/remote_fleet/broker.sh
source "$SRC/tests/remote_fleet/broker.sh"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

N=300
BURST=30  # the lines about commands a board writes within a minute
make_pki
add_user b1 pw-one-secret
add_operator op-secret
P=$(free_port)
write_broker_conf "$P"
start_broker "$P"
operator_on "$P" op-secret
"$DEMO" --mqtt "mqtts://127.0.0.1:$P" --board-id b1 --page-ms 1000 \
  --mqtt-auth "$(auth b1 'username b1' 'password pw-one-secret' "cafile $T/pki/ca.crt")" >"$T/b1.out" 2>"$T/b1.err" &
BOARD_PID=$!
for _ in $(seq 100); do
  [ "$(retained kovane/b1/online)" = 1 ] && break
  sleep 0.1
done
[ "$(retained kovane/b1/online)" = 1 ] || bad "b1 is not online: $(cat "$T/b1.err")"

# N commands in one session, as fast as the broker takes them; every reply is awaited.
before=$(grep -c ' kovane/b1/reply$' "$T/broker.log" || true)
sub -t kovane/b1/reply -C "$N" -W 30 >"$T/replies" 2>/dev/null &
watcher=$!
wait_subscribed kovane/b1/reply "$before"
for i in $(seq "$N"); do printf '{"cmd":"next","id":%d}\n' "$i"; done | pub -t kovane/b1/cmd -l
wait "$watcher" || true
[ "$(grep -c '"ok":true' "$T/replies")" = "$N" ] || bad "$(grep -c '"ok":true' "$T/replies") of $N commands answered"
[ "$(grep -c '^cmd next ok' "$T/b1.out")" = "$N" ] || bad "$(grep -c '^cmd next ok' "$T/b1.out") of $N commands carried out"
logged=$(grep -c 'command from kovane/b1/cmd' "$T/b1.err" || true)
[ "$logged" = "$BURST" ] || bad "$logged lines about the $N commands in the log (want $BURST)"

# An orderly stop says how many lines were left out, even before their minute has passed.
kill -TERM "$BOARD_PID"; wait "$BOARD_PID" || bad "b1 did not stop in order"
BOARD_PID=
grep -q "left out of the log $((N - BURST)) lines about commands" "$T/b1.err" ||
  bad "the count of the lines left out is not said: $(tail -3 "$T/b1.err")"

if [ "$fail" = 0 ]; then echo "fleet command flood: all passed"; fi
exit "$fail"
