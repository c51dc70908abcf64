#!/usr/bin/env bash
# The web console in Debian's chromium (playwright-core from tests/web's lockfile) against the
# real board: kovane headless on the real clock, on a copy of the demo, on a free loopback port.
# Usage: tests/e2e/web_browser.sh BUILD_DIR [SCREENSHOT.png]
set -uo pipefail
# shellcheck source=tests/web/board.sh
source "$(dirname "$0")/../web/board.sh"
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
SHOT=${2:+$(realpath -m "$2")}
WORK=$(mktemp -d)
PID=
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
command -v chromium >/dev/null || { echo "chromium is missing (scripts/deps.sh installs it)"; exit 1; }
if [ ! -d "$SRC/tests/web/node_modules/playwright-core" ]; then
  (cd "$SRC/tests/web" && npm ci --no-audit --no-fund >/dev/null) || { echo "npm ci failed"; exit 1; }
fi
mkdir "$WORK/board"
cp "$SRC"/demo/*.TXT "$SRC"/demo/DEMO.CT "$WORK/board/"
printf 'operator-pw\n' | "$BUILD/kovane-passwd" "$WORK/users" op operator 2>/dev/null
# No settings file: the start-up settings' page time of 3.5 s.
(cd "$WORK/board" && exec "$BUILD/kovane" --headless --clock real --autorun --web 127.0.0.1:0 \
  --web-users "$WORK/users" --journal "$WORK/journal.jsonl" DEMO.CT) >"$WORK/log" 2>&1 &
PID=$!
PORT=$(console_port "$WORK/log")
[ -n "$PORT" ] || { echo "the board did not start"; cat "$WORK/log"; exit 1; }
timeout 180 node "$SRC/tests/web/console.test.mjs" "http://127.0.0.1:$PORT" ${SHOT:+"$SHOT"}
status=$?
# A page's line is written when the page ends (with how long it stood): the page of MOI.TXT
# may still be up.
for _ in $(seq 100); do grep -q '"news":"MOI.TXT"' "$WORK/journal.jsonl" && break; sleep 0.1; done
grep -q '"news":"MOI.TXT"' "$WORK/journal.jsonl" || { echo "FAIL: the journal has no page of MOI.TXT"; status=1; }
# The editor's default save ends the last page with byte 26.
[ "$(tail -c 1 "$WORK/board/MOI.TXT" | od -An -tx1 | tr -d ' ')" = 1a ] ||
  { echo "FAIL: MOI.TXT does not end with a page end: $(od -c "$WORK/board/MOI.TXT" | tail -3)"; status=1; }
exit $status
