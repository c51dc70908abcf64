#!/usr/bin/env bash
# Two real boards (kovane --headless --clock real --autorun) in one fleet: a real mosquitto on
# 127.0.0.1 with TLS, one user per board and the fleet's ACL, and a real rsync daemon that
# feeds board b1 through kovane-sync and its `current` link. The status follows the pages; stop,
# start, next, alert and reload go the board's own way; a new release appears at the next
# programme start, or at once with reload; the content server and the broker may go away
# without the board missing a page; kill -9 brings the Last Will.
# Usage: bash tests/e2e/fleet_boards.sh BUILD_DIR   (FLEET_OUTAGE_S=30 for the long outage; default 5)
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
KOVANE=$B/kovane
SYNC=$SRC/contrib/kovane-sync
OUTAGE=${FLEET_OUTAGE_S:-5}
export T; T=$(mktemp -d)
PIDS=()
DAEMON_PID=
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -z "$DAEMON_PID" ] || kill "$DAEMON_PID" 2>/dev/null || true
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

# ---- the broker
make_pki
add_user b1 pw-one-secret
add_user b2 pw-two-secret
add_operator op-secret
P=$(free_port)
write_broker_conf "$P"
start_broker "$P"
operator_on "$P" op-secret
CA="cafile $T/pki/ca.crt"
status_of() { retained "kovane/$1/status" | field "$2" | tr -d '"'; }
# until_status BOARD FIELD VALUE SECONDS: waits for the retained status to show VALUE.
status_is() { [ "$(status_of "$1" "$2")" = "$3" ]; }
until_status() { wait_until "$4" status_is "$1" "$2" "$3"; }

# ---- the content server: b1's folder, pulled into $D1 by kovane-sync
R=$(free_port)
mkdir -p "$T/server/b1" "$T/d1" "$T/d2"
RSYNC_PORT=$R
rsync_config
D1=$T/d1
sync_now() { "$SYNC" --timeout 5 "rsync://127.0.0.1:$R/boards/b1" "$D1" 2>>"$T/sync.log"; }
# release NAME...: the server's folder becomes a programme of one-page news files. Entries name
# the files through `current` (the board runs in its folder); no final line end, so that the
# programme goes round also once the operator has stopped and started it.
release() {
  rm -f "$T/server/b1/"*
  local entries=()
  for n in "$@"; do
    printf 'Tin %s: mot trang.\r\n\x1a' "$n" >"$T/server/b1/$n.TXT"
    entries+=("current/$n.TXT")
  done
  printf '%s\r\n' "${entries[@]}" | head -c -2 >"$T/server/b1/BANTIN.CT"
}

# ---- the boards. b1: page time 2 s, fed through `current`; b2: page time 10 s, its own folder.
printf '\x04\x00\x14\x00\x0f\x00' >"$T/two.dc"
printf '\x04\x00\x64\x00\x0f\x00' >"$T/ten.dc"
for n in 1 2 3; do printf 'Tin %s: mot trang.\r\n\x1a' "$n" >"$T/d2/t$n.txt"; done
printf 't1.txt\r\nt2.txt\r\nt3.txt' >"$T/d2/p.ct"
board() {  # board ID PASSWORD DIR PROGRAMME SETTINGS: a real board in the background; its PID in PIDS
  local auth_file
  auth_file=$(auth "$1" "username $1" "password $2" "$CA")
  (cd "$3" && exec "$KOVANE" --headless --clock real --autorun --alert "$3/alert.txt" \
    --mqtt "mqtts://127.0.0.1:$P" --board-id "$1" --mqtt-auth "$auth_file" "$4" "$5") \
    >"$T/$1.out" 2>"$T/$1.err" &
  PIDS+=($!)
}

start_daemon
release A B C D
sync_now || bad "first pull failed: $(cat "$T/sync.log")"
board b1 pw-one-secret "$D1" current/BANTIN.CT "$T/two.dc"
board b2 pw-two-secret "$T/d2" p.ct "$T/ten.dc"
B2=${PIDS[1]}

