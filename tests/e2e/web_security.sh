#!/usr/bin/env bash
# The web console's access rules over HTTP, against the real board (kovane headless on the real
# clock, on a copy of the demo) on a free loopback port: each refused request must leave the
# board's folder as it was.
# Usage: tests/web_security.sh BUILD_DIR
set -uo pipefail
# shellcheck source=tests/web/board.sh
source "$(dirname "$0")/../web/board.sh"
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
PID=
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

mkdir "$WORK/board"
cp "$SRC"/demo/*.TXT "$SRC"/demo/DEMO.CT "$SRC"/demo/DEMO.DC "$WORK/board/"
printf 'operator-pw\n' | "$BUILD/kovane-passwd" "$WORK/users" op operator 2>/dev/null || fail "passwd op"
printf 'viewer-pw\n' | "$BUILD/kovane-passwd" "$WORK/users" vi viewer 2>/dev/null || fail "passwd vi"
# Operators whose access changes while their sessions are open.
for u in gone demoted newpw; do
  printf '%s-pw\n' "$u" | "$BUILD/kovane-passwd" "$WORK/users" "$u" operator 2>/dev/null || fail "passwd $u"
done
[ "$(stat -c %a "$WORK/users")" = 600 ] || fail "users file mode is $(stat -c %a "$WORK/users")"
grep -q 'operator-pw\|viewer-pw' "$WORK/users" && fail "a password stands in the users file"

# Starts the board in its folder with the console on a port of its choosing; the port is read
# from the line the board writes when the console is up.
start_board() {
  : >"$WORK/log"  # emptied before the board starts: the earlier board's port must not be read
  (cd "$WORK/board" && exec "$BUILD/kovane" --headless --clock real --autorun --web 127.0.0.1:0 \
    "$@" DEMO.CT DEMO.DC) >"$WORK/log" 2>&1 &
  PID=$!
  PORT=$(console_port "$WORK/log")
  [ -n "$PORT" ] || { fail "the board did not start: $(cat "$WORK/log")"; exit 1; }
  URL=http://127.0.0.1:$PORT
}
stop_board() { kill "$PID"; wait "$PID" 2>/dev/null; PID=; }

# Logs in NAME PASSWORD into cookie jar NAME; prints the CSRF token.
login() {
  curl -s -c "$WORK/jar-$1" -H "Origin: $URL" -H 'Content-Type: application/json' \
    -d "{\"name\":\"$1\",\"password\":\"$2\"}" "$URL/login" | sed -n 's/.*"csrf":"\([0-9a-f]*\)".*/\1/p'
}

# check EXPECTED_STATUS DESCRIPTION CURL_ARGS...: the status, and the folder unchanged.
snapshot() { (cd "$WORK/board" && stat -c '%n %s %Y' . && ls -lA --time-style=+%s.%N && sha256sum -- *) 2>/dev/null; }
check() {
  local want=$1 what=$2; shift 2
  local before; before=$(snapshot)
  local got; got=$(curl -s -o "$WORK/body" -w '%{http_code}' --path-as-is "$@")
  [ "$got" = "$want" ] || fail "$what: status $got, expected $want ($(head -c 200 "$WORK/body" | tr -d "\\0"))"
  [ "$before" = "$(snapshot)" ] || fail "$what: the board's folder changed"
}

