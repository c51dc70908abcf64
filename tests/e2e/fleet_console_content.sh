#!/usr/bin/env bash
# The fleet console's content with a real rsync daemon, a real kovane-sync and a real board:
# editors change a folder's draft through kovane-fleet and nothing reaches the boards' folder
# until the publish; the published news edit is on the board's screen within the minute with
# no one at the board (kovane-sync's pull, the board's reload on the new release); a pull that
# runs across a publish takes the old release or the new one whole; the daemon's module never
# serves drafts or releases; requests naming something beyond the content change no file; the
# board's own console follows its folder's link to the new release; a folder's news preview is
# drawn by the board's renderer, 640x480, another for another text.
# Usage: bash tests/e2e/fleet_console_content.sh BUILD_DIR
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
SYNC=$SRC/contrib/kovane-sync
export T; T=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
  rm -rf "$T"
}
trap cleanup EXIT
# shellcheck source=tests/remote_fleet/broker.sh
source "$SRC/tests/remote_fleet/broker.sh"  # free_port, field
# shellcheck source=tests/e2e/lib.sh
source "$SRC/tests/e2e/lib.sh"
fail=0
bad() { echo "FAIL: $*"; fail=1; }
# started COMMAND...: in a process group of its own (stopped whole), its PID in PIDS.
started() { setsid "$@" & PIDS+=($!); }

C=$T/content
mkdir -p "$C/hall-1" "$C/hall-2" "$T/outside" "$T/board"
# A programme of 20 one-page files at 2 s a page: 40 s, longer than the wait for the edit below,
# so that only the board's reload on the new release shows it in time.
entries=()
for n in $(seq 20); do
  printf 'Tin %s: mot trang.\r\n\x1a' "$n" >"$C/hall-1/N$n.TXT"
  entries+=("N$n.TXT")
done
(IFS=$'\n'; printf '%s' "${entries[*]}") | sed 's/$/\r/' | head -c -1 >"$C/hall-1/BANTIN.CT"
for n in $(seq 10); do head -c 60000 /dev/zero | tr '\0' a >"$C/hall-2/F$n.TXT"; done
echo secret >"$T/outside/SECRET.TXT"
ln -s "$T/outside" "$C/evil"
printf '\x04\x00\x14\x00\x0f\x00' >"$T/two.dc"  # a page every 2 s

# ---- the content server, as docs/fleet.md configures it
R=$(free_port)
cat >"$T/rsyncd.conf" <<CONF
use chroot = no
pid file = $T/rsyncd.pid
[boards]
  path = $C
  read only = yes
  exclude = /.*
CONF
started rsync --daemon --no-detach --config="$T/rsyncd.conf" --address=127.0.0.1 --port="$R"
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
wait_until 10 port_open "$R" || { echo "FAIL: no rsync daemon"; exit 1; }
SOURCE=rsync://127.0.0.1:$R/boards

# ---- the fleet console
printf 'operator-pw\n' | "$B/kovane-passwd" "$T/users" op operator 2>/dev/null
printf 'viewer-pw\n' | "$B/kovane-passwd" "$T/users" vi viewer 2>/dev/null
W=$(free_port)
started "$B/kovane-fleet" --mqtt "mqtt://127.0.0.1:$(free_port)" --web "127.0.0.1:$W" \
  --web-users "$T/users" --content "$C" 2>"$T/fleet.err"
URL=http://127.0.0.1:$W
wait_until 10 port_open "$W" || { echo "FAIL: kovane-fleet did not start: $(cat "$T/fleet.err")"; exit 1; }
login() {
  curl -s -c "$T/jar-$1" -H "Origin: $URL" -H 'Content-Type: application/json' \
    -d "{\"name\":\"$1\",\"password\":\"$2\"}" "$URL/login" | sed -n 's/.*"csrf":"\([0-9a-f]*\)".*/\1/p'
}
OP_TOKEN=$(login op operator-pw)
VI_TOKEN=$(login vi viewer-pw)
# call USER TOKEN METHOD PATH [BODY]: the status (the body in $T/body).
call() {
  curl -s -o "$T/body" -w '%{http_code}' --path-as-is -b "$T/jar-$1" -H "Origin: $URL" \
    -H "X-CSRF-Token: $2" -X "$3" ${5+--data-binary "$5"} "$URL$4"
}
snapshot() { (cd "$T" && find content outside -printf '%p %y %l\n' | sort && find content outside -type f -exec sha256sum {} + | sort); }