# --- both online, the status retained and following the pages
for b in b1 b2; do
  until_status "$b" mode running 8 || bad "$b is not running: $(retained "kovane/$b/status") $(cat "$T/$b.err")"
  [ "$(retained "kovane/$b/online")" = 1 ] || bad "$b is not online"
done
# A page every 2 s: within 6 s (the tests may run beside others) the status shows two more.
p1=$(status_of b1 pages_shown)
until_status b1 pages_shown $((p1 + 2)) 6 || bad "b1's status does not follow: page $p1 then $(status_of b1 pages_shown)"

# --- next: b2's page of 10 s ends at once
n1=$(status_of b2 pages_shown)
r=$(command kovane/b2/cmd '{"cmd":"next","id":"n1"}' 1)
[ "$r" = '{"board":"b2","id":"n1","ok":true}' ] || bad "next reply: $r"
until_status b2 pages_shown $((n1 + 1)) 3 || bad "next did not turn b2's page (page $n1, now $(status_of b2 pages_shown))"

# --- stop holds the page, a second stop is refused, start runs again
r=$(command kovane/b2/cmd '{"cmd":"stop","id":1}' 1)
[ "$r" = '{"board":"b2","id":1,"ok":true}' ] || bad "stop reply: $r"
until_status b2 mode menu 3 || bad "b2 not at the menu after stop: $(retained kovane/b2/status)"
r=$(command kovane/b2/cmd '{"cmd":"stop","id":2}' 1)
[ "$r" = '{"board":"b2","id":2,"ok":false,"reason":"not possible while the board is menu"}' ] ||
  bad "second stop reply: $r"
r=$(command kovane/b2/cmd '{"cmd":"start","id":3}' 1)
[ "$r" = '{"board":"b2","id":3,"ok":true}' ] || bad "start reply: $r"
until_status b2 mode running 3 || bad "b2 not running after start: $(retained kovane/b2/status)"

# --- the alert: written in the code page, atomically, where the board reads it; then removed
r=$(command kovane/b2/cmd '{"cmd":"alert","id":4,"text":"Họp lúc 9 giờ"}' 1)
[ "$r" = '{"board":"b2","id":4,"ok":true}' ] || bad "alert reply: $r"
[ "$(printf 'Họp lúc 9 giờ' | "$B/kovane-conv" --encode --crlf | od -An -tx1)" = "$(od -An -tx1 "$T/d2/alert.txt")" ] ||
  bad "alert file: $(od -An -tx1 "$T/d2/alert.txt" 2>&1)"
r=$(command kovane/b2/cmd '{"cmd":"alert","id":5,"text":"☃"}' 1)
case $r in *'"ok":false'*'line 1, column 1'*) ;; *) bad "unconvertible alert reply: $r" ;; esac
r=$(command kovane/b2/cmd '{"cmd":"alert-off","id":6}' 1)
[ "$r" = '{"board":"b2","id":6,"ok":true}' ] && [ ! -e "$T/d2/alert.txt" ] || bad "alert-off: $r"

# --- the ACL: b2 cannot command b1 nor speak for it
timeout 10 mosquitto_pub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u b2 -P pw-two-secret \
  -t kovane/b1/cmd -m '{"cmd":"stop","id":"forged"}' || true
timeout 10 mosquitto_pub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u b2 -P pw-two-secret \
  -t kovane/b1/status -r -m '{"mode":"forged"}' || true
sleep 1
[ "$(status_of b1 mode)" = running ] || bad "b1 heeded b2: $(retained kovane/b1/status)"

