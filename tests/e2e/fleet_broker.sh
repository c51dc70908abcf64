#!/usr/bin/env bash
# The fleet link against a real mosquitto on 127.0.0.1 with TLS, one user per board and the
# fleet's ACL: retained status that follows the board, the Last Will, command round trips, the
# ACL, refused clients, and a broker outage the board rides through.
# Usage: bash tests/e2e/fleet_broker.sh BUILD_DIR   (FLEET_OUTAGE_S=30 for the long outage; default 5)
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
DEMO=$B/kovane-fleetdemo
OUTAGE=${FLEET_OUTAGE_S:-5}
PAGE_MS=300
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
# shellcheck source=tests/e2e/lib.sh
source "$SRC/tests/e2e/lib.sh"
fail=0
bad() { echo "FAIL: $*"; fail=1; }

make_pki b3
add_user b1 pw-one-secret
add_user b2 pw-two-secret
add_operator op-secret
P=$(free_port); PC=$(free_port)
write_broker_conf "$P" "$PC"
start_broker "$P"
operator_on "$P" op-secret

board() {  # board ID URL AUTHFILE: a fake board in the background; its PID in the array PIDS
  "$DEMO" --mqtt "$2" --board-id "$1" --mqtt-auth "$3" --page-ms "$PAGE_MS" >"$T/$1.out" 2>"$T/$1.err" &
  PIDS+=($!)
}

CA="cafile $T/pki/ca.crt"
board b1 "mqtts://127.0.0.1:$P" "$(auth b1 'username b1' 'password pw-one-secret' "$CA")"
board b2 "mqtts://127.0.0.1:$P" "$(auth b2 'username b2' 'password pw-two-secret' "$CA")"
board b3 "mqtts://127.0.0.1:$PC" "$(auth b3 "certfile $T/pki/b3.crt" "keyfile $T/pki/b3.key" "$CA")"
B2=${PIDS[1]} B3=${PIDS[2]}
online() { [ "$(retained "kovane/$1/online")" = 1 ]; }
has_status() { [ -n "$(retained "kovane/$1/status" | field page)" ]; }

# --- online and a retained status that follows the pages
for b in b1 b2 b3; do
  wait_until 15 online "$b" || bad "$b is not online: $(cat "$T/$b.err")"
done
wait_until 10 has_status b1 || bad "b1 published no status"
# The page is null until the run's first page is up: that counts as page 0.
page_now() { local p; p=$(retained kovane/b1/status | field page); [[ "$p" =~ ^[0-9]+$ ]] && echo "$p" || echo 0; }
p1=$(page_now)
page_past() { [ "$(page_now)" -gt "$1" ]; }
wait_until 10 page_past "$p1" || bad "retained status does not follow: page $p1, then $(retained kovane/b1/status)"
# Pages turn every 0.3 s: the broker hears at most one status a second, and still hears each
# change within a second or so. Four messages in a row, with the time each arrived.
sub -t kovane/b1/status -R -C 4 -W 20 -F '%U' 2>/dev/null >"$T/paced" || true
awk 'NR > 1 { gap = $1 - last; if (gap < 0.8 || gap > 2.5) { printf "%.2f s apart\n", gap; bad = 1 } } { last = $1 }
  END { if (NR < 4) { print NR " messages in 20 s"; bad = 1 } exit bad }' "$T/paced" >"$T/pace" ||
  bad "status pace (one a second): $(tr '\n' ' ' <"$T/pace")"

