#!/usr/bin/env bash
# The fleet console's page in Debian's chromium (tests/web/fleet.test.mjs, playwright-core and
# axe-core from tests/web's lockfile): a real mosquitto on 127.0.0.1 with TLS and the fleet's
# ACL, three real boards (b1 and b2 in the group tang1, b3 in tang2), fake boards' status with
# markup published under their own logins, and the real kovane-fleet with a content folder and a
# play store on a free loopback port.
# Usage: tests/e2e/fleet_console_browser.sh BUILD_DIR [SCREENSHOT_PREFIX]
set -uo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
SHOT=${2:+$(realpath -m "$2")}
export T; T=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  # The test may have started the broker again: the PID it left is the one to stop.
  [ -f "$T/broker.pid" ] && BROKER_PID=$(cat "$T/broker.pid")
  stop_broker
  rm -rf "$T"
}
trap cleanup EXIT
# shellcheck source=tests/remote_fleet/broker.sh
# (it defines a function `command`: the builtin is not called below)
source "$SRC/tests/remote_fleet/broker.sh"
# shellcheck source=tests/e2e/lib.sh
source "$SRC/tests/e2e/lib.sh"
type -P chromium >/dev/null || { echo "chromium is missing (scripts/deps.sh installs it)"; exit 1; }
[ -x "$B/kovane-fleet" ] || { echo "kovane-fleet is not built in $B"; exit 1; }
if [ ! -d "$SRC/tests/web/node_modules/playwright-core" ] || [ ! -d "$SRC/tests/web/node_modules/axe-core" ]; then
  (cd "$SRC/tests/web" && npm ci --no-audit --no-fund >/dev/null) || { echo "npm ci failed"; exit 1; }
fi

MARKUP='x<img src=x onerror=window.pwned=1>'
make_pki
for b in b1 b2 b3; do add_user "$b" "pw-$b-secret"; done
add_user "$MARKUP" pw-markup-secret
add_user markup-1 pw-markup1-secret
add_operator op-secret
P=$(free_port)
write_broker_conf "$P"
start_broker "$P" || exit 1
echo "$BROKER_PID" >"$T/broker.pid"
CA="cafile $T/pki/ca.crt"
auth() {  # auth NAME PASSWORD: a credentials file of mode 0600
  printf 'username %s\npassword %s\n%s\n' "$1" "$2" "$CA" >"$T/$3.auth"
  chmod 600 "$T/$3.auth"
  echo "$T/$3.auth"
}

# Three boards, a page every 2 s, the demo's news files.
printf '\x03\x00\x14\x00\x0e\x01' >"$T/two.dc"
for b in b1 b2 b3; do
  mkdir "$T/$b"
  cp "$SRC"/demo/*.TXT "$SRC"/demo/DEMO.CT "$T/$b/"
  (cd "$T/$b" && exec "$B/kovane" --headless --clock real --autorun --alert "$T/$b/alert.txt" \
    --mqtt "mqtts://127.0.0.1:$P" --board-id "$b" --mqtt-auth "$(auth "$b" "pw-$b-secret" "$b")" \
    DEMO.CT "$T/two.dc") >"$T/$b.out" 2>"$T/$b.err" &
  PIDS+=($!)
done
B1=${PIDS[0]}

# Boards whose fields hold markup, published under their own logins as any board may: one whose
# very id is markup (the console must take no such id at all) here; the test publishes the one
# whose status fields are markup (markup-1) itself, and takes it away again.
pub_as() {  # pub_as NAME PASSWORD TOPIC PAYLOAD: a retained message under NAME's login
  timeout 10 mosquitto_pub -h 127.0.0.1 -p "$P" --cafile "$T/pki/ca.crt" -u "$1" -P "$2" -r -t "$3" -m "$4" ||
    { echo "cannot publish as $1"; exit 1; }
}
operator_on "$P" op-secret
pub_as "$MARKUP" pw-markup-secret "kovane/$MARKUP/online" 1
pub_as "$MARKUP" pw-markup-secret "kovane/$MARKUP/status" '{"mode":"running","news":"<b>N</b>"}'

printf 'tang1: b1 b2\ntang2: b3\n' >"$T/groups"
# The content folder of the group tang1, as a site has it before its first publish.
mkdir -p "$T/content/tang1"
cp "$SRC"/demo/*.TXT "$SRC"/demo/DEMO.CT "$T/content/tang1/"
printf 'operator-pw\n' | "$B/kovane-passwd" "$T/users" op operator 2>/dev/null
W=$(free_port)
"$B/kovane-fleet" --mqtt "mqtts://127.0.0.1:$P" --mqtt-auth "$(auth dashboard op-secret dashboard)" \
  --web "127.0.0.1:$W" --web-users "$T/users" --groups "$T/groups" --content "$T/content" --db "$T/plays.db" >"$T/fleet.out" 2>"$T/fleet.err" &
PIDS+=($!)
up() { curl -s -o /dev/null "http://127.0.0.1:$W/"; }
wait_until 10 up || { echo "kovane-fleet did not start"; cat "$T/fleet.err"; exit 1; }

timeout 600 node "$SRC/tests/web/fleet.test.mjs" "http://127.0.0.1:$W" "$T" "$P" "$B1" ${SHOT:+"$SHOT"}
status=$?
[ $status -eq 0 ] || { tail -20 "$T/fleet.err"; tail -5 "$T/b1.err"; }
exit $status
