#!/usr/bin/env bash
# The fleet console with real parts: mosquitto on 127.0.0.1 with TLS and the documented ACL (a
# user for each board, one for the console), three real boards (kovane --headless --clock real
# --autorun --mqtt) and kovane-fleet. The boards' logins are held to their own topics; the
# console lists the boards with their mode and news; a group's `next` moves the pages of that
# group alone and an alert to a group shows KHAN CAP on its boards alone, each answer followed;
# each board's thumbnail (160x120) and full picture (640x480) are served as PNGs; an alert's
# preview is drawn by the board's renderer, 640x480, another for another text; a board killed
# is vanished; the broker killed and restarted is said, then reconnected with the table kept; writes without a session, by a viewer, without the CSRF token, from another
# Origin or under another Host are refused and send nothing; the console gone, the boards go on;
# a console started without a groups file commands the group all.
# Usage: bash tests/e2e/fleet_console.sh BUILD_DIR
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
export T; T=$(mktemp -d)
PIDS=()
FLEET_PID=
EVENTS_PID=
cleanup() {
  [ -z "$EVENTS_PID" ] || kill "$EVENTS_PID" 2>/dev/null || true
  [ -z "$FLEET_PID" ] || kill "$FLEET_PID" 2>/dev/null || true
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

# ---- the broker, with the console's ACL lines of docs/fleet.md
make_pki ""
for b in b1 b2 b3; do add_user "$b" "pw-$b-secret"; done
add_user fleet fleet-secret
add_operator op-secret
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

# ---- three boards, each its own folder: three one-page news files, a page time of 60 s, so
# that a page changes only when told to
printf '\x04\x00\x58\x02\x0f\x00' >"$T/slow.dc"
board() {  # board ID: a real board in the background; its PID in PIDS
  local dir=$T/$1 auth_file
  mkdir -p "$dir"
  for n in 1 2 3; do printf 'Tin %s cua %s.\r\n\x1a' "$n" "$1" >"$dir/t$n.txt"; done
  printf 't1.txt\r\nt2.txt\r\nt3.txt' >"$dir/p.ct"
  auth_file=$(auth "$1" "username $1" "password pw-$1-secret" "$CA")
  (cd "$dir" && exec "$B/kovane" --headless --clock real --autorun --alert "$dir/alert.txt" \
    --mqtt "mqtts://127.0.0.1:$P" --board-id "$1" --mqtt-auth "$auth_file" p.ct "$T/slow.dc") \
    >"$T/$1.out" 2>"$T/$1.err" &
  PIDS+=($!)
}
for b in b1 b2 b3; do board "$b"; done
B2_PID=${PIDS[1]}

# ---- the ACL: a board's login speaks and hears for itself only
b1=(-h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u b1 -P pw-b1-secret)
board_up() { retained "kovane/$1/online" | grep -qx 1; }
for b in b1 b2 b3; do wait_until 20 board_up "$b" || bad "$b never came online"; done
[ -z "$(timeout 10 mosquitto_sub "${b1[@]}" -t kovane/b2/status -C 1 -W 2 2>/dev/null || true)" ] ||
  bad "b1's login read b2's status"
sub -t kovane/b2/cmd -C 1 -W 3 >"$T/stolen" 2>/dev/null &
thief=$!
wait_subscribed kovane/b2/cmd 0
timeout 10 mosquitto_pub "${b1[@]}" -t kovane/b2/cmd -m '{"cmd":"stop","id":"stolen"}' || true
wait "$thief" || true
[ ! -s "$T/stolen" ] || bad "b1's login published a command to b2"

# ---- the console
printf 'op-pass\n' | "$B/kovane-passwd" "$T/users" op operator >/dev/null 2>&1
printf 'vi-pass\n' | "$B/kovane-passwd" "$T/users" vi viewer >/dev/null 2>&1
printf '# the fleet\nnorth: b1 b2\nsouth: b3*\n' >"$T/groups"
fleet_auth=$(auth fleet "username fleet" "password fleet-secret" "$CA")
start_fleet() {
  "$B/kovane-fleet" --mqtt "mqtts://127.0.0.1:$P" --mqtt-auth "$fleet_auth" --web 127.0.0.1:0 \
    --web-users "$T/users" --groups "$T/groups" 2>>"$T/fleet.err" &
  FLEET_PID=$!
  listening() { grep -q 'listening on .*(port [0-9]*)' "$T/fleet.err"; }
  wait_until 10 listening || { bad "kovane-fleet did not start: $(cat "$T/fleet.err")"; exit 1; }
  W=$(sed -n 's/.*listening on .*(port \([0-9]*\)).*/\1/p' "$T/fleet.err" | tail -1)
  URL=http://127.0.0.1:$W
}
start_fleet
ORIGIN="Origin: $URL"
login() {  # login NAME PASSWORD JAR: the session's cookie in JAR, its CSRF token printed
  curl -s -c "$3" -H "$ORIGIN" -H 'Content-Type: application/json' \
    -d "{\"name\":\"$1\",\"password\":\"$2\"}" "$URL/login" | jq -r .csrf
}
CSRF=$(login op op-pass "$T/op.jar")
VCSRF=$(login vi vi-pass "$T/vi.jar")
get() { curl -s -b "$T/op.jar" "$URL$1"; }
post() {  # post PATH JSON: as the operator; the answer's body, then its status on a line
  curl -s -w '\n%{http_code}' -b "$T/op.jar" -H "$ORIGIN" -H "X-CSRF-Token: $CSRF" \
    -H 'Content-Type: application/json' -d "$2" "$URL$1"
}
field_of() { get "/api/boards/$1" | jq -r "$2"; }
# The event stream, followed from the start as the page follows it.
curl -sN -b "$T/vi.jar" "$URL/api/events" >"$T/events" &
EVENTS_PID=$!
stream_open() { grep -q '^retry: ' "$T/events"; }
wait_until 10 stream_open || bad "the event stream did not open"
# told EVENT JQ: the stream has told an EVENT whose data JQ holds true of.
told() {
  awk -v want="event: $1" '$0 == want {getline; sub(/^data: /, ""); print}' "$T/events" |
    jq -s -e "any(.[]; $2)" >/dev/null 2>&1
}

all_listed() {
  [ "$(get /api/boards | jq -r '[.[] | select(.online and .mode == "running" and .news != null)
    | .id] | sort | join(",")')" = b1,b2,b3 ]
}
wait_until 20 all_listed || bad "/api/boards does not list the three running boards: $(get /api/boards)"
[ "$(get /api/boards?group=north | jq -r '[.[].id] | join(",")')" = b1,b2 ] ||
  bad "the group filter: $(get /api/boards?group=north)"
[ "$(get /api/groups | jq -c '[.[] | {name, boards}]')" = \
  '[{"name":"all","boards":["b1","b2","b3"]},{"name":"north","boards":["b1","b2"]},{"name":"south","boards":["b3"]}]' ] ||
  bad "/api/groups: $(get /api/groups)"

# ---- the pictures: each board's thumbnail, the full picture on demand, the alert's preview
fetched() {  # fetched PATH FILE: as the operator; the status printed
  curl -s -o "$2" -w '%{http_code}' -b "$T/op.jar" "$URL$1"
}
has_thumbnail() { [ "$(field_of "$1" .screen_at)" != null ]; }
for b in b1 b2 b3; do
  wait_until 20 has_thumbnail "$b" || bad "$b published no thumbnail: $(get "/api/boards/$b")"
  status=$(fetched "/api/boards/$b/screen.png" "$T/$b-screen.png")
  [ "$status" = 200 ] && [ "$(png_size "$T/$b-screen.png")" = 160x120 ] ||
    bad "$b's screen.png: $status, $(png_size "$T/$b-screen.png")"
done
status=$(fetched /api/boards/b1/picture.png "$T/b1-picture.png")
[ "$status" = 200 ] && [ "$(png_size "$T/b1-picture.png")" = 640x480 ] ||
  bad "b1's picture.png: $status, $(png_size "$T/b1-picture.png")"
[ "$(fetched /api/boards/nobody/picture.png /dev/null)" = 404 ] || bad "a board never seen has a picture"
preview() {  # preview TEXT FILE: the alert's preview of TEXT drawn; its first page in FILE
  curl -s -b "$T/op.jar" -H "$ORIGIN" -H "X-CSRF-Token: $CSRF" -H 'Content-Type: text/plain' \
    --data-binary "$1" "$URL/api/alert/preview?board=b1" >"$2.json"
  fetched /api/alert/preview.png "$2" >/dev/null
}
preview "Bão số 3 vào bờ" "$T/alert-1.png"
preview "Nước lên, mời sơ tán" "$T/alert-2.png"
[ "$(jq -r .pages "$T/alert-1.png.json")" = 1 ] || bad "the alert's preview: $(cat "$T/alert-1.png.json")"
[ "$(png_size "$T/alert-1.png")" = 640x480 ] && [ "$(png_size "$T/alert-2.png")" = 640x480 ] ||
  bad "the alert's previews are not 640x480 PNGs: $(png_size "$T/alert-1.png"), $(png_size "$T/alert-2.png")"
cmp -s "$T/alert-1.png" "$T/alert-2.png" && bad "two alerts' texts drew the same preview"

# ---- a group's next moves the pages of that group alone
for b in b1 b2 b3; do eval "shown_$b=$(field_of "$b" .status.pages_shown)"; done
answer=$(post /api/groups/north/cmd '{"command":"next"}')
[ "$(tail -1 <<<"$answer")" = 202 ] || bad "the group command was not taken: $answer"
[ "$(head -1 <<<"$answer" | jq -r '.boards | join(",")')" = b1,b2 ] || bad "next went to: $answer"
cid=$(head -1 <<<"$answer" | jq -r .command)
answered() { [ "$(get "/api/commands/$cid" | jq -r '[.boards[].answer] | join(",")')" = ok,ok ]; }
wait_until 10 answered || bad "the answers to $cid: $(get "/api/commands/$cid")"
for b in b1 b2; do
  wait_until 5 told reply ".command == \"$cid\" and .board == \"$b\" and .answer == \"ok\"" ||
    bad "the stream did not tell of $b's answer to $cid"
done
moved() { [ "$(field_of "$1" .status.pages_shown)" -gt "$2" ]; }
# shellcheck disable=SC2154  # set by the eval above
{
  wait_until 10 moved b1 "$shown_b1" || bad "b1 did not turn its page"
  wait_until 10 moved b2 "$shown_b2" || bad "b2 did not turn its page"
  moved b3 "$shown_b3" && bad "b3, outside the group, turned its page"
}

# ---- an alert to a group: KHAN CAP on its boards alone. An alert takes the screen at the end
# of the page shown: a next ends it at once.
answer=$(post /api/groups/south/cmd '{"command":"alert","text":"Bão số 3 <b>vào bờ</b>"}')
[ "$(head -1 <<<"$answer" | jq -r '.boards | join(",")')" = b3 ] || bad "the alert went to: $answer"
cid=$(head -1 <<<"$answer" | jq -r .command)
alert_taken() { [ "$(get "/api/commands/$cid" | jq -r '.boards[0].answer')" = ok ]; }
wait_until 10 alert_taken || bad "b3 did not take the alert: $(get "/api/commands/$cid")"
post /api/groups/south/cmd '{"command":"next"}' >/dev/null
alerted() { [ "$(field_of "$1" .news)" = "KHAN CAP" ]; }
wait_until 10 alerted b3 || bad "b3 does not show KHAN CAP: $(get /api/boards/b3)"
wait_until 5 told board '.id == "b3" and .news == "KHAN CAP"' ||
  bad "the stream did not tell of b3's alert"
for b in b1 b2; do alerted "$b" && bad "$b, outside the group, shows KHAN CAP"; done
post /api/boards/b3/cmd '{"command":"alert-off"}' >/dev/null
post /api/boards/b3/cmd '{"command":"next"}' >/dev/null
not_alerted() { ! alerted "$1"; }
wait_until 10 not_alerted b3 || bad "b3 still shows KHAN CAP after alert-off"

# ---- refused writes send nothing
sent_before=$(curl -s "$URL/metrics" | awk '/^kovane_fleet_commands_total/ {n += $2} END {print n}')
refused() {  # refused WANT HEADERS...: a next to all with these headers is answered WANT
  local want=$1; shift
  local got
  got=$(curl -s -o /dev/null -w '%{http_code}' "$@" -H 'Content-Type: application/json' \
    -d '{"command":"next"}' "$URL/api/groups/all/cmd")
  [ "$got" = "$want" ] || bad "a write with $* answered $got, not $want"
}
refused 401 -H "$ORIGIN"
refused 403 -b "$T/vi.jar" -H "$ORIGIN" -H "X-CSRF-Token: $VCSRF"
refused 403 -b "$T/op.jar" -H "$ORIGIN"
refused 403 -b "$T/op.jar" -H "$ORIGIN" -H "X-CSRF-Token: $VCSRF"
refused 403 -b "$T/op.jar" -H 'Origin: http://evil.example' -H "X-CSRF-Token: $CSRF"
refused 403 -b "$T/op.jar" -H 'Host: evil.example' -H 'Origin: http://evil.example' \
  -H "X-CSRF-Token: $CSRF"
sent_after=$(curl -s "$URL/metrics" | awk '/^kovane_fleet_commands_total/ {n += $2} END {print n}')
[ "$sent_before" = "$sent_after" ] || bad "a refused write sent a command ($sent_before, then $sent_after)"

# ---- a board killed is vanished
kill -9 "$B2_PID"
wait "$B2_PID" 2>/dev/null || true
vanished() { [ "$(field_of b2 .state)" = vanished ] && [ "$(field_of b2 .health)" = offline ]; }
wait_until 10 vanished || bad "b2 killed is not vanished: $(get /api/boards/b2)"
[ "$(get /api/boards | jq -r '.[0].id')" = b2 ] || bad "the offline board is not listed first"

# ---- the broker killed and restarted: said, kept, reconnected
stop_broker
broker_down() { [ "$(get /api/fleet | jq -r .broker.connected)" = false ]; }
wait_until 10 broker_down || bad "/api/fleet does not say the broker is gone: $(get /api/fleet)"
wait_until 5 told broker '.connected == false and .last_error == "lost"' ||
  bad "the stream did not tell of the broker's loss"
[ "$(get /api/boards | jq -r '[.[].id] | sort | join(",")')" = b1,b2,b3 ] ||
  bad "the table was not kept while the broker is gone"
start_broker "$P"
broker_up() { [ "$(get /api/fleet | jq -r .broker.connected)" = true ]; }
wait_until 30 broker_up || bad "the console did not reconnect: $(get /api/fleet)"
# The boards come back in their own time (the broker kept no session of theirs).
wait_until 30 board_up b1 || bad "b1 did not come back to the broker"
curl -s "$URL/metrics" | grep -qx 'kovane_fleet_broker_reconnects_total 1' ||
  bad "the reconnection is not counted: $(curl -s "$URL/metrics" | grep reconnects)"
answer=$(post /api/boards/b1/cmd '{"command":"next"}')
cid=$(head -1 <<<"$answer" | jq -r .command)
b1_ok() { [ "$(get "/api/commands/$cid" | jq -r '.boards[0].answer')" = ok ]; }
wait_until 20 b1_ok || bad "after the broker came back, b1 did not answer: $(get "/api/commands/$cid")"

wait_until 5 told broker '.connected == true' || bad "the stream did not tell of the broker's return"

# ---- the console gone, the boards go on: they take commands straight from the broker
kill "$FLEET_PID"
wait "$FLEET_PID" || bad "kovane-fleet did not stop cleanly on SIGTERM"
FLEET_PID=
for p in "${PIDS[0]}" "${PIDS[2]}"; do kill -0 "$p" || bad "a board ended with the console"; done
replies=$(command kovane/b1/cmd '{"cmd":"next","id":"direct"}' 1)
grep -q '"ok":true' <<<"$replies" || bad "b1 does not answer once the console is gone: $replies"

# ---- a console without a groups file: the group all alone, and its commands reach the boards
# (the log emptied first: the wait below must not find the earlier console's line)
: >"$T/fleet.err"
"$B/kovane-fleet" --mqtt "mqtts://127.0.0.1:$P" --mqtt-auth "$fleet_auth" --web 127.0.0.1:0 \
  --web-users "$T/users" 2>"$T/fleet.err" &
FLEET_PID=$!
wait_until 10 listening || { bad "kovane-fleet without --groups did not start: $(cat "$T/fleet.err")"; exit 1; }
W=$(sed -n 's/.*listening on .*(port \([0-9]*\)).*/\1/p' "$T/fleet.err" | tail -1)
URL=http://127.0.0.1:$W
ORIGIN="Origin: $URL"
CSRF=$(login op op-pass "$T/op.jar")
# b2 is not among them: the broker restarted since it was killed, and kept nothing of it.
seen_again() { [ "$(get /api/groups | jq -c '[.[] | {name, boards}]')" = '[{"name":"all","boards":["b1","b3"]}]' ]; }
wait_until 10 seen_again || bad "/api/groups without a groups file: $(get /api/groups)"
answer=$(post /api/groups/all/cmd '{"command":"next"}')
[ "$(tail -1 <<<"$answer")" = 202 ] || bad "the group all was not commanded: $answer"
cid=$(head -1 <<<"$answer" | jq -r .command)
live_answered() { [ "$(get "/api/commands/$cid" | jq -r '[.boards[] | .id + " " + .answer] | join(",")')" = "b1 ok,b3 ok" ]; }
wait_until 10 live_answered || bad "the group all's answers: $(get "/api/commands/$cid")"

if [ "$fail" -ne 0 ]; then
  echo "--- fleet.err"; cat "$T/fleet.err"
  exit 1
fi
echo "fleet console: all checks passed"
