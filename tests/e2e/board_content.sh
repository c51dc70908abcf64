#!/usr/bin/env bash
# Where the board finds its content, and what it says when it finds none: a programme given by
# a path from another folder, a programme whose files do not open (said once, kept in the
# status record), links that lead out of the content (refused, nothing of them shown), a bad
# schedule on an unattended board, and the web's start and stop on a paused board.
# Usage: bash tests/e2e/board_content.sh BUILD_DIR
set -u
# shellcheck source=tests/web/board.sh
source "$(dirname "$0")/../web/board.sh"
B=$(cd "${1:-build}" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
K=$B/kovane
R=$B/kovane-render
T=$(mktemp -d)
PID=
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$T"; }
trap cleanup EXIT
fail=0
check() { if eval "$2"; then echo "ok    $1"; else echo "FAIL  $1"; fail=1; fi; }

# ---- A programme by its path, typed from the folder above it.
mkdir -p "$T/repo/demo" "$T/run"
cp "$SRC"/demo/*.TXT "$SRC"/demo/DEMO.CT "$SRC"/demo/DEMO.DC "$T/repo/demo/"
printf 'wait 20\n' >"$T/wait20"
(cd "$T/repo" && "$K" --headless --autorun --script "$T/wait20" --journal "$T/j1" \
  demo/DEMO.CT demo/DEMO.DC) 2>"$T/err1"
check "a programme given by a path shows the news files beside it" \
  "[ \$(grep -c '\"news\":\"THOITIET.TXT\"' '$T/j1') -ge 1 ] && grep -q '\"news\":\"VANHOA.TXT\"' '$T/j1'"
check "and says nothing of files that cannot be opened" "! grep -q 'No such file' '$T/err1'"

# The current folder is looked at first: a file of the same name there is the one shown.
printf 'HIENHANH\r\n\x1a' >"$T/repo/THOITIET.TXT"
(cd "$T/repo" && "$R" --out "$T/o1" demo/DEMO.CT) >/dev/null 2>&1
check "a news file in the current folder comes before the one beside the programme" \
  "grep -q 'HIENHANH' '$T/o1/page-0001.txt'"
rm "$T/repo/THOITIET.TXT"

# ---- A programme whose files do not open: said once, however many passes fail.
printf 'GONE.TXT\nALSO.TXT\n' >"$T/repo/demo/NONE.CT"
printf 'wait 60\n' >"$T/wait60"
(cd "$T/repo" && "$K" --headless --autorun --script "$T/wait60" demo/NONE.CT) 2>"$T/err2"
check "a pass that opens nothing names each file and why, once" \
  "[ \$(grep -cx 'kovane: demo/NONE.CT: GONE.TXT: No such file or directory' '$T/err2') = 1 ] &&
   [ \$(grep -cx 'kovane: demo/NONE.CT: ALSO.TXT: No such file or directory' '$T/err2') = 1 ]"
(cd "$T/repo" && "$K" --headless --autorun --script "$T/wait20" demo/MISSING.CT) 2>"$T/err3"
check "a programme that cannot be opened is said once" \
  "[ \$(grep -cx 'kovane: demo/MISSING.CT: No such file or directory' '$T/err3') = 1 ]"

# ---- Links out of the content: refused, named, nothing of them on the pages.
mkdir -p "$T/c" "$T/outside"
printf 'Tin tot lanh\r\n\x1a' >"$T/c/GOOD.TXT"
printf 'BI MAT NGOAI THU MUC\r\n\x1a' >"$T/outside/secret.txt"
ln -s /etc/passwd "$T/c/LEAK.TXT"
ln -s "$T/outside" "$T/c/etc"
printf 'LEAK.TXT\netc/secret.txt\n../outside/secret.txt\n%s/outside/secret.txt\nGOOD.TXT\n' "$T" \
  >"$T/c/P.CT"
(cd "$T/run" && "$R" --out "$T/o2" ../c/P.CT) >/dev/null 2>"$T/err4"
check "the files inside the content still show" "grep -q 'Tin tot lanh' '$T/o2/page-0001.txt'"
check "nothing of a file outside the content is on any page" \
  "! cat '$T'/o2/page-*.txt | grep -q 'root\|BI MAT'"
for name in LEAK.TXT etc/secret.txt ../outside/secret.txt "$T/outside/secret.txt"; do
  check "$name is refused by name" \
    "grep -qF 'kovane: ../c/P.CT: $name: leads out of the content folder' '$T/err4'"
done

# ---- A bad schedule on an unattended board: said, and the command line's programme runs.
printf 'Funday 08:00-09:00 DEMO.CT\n' >"$T/repo/bad.sched"
(cd "$T/repo" && "$K" --headless --autorun --schedule bad.sched --script "$T/wait20" \
  --journal "$T/j5" demo/DEMO.CT) 2>"$T/err5"
check "an unattended board says why its schedule is refused" \
  "grep -q '^bad.sched:1: .*; no rule is in force until the file is mended$' '$T/err5'"
check "and shows the command line's programme" "grep -q '\"news\":\"THOITIET.TXT\"' '$T/j5'"
(cd "$T/repo" && "$K" --headless --schedule bad.sched --script "$T/wait20" demo/DEMO.CT) \
  2>/dev/null
check "a board with an operator refuses it before the start (status 2)" "[ $? = 2 ]"

# A schedule's programme is looked for beside the schedule file, and its news beside it.
printf '* 00:00-24:00 DEMO.CT\n' >"$T/repo/demo/board.sched"
(cd "$T/repo" && "$K" --headless --autorun --schedule demo/board.sched --script "$T/wait20" \
  --journal "$T/j6") 2>"$T/err6"
check "a schedule's programme is found beside the schedule" \
  "grep -q '\"news\":\"VANHOA.TXT\"' '$T/j6' && [ ! -s '$T/err6' -o -z \"\$(grep -v 'script ended' '$T/err6')\" ]"
printf '* 00:00-24:00 LEAK.CT\n' >"$T/c/board.sched"
ln -s "$T/outside/secret.txt" "$T/c/LEAK.CT"
(cd "$T/run" && "$K" --headless --autorun --schedule ../c/board.sched --script "$T/wait20") \
  2>"$T/err7"
check "a schedule's programme that leads out of the content is refused by name" \
  "[ \$(grep -cx 'kovane: ../c/board.sched: LEAK.CT: leads out of the content folder; the screen stays blank' '$T/err7') = 1 ]"

# ---- The web console: the problem and the folder in the status record, start on a pause.
printf 'operator-pw\n' | "$B/kovane-passwd" "$T/users" op operator 2>/dev/null
start_board() {
  : >"$T/log"  # emptied before the board starts: the earlier board's port must not be read
  (cd "$T/repo" && exec "$K" --headless --clock real --autorun --web 127.0.0.1:0 \
    --web-users "$T/users" "$@") >"$T/log" 2>&1 &
  PID=$!
  PORT=$(console_port "$T/log")
  # Said at once with the board's words: the checks below would only time out one by one.
  [ -n "$PORT" ] || { echo "FAIL  the board did not start its console: $(cat "$T/log")"; exit 1; }
  URL=http://127.0.0.1:$PORT
  CSRF=$(curl -s -c "$T/jar" -H "Origin: $URL" -H 'Content-Type: application/json' \
    -d '{"name":"op","password":"operator-pw"}' "$URL/login" |
    sed -n 's/.*"csrf":"\([0-9a-f]*\)".*/\1/p')
}
stop_board() { kill "$PID"; wait "$PID" 2>/dev/null; PID=; }
op=(-b "$T/jar" -H "Origin: http://127.0.0.1:0" -H "X-CSRF-Token: 0")
status() { curl -s "${op[@]}" "$URL/api/status"; }
field() { status | sed -n "s/.*\"$1\":\(\"[^\"]*\"\|[0-9][0-9]*\).*/\1/p" | tr -d '"'; }
wait_field() { # FIELD VALUE: waits up to 10 s for the status record to show it
  for _ in $(seq 100); do [ "$(field "$1")" = "$2" ] && return 0; sleep 0.1; done
  return 1
}
post() { curl -s -o /dev/null -w '%{http_code}' "${op[@]}" -X POST "$@"; }