# --- a new release appears at the next programme start
release A B C E
sync_now || bad "second pull failed: $(cat "$T/sync.log")"
until_status b1 news current/E.TXT 12 || bad "release 2 not shown: $(retained kovane/b1/status)"
# ... and with reload at once: just after the programme has started again, the new release's
# first entry comes at the next page end, not a whole pass (8 s) later.
until_status b1 news current/A.TXT 12 || bad "b1 does not go round: $(retained kovane/b1/status)"
release F G H I
sync_now || bad "third pull failed: $(cat "$T/sync.log")"
r=$(command kovane/all/cmd '{"cmd":"reload","id":"all-1"}' 2 | sort)
[ "$r" = "$(printf '{"board":"%s","id":"all-1","ok":true}\n' b1 b2)" ] || bad "fleet-wide reload replies: $r"
until_status b1 news current/F.TXT 4 || bad "reload did not take the new release at once: $(retained kovane/b1/status)"

# --- the content server gone: the pull fails, the board goes on with the last good copy (G
# comes within a pass of 8 s)
stop_daemon
release X
sync_now && bad "a pull without a server succeeded"
[ -f "$D1/current/F.TXT" ] || bad "the last good copy is gone"
until_status b1 news current/G.TXT 10 || bad "b1 stopped going on: $(retained kovane/b1/status)"

# --- the broker gone: the board never misses a page, and is back within its reconnect delay
p1=$(status_of b1 pages_shown)
t0=$SECONDS
sessions() { grep -c "connected to the broker" "$T/$1.err" || true; }
s1=$(sessions b1) s2=$(sessions b2)
stop_broker
sleep "$OUTAGE"
start_broker "$P"
# Back means a new session of each board (the retained "1" may be the broker's old copy),
# within the reconnect delay the outage has grown to (at most twice the outage, plus a margin).
back() { [ "$(sessions b1)" -gt "$s1" ] && [ "$(sessions b2)" -gt "$s2" ]; }
wait_until $((OUTAGE * 2 + 3)) back || bad "the boards are not back within $((OUTAGE * 2 + 3)) s of the broker's return"
# A page every 2 s: the pages b1 showed while away match the time that passed, once its new
# session has published its status.
caught_up() {
  p2=$(status_of b1 pages_shown)
  [ -n "$p2" ] && [ $((p2 - p1)) -ge $(((SECONDS - t0) / 2 - 1)) ]
}
wait_until 5 caught_up || bad "b1 showed $((${p2:-0} - p1)) pages in $((SECONDS - t0)) s"

# --- kill -9 brings the Last Will; SIGTERM stops in order and says "0"
kill -9 "$B2"; wait "$B2" 2>/dev/null || true
offline() { [ "$(retained "kovane/$1/online")" = offline ]; }
wait_until 10 offline b2 || bad "no Last Will for b2 after kill -9"
B1=${PIDS[0]}
kill -TERM "$B1"
rc=0; wait "$B1" || rc=$?
[ "$rc" = 0 ] || bad "b1 ended with status $rc on SIGTERM: $(cat "$T/b1.err")"
[ "$(retained kovane/b1/online)" = 0 ] || bad "b1 stopped in order but online is $(retained kovane/b1/online)"

# --- options the fleet cannot work with end the board at once with status 2, naming the fault
chmod 644 "$T/b1.auth"
rc=0; timeout 10 "$KOVANE" --headless --clock real --mqtt "mqtts://127.0.0.1:$P" --board-id b1 \
  --mqtt-auth "$T/b1.auth" "$T/d2/p.ct" 2>"$T/bad.err" || rc=$?
[ "$rc" = 2 ] && grep -q 'chmod 600' "$T/bad.err" || bad "mode 644 credentials: status $rc, $(cat "$T/bad.err")"
rc=0; timeout 10 "$KOVANE" --headless --mqtt "mqtts://127.0.0.1:$P" --board-id b1 "$T/d2/p.ct" \
  2>"$T/bad.err" || rc=$?
[ "$rc" = 2 ] && grep -q 'clock real' "$T/bad.err" || bad "virtual clock: status $rc, $(cat "$T/bad.err")"
grep -q -e pw-one-secret -e pw-two-secret "$T"/*.err "$T"/*.out && bad "a password reached a log"

if [ "$fail" = 0 ]; then echo "fleet boards: all passed"; fi
exit "$fail"
