#!/usr/bin/env bash
# Slow clients against the web console of the real board: 256 connections from 16 loopback
# addresses that send their request one byte a second (and open again when closed) must neither
# live past the deadline for a whole request nor keep a client from another address out: it is
# served and logs in while they last. An event stream opened before them, from one of their
# addresses, has arrived whole: it is answered, and neither the deadline nor the caps cut it.
# Usage: tests/web_slow_clients.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/web/board.sh
source "$(dirname "$0")/../web/board.sh"
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
PID=
SLOW=
STREAM=
cleanup() {
  [ -n "$SLOW" ] && kill "$SLOW" 2>/dev/null
  [ -n "$STREAM" ] && kill "$STREAM" 2>/dev/null
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

fast_demo_board "$SRC" "$BUILD" "$WORK"
(cd "$WORK/board" && exec "$BUILD/kovane" --headless --clock real --autorun --web 127.0.0.1:0 \
  --web-users "$WORK/users" DEMO.CT FAST.DC) >"$WORK/log" 2>&1 &
PID=$!
PORT=$(console_port "$WORK/log")
[ -n "$PORT" ] || { echo "FAIL: the board did not start: $(cat "$WORK/log")"; exit 1; }
URL=http://127.0.0.1:$PORT

# The stream, from the first slow address, before they come.
jar=$WORK/jar
curl -s -m 5 -c "$jar" -o /dev/null -H "Origin: $URL" -d '{"name":"viewer","password":"viewer-pw"}' "$URL/login"
curl -sN --interface 127.0.0.2 -b "$jar" "$URL/api/events" >"$WORK/events" 2>&1 &
STREAM=$!
events() { grep -c '^data: ' "$WORK/events"; }
more_events_than() { [ "$(events)" -gt "$1" ]; }
wait_until 5 more_events_than 0 || fail "no first event on the stream: $(head -c 200 "$WORK/events")"

# 16 addresses of 16 connections each: the console's cap on all connections, and on one address.
python3 "$SRC/tests/e2e/tools/slow_clients.py" "$PORT" 16 16 14 "$WORK/ready" >"$WORK/slow" &
SLOW=$!
for _ in $(seq 100); do [ -e "$WORK/ready" ] && break; sleep 0.1; done
[ -e "$WORK/ready" ] || fail "the slow clients did not start"
# Past the moment a waiting connection may give up its place, a newcomer from another address
# logs in and reads the status, each request within 5 s.
sleep 3
: >"$WORK/body"
got=$(curl -s -m 5 --interface 127.0.0.200 -c "$jar" -o "$WORK/body" -w '%{http_code}' \
  -H "Origin: $URL" -d '{"name":"viewer","password":"viewer-pw"}' "$URL/login")
[ "$got" = 200 ] || fail "log-in among slow clients: status $got ($(head -c 200 "$WORK/body"))"
# The status, as the page asks for it: again after a "busy" answer, within 5 s. The slow clients
# open again at once when cut, so for a moment after each of their deadlines no place has waited
# long enough to be given up; a log-in place is kept for that moment.
status() {
  got=$(curl -s -m 5 --interface 127.0.0.200 -b "$jar" -o "$WORK/body" -w '%{http_code}' \
    "$URL/api/status")
  [ "$got" = 200 ]
}
wait_until 5 status || fail "status among slow clients: status $got"
grep -q '"mode"' "$WORK/body" || fail "status among slow clients: $(head -c 200 "$WORK/body")"

wait "$SLOW"
SLOW=
# The stream lived through the slow clients' 14 s and still brings events.
before=$(events)
wait_until 5 more_events_than "$before" || fail "the stream was cut among slow clients ($before events)"
kill -0 "$STREAM" 2>/dev/null || fail "the stream ended among slow clients"
kill "$STREAM" 2>/dev/null
read -r _ closed _ longest <"$WORK/slow"
[ -n "$closed" ] || fail "the slow clients said nothing"
# The deadline is 10 s for a whole request; the clients' byte a second and the check's own
# pace give the rest.
awk -v l="${longest:-99}" 'BEGIN { exit !(l <= 12.5) }' ||
  fail "a slow connection lived ${longest} s, past the 10 s deadline for a request"
[ "${closed:-0}" -ge 256 ] || fail "only ${closed} slow connections were closed in 14 s"
kill -0 "$PID" 2>/dev/null || fail "the board died: $(tail -5 "$WORK/log")"

[ $fails = 0 ] && echo "web slow clients: all passed"
exit $((fails > 0))