start_board demo/NONE.CT
op=(-b "$T/jar" -H "Origin: $URL" -H "X-CSRF-Token: $CSRF")
check "the status record carries the problem" \
  "wait_field problem 'demo/NONE.CT: GONE.TXT: No such file or directory; demo/NONE.CT: ALSO.TXT: No such file or directory'"
check "and names the folder the console lists" "[ \"\$(field folder)\" = '$(cd "$T/repo/demo" && pwd -P)' ]"
stop_board

start_board demo/DEMO.CT demo/DEMO.DC
op=(-b "$T/jar" -H "Origin: $URL" -H "X-CSRF-Token: $CSRF")
check "a board that shows its programme has no problem" \
  "wait_field mode running && ! status | grep -q '\"problem\"'"
post -H 'Content-Type: application/json' -d '{"keys":["Space"]}' "$URL/api/keys" >/dev/null
wait_field mode paused
shown=$(field pages_shown)
check "start on a paused board answers 200" "[ \$(post '$URL/api/run/start') = 200 ]"
check "and resumes it with the next page" "wait_field mode running && [ \$(field pages_shown) = $((shown + 1)) ]"
# A skipped page would have come at once: once the new page's countdown has run a while, the
# count still holds.
countdown_below() {
  for _ in $(seq 100); do [ "$(field countdown)" -lt "$1" ] 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
check "without skipping one" "countdown_below 55 && [ \$(field pages_shown) = $((shown + 1)) ]"
post -H 'Content-Type: application/json' -d '{"keys":["Space"]}' "$URL/api/keys" >/dev/null
wait_field mode paused
check "stop on a paused board answers 200" "[ \$(post '$URL/api/run/stop') = 200 ]"
check "and stops it" "wait_field mode menu"
check "start on a running board is refused" \
  "[ \$(post '$URL/api/run/start') = 200 ] && wait_field mode running && [ \$(post '$URL/api/run/start') = 409 ]"
stop_board

exit $fail
