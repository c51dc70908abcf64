#!/usr/bin/env bash
# Proof of play for the fleet, with real parts: a real mosquitto on 127.0.0.1 with TLS and the
# fleet's ACL (the console's lines of docs/fleet.md), two real boards (kovane --headless
# --clock real --autorun --journal) publishing every page that ends, and the real kovane-fleet
# keeping them in its SQLite store (--db). The console is killed outright mid-run and started
# again on the same file; once the boards are stopped, its report counts exactly the pages each
# board's own journal holds: nothing lost while it was gone, nothing counted twice, not even a
# copy a board sends again; an entry for another board refused. The report as CSV; a viewer's
# session needed; a file that is no play store refused at the start and left as it was.
# Usage: bash tests/e2e/fleet_console_plays.sh BUILD_DIR
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
export T; T=$(mktemp -d)
PIDS=()
FLEET_PID=
cleanup() {
  for p in "${PIDS[@]}" $FLEET_PID; do kill "$p" 2>/dev/null || true; done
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
add_user b1 pw-one-secret
add_user b2 pw-two-secret
add_operator op-secret
add_user fleet fleet-secret
P=$(free_port)
write_broker_conf "$P"
cat >>"$T/acl" <<'ACL'
# The fleet console reads every board and commands any of them; nothing else.
user fleet
topic read kovane/#
topic write kovane/+/cmd
ACL
start_broker "$P"
operator_on "$P" op-secret
CA="cafile $T/pki/ca.crt"

# ---- two boards, a page a second each, three one-page news files
printf '\x04\x00\x0a\x00\x0f\x00' >"$T/one.dc"
mkdir -p "$T/d"
for n in 1 2 3; do printf 'Tin %s: mot trang.\r\n\x1a' "$n" >"$T/d/T$n.TXT"; done
printf 'T1.TXT\r\nT2.TXT\r\nT3.TXT' >"$T/d/P.CT"
for b in b1 b2; do
  pw='pw-one-secret'; [ "$b" = b2 ] && pw='pw-two-secret'
  a=$(auth "$b" "username $b" "password $pw" "$CA")
  (cd "$T/d" && exec "$B/kovane" --headless --clock real --autorun --journal "$T/$b.journal" \
    --mqtt "mqtts://127.0.0.1:$P" --board-id "$b" --mqtt-auth "$a" P.CT "$T/one.dc") \
    >"$T/$b.out" 2>"$T/$b.err" &
  PIDS+=($!)
done

# ---- the console: its own login, a viewer of its web console
FA=$(auth fleet "username fleet" "password fleet-secret" "$CA")
printf 'viewer-pw\n' | "$B/kovane-passwd" "$T/users" vi viewer 2>/dev/null || bad "kovane-passwd"
W=$(free_port)
URL=http://127.0.0.1:$W
start_fleet() {
  "$B/kovane-fleet" --mqtt "mqtts://127.0.0.1:$P" --mqtt-auth "$FA" --web "127.0.0.1:$W" \
    --web-users "$T/users" --db "$T/plays.db" >>"$T/fleet.out" 2>>"$T/fleet.err" &
  FLEET_PID=$!
  wait_until 10 curl -sf -o /dev/null "$URL/" || bad "kovane-fleet does not answer: $(cat "$T/fleet.err")"
  TOKEN=$(curl -s -c "$T/jar" -H "Origin: $URL" -H 'Content-Type: application/json' \
    -d '{"name":"vi","password":"viewer-pw"}' "$URL/login" | sed -n 's/.*"csrf":"\([0-9a-f]*\)".*/\1/p')
  [ ${#TOKEN} = 64 ] || bad "no log-in to the console"
}
# plays QUERY: the report's body in the viewer's session.
plays() { curl -s -b "$T/jar" "$URL/api/plays?$1"; }
# counted BOARD: the pages the console's report holds for the board, yesterday to tomorrow
# (the boards' clock is this machine's: a run over midnight is in the span too).
counted() { plays "by=board&board=$1&from=$FROM&to=$TO" | field pages; }
journal_pages() { local n; n=$(grep -c '"time"' "$T/$1.journal" 2>/dev/null) || true; echo "${n:-0}"; }
FROM=$(date +%Y-%m-%d -d yesterday)
TO=$(date +%Y-%m-%d -d tomorrow)
more_than() { local n; n=$(counted "$1"); [ "${n:-0}" -gt "$2" ]; }
journal_more_than() { [ "$(journal_pages "$1")" -gt "$2" ]; }

# A file that is no play store stops the start, with its reason, and is left as it was.
printf 'not a database\n' >"$T/notes.db"
if "$B/kovane-fleet" --mqtt "mqtts://127.0.0.1:$P" --mqtt-auth "$FA" --web 127.0.0.1:0 \
  --web-users "$T/users" --db "$T/notes.db" 2>"$T/refused.err"; then
  bad "kovane-fleet started on a text file as its store"
fi
grep -q "notes.db: not an SQLite database" "$T/refused.err" || bad "refused store: $(cat "$T/refused.err")"
[ "$(cat "$T/notes.db")" = 'not a database' ] || bad "the refused store was changed"

start_fleet
wait_until 20 more_than b1 2 || bad "no pages of b1 counted: $(plays by=board) $(cat "$T/fleet.err")"
wait_until 10 more_than b2 2 || bad "no pages of b2 counted: $(plays by=board)"

# ---- the console killed outright while the boards go on; pages end meanwhile; back again
kill -9 "$FLEET_PID"
wait "$FLEET_PID" 2>/dev/null || true
FLEET_PID=
gone_at=$(journal_pages b1)
wait_until 15 journal_more_than b1 $((gone_at + 3)) || bad "b1 showed no pages while the console was gone"
start_fleet

# ---- the boards stopped: every page that ended is in the journal and was published
r=$(command kovane/all/cmd '{"cmd":"stop","id":"s1"}' 2 | sort)
case $r in *'"board":"b1"'*'"ok":true'*) ;; *) bad "b1 did not stop: $r" ;; esac
case $r in *'"board":"b2"'*'"ok":true'*) ;; *) bad "b2 did not stop: $r" ;; esac
# At the menu, the page the stop ended is written and published.
at_menu() { [ "$(retained "kovane/$1/status" | field mode | tr -d '"')" = menu ]; }
for b in b1 b2; do wait_until 10 at_menu "$b" || bad "$b is not at the menu after stop"; done
matches() { [ "$(counted "$1")" = "$(journal_pages "$1")" ]; }
for b in b1 b2; do
  wait_until 15 matches "$b" ||
    bad "$b: the report counts $(counted "$b") pages, its journal holds $(journal_pages "$b")"
done
[ "$(counted b1)" -gt "$((gone_at + 3))" ] || bad "b1: too few pages counted ($(counted b1))"
metrics=$(curl -s "$URL/metrics")
grep -q '^kovane_fleet_played_total [0-9]' <<<"$metrics" || bad "no played count on /metrics: $metrics"

# ---- the shown time is the journal's, the days are the boards', the CSV its rows
journal_ms() { sed -n 's/.*"shown_ms":\([0-9]*\).*/\1/p' "$T/b1.journal" | awk '{s += $1} END {print s}'; }
report_ms() { plays "by=board&board=b1&from=$FROM&to=$TO" | field shown_ms; }
same_ms() { [ "$(report_ms)" = "$(journal_ms)" ]; }
wait_until 5 same_ms || bad "b1's shown time: report $(report_ms) ms, journal $(journal_ms) ms"
days=$(plays "by=day&board=b1&from=$FROM&to=$TO" | grep -o '"day":"[0-9-]*"' | sort -u | tr -d '"' | sed 's/day://')
want_days=$(sed -n 's/.*"time":"\([0-9-]*\) .*/\1/p' "$T/b1.journal" | sort -u)
[ "$days" = "$want_days" ] || bad "b1's days: report $days, journal $want_days"
csv=$(curl -s -b "$T/jar" -D "$T/csv.head" "$URL/api/plays?by=file&from=$FROM&to=$TO&format=csv")
[ "$(head -1 <<<"$csv")" = $'file,pages,shown_ms\r' ] || bad "CSV header: $(head -1 <<<"$csv" | od -c | head -2)"
files=$(tail -n +2 <<<"$csv" | cut -d, -f1 | tr -d '\r' | paste -sd' ')
[ "$files" = "T1.TXT T2.TXT T3.TXT" ] || bad "CSV rows: $csv"
grep -qi '^content-type: text/csv' "$T/csv.head" || bad "CSV type: $(cat "$T/csv.head")"
grep -qi 'attachment; filename="plays-file-' "$T/csv.head" || bad "CSV name: $(cat "$T/csv.head")"
code=$(curl -s -o /dev/null -w '%{http_code}' "$URL/api/plays?by=board")
[ "$code" = 401 ] || bad "a report without a session: $code"
code=$(curl -s -o "$T/refused" -w '%{http_code}' -b "$T/jar" "$URL/api/plays?by=week")
if [ "$code" != 400 ] || ! grep -q '"error":"bad_request"' "$T/refused"; then
  bad "by=week: $code $(cat "$T/refused")"
fi

# ---- untrusted: a copy of b1's first entry, sent again under b1's own login, is dropped; an
# entry naming another board than its topic is refused; both are counted, nothing stored.
metric() { curl -s "$URL/metrics" | sed -n "s/^$1 //p"; }
dups=$(metric kovane_fleet_played_duplicates_total)
others=$(metric 'kovane_fleet_played_refused_total{reason="other_board"}')
started=$(retained kovane/b1/status | field started)
first=$(head -1 "$T/b1.journal")
as_b1() {
  timeout 10 mosquitto_pub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u b1 -P pw-one-secret \
    -q 1 -t kovane/b1/played -m "$1"
}
as_b1 "{\"board\":\"b1\",\"seq\":1,\"started\":$started,${first#\{}" || bad "the copy was not sent"
as_b1 "{\"board\":\"b2\",\"seq\":900,\"started\":$started,${first#\{}" || bad "the stray was not sent"
grown() { [ "$(metric "$1")" -gt "$2" ]; }
wait_until 10 grown kovane_fleet_played_duplicates_total "$dups" || bad "the copy was not dropped as a duplicate"
wait_until 10 grown 'kovane_fleet_played_refused_total{reason="other_board"}' "$others" ||
  bad "the entry for another board was not refused"

# Still so after all that: no late copy counted again.
for b in b1 b2; do matches "$b" || bad "$b: $(counted "$b") counted at the end, journal $(journal_pages "$b")"; done

kill "$FLEET_PID"
wait "$FLEET_PID" 2>/dev/null || bad "kovane-fleet did not stop cleanly: $(tail -3 "$T/fleet.err")"
FLEET_PID=
[ $fail = 0 ] && echo "fleet_console_plays: ok"
exit $fail