# --- command round trips: stop leaves the run for the main menu, start goes on, a second start
# is refused as the board refuses it
r=$(command kovane/b1/cmd '{"cmd":"stop","id":"t1"}' 1)
[ "$r" = '{"board":"b1","id":"t1","ok":true}' ] || bad "stop reply: $r"
mode_is() { [ "$(retained kovane/b1/status | field mode)" = "\"$1\"" ]; }
wait_until 10 mode_is menu || bad "status after stop: $(retained kovane/b1/status)"
s1=$(retained kovane/b1/status)
# Stopped, nothing ticks: nothing more is published.
n=$(sub -t kovane/b1/status -R -W 2 2>/dev/null | wc -l || true)
[ "$n" = 0 ] || bad "$n status messages while stopped (nothing changed)"
[ "$(retained kovane/b1/status | field pages_shown)" = "$(echo "$s1" | field pages_shown)" ] || bad "pages shown while stopped"
r=$(command kovane/b1/cmd '{"cmd":"start","id":2}' 1)
[ "$r" = '{"board":"b1","id":2,"ok":true}' ] || bad "start reply: $r"
r=$(command kovane/b1/cmd '{"cmd":"start","id":3}' 1)
[ "$r" = '{"board":"b1","id":3,"ok":false,"reason":"not possible while the board is running"}' ] || bad "second start reply: $r"
r=$(command kovane/b1/cmd '{"cmd":"format-disk","id":4}' 1)
[ "$r" = '{"board":"b1","id":4,"ok":false,"reason":"unknown command"}' ] || bad "unknown command reply: $r"
r=$(command kovane/b1/cmd '{"cmd":"alert","id":5,"text":"Họp lúc 9 giờ"}' 1)
[ "$r" = '{"board":"b1","id":5,"ok":true}' ] || bad "alert reply: $r"
grep -qx 'alert Họp lúc 9 giờ' "$T/b1.out" || bad "alert text not carried: $(grep alert "$T/b1.out")"
news_is() { [ "$(retained kovane/b1/status | field news)" = "\"$1\"" ]; }
wait_until 10 news_is ALERT.TXT || bad "the status does not show the alert: $(retained kovane/b1/status)"
# One command to the whole fleet: every board answers.
r=$(command kovane/all/cmd '{"cmd":"reload","id":"all-1"}' 3 | sort)
want=$(printf '{"board":"%s","id":"all-1","ok":true}\n' b1 b2 b3)
[ "$r" = "$want" ] || bad "fleet-wide replies: $r"

# --- the ACL: a board cannot speak for another
B2A=(-h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u b2 -P pw-two-secret)
timeout 10 mosquitto_pub "${B2A[@]}" -t kovane/b1/status -r -m '{"mode":"forged"}' || true
timeout 10 mosquitto_pub "${B2A[@]}" -t kovane/b1/online -r -m 'offline' || true
timeout 10 mosquitto_pub "${B2A[@]}" -t kovane/b1/cmd -m '{"cmd":"stop","id":"forged"}' || true
timeout 10 mosquitto_pub "${B2A[@]}" -t kovane/all/cmd -m '{"cmd":"stop","id":"forged"}' || true
sleep 0.5
retained kovane/b1/status | grep -q forged && bad "b2 replaced b1's status"
# Nor publish its thumbnail or its played pages: a listener that hears b2's own played record
# first heard nothing of the forged ones published before it (each pub waits for its QoS 1
# acknowledgement, so the broker had handled them).
before=$(grep -c ' kovane/+/played$' "$T/broker.log" || true)
timeout 10 mosquitto_sub "${OP[@]}" -t 'kovane/+/played' -t 'kovane/+/screen' -F '%t %p' -C 1 -W 8 \
  >"$T/forged" 2>/dev/null &
FORGED=$!
wait_subscribed 'kovane/+/played' "$before"
timeout 10 mosquitto_pub "${B2A[@]}" -q 1 -t kovane/b1/played -m '{"board":"b1","seq":1,"forged":1}' || true
timeout 10 mosquitto_pub "${B2A[@]}" -q 1 -t kovane/b1/screen -r -m 'forged' || true
timeout 10 mosquitto_pub "${B2A[@]}" -q 1 -t kovane/b2/played -m 'own' || true
wait "$FORGED" || true
[ "$(cat "$T/forged")" = "kovane/b2/played own" ] || bad "b2 spoke for b1's pictures or pages: $(cat "$T/forged")"
[ -z "$(retained kovane/b1/screen)" ] || bad "b2 left a thumbnail on b1's topic"
[ "$(retained kovane/b1/online)" = 1 ] || bad "b2 changed b1's online flag"
grep -q 'id "forged"' "$T/b1.err" && bad "b1 obeyed a command from b2"

# --- refused clients: no TLS, a wrong password, no password, a file readable by others
timeout 10 mosquitto_sub -h 127.0.0.1 -p "$P" -u operator -P op-secret -t '#' -C 1 -W 3 >/dev/null 2>&1 &&
  bad "a client without TLS was served"
