#!/usr/bin/env bash
# What a real board tells the fleet beside its status, on a real mosquitto with TLS and the
# fleet's ACL: its thumbnail (a retained 160x120 PNG of 16 colours, a few kB, at most one every
# 5 s), its full picture when the command "picture" asks (640x480, answered ok), and a played
# record for every page that ends, the same pages as its own journal, numbered from 1, those
# that ended while the broker refused the board among them.
# Usage: bash tests/e2e/fleet_board_feed.sh BUILD_DIR
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
KOVANE=$B/kovane
export T; T=$(mktemp -d)
BOARD_PID=
REC_PID=
cleanup() {
  [ -z "$BOARD_PID" ] || kill -KILL "$BOARD_PID" 2>/dev/null || true
  [ -z "$REC_PID" ] || kill "$REC_PID" 2>/dev/null || true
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

make_pki
add_operator op-secret
# The recorder listens for the whole run under a login of its own (the broker's ACL lets the
# benchmark's login read everything), beside the dashboard's short looks.
add_user fleet-bench rec-secret
P=$(free_port)
write_broker_conf "$P"
start_broker "$P"
operator_on "$P" op-secret

# Pages of 1 s, in graphics (size 4 on colour 1): a new thumbnail is due at every page.
mkdir -p "$T/d"
for n in 1 2 3 4; do printf 'Tin so %s: mot trang cua ban tin.\r\n\x1a' "$n" >"$T/d/t$n.txt"; done
printf 't1.txt\r\nt2.txt\r\nt3.txt\r\nt4.txt' >"$T/d/p.ct"
printf '\x04\x00\x0a\x00\x0f\x00' >"$T/one.dc"

# Every message of the board, one line each: topic, length, payload in hex.
before=$(grep -c ' kovane/b1/#$' "$T/broker.log" || true)
timeout 120 mosquitto_sub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u fleet-bench -P rec-secret \
  -q 1 -t 'kovane/b1/#' -F '%t %l %x' >"$T/heard" 2>"$T/rec.err" &
REC_PID=$!
wait_subscribed 'kovane/b1/#' "$before"

AUTH=$(auth b1 'username b1' 'password pw-one-secret' "cafile $T/pki/ca.crt")
(cd "$T/d" && exec "$KOVANE" --headless --clock real --autorun --journal "$T/journal" \
  --mqtt "mqtts://127.0.0.1:$P" --board-id b1 --mqtt-auth "$AUTH" p.ct "$T/one.dc") \
  >"$T/b1.out" 2>"$T/b1.err" &
BOARD_PID=$!

# --- the broker refuses the board at first (its user is not there yet): its pages go on and wait
journal_has() { [ -f "$T/journal" ] && [ "$(wc -l <"$T/journal")" -ge "$1" ]; }
wait_until 20 journal_has 3 || bad "no pages while the broker refused the board: $(cat "$T/b1.err")"
grep -q 'refused the session' "$T/b1.err" || bad "the board was not refused: $(cat "$T/b1.err")"
add_user b1 pw-one-secret
kill -HUP "$BROKER_PID"  # the password file read again

heard() { grep -c "^kovane/b1/$1 " "$T/heard" || true; }
# payload TOPIC N: the N-th payload heard on the topic, as bytes into $T/payload.
payload() { grep "^kovane/b1/$1 " "$T/heard" | sed -n "${2}p" | cut -d' ' -f3 | xxd -r -p >"$T/payload"; }
# png_is W H: $T/payload is a PNG of W x H pixels, 4 bits a pixel, with a palette.
png_is() {
  local head
  head=$(od -An -tx1 -N26 "$T/payload" | tr -d ' \n')
  [ "${head:0:16}" = 89504e470d0a1a0a ] || { echo "no PNG signature"; return 1; }
  [ "$((16#${head:32:8}))x$((16#${head:40:8}))" = "${1}x$2" ] || { echo "size $((16#${head:32:8}))x$((16#${head:40:8}))"; return 1; }
  [ "${head:48:4}" = 0403 ] || { echo "depth and type ${head:48:4}"; return 1; }
}
at_least() { [ "$(heard "$1")" -ge "$2" ]; }

# --- the thumbnail: retained, 160x120, small; the pages change every second, yet at most one
# every 5 s (ten seconds of pages bring two or three, never one per page).
wait_until 25 at_least screen 1 || bad "no thumbnail: $(cat "$T/b1.err")"
t0=$(now_us); n0=$(heard screen)
wait_until 20 at_least screen $((n0 + 2)) || bad "thumbnails stopped: $(heard screen) in all"
t1=$(now_us); n1=$(heard screen)
spell=$(((t1 - t0) / 1000000))
[ $((n1 - n0)) -le $((spell / 5 + 1)) ] || bad "$((n1 - n0)) thumbnails in $spell s"
payload screen 1
why=$(png_is 160 120) || bad "the thumbnail is no 160x120 PNG of 16 colours: $why"
size=$(stat -c %s "$T/payload")
[ "$size" -lt 12000 ] || bad "a thumbnail of $size bytes"
retained kovane/b1/screen | head -c 8 | od -An -tx1 | tr -d ' \n' | grep -qx 89504e470d0a1a0a ||
  bad "the thumbnail is not retained"
echo "ok    thumbnails: $((n1 - n0)) in $spell s of pages of 1 s, the first of $size bytes"

# --- the full picture on demand
r=$(command kovane/b1/cmd '{"cmd":"picture","id":"pic-1"}' 1)
[ "$r" = '{"board":"b1","id":"pic-1","ok":true}' ] || bad "picture reply: $r"
wait_until 5 at_least picture 1 || bad "no picture published"
payload picture 1
why=$(png_is 640 480) || bad "the picture is no 640x480 PNG of 16 colours: $why"
[ -z "$(retained kovane/b1/picture)" ] || bad "the picture is retained"

# --- played pages: stop in order, then the records are the journal's pages, seq 1..N
wait_until 20 at_least played 6 || bad "fewer than 6 played records: $(heard played)"
kill -TERM "$BOARD_PID"
rc=0; wait "$BOARD_PID" || rc=$?
BOARD_PID=
[ $rc = 0 ] || bad "the board ended with $rc: $(cat "$T/b1.err")"
lines=$(wc -l <"$T/journal")
wait_until 5 at_least played "$lines" || true
n=$(heard played)
[ "$n" = "$lines" ] || bad "$n played records for $lines journal lines"
: >"$T/records"
for i in $(seq "$n"); do payload played "$i"; cat "$T/payload"; echo; done >"$T/records"
python3 - "$T/records" "$T/journal" <<'PY' || bad "the played records differ from the journal"
import json, sys
records = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
journal = [json.loads(l) for l in open(sys.argv[2], encoding="utf-8")]
ok = True
for i, (r, j) in enumerate(zip(records, journal), 1):
    extra = {k: r.pop(k, None) for k in ("board", "seq", "started")}
    if extra["board"] != "b1" or extra["seq"] != i or not isinstance(extra["started"], int):
        print("record", i, "names", extra); ok = False
    if r != j:
        print("record", i, r, "journal", j); ok = False
sys.exit(0 if ok else 1)
PY
grep -q '"shown_ms"' "$T/records" || bad "no shown_ms in the records"
[ "$fail" = 1 ] || echo "ok    $n played records, the journal's $lines pages, seq 1..$n"
exit $fail
