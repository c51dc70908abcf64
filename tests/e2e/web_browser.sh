#!/usr/bin/env bash
# The web console in Debian's chromium (playwright-core and axe-core from tests/web's lockfile)
# against the real board: kovane headless on the real clock, on a copy of the demo with a
# schedule, an alert file and a journal that already holds a day of 1,200 pages, on a free
# loopback port; and a second board whose console has no users file (loopback, read-only).
# Usage: tests/e2e/web_browser.sh BUILD_DIR [SCREENSHOT_PREFIX]
# (the screenshots are SCREENSHOT_PREFIX-desktop.png and SCREENSHOT_PREFIX-phone.png)
set -uo pipefail
# shellcheck source=tests/web/board.sh
source "$(dirname "$0")/../web/board.sh"
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
SHOT=${2:+$(realpath -m "$2")}
WORK=$(mktemp -d)
PID=
OPEN_PID=
cleanup() {
  [ -n "$PID" ] && kill -CONT "$PID" 2>/dev/null && kill "$PID" 2>/dev/null
  [ -n "$OPEN_PID" ] && kill "$OPEN_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
command -v chromium >/dev/null || { echo "chromium is missing (scripts/deps.sh installs it)"; exit 1; }
if [ ! -d "$SRC/tests/web/node_modules/playwright-core" ] || [ ! -d "$SRC/tests/web/node_modules/axe-core" ]; then
  (cd "$SRC/tests/web" && npm ci --no-audit --no-fund >/dev/null) || { echo "npm ci failed"; exit 1; }
fi
mkdir "$WORK/board"
cp "$SRC"/demo/*.TXT "$SRC"/demo/DEMO.CT "$SRC"/demo/DEMO.DC "$WORK/board/"
printf 'operator-pw\n' | "$BUILD/kovane-passwd" "$WORK/users" op operator 2>/dev/null
printf 'viewer-pw\n' | "$BUILD/kovane-passwd" "$WORK/users" viewer viewer 2>/dev/null
printf 'default DEMO.CT\n' >"$WORK/board.sched"
# 2026-03-02: 1,200 pages of two news files by turns, more than one answer of the journal holds.
awk 'BEGIN { for (i = 0; i < 1200; i++)
  printf "{\"time\":\"2026-03-02 %02d:%02d:%02d\",\"programme\":\"DEMO.CT\",\"news\":\"%s\",\"page\":%d,\"shown_ms\":3600,\"words\":\"Tin cũ %d\"}\n",
    i / 3600, int(i / 60) % 60, i % 60, (i % 2 ? "THOITIET.TXT" : "KINHTE.TXT"), i + 1, i }' >"$WORK/journal.jsonl"
# No settings file: the start-up settings' page time of 3.5 s.
(cd "$WORK/board" && exec "$BUILD/kovane" --headless --clock real --autorun --web 127.0.0.1:0 \
  --web-users "$WORK/users" --journal "$WORK/journal.jsonl" --schedule "$WORK/board.sched" \
  --alert "$WORK/alert.txt" DEMO.CT) >"$WORK/log" 2>&1 &
PID=$!
PORT=$(console_port "$WORK/log")
[ -n "$PORT" ] || { echo "the board did not start"; cat "$WORK/log"; exit 1; }
mkdir "$WORK/open"
cp "$SRC"/demo/*.TXT "$SRC"/demo/DEMO.CT "$WORK/open/"
(cd "$WORK/open" && exec "$BUILD/kovane" --headless --clock real --autorun --web 127.0.0.1:0 \
  DEMO.CT) >"$WORK/open.log" 2>&1 &
OPEN_PID=$!
OPEN_PORT=$(console_port "$WORK/open.log")
[ -n "$OPEN_PORT" ] || { echo "the open board did not start"; cat "$WORK/open.log"; exit 1; }
KOVANE_OPEN_CONSOLE="http://127.0.0.1:$OPEN_PORT" timeout 600 node "$SRC/tests/web/console.test.mjs" \
  "http://127.0.0.1:$PORT" "$PID" "$BUILD" ${SHOT:+"$SHOT"}
status=$?
if [ $status -ne 0 ]; then
  tail -20 "$WORK/log"
  kill -0 "$OPEN_PID" 2>/dev/null || echo "the open board has ended"
  tail -5 "$WORK/open.log"
fi
exit $status
