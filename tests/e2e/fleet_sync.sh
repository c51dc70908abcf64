#!/usr/bin/env bash
# kovane-sync against a real rsync daemon on 127.0.0.1: a new release appears and `current`
# switches to it, two releases are kept, nothing new makes no release, and a server that is
# gone, empty, or cut off in the middle of a transfer leaves the last good copy in use.
# Usage: bash tests/e2e/fleet_sync.sh BUILD_DIR
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
SYNC=$SRC/contrib/kovane-sync
export T; T=$(mktemp -d)
DAEMON_PID=
SYNC_PID=
cleanup() {
  [ -z "$SYNC_PID" ] || kill -9 -- "-$SYNC_PID" 2>/dev/null || true
  [ -z "$DAEMON_PID" ] || kill "$DAEMON_PID" 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT
# shellcheck source=tests/remote_fleet/broker.sh
source "$SRC/tests/remote_fleet/broker.sh"  # free_port
fail=0
bad() { echo "FAIL: $*"; fail=1; }

P=$(free_port)
mkdir -p "$T/server/hall-1" "$T/board"
RSYNC_PORT=$P
rsync_config
URL=rsync://127.0.0.1:$P/boards/hall-1
D=$T/board
sync_now() { "$SYNC" --timeout 5 "$URL" "$D" 2>>"$T/sync.log"; }
releases() { find "$D/releases" -mindepth 1 -maxdepth 1 -type d | wc -l; }
shows() { cat "$D/current/NEWS1.TXT" 2>/dev/null || echo "(nothing)"; }

start_daemon
printf 'NEWS1.TXT\r\n' >"$T/server/hall-1/BANTIN.PRG"
echo "one" >"$T/server/hall-1/NEWS1.TXT"

# First pull: a release, and the programme read through `current`.
sync_now || bad "first pull failed: $(cat "$T/sync.log")"
[ -L "$D/current" ] || bad "current is not a symlink"
[ "$(shows)" = one ] || bad "first release shows $(shows)"
[ -f "$D/current/BANTIN.PRG" ] || bad "no programme in the release"
first=$(readlink "$D/current")
# Nothing new: no release is made.
sync_now || bad "second pull failed"
[ "$(releases)" = 1 ] && [ "$(readlink "$D/current")" = "$first" ] || bad "an unchanged server made a release"

# New content: a new release in use, the previous one kept; a third keeps only two.
echo "two two" >"$T/server/hall-1/NEWS1.TXT"
sync_now || bad "pull of two failed"
[ "$(shows)" = "two two" ] || bad "second release shows $(shows)"
[ "$(releases)" = 2 ] && [ -d "$D/$first" ] || bad "previous release not kept"
echo "three three three" >"$T/server/hall-1/NEWS1.TXT"
rm "$T/server/hall-1/BANTIN.PRG"
sync_now || bad "pull of three failed"
[ "$(shows)" = "three three three" ] || bad "third release shows $(shows)"
[ ! -e "$D/current/BANTIN.PRG" ] || bad "a file removed on the server stayed in the release"
[ "$(releases)" = 2 ] && [ ! -d "$D/$first" ] || bad "$(releases) releases kept (want 2, the oldest gone)"
good=$(readlink "$D/current")

# The server gone: the pull fails, the last good copy stays in use, no half folder is left.
stop_daemon
echo "four four four four" >"$T/server/hall-1/NEWS1.TXT"
sync_now && bad "a pull from a stopped server succeeded"
[ "$(readlink "$D/current")" = "$good" ] && [ "$(shows)" = "three three three" ] || bad "server gone: shows $(shows)"
[ -z "$(find "$D/releases" -name '.partial-*')" ] || bad "a failed pull left a partial folder"
grep -q 'still showing the last good copy' "$T/sync.log" || bad "no message for the failed pull"

# An empty folder on the server is not taken for content.
start_daemon
mkdir -p "$T/server/empty"
"$SYNC" --timeout 5 "rsync://127.0.0.1:$P/boards/empty" "$D" 2>>"$T/sync.log" && bad "an empty pull succeeded"
[ "$(shows)" = "three three three" ] || bad "an empty pull replaced the content"

# A transfer killed half way: `current` never points at the half folder, the next pull finishes.
head -c 3000000 /dev/urandom >"$T/server/hall-1/VIDEO.BIN"
# In a process group of its own, so that the kill takes rsync's own children too.
setsid "$SYNC" --timeout 5 --rsync-opt --bwlimit=500 "$URL" "$D" 2>>"$T/sync.log" &
SYNC_PID=$!
for _ in $(seq 100); do
  [ -n "$(find "$D/releases" -path '*/.partial-*/*' -name '*VIDEO*' 2>/dev/null)" ] && break
  sleep 0.05
done
[ -n "$(find "$D/releases" -path '*/.partial-*/*' -name '*VIDEO*')" ] || bad "the slow transfer never started"
kill -9 -- "-$SYNC_PID"; wait "$SYNC_PID" 2>/dev/null || true
for _ in $(seq 100); do pgrep -g "$SYNC_PID" >/dev/null || break; sleep 0.05; done
SYNC_PID=
[ "$(readlink "$D/current")" = "$good" ] && [ "$(shows)" = "three three three" ] || bad "after the kill: shows $(shows)"
[ ! -e "$D/current/VIDEO.BIN" ] || bad "the half transfer is in use"
sync_now || bad "the pull after the kill failed: $(tail -3 "$T/sync.log")"
[ "$(shows)" = "four four four four" ] && cmp -s "$D/current/VIDEO.BIN" "$T/server/hall-1/VIDEO.BIN" || bad "the pull after the kill is not whole"
[ -z "$(find "$D/releases" -name '.partial-*')" ] || bad "the half folder was not cleaned up"
[ "$(releases)" = 2 ] || bad "$(releases) releases after the kill"

# A `current` that is a plain folder is left alone with a message, not replaced.
mkdir -p "$T/other/current"
"$SYNC" "$URL" "$T/other" 2>"$T/other.log" && bad "a plain current folder was replaced"
grep -q 'is not a symlink' "$T/other.log" || bad "plain current message: $(cat "$T/other.log")"

[ "$fail" = 0 ] && echo "fleet sync: all passed" || cat "$T/sync.log"
exit "$fail"