# The demo's page time is 6 s: the board stays on its first page while the cases run. Sessions
# keep the console's own idle time here: the sessions opened now are used again only at the
# end, however long a loaded machine takes over the cases between (the expiry has its own board
# below).
start_board --web-users "$WORK/users" --journal "$WORK/journal.jsonl" --web-host Board1.LAN
OP=$(login op operator-pw)
VI=$(login vi viewer-pw)
declare -A CSRF
for u in gone demoted newpw; do CSRF[$u]=$(login "$u" "$u-pw"); done
[ ${#OP} = 64 ] || fail "operator log-in gave no CSRF token"
[ ${#VI} = 64 ] || fail "viewer log-in gave no CSRF token"
opw=(-b "$WORK/jar-op" -H "Origin: $URL" -H "X-CSRF-Token: $OP")
# The board's mode comes from the board: stopped, it waits in its main menu; started, it runs.
mode() { curl -s "${opw[@]}" "$URL/api/status" | sed -n 's/.*"mode":"\([a-z]*\)".*/\1/p'; }
is_mode() { [ "$(mode)" = "$1" ]; }
wait_mode() { wait_until 20 is_mode "$1" || fail "the board is $(mode), not $1"; }
wait_mode running
grep -q 'HttpOnly; SameSite=Strict' "$WORK/jar-op" 2>/dev/null || \
  curl -s -D - -o /dev/null -H "Origin: $URL" -d '{"name":"op","password":"operator-pw"}' "$URL/login" |
  grep -qi '^Set-Cookie: kovane_session=[0-9a-f]\{64\}; Path=/; HttpOnly; SameSite=Strict' ||
  fail "session cookie lacks HttpOnly or SameSite=Strict"

check 401 "status without a session" "$URL/api/status"
check 401 "news without a session" -X PUT -H "Origin: $URL" --data-binary x "$URL/api/news/NEW.TXT"
check 200 "status as viewer" -b "$WORK/jar-vi" "$URL/api/status"
check 403 "viewer on an operator path" -b "$WORK/jar-vi" -H "Origin: $URL" -H "X-CSRF-Token: $VI" \
  -X PUT --data-binary x "$URL/api/news/NEW.TXT"
check 403 "viewer reads news" -b "$WORK/jar-vi" "$URL/api/news/KINHTE.TXT"
check 403 "missing CSRF token" -b "$WORK/jar-op" -H "Origin: $URL" -X PUT --data-binary x "$URL/api/news/NEW.TXT"
check 403 "wrong CSRF token" -b "$WORK/jar-op" -H "Origin: $URL" -H "X-CSRF-Token: ${VI}" \
  -X PUT --data-binary x "$URL/api/news/NEW.TXT"
check 403 "foreign Origin" -b "$WORK/jar-op" -H "Origin: http://evil.example" -H "X-CSRF-Token: $OP" \
  -X PUT --data-binary x "$URL/api/news/NEW.TXT"
check 403 "no Origin" -b "$WORK/jar-op" -H "X-CSRF-Token: $OP" -X PUT --data-binary x "$URL/api/news/NEW.TXT"
for name in '..' '../users' '..%2fusers' '%2e%2e' '%2E%2E%2Fusers' 'a%00.TXT' 'a%5cb' '.hidden' 'a%20b' \
            "$(printf 'A%.0s' $(seq 65))" '%zz'; do
  check 400 "name '$name'" "${opw[@]}" -X PUT --data-binary x "$URL/api/news/$name"
  check 400 "name '$name' read" "${opw[@]}" "$URL/api/news/$name"
done
check 400 "a path past the name" "${opw[@]}" -X PUT --data-binary x "$URL/api/news/a/b"
check 200 "64-byte name is fine to read (missing: 404 expected below)" "${opw[@]}" "$URL/api/files"
check 404 "64-byte name" "${opw[@]}" "$URL/api/news/$(printf 'A%.0s' $(seq 64))"
head -c 2097152 /dev/zero | tr '\0' a >"$WORK/big"
check 413 "2 MB body" "${opw[@]}" -X PUT --data-binary @"$WORK/big" "$URL/api/news/BIG.TXT"
grep -q '"error":"body_too_large"' "$WORK/body" || fail "2 MB body: no code in $(cat "$WORK/body")"
# A body of no stated length is cut off when it passes the cap: the connection is closed.
before=$(snapshot)
got=$(curl -s -o /dev/null -w '%{http_code}' "${opw[@]}" -X PUT -H 'Transfer-Encoding: chunked' \
  --data-binary @"$WORK/big" "$URL/api/news/BIG.TXT")
case $got in 2*) fail "2 MB chunked body accepted: $got" ;; esac
[ "$before" = "$(snapshot)" ] || fail "2 MB chunked body: the board's folder changed"
printf 'line one\nbad \xff\xfe byte\n' >"$WORK/bad-utf8"
check 422 "invalid UTF-8" "${opw[@]}" -X PUT --data-binary @"$WORK/bad-utf8" "$URL/api/news/KINHTE.TXT"
grep -q 'line 2, column' "$WORK/body" || fail "invalid UTF-8: the error names no line and column: $(cat "$WORK/body")"
check 422 "a character the code page lacks" "${opw[@]}" -X PUT --data-binary '€ x' "$URL/api/news/KINHTE.TXT"
check 400 "bad JSON" "${opw[@]}" -X PUT --data-binary '["A.TXT",' "$URL/api/programmes/DEMO.CT"
check 400 "bad JSON keys" "${opw[@]}" -X POST --data-binary '{keys' "$URL/api/keys"
check 422 "unknown key" "${opw[@]}" -X POST --data-binary '{"keys":["Hyper"]}' "$URL/api/keys"
check 400 "programme without .CT" "${opw[@]}" -X PUT --data-binary '["A.TXT"]' "$URL/api/programmes/DEMO.TXT"
check 400 "news over the settings" "${opw[@]}" -X PUT --data-binary 'x' "$URL/api/news/DEMO.DC"
check 400 "journal since garbage" "${opw[@]}" "$URL/api/journal?since=yesterday"
check 409 "start while running" "${opw[@]}" -X POST "$URL/api/run/start"

# What is allowed works, and writes what it should.
curl -s -o /dev/null "${opw[@]}" -X PUT --data-binary $'Tin m\xe1\xbb\x9bi\nD\xc3\xb2ng hai\n' "$URL/api/news/MOI.TXT"
[ "$(od -An -c "$WORK/board/MOI.TXT")" = "$(printf 'Tin mới\nDòng hai\n' | "$BUILD/kovane-conv" --encode --crlf | od -An -c)" ] ||
  fail "news PUT did not write the code page with CR LF: $(od -c "$WORK/board/MOI.TXT")"
[ "$(curl -s "${opw[@]}" "$URL/api/news/MOI.TXT" | tr -d '\r')" = $'Tin mới\nDòng hai' ] || fail "news GET is not the UTF-8 text"
curl -s -o /dev/null "${opw[@]}" -X PUT --data-binary '["MOI.TXT","KINHTE.TXT"]' "$URL/api/programmes/DEMO.CT"
[ "$(cat "$WORK/board/DEMO.CT")" = $'MOI.TXT\r\nKINHTE.TXT' ] || fail "programme PUT: $(od -c "$WORK/board/DEMO.CT")"
find "$WORK/board" -mindepth 1 -maxdepth 1 -name '.*' | grep -q . && fail "a temporary file stayed behind"
check 200 "stop while running" "${opw[@]}" -X POST "$URL/api/run/stop"
wait_mode menu
# At the menu the screen stands still (a running page's countdown changes it every 100 ms).
check 304 "unchanged screen" "${opw[@]}" -H "If-None-Match: $(curl -s -D - -o /dev/null "${opw[@]}" "$URL/api/screen.png" |
  sed -n 's/^ETag: *\([^\r]*\).*/\1/ip')" "$URL/api/screen.png" --max-time 20
check 409 "next page at the menu" "${opw[@]}" -X POST "$URL/api/page/next"
check 409 "stop at the menu" "${opw[@]}" -X POST "$URL/api/run/stop"
check 200 "start at the menu" "${opw[@]}" -X POST "$URL/api/run/start"
wait_mode running
curl -s -b "$WORK/jar-vi" "$URL/api/journal" | grep -q '"words"' || fail "the journal has no entries"
for h in "Content-Security-Policy: default-src 'self'" 'X-Content-Type-Options: nosniff' \
         'Referrer-Policy: no-referrer' 'Cache-Control: no-store'; do
  curl -s -D - -o /dev/null "$URL/" | grep -qi "^$h" || fail "the page lacks $h"
done

curl -s -D - -o /dev/null "$URL/" | grep -qi "^Content-Security-Policy: .*frame-ancestors 'none'" ||
  fail "the page may be framed by another site"

# Only the console's own names are answered: a page whose name a resolver points here is not.
check 403 "a foreign Host" -H "Host: evil.example:$PORT" "$URL/"
check 403 "a foreign Host logs in" -H "Host: evil.example" -H "Origin: http://evil.example" \
  -d '{"name":"op","password":"operator-pw"}' "$URL/login"
check 403 "a foreign Host with a session" "${opw[@]}" -H "Host: evil.example" "$URL/api/status"
for host in "localhost:$PORT" "127.0.0.1:$PORT" "board1.lan:$PORT" "BOARD1.lan"; do
  check 200 "Host $host" -H "Host: $host" "$URL/"
done

# Requests a proxy in front could frame otherwise: each is refused and changes nothing.
raw_status() {
  local before; before=$(snapshot)
  exec 3<>"/dev/tcp/127.0.0.1/$PORT"
  printf "$1" >&3
  local line; line=$(timeout 30 head -n 1 <&3 | tr -d '\r')
  exec 3<&-
  [ "$before" = "$(snapshot)" ] || fail "$2: the board's folder changed"
  echo "$line"
}
cookie="Cookie: kovane_session=$(awk '$6 == "kovane_session" { print $7 }' "$WORK/jar-op")"
head_of_put="PUT /api/news/KINHTE.TXT HTTP/1.1\r\nHost: 127.0.0.1:$PORT\r\nOrigin: $URL\r\n$cookie\r\nX-CSRF-Token: $OP\r\n"
got=$(raw_status "${head_of_put}Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello!" "two lengths")
case $got in "HTTP/1.1 400"*) ;; *) fail "two different Content-Length headers: '$got'" ;; esac
got=$(raw_status "GET /api/status HTTP/1.1\r\nOrigin: $URL\r\n$cookie\r\n\r\n" "no Host")
case $got in "HTTP/1.1 400"*) ;; *) fail "a request without Host: '$got'" ;; esac
got=$(raw_status "GET /api/status HTTP/1.1\r\nHost: 127.0.0.1\r\nHost: evil.example\r\n$cookie\r\n\r\n" "two Hosts")
case $got in "HTTP/1.1 400"*) ;; *) fail "a request with two Host headers: '$got'" ;; esac

