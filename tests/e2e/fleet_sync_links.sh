#!/usr/bin/env bash
# kovane-sync against a real rsync daemon on 127.0.0.1 serving a board's folder that holds links
# out of itself (to a secret of the board's machine, to /etc, to the folder of another board):
# none of them reaches the release, the log names each, and links within the release still
# work. A transfer that lets such a link through (an rsync fooled by a chain of links) still
# leaves none in the release.
# Usage: bash tests/e2e/fleet_sync_links.sh BUILD_DIR
set -euo pipefail
SRC=$(cd "$(dirname "$0")/../.." && pwd)
SYNC=$SRC/contrib/kovane-sync
export T; T=$(mktemp -d)
DAEMON_PID=
cleanup() {
  [ -z "$DAEMON_PID" ] || kill "$DAEMON_PID" 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT
# shellcheck source=tests/remote_fleet/broker.sh
source "$SRC/tests/remote_fleet/broker.sh"  # free_port, the rsync daemon
fail=0
bad() { echo "FAIL: $*"; fail=1; }

RSYNC_PORT=$(free_port)
rsync_config
S=$T/server/hall-1
mkdir -p "$S/sub" "$T/server/hall-2" "$T/board" "$T/etc-kovane"
echo "board password" >"$T/etc-kovane/mqtt.auth"
echo "hall-2's news" >"$T/server/hall-2/NEWS1.TXT"
echo "one" >"$S/NEWS1.TXT"
printf 'NEWS1.TXT\r\nALIAS.TXT\r\n' >"$S/BANTIN.PRG"
# Out of the release: absolute links, a relative one climbing out, one into another board's folder.
ln -s "$T/etc-kovane/mqtt.auth" "$S/LEAK.TXT"
ln -s /etc/passwd "$S/PASSWD.TXT"
ln -s /etc "$S/etc"
ln -s ../hall-2/NEWS1.TXT "$S/OTHER.TXT"
ln -s ../../etc-kovane/mqtt.auth "$S/sub/UP2.TXT"
# Within the release: kept, and they still lead to their file.
ln -s NEWS1.TXT "$S/ALIAS.TXT"
ln -s ../NEWS1.TXT "$S/sub/UP.TXT"
ln -s sub "$S/folder"
OUT=(LEAK.TXT PASSWD.TXT etc OTHER.TXT sub/UP2.TXT)

D=$T/board
start_daemon
"$SYNC" --timeout 5 "rsync://127.0.0.1:$RSYNC_PORT/boards/hall-1" "$D" 2>"$T/sync.log" ||
  bad "the pull failed: $(cat "$T/sync.log")"
for l in "${OUT[@]}"; do
  [ ! -e "$D/current/$l" ] && [ ! -L "$D/current/$l" ] || bad "the link $l out of the release was pulled"
  grep -q "left out a link that leads out of the release: \"$l\" -> " "$T/sync.log" || bad "the log does not name $l"
done
[ "$(cat "$D/current/ALIAS.TXT")" = one ] || bad "a link within the release does not work"
[ "$(cat "$D/current/sub/UP.TXT")" = one ] || bad "a link up within the release does not work"
[ "$(cat "$D/current/folder/UP.TXT")" = one ] || bad "a link to a folder within the release does not work"
grep -rq "board password" "$D/releases" && bad "the board's secret is in a release"
grep -q 'now showing release' "$T/sync.log" || bad "no new release: $(cat "$T/sync.log")"

# Nothing new on the server: the links left out do not make a new release at every pull.
first=$(readlink "$D/current")
"$SYNC" --timeout 5 "rsync://127.0.0.1:$RSYNC_PORT/boards/hall-1" "$D" 2>"$T/sync2.log" || bad "second pull failed"
[ "$(readlink "$D/current")" = "$first" ] || bad "an unchanged server with links out of it made a new release"

# A transfer that keeps every link (as an rsync fooled by a chain of links does): what the links
# really lead to is checked after the pull, and the log still names them. The chain below climbs
# through the link up5, which leads to the release's top.
mkdir -p "$T/bin" "$S/a/b/c/d/e"
ln -s ../../../../.. "$S/a/b/c/d/e/up5"
ln -s a/b/c/d/e/up5/../../../../../../../../../../../../etc "$S/chain"
real_rsync=$(type -P rsync)  # `command` is the broker helpers' own
cat >"$T/bin/rsync" <<SHIM
#!/usr/bin/env bash
args=()
for a in "\$@"; do [ "\$a" = --safe-links ] || args+=("\$a"); done
exec "$real_rsync" "\${args[@]}"
SHIM
chmod +x "$T/bin/rsync"
echo "two two" >"$S/NEWS1.TXT"  # another size: rsync's quick check sees the change
PATH=$T/bin:$PATH "$SYNC" --timeout 5 "rsync://127.0.0.1:$RSYNC_PORT/boards/hall-1" "$D" 2>"$T/sync3.log" ||
  bad "the pull through the trusting rsync failed: $(cat "$T/sync3.log")"
[ "$(cat "$D/current/NEWS1.TXT")" = "two two" ] || bad "the pull through the trusting rsync made no release"
for l in "${OUT[@]}" chain; do
  [ ! -L "$D/current/$l" ] || bad "the link $l out of the release was kept after the pull"
  grep -q "left out a link that leads out of the release: \"$l\" -> " "$T/sync3.log" || bad "the log does not name $l"
done
[ -z "$(find -L "$D/current/" -type l 2>/dev/null)" ] || bad "a broken or looping link is left"
[ "$(cat "$D/current/ALIAS.TXT")" = "two two" ] && [ "$(cat "$D/current/folder/UP.TXT")" = "two two" ] ||
  bad "a link within the release was dropped by the check"

# A folder full of links out of it (15 more beside the 5 above): the log names the first ten
# and counts the rest.
rm -rf "${S:?}"/a "$S/chain"
for i in $(seq 1 15); do ln -s "/etc/hosts" "$S/MANY$i.TXT"; done
echo "three three three" >"$S/NEWS1.TXT"
"$SYNC" --timeout 5 "rsync://127.0.0.1:$RSYNC_PORT/boards/hall-1" "$D" 2>"$T/sync4.log" || bad "fourth pull failed"
[ -z "$(find "$D/current/" -name 'MANY*')" ] || bad "links to /etc/hosts were pulled"
named=$(grep -c 'left out a link that leads out' "$T/sync4.log" || true)
[ "$named" = 10 ] || bad "$named links named one by one (want 10): $(cat "$T/sync4.log")"
grep -q 'left out 10 more links that lead out of the release$' "$T/sync4.log" ||
  bad "the links beyond ten are not counted: $(cat "$T/sync4.log")"

[ "$fail" = 0 ] && echo "fleet sync links: all passed" || cat "$T"/sync*.log
exit "$fail"
