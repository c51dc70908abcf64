#!/usr/bin/env bash
# What the web console writes and serves, against the real board (kovane headless on the real
# clock, on a copy of the demo) on a free loopback port:
# - the schedule, programmes and settings are checked by the board's own reader: what it would
#   refuse is refused with 422, the line and the reason, and the folder stays as it was; a
#   named file that does not exist is saved with a warning;
# - the files the board was given as credentials, keys, users or journal are never served,
#   listed, written or removed, by any file route, as viewer or operator, under their own name
#   or another name of the same file;
# - a save that fails says why (a full disk, a read-only disk) in the answer and the log.
# Usage: tests/e2e/web_files.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/web/board.sh
source "$(dirname "$0")/../web/board.sh"
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
PID=
MOUNTED=
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  wait 2>/dev/null
  [ -n "$MOUNTED" ] && umount "$MOUNTED"
  rm -rf "$WORK"
}
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# new_board DIR: the demo's news, programme and settings in DIR.
new_board() {
  mkdir -p "$1"
  cp "$SRC"/demo/*.TXT "$SRC"/demo/DEMO.CT "$SRC"/demo/DEMO.DC "$1/"
}
# start_board DIR SCHEME OPTIONS...: the board in DIR with its console; sets URL.
start_board() {
  local dir=$1 scheme=$2
  shift 2
  : >"$WORK/log"  # emptied before the board starts: the earlier board's port must not be read
  (cd "$dir" && exec "$BUILD/kovane" --headless --clock real --autorun --web 127.0.0.1:0 \
    "$@" DEMO.CT DEMO.DC) >"$WORK/log" 2>&1 &
  PID=$!
  PORT=$(console_port "$WORK/log")
  [ -n "$PORT" ] || { fail "the board did not start: $(cat "$WORK/log")"; exit 1; }
  URL=$scheme://127.0.0.1:$PORT
}
stop_board() { kill "$PID"; wait "$PID" 2>/dev/null; PID=; }
# login NAME PASSWORD: logs in into the cookie jar NAME; prints the CSRF token.
login() {
  curl -sk -c "$WORK/jar-$1" -H "Origin: $URL" -H 'Content-Type: application/json' \
    -d "{\"name\":\"$1\",\"password\":\"$2\"}" "$URL/login" | sed -n 's/.*"csrf":"\([0-9a-f]*\)".*/\1/p'
}
# as NAME CSRF: the curl options of a request in NAME's session.
as() { printf '%s\n' -b "$WORK/jar-$1" -H "Origin: $URL" -H "X-CSRF-Token: $2"; }
# The board's folder: names, sizes, times and contents (the journal the board itself appends
# to left out).
snapshot() {
  (cd "$BOARD" && stat -c '%n %s %y %h' -- * .[!.]* 2>/dev/null | grep -v '^journal.jsonl ' &&
    find . -maxdepth 1 -type f ! -name journal.jsonl -exec sha256sum {} + | sort) 2>/dev/null
}
# request OPTIONS...: the status of a curl request (the body in $WORK/body).
request() { curl -sk -o "$WORK/body" -w '%{http_code}' --path-as-is "$@"; }

printf 'operator-pw\n' | "$BUILD/kovane-passwd" "$WORK/users" op operator 2>/dev/null || fail "passwd op"
printf 'viewer-pw\n' | "$BUILD/kovane-passwd" "$WORK/users" vi viewer 2>/dev/null || fail "passwd vi"

# ---------------------------------------------------------------- the board's reader judges
BOARD=$WORK/board
new_board "$BOARD"
printf 'default DEMO.CT\n' >"$BOARD/B.SCHED"
start_board "$BOARD" http --web-users "$WORK/users" --schedule B.SCHED
OP=$(login op operator-pw)
mapfile -t opw < <(as op "$OP")

