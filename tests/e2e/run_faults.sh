#!/usr/bin/env bash
# Faults while the program runs: the news file deleted, truncated, grown or replaced while it
# is shown; the programme file changed between runs; settings saved onto a full disk or into a
# read-only directory (the old file stays whole); SIGTERM and SIGINT at the menu and during a
# run (a clean end with status 0, nothing half written).
# Usage: bash tests/e2e/run_faults.sh BUILD_DIR
set -uo pipefail
B=$(cd "$1" && pwd)
K=$B/kovane
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
T=$(mktemp -d); trap 'umount "$T/full" "$T/ro" 2>/dev/null; rm -rf "$T"' EXIT
cd "$T" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
ok() { echo "ok    $*"; }
row() { sed -n "${2}p" "$1" | sed 's/ *$//'; }
hex() { od -An -tx1 "$1" | tr -d ' \n'; }

words() {  # words FILE COUNT: a news file of COUNT words and a line end
  awk -v n="$2" 'BEGIN { for (i = 1; i <= n; i++) printf "tin%d ", i; printf "\r\n" }' >"$1"
}

# ---- the news file changes under a run on the real clock (page time 0.5 s)
printf '\x04\x00\x05\x00\x0f\x00' >fast.dc
for fault in delete truncate grow replace; do
  words "news.txt" 400
  printf 'news.txt\r\n' >prog.ct
  cat >"$fault.s" <<EOS
key Space
key C
key Enter
wait 1.5
text $T/$fault-shown.txt
wait 2.5
key Esc
wait 0.5
text $T/$fault.txt
key N
key Enter
EOS
  timeout 30 "$K" --headless --clock real --script "$fault.s" prog.ct fast.dc >/dev/null 2>"$fault.err" &
  pid=$!
  # The fault comes while the file is shown: once the run's first screen is written.
  wait_until 20 test -s "$fault-shown.txt" || bad "news file $fault: the run did not show it"
  case $fault in
    delete) rm news.txt ;;
    truncate) : >news.txt ;;
    grow) words more.txt 2000; cat more.txt >>news.txt ;;
    replace) words new.txt 50; mv new.txt news.txt ;;
  esac
  wait $pid; rc=$?
  [ $rc = 0 ] && [ "$(row "$fault.txt" 22 | cut -c1-5)" = "[T/C]" ] &&
    ok "news file changed while shown ($fault): the run goes on and stops cleanly" ||
    bad "news file $fault: exit $rc $(head -c 200 "$fault.err")"
done

# ---- the programme file changes between two runs
words a.txt 30; words b.txt 30
printf 'a.txt\r\n' >prog.ct
cat >between.s <<EOS
key Space
key C
key Enter
wait 1
text $T/first.txt
wait 1
key Esc
key C
key Enter
wait 2
key Esc
wait 0.5
text $T/between.txt
key N
key Enter
EOS
timeout 30 "$K" --headless --clock real --script between.s prog.ct fast.dc >/dev/null 2>between.err &
pid=$!
wait_until 20 test -s first.txt || bad "programme changed: the first run did not start"
printf 'b.txt\r\nmissing.txt\r\na.txt\r\nb.txt\r\n' >prog.ct
wait $pid; rc=$?
[ $rc = 0 ] && [ "$(row between.txt 22 | cut -c1-5)" = "[T/C]" ] &&
  ok "a programme file changed between runs: the second run goes on" || bad "programme changed: exit $rc"

# ---- saving settings where it cannot be done leaves the old file whole
save_script() {  # save_script FILE: sets page time 12, then saves to FILE
  cat <<EOS
key Space
key D
key Enter
key Enter
type 12
key Enter
key G
key Enter
type $1
key Enter
wait 1
text $T/save.txt
wait 3
key Esc
key N
key Enter
EOS
}
if mkdir full ro && mount -t tmpfs -o size=8k tmpfs full 2>/dev/null && mount -t tmpfs -o size=64k tmpfs ro; then
  printf '\x02\x00\x32\x00\x0e\x01' >full/saved.dc
  head -c 8192 /dev/zero >full/filler 2>/dev/null
  save_script "$T/full/saved.dc" >full.s
  timeout 30 "$K" --headless --script full.s >/dev/null 2>&1; rc=$?
  [ $rc = 0 ] && [ "$(hex full/saved.dc)" = 020032000e01 ] && [ -z "$(find full -mindepth 1 ! -name saved.dc ! -name filler)" ] &&
    [ "$(row save.txt 24)" = "Không mở được hồ sơ" ] &&
    ok "a save onto a full disk fails with the message; the old settings stay whole" ||
    bad "full disk: exit $rc, file $(hex full/saved.dc), row 24 '$(row save.txt 24)', left: $(ls -A full)"
  printf '\x02\x00\x32\x00\x0e\x01' >ro/saved.dc
  mount -o remount,ro "$T/ro"
  save_script "$T/ro/saved.dc" >ro.s
  timeout 30 "$K" --headless --script ro.s >/dev/null 2>&1; rc=$?
  [ $rc = 0 ] && [ "$(hex ro/saved.dc)" = 020032000e01 ] && [ "$(row save.txt 24)" = "Không mở được hồ sơ" ] &&
    ok "a save into a read-only directory fails with the message; the old settings stay whole" ||
    bad "read-only: exit $rc, file $(hex ro/saved.dc), row 24 '$(row save.txt 24)'"
else
  echo "ok    (skipped: no tmpfs mounts here; the full-disk and read-only saves need root)"
fi

# ---- SIGTERM and SIGINT end the program cleanly, at the menu and during a run
words news.txt 400; printf 'news.txt\r\n' >prog.ct
for sig in TERM INT; do
  for at in menu run; do
    # The signal comes once the screen at the menu or in the run has been written.
    rm -f at.txt
    if [ $at = menu ]; then printf 'key Space\nwait 0.2\ntext %s/at.txt\nwait 60\nkey N\nkey Enter\n' "$T" >sig.s
    else printf 'key Space\nkey C\nkey Enter\nwait 0.2\ntext %s/at.txt\nwait 60\nkey Esc\nkey N\nkey Enter\n' "$T" >sig.s; fi
    # --foreground: timeout hands the signal on once and sends no SIGCONT after it. A SIGCONT
    # that lands while the sanitizers' leak check stops the threads at exit cancels that stop,
    # and the check then waits until the 5 s stop deadline.
    timeout --foreground 30 "$K" --headless --clock real --script sig.s prog.ct fast.dc >/dev/null 2>sig.err &
    pid=$!
    wait_until 20 test -s at.txt || bad "SIG$sig at the $at: the program did not get there"
    kill -$sig $pid
    start=$(date +%s%N)
    wait $pid; rc=$?
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    [ $rc = 0 ] && [ $ms -lt 2000 ] && ok "SIG$sig at the $at: status 0 after $ms ms" ||
      bad "SIG$sig at the $at: exit $rc after $ms ms ($(head -c 200 sig.err))"
  done
done

exit $fail