# Sessions follow the users file as it stands: each user's change is made while its session is
# open, and its next write is refused.
change_user() {
  case $1 in
    gone) grep -v '^gone:' "$WORK/users" >"$WORK/users.new" && chmod 600 "$WORK/users.new" &&
            mv "$WORK/users.new" "$WORK/users" ;;
    demoted) sed 's/^demoted:operator:/demoted:viewer:/' "$WORK/users" >"$WORK/users.new" &&
               chmod 600 "$WORK/users.new" && mv "$WORK/users.new" "$WORK/users" ;;
    newpw) printf 'other-pw\n' | "$BUILD/kovane-passwd" "$WORK/users" newpw operator 2>/dev/null ;;
  esac
}
while read -r user want what; do
  as=(-b "$WORK/jar-$user" -H "Origin: $URL" -H "X-CSRF-Token: ${CSRF[$user]}")
  check 200 "$what: reads before" "${as[@]}" "$URL/api/news/KINHTE.TXT"
  change_user "$user" || fail "$what: the users file was not changed"
  check "$want" "$what: writes after" "${as[@]}" -X PUT --data-binary x "$URL/api/news/KINHTE.TXT"
  check "$want" "$what: stops the board after" "${as[@]}" -X POST "$URL/api/run/stop"
done <<'CASES'
gone 401 a removed user
demoted 403 an operator made a viewer
newpw 401 a user with a new password
CASES
check 200 "a user made a viewer still sees" -b "$WORK/jar-demoted" "$URL/api/status"
check 401 "a removed user's session has ended" -b "$WORK/jar-gone" "$URL/api/status"
NEW=$(login newpw other-pw)
[ ${#NEW} = 64 ] || fail "the new password does not log in"
grep -q 'session(s) ended' "$WORK/log" || fail "ended sessions are not logged"

# Log-in failures from one address: five go through, the sixth within the minute is slowed.
for i in 1 2 3 4 5; do
  got=$(curl -s -o /dev/null -w '%{http_code}' -H "Origin: $URL" -d '{"name":"op","password":"wrong"}' "$URL/login")
  [ "$got" = 401 ] || fail "failed log-in $i: status $got"
done
got=$(curl -s -o /dev/null -w '%{http_code}' -H "Origin: $URL" -d '{"name":"op","password":"operator-pw"}' "$URL/login")
[ "$got" = 429 ] || fail "the 6th log-in within a minute went through: status $got"
# The flood slows that name from an address it never logged in from, and not another user
# who logged in from the flooding address before.
got=$(curl -s -o /dev/null -w '%{http_code}' --interface 127.0.0.3 -H "Origin: $URL" \
  -d '{"name":"op","password":"operator-pw"}' "$URL/login")
[ "$got" = 429 ] || fail "a flood against one name did not slow it from another address: status $got"
got=$(curl -s -o /dev/null -w '%{http_code}' -H "Origin: $URL" -d '{"name":"vi","password":"viewer-pw"}' "$URL/login")
[ "$got" = 200 ] || fail "a flood from an address kept out the right password of a user who logged in there: status $got"
grep -q 'log-in failed' "$WORK/log" || fail "failed log-ins are not logged"
grep -q 'wrong\|operator-pw' "$WORK/log" && fail "a password stands in the log"

stop_board

# An idle session expires: a board whose sessions end after 3 s left alone. The wait is the time
# under test, so it is slept (a request would keep the session alive); only a request made after
# it says whether the session ended.
start_board --web-users "$WORK/users" --web-idle 3
OP=$(login op operator-pw)
[ ${#OP} = 64 ] || fail "the log-in before the idle wait gave no CSRF token"
opw=(-b "$WORK/jar-op" -H "Origin: $URL" -H "X-CSRF-Token: $OP")
sleep 4
check 401 "expired session" "${opw[@]}" "$URL/api/status"
stop_board

# Without a users file: loopback, read-only, no log-in; other addresses are refused.
start_board
check 200 "open console: status" "$URL/api/status"
check 403 "open console: write" -H "Origin: $URL" -X PUT --data-binary x "$URL/api/news/NEW.TXT"
check 403 "open console: a foreign Host" -H "Host: evil.example" "$URL/api/status"
stop_board
if (cd "$WORK/board" && timeout 10 "$BUILD/kovane" --headless --clock real --web 0.0.0.0:0 DEMO.CT) >"$WORK/log" 2>&1; then
  fail "bound to every address without a users file"
fi
grep -q 'needs a users file' "$WORK/log" || fail "no reason given: $(cat "$WORK/log")"
chmod 644 "$WORK/users"
if (cd "$WORK/board" && timeout 10 "$BUILD/kovane" --headless --clock real --web 127.0.0.1:0 \
  --web-users "$WORK/users" DEMO.CT) >"$WORK/log" 2>&1; then
  fail "started with a users file others may read"
fi

[ $fails = 0 ] && echo "web security: all passed"
exit $((fails > 0))