# refused ROUTE BODY LINE REASON: a 422 naming the line (0: none) and the reason; nothing changed.
refused() {
  local route=$1 body=$2 line=$3 reason=$4 before got
  before=$(snapshot)
  got=$(request "${opw[@]}" -X PUT --data-binary "$body" "$URL/api/$route")
  local what
  what="PUT $route $(printf '%q' "$body")"
  [ "$got" = 422 ] || fail "$what: status $got, expected 422 ($(head -c 300 "$WORK/body"))"
  grep -qF -- "$reason" "$WORK/body" || fail "$what: the answer lacks '$reason': $(cat "$WORK/body")"
  if [ "$line" != 0 ]; then
    grep -q "\"line\":${line}[,}]" "$WORK/body" || fail "$what: the answer names no line $line: $(cat "$WORK/body")"
  fi
  [ "$before" = "$(snapshot)" ] || fail "$what: the board's folder changed"
}
refused schedule $'Thu 25:00-26:00 DEMO.CT\n' 1 "'25:00-26:00' is no window"
refused schedule $'# the week\nFunday 08:00-09:00 P.CT\n' 2 "'Funday' is no day"
refused schedule $'Mon 09:00-09:00 DEMO.CT\n' 1 "is empty"
refused schedule $'Mon 08:00-09:00\n' 1 "a programme file (or - for a blank screen) is missing"
refused schedule $'Mon-Fri 08:00 DEMO.CT\n' 1 "is no window"
refused schedule $'default DEMO.CT\n* 00:00-24:00 -\ndefault DEMO.CT\n' 3 "a second default line"
refused schedule $'Mon,,Tue 08:00-09:00 DEMO.CT\n' 1 "an empty place in the list of days"
refused programmes/DEMO.CT '["KINHTE.TXT","a/b.TXT"]' 2 "bad news file name"
refused programmes/DEMO.CT '["KINHTE.TXT","VANHOA.TXT","B.SCHED"]' 3 "bad news file name"
refused settings/DEMO.DC '{"magnification":9,"delay":35,"text_colour":15,"background_colour":1}' 0 "the magnification 9 is outside 1-8"
refused settings/DEMO.DC '{"magnification":0,"delay":35,"text_colour":15,"background_colour":1}' 0 "the magnification 0 is outside 1-8"
refused settings/DEMO.DC '{"magnification":4,"delay":35,"text_colour":16,"background_colour":1}' 0 "the text colour 16 is outside 0-15"
refused settings/DEMO.DC '{"magnification":4,"delay":35,"text_colour":15,"background_colour":99}' 0 "the background colour 99 is outside 0-15"
refused settings/NEW.DC '{"magnification":4,"delay":70000,"text_colour":15,"background_colour":1}' 0 "does not fit the record"
refused settings/NEW.DC '{"magnification":4,"delay":35,"text_colour":-1,"background_colour":1}' 0 "does not fit the record"

# A named file that does not exist: saved, with a warning naming its line.
got=$(request "${opw[@]}" -X PUT --data-binary $'Mon 08:00-09:00 NOPE.CT\ndefault DEMO.CT\n' "$URL/api/schedule")
[ "$got" = 200 ] || fail "schedule naming a missing programme: status $got ($(cat "$WORK/body"))"
grep -q '"warnings":\[{"error":"missing_file","line":1,.*"name":"NOPE.CT"}\]' "$WORK/body" || fail "no warning for NOPE.CT: $(cat "$WORK/body")"
[ "$(cat "$BOARD/B.SCHED")" = $'Mon 08:00-09:00 NOPE.CT\ndefault DEMO.CT' ] || fail "the schedule was not written: $(cat "$BOARD/B.SCHED")"
got=$(request "${opw[@]}" -X PUT --data-binary '["KINHTE.TXT","NOPE.TXT"]' "$URL/api/programmes/NEW.CT")
[ "$got" = 200 ] || fail "programme naming a missing news file: status $got ($(cat "$WORK/body"))"
grep -q '"warnings":\[{"error":"missing_file","line":2,.*"name":"NOPE.TXT"}\]' "$WORK/body" || fail "no warning for NOPE.TXT: $(cat "$WORK/body")"
[ "$(cat "$BOARD/NEW.CT")" = $'KINHTE.TXT\r\nNOPE.TXT' ] || fail "the programme was not written: $(od -c "$BOARD/NEW.CT")"
got=$(request "${opw[@]}" -X PUT --data-binary '["KINHTE.TXT"]' "$URL/api/programmes/ALL.CT")
grep -q warnings "$WORK/body" && fail "a warning for a programme whose files all exist: $(cat "$WORK/body")"
got=$(request "${opw[@]}" -X PUT \
  --data-binary '{"magnification":3,"delay":-5,"text_colour":14,"background_colour":1}' "$URL/api/settings/NEW.DC")