timeout 10 mosquitto_sub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u operator -P wrong -t '#' -C 1 -W 3 \
  >/dev/null 2>&1 && bad "a wrong password was accepted"
timeout 10 mosquitto_sub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -t '#' -C 1 -W 3 >/dev/null 2>&1 &&
  bad "an anonymous client was accepted"
timeout 10 mosquitto_sub -h 127.0.0.1 -p "$PC" --cafile "$T/pki/ca.crt" -t '#' -C 1 -W 3 >/dev/null 2>&1 &&
  bad "the certificate listener served a client without a certificate"
board b4 "mqtts://127.0.0.1:$P" "$(auth b4 'username b2' 'password not-this-one' "$CA")"
B4=${PIDS[3]}
chmod 644 "$(auth b5 'username b1' 'password pw-one-secret' "$CA")"
"$DEMO" --mqtt "mqtts://127.0.0.1:$P" --board-id b5 --mqtt-auth "$T/b5.auth" >"$T/b5.out" 2>"$T/b5.err" &&
  bad "a credentials file of mode 644 was used"
grep -q 'chmod 600' "$T/b5.err" || bad "mode 644 message: $(cat "$T/b5.err")"
wait_until 10 grep -q 'refused the session: Connection Refused: not authorised' "$T/b4.err" ||
  bad "b4 log: $(cat "$T/b4.err")"
kill "$B4"

# --- kill -9 brings the Last Will; an orderly stop says "0"
kill -9 "$B2"; wait "$B2" 2>/dev/null || true
offline() { [ "$(retained "kovane/$1/online")" = offline ]; }
wait_until 10 offline b2 || bad "no Last Will for b2 after kill -9"
kill -TERM "$B3"; wait "$B3" || bad "b3 did not stop in order"
[ "$(retained kovane/b3/online)" = 0 ] ||
  bad "b3 stopped in order but online is $(retained kovane/b3/online); its log: $(cat "$T/b3.err"); the broker's: $(grep -i b3 "$T/broker.log" | tail -5)"
# A retained command left on the broker is not obeyed by a board that (re)connects: it would
# run again at every reconnection.
pub -t kovane/b3/cmd -r -m '{"cmd":"stop","id":"stale"}'
board b3 "mqtts://127.0.0.1:$PC" "$T/b3.auth"
B3=${PIDS[-1]}
wait_until 15 online b3 || bad "b3 did not come back"
wait_until 10 grep -q 'ignored a retained message on kovane/b3/cmd' "$T/b3.err" || bad "b3 log: $(cat "$T/b3.err")"
grep -q 'cmd stop' "$T/b3.out" && bad "b3 obeyed a retained command"
pub -t kovane/b3/cmd -r -n

# --- the broker gone for a while: the board goes on turning pages, then comes back at once
lines_before=$(wc -l <"$T/b1.out")
stop_broker
sleep "$OUTAGE"
start_broker "$P"
t_up=$(date +%s%N)
# Within the reconnect delay in force: the delay doubles from 1 s, so it is at most the outage.
limit=$((OUTAGE + 2))
back() { online b1 && [ -n "$(retained kovane/b1/status)" ]; }
wait_until "$limit" back || bad "b1 not back within $limit s of the broker's return"
echo "b1 back $(( ($(date +%s%N) - t_up) / 1000000 )) ms after the broker"
# No page wait was longer than usual while the broker was away (or since).
tail -n +"$lines_before" "$T/b1.out" | awk -v ms="$PAGE_MS" '$1=="page" { if (last && $3-last > 2*ms) { print "gap", last, $3; bad=1 } last=$3 } END { exit bad }' ||
  bad "b1 missed pages while the broker was away"
grep -q 'lost the broker' "$T/b1.err" || bad "b1 did not log the loss"
# The log says what happened, once per kind of failure, and never a password.
[ "$(grep -c 'cannot reach' "$T/b1.err")" -le 3 ] || bad "b1's log repeats itself: $(cat "$T/b1.err")"
grep -q -e pw-one-secret -e pw-two-secret -e not-this-one "$T"/*.err "$T"/*.out && bad "a password reached a log"
grep -q -e pw-one-secret -e not-this-one "$T/broker.log" && bad "a password reached the broker's log"

if [ "$fail" = 0 ]; then echo "fleet broker: all passed"; fi
exit "$fail"
