#!/usr/bin/env bash
# A board left alone: programmes that show nothing return to the menu instead of spinning; long
# work that shows nothing (megabytes of NUL bytes, thousands of missing entries) still obeys
# SIGTERM within a second; look-alike names resolve in linear time; --autorun never parks at the
# menu (it repeats a programme with a final line end, retries a missing programme every 10 s)
# until the operator stops it; a headless run on the virtual clock ends when its script has.
# Every run is bounded with SIGKILL, so a program deaf to SIGTERM fails instead of hanging.
# Usage: bash tests/e2e/left_alone.sh BUILD_DIR
set -uo pipefail
B=$(cd "$1" && pwd)
K=$B/kovane
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
ok() { echo "ok    $*"; }
row() { sed -n "${2}p" "$1" | sed 's/ *$//'; }
png_height() { od -An -tu1 -j20 -N4 "$1" 2>/dev/null | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

# kv SECONDS NAME ARGS...: kovane headless with the script NAME.s, killed outright after SECONDS.
kv() {
  local limit=$1 name=$2; shift 2
  timeout -s KILL "$limit" "$K" --headless --script "$name.s" "$@" >"$name.out" 2>"$name.err"
}
start_run() { printf 'key Space\nkey C\nkey Enter\n'; }  # the title, then Run

printf '\x04\x00\x05\x00\x0f\x00' >fast.dc  # magnification 4, page time 0.5 s
page() { printf 'Tin %s: mot trang.\r\n\x1a' "$1" >"$1.txt"; }  # one page, revealed at its end
page a; page b

# ---- a looping programme whose files show nothing goes back to the menu, keys answered
: >empty.txt; printf '\x1a' >ctrlz.txt; head -c 5000 /dev/zero >nul.txt; printf '\r\n\x1a' >crlfz.txt
for files in "empty.txt" "ctrlz.txt" "nul.txt" "empty.txt ctrlz.txt nul.txt" "missing.txt"; do
  printf '%s\n' $files | head -c -1 >loop.ct  # no final line end: the programme loops
  { start_run; printf 'wait 2\ntext %s/menu.txt\nkey N\nkey Enter\n' "$T"; } >nothing.s
  rm -f menu.txt
  kv 10 nothing loop.ct fast.dc; rc=$?
  [ $rc = 0 ] && [ "$(row menu.txt 22 | cut -c1-5)" = "[T/C]" ] &&
    ok "a looping programme of '$files' returns to the menu; N leaves" ||
    bad "looping '$files': exit $rc, row 22 '$(row menu.txt 22 2>/dev/null)' $(head -c 200 nothing.err)"
done

# ...but a looping file of one line without an end marker fills pages over several passes
printf 'mot dong' >line.txt; printf 'line.txt' >line.ct
{ start_run; printf 'wait 30\nshot %s/line.png\n' "$T"; } >line.s
kv 10 line line.ct fast.dc; rc=$?
[ $rc = 3 ] && [ "$(png_height line.png)" = 480 ] &&
  ok "a looping one-line file still builds pages pass after pass (no return to the menu)" ||
  bad "one-line loop: exit $rc, shot height $(png_height line.png) $(head -c 200 line.err)"

# Every run below that is stopped with a signal sent to timeout's PID uses timeout --foreground:
# it hands the signal on once and sends no SIGCONT after it. A SIGCONT that lands while the
# sanitizers' leak check stops the threads at exit cancels that stop, and the check then waits
# until the 5 s stop deadline.

# ---- long work that shows nothing: SIGTERM within a second
# term_within NAME PROGRAMME: starts the run, SIGTERM once kovane is deep in the work (half a
# second of processor time), status 0 within 1 s
term_within() {
  { start_run; printf 'wait 1000\nkey N\nkey Enter\n'; } >"$1.s"
  (exec timeout --foreground -s KILL 60 "$K" --headless --script "$1.s" "$2" fast.dc >"$1.out" 2>"$1.err") &
  local pid=$!  # timeout's: it hands the SIGTERM on to kovane (see above)
  wait_until 30 busy $pid $(($(getconf CLK_TCK) / 2)) || bad "$3: the work did not start within 30 s"
  kill -TERM $pid
  local start; start=$(date +%s%N)
  wait $pid; local rc=$? ms; ms=$(ms_since "$start")
  [ $rc = 0 ] && [ "$ms" -lt 1000 ] && ok "$3: SIGTERM obeyed after $ms ms" ||
    bad "$3: exit $rc after $ms ms $(head -c 200 "$1.err")"
}
truncate -s 1G zeros.txt
printf 'zeros.txt\n' >zeros.ct
term_within zeros zeros.ct "a 1 GB file of NUL bytes"
mkdir many && (cd many && seq -f 'f%05g.txt' 10000 | xargs touch)
seq -f 'many/MISSING%05g.TXT' 20000 >missing.ct
term_within missing missing.ct "20,000 missing entries in a folder of 10,000 files"

# ---- look-alike links a and A to . resolve without trying every spelling
ln -s . a; ln -s . A
deep=$(for i in $(seq 30); do [ $((i % 2)) = 0 ] && printf 'A/' || printf 'a/'; done)
printf '%sMISSING.TXT\n%sA.TXT\n' "$deep" "$deep" >deep.ct
{ start_run; printf 'wait 0.2\nshot %s/deep.png\nwait 2\ntext %s/deep.txt\nkey N\nkey Enter\n' "$T" "$T"; } >deep.s
start=$(date +%s%N)
kv 10 deep deep.ct fast.dc; rc=$?
ms=$(ms_since "$start")
[ $rc = 0 ] && [ "$(png_height deep.png)" = 480 ] && [ "$(row deep.txt 22 | cut -c1-5)" = "[T/C]" ] &&
  ok "30 levels of look-alike links: a missing name fails and a.txt is found, $ms ms" ||
  bad "look-alike links: exit $rc after $ms ms $(head -c 200 deep.err)"

# ---- --autorun repeats a programme that ends with a line end: no menu between passes
printf 'a.txt\nb.txt\n' >lf.ct
printf 'wait 20\nshot %s/lf.png\nwait 1\n' "$T" >repeat.s
kv 10 repeat --autorun lf.ct fast.dc; rc=$?
[ $rc = 3 ] && [ "$(png_height lf.png)" = 480 ] &&
  grep -q 'script ended while the program runs' repeat.err &&
  ok "--autorun: a programme with a final line end starts again at once" ||
  bad "--autorun repeat: exit $rc, shot height $(png_height lf.png) $(head -c 200 repeat.err)"

# ---- --autorun: T or Esc stops it for good; the menu then waits as without it
printf 'wait 3\nkey Esc\nwait 30\ntext %s/stopped.txt\n' "$T" >stopped.s
kv 10 stopped --autorun lf.ct fast.dc; rc=$?
[ $rc = 3 ] && [ "$(row stopped.txt 22 | cut -c1-5)" = "[T/C]" ] &&
  grep -q 'script ended while waiting for a key' stopped.err &&
  ok "--autorun: after Esc the menu stays, nothing runs again by itself" ||
  bad "--autorun after Esc: exit $rc, row 22 '$(row stopped.txt 22 2>/dev/null)' $(head -c 200 stopped.err)"

# ---- --autorun retries every 10 s on the real clock: a programme file that appears late, and
# a programme none of whose entries opens until they are written; keys answered in between
mkdir late none
printf 'a.txt\n' >none/prog.ct
# The first screen (at 0.1 s) comes after the first try: the files are written only once it has.
printf 'wait 0.1\ntext %s/late-start.txt\nwait 4.9\ntext %s/late-menu.txt\nwait 13\nshot %s/late.png\n' \
  "$T" "$T" "$T" >late.s
printf 'wait 0.1\ntext %s/none-start.txt\nwait 4.9\nkey D\nkey Enter\nwait 1\ntext %s/none-menu.txt\nwait 12\nshot %s/none.png\n' \
  "$T" "$T" "$T" >none.s
(cd late && exec timeout --foreground -s KILL 40 "$K" --headless --clock real --script ../late.s --autorun prog.ct ../fast.dc \
  >../late.out 2>../late.err) & late_pid=$!
(cd none && exec timeout --foreground -s KILL 40 "$K" --headless --clock real --script ../none.s --autorun prog.ct ../fast.dc \
  >../none.out 2>../none.err) & none_pid=$!
tried() { grep -q 'prog.ct' late-start.txt 2>/dev/null && [ -s none-start.txt ]; }
wait_until 30 tried || bad "--autorun: no first screen within 30 s"
cp a.txt late/ && printf 'a.txt\n' >late/prog.ct
cp a.txt none/
shots() { [ "$(png_height late.png)" = 480 ] && [ "$(png_height none.png)" = 480 ]; }
wait_until 60 shots
kill -TERM $late_pid $none_pid
wait $late_pid; late_rc=$?
wait $none_pid; none_rc=$?
[ $late_rc = 0 ] && [ "$(row late-menu.txt 22 | cut -c1-5)" = "[T/C]" ] && [ "$(png_height late.png)" = 480 ] &&
  ok "--autorun: a programme file missing at start is opened and run once it appears" ||
  bad "--autorun, late programme: exit $late_rc, menu '$(row late-menu.txt 22 2>/dev/null)', shot $(png_height late.png) $(head -c 200 late.err)"
[ $none_rc = 0 ] && [ "$(row none-menu.txt 22 | cut -c1-5)" = "[D/C]" ] && [ "$(png_height none.png)" = 480 ] &&
  ok "--autorun: entries that did not open are tried again; the operator's keys answered meanwhile" ||
  bad "--autorun, no entry opened: exit $none_rc, menu '$(row none-menu.txt 22 2>/dev/null)', shot $(png_height none.png) $(head -c 200 none.err)"

# ---- the headless run ends with its script on the virtual clock, goes on on the real one
printf 'a.txt\nb.txt' >ab.ct
{ start_run; printf 'wait 30\n'; } >ended.s
kv 10 ended ab.ct fast.dc; rc=$?
[ $rc = 3 ] && [ "$(cat ended.err)" = "kovane: script ended while the program runs" ] &&
  ok "virtual clock: a looping run ends with status 3 when the script has ended" ||
  bad "looping run after the script: exit $rc $(head -c 200 ended.err)"
{ start_run; printf 'wait 0.5\n'; } >real.s
timeout --foreground -s KILL 10 "$K" --headless --clock real --script real.s ab.ct fast.dc >/dev/null 2>real.err & pid=$!
gone() { ! kill -0 "$1" 2>/dev/null; }
if ! wait_until 2.5 gone $pid; then  # still running 2 s past the script's end
  kill -TERM $pid; wait $pid; rc=$?
  [ $rc = 0 ] && ok "real clock: the run goes on after the script's end" || bad "real clock: exit $rc after SIGTERM"
else
  wait $pid; bad "real clock: the run ended with the script (exit $?) $(head -c 200 real.err)"
fi

# ---- a script is at most 1 MB
head -c 2000000 /dev/zero | tr '\0' '#' | fold -w 100 >big.s
for script in big.s /dev/zero; do
  timeout -s KILL 10 "$K" --headless --script "$script" >/dev/null 2>big.err; rc=$?
  [ $rc = 2 ] && [ "$(cat big.err)" = "$script: too large" ] && ok "script $script refused: too large" ||
    bad "script $script: exit $rc $(head -c 200 big.err)"
done

exit $fail
