#!/usr/bin/env bash
# The broker configuration and ACL of docs/fleet.md, run by a real mosquitto on 127.0.0.1: one
# board's password cannot take another board's place by giving its client id (the broker takes
# the login for the id), while boards by password and by client certificate, and the operator's
# tools side by side under their own logins, still connect and work.
# Usage: bash tests/e2e/fleet_takeover.sh BUILD_DIR
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
DEMO=$B/kovane-fleetdemo
export T; T=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_broker
  rm -rf "$T"
}
trap cleanup EXIT
# shellcheck source=tests/remote_fleet/broker.sh
source "$SRC/tests/remote_fleet/broker.sh"
fail=0
bad() { echo "FAIL: $*"; fail=1; }
# until_true SECONDS COMMAND...: polls COMMAND until it succeeds or the time is up.
until_true() {
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# doc_block TITLE: the fenced block that follows the line "`TITLE`:" in docs/fleet.md.
doc_block() {
  awk -v t="\`$1\`:" '$0 == t { f = 1; next } f == 1 && /^```/ { f = 2; next }
    f == 2 && /^```/ { exit } f == 2 { print }' "$SRC/docs/fleet.md"
}

make_pki b3
add_user b1 pw-one-secret
add_user b2 pw-two-secret
add_operator op-secret
P=$(free_port); PC=$(free_port)
# The documented files with this test's paths and ports, on the loopback only, and a log to read.
doc_block /etc/mosquitto/kovane.acl >"$T/acl"
{
  printf 'log_dest file %s\nlog_type all\nconnection_messages true\nuser root\n' "$T/broker.log"
  doc_block /etc/mosquitto/conf.d/kovane.conf | sed \
    -e "s|/etc/mosquitto/passwd|$T/passwd|; s|/etc/mosquitto/kovane.acl|$T/acl|" \
    -e "s|/etc/mosquitto/certs/fleet-ca.crt|$T/pki/ca.crt|" \
    -e "s|/etc/mosquitto/certs/broker.crt|$T/pki/server.crt|; s|/etc/mosquitto/certs/broker.key|$T/pki/server.key|" \
    -e "s|^persistence true|persistence false|" \
    -e "s|^listener 8883\$|listener $P 127.0.0.1|; s|^listener 8884\$|listener $PC 127.0.0.1|"
} >"$T/mosquitto.conf"
grep -q "^listener $P 127.0.0.1" "$T/mosquitto.conf" && grep -q "^listener $PC 127.0.0.1" "$T/mosquitto.conf" ||
  { echo "FAIL: the broker configuration of docs/fleet.md was not found"; exit 1; }
start_broker "$P"
operator_on "$P" op-secret

board() {  # board ID URL AUTHFILE: a fake board in the background; its PID in the array PIDS
  "$DEMO" --mqtt "$2" --board-id "$1" --mqtt-auth "$3" --page-ms 500 >"$T/$1.out" 2>"$T/$1.err" &
  PIDS+=($!)
}
online() { [ "$(retained "kovane/$1/online")" = 1 ]; }
CA="cafile $T/pki/ca.crt"
board b1 "mqtts://127.0.0.1:$P" "$(auth b1 'username b1' 'password pw-one-secret' "$CA")"
board b3 "mqtts://127.0.0.1:$PC" "$(auth b3 "certfile $T/pki/b3.crt" "keyfile $T/pki/b3.key" "$CA")"
for b in b1 b3; do
  until_true 10 online "$b" || bad "$b does not connect with the documented configuration: $(cat "$T/$b.err")"
done

# Board b2's password, asking for the client ids b1 and b3 go by (what they ask for and what
# the broker names them): each attempt is served, as b2's own session, and neither board is
# pushed off.
sessions_of_b2() { grep -c "u'b2')" "$T/broker.log" || true; }
served() { [ "$(sessions_of_b2)" -gt "$1" ]; }
for id in kovane-b1 b1 kovane-b3 b3; do
  before=$(sessions_of_b2)
  timeout 10 mosquitto_sub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u b2 -P pw-two-secret \
    -i "$id" -t kovane/b2/cmd -W 2 >/dev/null 2>"$T/thief.err" &
  thief=$!
  until_true 5 served "$before" || bad "the client of b2's password asking for $id was not served: $(cat "$T/thief.err")"
  for b in b1 b3; do online "$b" || bad "$b is not online while b2's password holds the id $id"; done
  wait "$thief" || true
done
for b in b1 b3; do
  grep -q 'lost the broker' "$T/$b.err" && bad "$b was pushed off the broker: $(cat "$T/$b.err")"
done
grep -q 'already connected, closing old connection' "$T/broker.log" &&
  bad "the broker handed a session over: $(grep 'closing old connection' "$T/broker.log")"

# The boards still answer, and the operator's tools work side by side (the dashboard watches
# for the replies while the operator commands).
r=$(command kovane/all/cmd '{"cmd":"reload","id":"after"}' 2 | sort)
[ "$r" = "$(printf '{"board":"%s","id":"after","ok":true}\n' b1 b3)" ] || bad "replies after the attempts: $r"
# A client without a user name has no login to be named by: refused.
timeout 10 mosquitto_sub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -i kovane-b1 -t '#' -C 1 -W 2 \
  >/dev/null 2>&1 && bad "a client without a user name was served"
online b1 || bad "b1 is not online after a client without a user name asked for its id"

if [ "$fail" = 0 ]; then echo "fleet takeover: all passed"; else cat "$T/broker.log"; fi
exit "$fail"