[ "$got" = 200 ] || fail "good settings refused: $got ($(cat "$WORK/body"))"
[ "$(od -An -tx1 "$BOARD/NEW.DC" | tr -d ' \n')" = 0300fbff0e01 ] || fail "settings record: $(od -An -tx1 "$BOARD/NEW.DC")"
got=$(request "${opw[@]}" "$URL/api/settings/NEW.DC")
[ "$(cat "$WORK/body")" = '{"background_colour":1,"delay":-5,"magnification":3,"text_colour":14}' ] ||
  fail "settings read back: $got $(cat "$WORK/body")"
# Page ends survive the round trip byte for byte, byte 0 as much as 26.
printf 'Trang mot\032Trang hai\000Trang ba\032' >"$BOARD/ENDS.TXT"
got=$(request "${opw[@]}" "$URL/api/news/ENDS.TXT")
cp "$WORK/body" "$WORK/ends"
got=$(request "${opw[@]}" -X PUT --data-binary @"$WORK/ends" "$URL/api/news/ENDS2.TXT")
cmp -s "$BOARD/ENDS.TXT" "$BOARD/ENDS2.TXT" || fail "page ends changed on the way: $(od -c "$BOARD/ENDS2.TXT")"
stop_board

# ---------------------------------------------------------------- what is never served
BOARD=$WORK/secret
new_board "$BOARD"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -keyout "$BOARD/web.key" \
  -out "$BOARD/web.crt" 2>/dev/null || fail "openssl"
cp "$BOARD/web.crt" "$BOARD/ca.pem"
cp "$BOARD/web.crt" "$BOARD/client.crt"
cp "$BOARD/web.key" "$BOARD/client.key"
printf 'certfile client.crt\nkeyfile client.key\ncafile ca.pem\n' >"$BOARD/mqtt.auth"
chmod 600 "$BOARD/mqtt.auth" "$BOARD/client.key" "$BOARD/web.key"
printf '{"time":"2026-01-01 00:00:00"}\n' >"$BOARD/journal.jsonl"
cp "$BOARD/journal.jsonl" "$BOARD/journal.jsonl.1"
# Other names of the same files, each with a content file's extension; the users file lies in
# another folder and is reached only by such names.
ln "$BOARD/mqtt.auth" "$BOARD/LEAK.TXT"
ln "$WORK/users" "$BOARD/LEAK.CT"
ln "$BOARD/client.key" "$BOARD/LEAK.DC"
ln "$WORK/users" "$BOARD/USERS.TXT"
# A broker that is not there: the fleet link keeps trying in the background.
start_board "$BOARD" https --web-users "$WORK/users" --web-cert web.crt --web-key web.key \
  --journal journal.jsonl --mqtt mqtts://127.0.0.1:9 --board-id b1 --mqtt-auth mqtt.auth