# ---- the board: its first pull, then the timer's pulls every 2 s
"$SYNC" --timeout 5 "$SOURCE/hall-1" "$T/board" 2>>"$T/sync.log" || bad "first pull: $(cat "$T/sync.log")"
BP=$(free_port)
started bash -c "cd '$T/board' && exec '$B/kovane' --headless --clock real --autorun \
  --web 127.0.0.1:$BP --journal '$T/journal.jsonl' current/BANTIN.CT '$T/two.dc'" 2>"$T/board.err"
started bash -c "while :; do '$SYNC' --timeout 5 '$SOURCE/hall-1' '$T/board' 2>>'$T/sync.log' || true; sleep 2; done"
board_says() { [ "$(curl -s "http://127.0.0.1:$BP/api/status" | field "$1" | tr -d '"')" = "$2" ]; }
first=$(basename "$(readlink "$T/board/current")")
wait_until 10 board_says release "$first" || bad "the board does not say its release: $(curl -s "http://127.0.0.1:$BP/api/status")"

# ---- edits go to the draft; the boards' folder is untouched until the publish
[ "$(call op "$OP_TOKEN" GET /api/content)" = 200 ] && grep -q '"name":"hall-1"' "$T/body" && ! grep -q evil "$T/body" ||
  bad "content list: $(cat "$T/body")"
[ "$(call op "$OP_TOKEN" PUT /api/content/hall-1/news/C.TXT 'Tin moi: da sua.')" = 200 ] || bad "news edit: $(cat "$T/body")"
[ "$(call op "$OP_TOKEN" PUT /api/content/hall-1/programmes/BANTIN.CT '["C.TXT"]')" = 200 ] || bad "programme edit: $(cat "$T/body")"
[ "$(call op "$OP_TOKEN" PUT /api/content/hall-1/programmes/BANTIN.CT '["../x"]')" = 422 ] || bad "a bad programme was taken"
[ "$(call vi "$VI_TOKEN" POST /api/content/hall-1/publish)" = 403 ] || bad "a viewer published"
[ "$(call op "" POST /api/content/hall-1/publish)" = 403 ] || bad "a publish without the CSRF token"
[ ! -e "$C/hall-1/C.TXT" ] && [ "$(head -n 1 "$C/hall-1/BANTIN.CT")" = $'N1.TXT\r' ] || bad "an edit reached the boards' folder before the publish"

# ---- the publish reaches the board within the minute (here: pulls every 2 s, well within 20 s)
[ "$(call op "$OP_TOKEN" POST /api/content/hall-1/publish)" = 200 ] || bad "publish: $(cat "$T/body")"
release=$(field release <"$T/body" | tr -d '"')
[ -n "$release" ] && [ "$(readlink "$C/hall-1")" = ".releases/hall-1/$release" ] || bad "publish answered $(cat "$T/body")"
t0=$(now_us)
wait_until 20 board_says news C.TXT || bad "the edit is not on the board: $(curl -s "http://127.0.0.1:$BP/api/status")"
echo "the published edit was on the board after $((($(now_us) - t0) / 1000)) ms"
board_says release "$release" || bad "the board says release $(curl -s "http://127.0.0.1:$BP/api/status" | field release)"
# The board's console and its status follow the link to the release in use, not the first one.
board_lists() { curl -s "http://127.0.0.1:$BP/api/files" | grep -q '"name":"C.TXT"'; }
wait_until 10 board_lists || bad "the board's console lists another folder: $(curl -s "http://127.0.0.1:$BP/api/files")"
wait_until 10 board_says folder "$(cd "$T/board/current" && pwd -P)" ||
  bad "the board's status names the folder $(curl -s "http://127.0.0.1:$BP/api/status" | field folder)"
journal_shows() { grep -q '"news":"C.TXT".*"words":"Tin moi: da sua\.' "$T/journal.jsonl"; }
wait_until 10 journal_shows || bad "the journal holds no page of the edit"
[ "$(call op "$OP_TOKEN" POST /api/content/hall-1/publish)" = 200 ] && grep -q '"unchanged":true' "$T/body" || bad "nothing new made a release: $(cat "$T/body")"

# ---- a folder's news previewed as its boards would show it
for n in 1 2; do
  [ "$(call op "$OP_TOKEN" POST /api/content/hall-1/preview "Tin so $n: bao so $n vao bo.")" = 200 ] ||
    bad "preview $n: $(cat "$T/body")"
  [ "$(call op "$OP_TOKEN" GET /api/content/hall-1/preview.png)" = 200 ] && cp "$T/body" "$T/preview-$n.png" ||
    bad "preview $n's page: $(cat "$T/body")"
  [ "$(png_size "$T/preview-$n.png")" = 640x480 ] || bad "preview $n is no 640x480 PNG: $(png_size "$T/body")"
done
cmp -s "$T/preview-1.png" "$T/preview-2.png" && bad "two texts drew the same preview"

# ---- drafts and releases are never served
rsync "$SOURCE/" >"$T/listing" 2>&1 || true
grep -q '\.drafts\|\.releases' "$T/listing" && bad "the module lists drafts or releases"
for path in .drafts/hall-1/ .releases/hall-1/ .releases/hall-1/"$release"/; do
  rsync -r "$SOURCE/$path" "$T/leak/" 2>/dev/null && bad "the module served $path"
done

# ---- a pull across a publish takes the old release or the new one whole
for n in $(seq 10); do
  [ "$(call op "$OP_TOKEN" PUT "/api/content/hall-2/news/F$n.TXT" "$(head -c 60000 /dev/zero | tr '\0' b)")" = 200 ] || bad "edit F$n"
done
started "$SYNC" --timeout 20 --rsync-opt --bwlimit=150 "$SOURCE/hall-2" "$T/slow"
SLOW=${PIDS[-1]}
pulling() { [ -n "$(find "$T/slow/releases" -path '*/.partial-*/*' 2>/dev/null)" ]; }
wait_until 10 pulling || bad "the slow pull did not start"
[ "$(call op "$OP_TOKEN" POST /api/content/hall-2/publish)" = 200 ] || bad "publish hall-2: $(cat "$T/body")"
pulling || bad "the pull ended before the publish (not across it)"
wait "$SLOW" || bad "the pull across the publish failed"
got=$(cat "$T/slow/current/"F*.TXT | tr -d '\n' | fold -w1 | sort -u | tr -d '\n')
[ "$got" = a ] || [ "$got" = b ] || bad "the pull across the publish mixed the releases: $got"
[ "$(find "$T/slow/current/" -name 'F*.TXT' | wc -l)" = 10 ] || bad "the pull across the publish is not whole"

# ---- requests naming something beyond the content folders change no file
before=$(snapshot)
while read -r method path; do
  code=$(call op "$OP_TOKEN" "$method" "$path" 'x')
  case $code in 400 | 403 | 404) ;; *) bad "$method $path answered $code" ;; esac
done <<'CASES'
POST /api/content/evil/publish
PUT /api/content/evil/news/SECRET.TXT
GET /api/content/evil/news/SECRET.TXT
POST /api/content/%2E%2E/publish
POST /api/content/.drafts/publish
PUT /api/content/.releases/news/X.TXT
POST /api/content/..%2Foutside/publish
PUT /api/content/hall-1/news/..%2F..%2Foutside%2FSECRET.TXT
PUT /api/content/hall-1/news/%2Fetc%2Fpasswd
PUT /api/content/hall-1/news/SCHEDULE.TXT
POST /api/content/nothere/publish
CASES
[ "$(snapshot)" = "$before" ] || bad "a refused request changed a file"
grep -q secret "$T/body" && bad "a refused request answered the outside file"

exit "$fail"
