#!/usr/bin/env bash
# The web console in Debian's chromium (playwright-core from tests/web's lockfile) against the
# fake board on a free loopback port. Usage: tests/web_browser.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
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
"$BUILD/kovane-webdemo" --folder "$WORK/board" --users "$WORK/users" --journal "$WORK/journal.jsonl" \
  --page-ms 700 --port-file "$WORK/port" >"$WORK/log" 2>&1 &
PID=$!
for _ in $(seq 50); do [ -s "$WORK/port" ] && break; sleep 0.1; done
[ -s "$WORK/port" ] || { echo "the fake board did not start"; cat "$WORK/log"; exit 1; }
timeout 120 node "$SRC/tests/web/console.test.mjs" "http://127.0.0.1:$(cat "$WORK/port")"