OP=$(login op operator-pw)
VI=$(login vi viewer-pw)
[ ${#OP} = 64 ] && [ ${#VI} = 64 ] || fail "log-in over HTTPS gave no CSRF token"
journal_head=$(head -1 "$BOARD/journal.jsonl")
secrets=(web.crt web.key mqtt.auth client.crt client.key ca.pem journal.jsonl journal.jsonl.1
  LEAK.TXT LEAK.CT LEAK.DC USERS.TXT)
good_settings='{"magnification":4,"delay":35,"text_colour":15,"background_colour":1}'
for who in op vi; do
  if [ $who = op ]; then mapfile -t with < <(as op "$OP"); else mapfile -t with < <(as vi "$VI"); fi
  got=$(request "${with[@]}" "$URL/api/files")
  [ "$got" = 200 ] || fail "$who: the list: status $got"
  for name in "${secrets[@]}"; do
    grep -qF "\"name\":\"$name\"" "$WORK/body" && fail "$who: the list names $name"
  done
  for name in "${secrets[@]}"; do
    before=$(snapshot)
    for route in "GET news" "GET programmes" "GET settings" "PUT news x" "PUT programmes [\"KINHTE.TXT\"]" \
                 "PUT settings $good_settings" "DELETE news" "DELETE programmes"; do
      read -r method kind body <<<"$route"
      args=("${with[@]}" -X "$method")
      [ -n "$body" ] && args+=(--data-binary "$body")
      got=$(request "${args[@]}" "$URL/api/$kind/$name")
      case $got in 2*) fail "$who: $method /api/$kind/$name answered $got" ;; esac
      grep -qE 'BEGIN|PRIVATE|certfile|\$argon2|"time"' "$WORK/body" && fail "$who: $method /api/$kind/$name shows the file"
    done
    got=$(request "${with[@]}" -X PUT --data-binary "[\"$name\"]" "$URL/api/programmes/NEW.CT")
    case $got in 2*) fail "$who: a programme naming $name was saved" ;; esac
    [ "$before" = "$(snapshot)" ] || fail "$who: requests on $name changed the board's folder"
  done
done
[ "$(head -1 "$BOARD/journal.jsonl")" = "$journal_head" ] || fail "the journal was rewritten"
stop_board

# ---------------------------------------------------------------- a save that fails says why
if [ "$(id -u)" = 0 ]; then
  BOARD=$WORK/small
  mkdir "$BOARD"
  mount -t tmpfs -o size=256k tmpfs "$BOARD" && MOUNTED=$BOARD || fail "cannot mount a tmpfs"
  new_board "$BOARD"
  start_board "$BOARD" http --web-users "$WORK/users"
  OP=$(login op operator-pw)
  mapfile -t opw < <(as op "$OP")
  dd if=/dev/zero of="$BOARD/FILL" bs=4k 2>/dev/null
  head -c 100000 /dev/zero | tr '\0' a >"$WORK/long"
  before=$(snapshot)
  got=$(request "${opw[@]}" -X PUT --data-binary @"$WORK/long" "$URL/api/news/KINHTE.TXT")
  [ "$got" = 507 ] || fail "full disk: status $got ($(cat "$WORK/body"))"
  grep -q '{"error":"disk_full","message":"cannot write the file: the disk is full"}' "$WORK/body" || fail "full disk: the answer says $(cat "$WORK/body")"
  grep -q 'cannot write .*KINHTE.TXT: No space left on device' "$WORK/log" || fail "full disk: not in the log: $(cat "$WORK/log")"
  [ "$before" = "$(snapshot)" ] || fail "full disk: the board's folder changed"
  rm -f "$BOARD/FILL"
  mount -o remount,ro "$BOARD" || fail "cannot make the tmpfs read-only"
  got=$(request "${opw[@]}" -X PUT --data-binary '["KINHTE.TXT"]' "$URL/api/programmes/DEMO.CT")
  [ "$got" = 500 ] || fail "read-only disk: status $got ($(cat "$WORK/body"))"
  grep -q 'the disk is read-only' "$WORK/body" || fail "read-only disk: the answer says $(cat "$WORK/body")"
  grep -q 'cannot write .*: Read-only file system' "$WORK/log" || fail "read-only disk: not in the log: $(cat "$WORK/log")"
  stop_board
  umount "$BOARD" && MOUNTED=
else
  echo "web files: the failed saves need root (a tmpfs to fill and make read-only): left out"
fi

[ $fails = 0 ] && echo "web files: all passed"
exit $((fails > 0))
