#!/usr/bin/env bash
# The service manager's notifications from the real program in a window under Xvfb, through a
# stand-in notify socket: READY=1 once the title is up, then WATCHDOG=1 at least every 10 s
# from the main loop; none while the process is stopped (SIGSTOP), again once it goes on.
# With WATCHDOG_USEC the messages come twice per watchdog period.
# Usage: bash tests/e2e/notify_xvfb.sh BUILD_DIR
set -uo pipefail

B=$(cd "${1:?usage: notify_xvfb.sh BUILD_DIR}" && pwd)
K=$B/kovane
[ -x "$K" ] || { echo "FAIL: $K is missing; build it first"; exit 1; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

W=$(mktemp -d)
# Sanitizer builds: leaks inside the system libraries SDL loads are theirs (the shared list).
LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../.." && pwd)/tests/sanitizer/lsan.supp"
export LSAN_OPTIONS
XVFB_PID='' APP_PID='' SOCK_PID=''
cleanup() {
  [ -n "$APP_PID" ] && { kill -CONT "$APP_PID"; kill -KILL "$APP_PID"; } 2>/dev/null
  [ -n "$SOCK_PID" ] && kill "$SOCK_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  if [ "${failed:-0}" = 1 ]; then echo "files kept in $W"; else rm -rf "$W"; fi
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A display of our own, on a number Xvfb picks itself.
# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
start_xvfb "$W" 1024x768

# The stand-in: a datagram socket that writes each message with its arrival time in ms.
cat >"$W/sock.py" <<'EOF'
import os, socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
s.bind(sys.argv[1])
with open(sys.argv[2], "a", buffering=1) as log:
    while True:
        data = s.recv(4096).decode()
        for line in data.split("\n"):
            if line:
                log.write("%d %s\n" % (time.monotonic_ns() // 1000000, line))
EOF
now_ms() { python3 -c 'import time; print(time.monotonic_ns() // 1000000)'; }

start_socket() {  # name
  : >"$W/$1.log"
  python3 "$W/sock.py" "$W/$1.sock" "$W/$1.log" &
  SOCK_PID=$!
  wait_until 5 test -S "$W/$1.sock" || fail "the stand-in socket $1 did not come up"
}
stop_run() {
  kill -CONT "$APP_PID" 2>/dev/null
  kill -TERM "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  kill "$SOCK_PID" 2>/dev/null
  wait "$SOCK_PID" 2>/dev/null
  APP_PID='' SOCK_PID=''
}
count() { grep -c " $2\$" "$W/$1.log"; }  # name message
watchdogs() { [ "$(count "$1" WATCHDOG=1)" -ge "$2" ]; }  # name at_least
since() { awk -v t="$2" -v m="$3" '$1 >= t && $2 == m' "$W/$1.log" | wc -l; }  # name ms message
# The longest gap between watchdog messages after READY=1, and from the last to the given time.
longest_gap() {  # name until_ms
  awk -v until="$2" '$2 == "READY=1" || $2 == "WATCHDOG=1" { if (last && $1 - last > gap) gap = $1 - last; last = $1 }
    END { if (until - last > gap) gap = until - last; print gap + 0 }' "$W/$1.log"
}

# ---- the default pace: READY=1 once, then a watchdog message at least every 10 s
start_socket plain
NOTIFY_SOCKET=$W/plain.sock "$K" >"$W/plain.out" 2>&1 &
APP_PID=$!
start=$(now_ms)
# Two watchdog messages come within 20 s of the start (READY=1 within 5, then at most 10 s
# apart); the gaps are measured below, whatever the wait took.
wait_until 30 watchdogs plain 2 || fail "only $(count plain WATCHDOG=1) WATCHDOG=1 in 30 s"
end=$(now_ms)
[ "$(count plain READY=1)" = 1 ] || fail "READY=1 sent $(count plain READY=1) times, expected once"
gap=$(longest_gap plain "$end")
[ "$gap" -le 10000 ] || fail "a gap of $gap ms between watchdog messages (at most 10 s)"
ready_at=$(awk '$2 == "READY=1" { print $1; exit }' "$W/plain.log")
[ -n "$ready_at" ] && [ $((ready_at - start)) -le 5000 ] || fail "READY=1 not within 5 s of the start"
stop_run

# ---- WATCHDOG_USEC=2 s: every second or so; silent while stopped, again once continued
start_socket fast
NOTIFY_SOCKET=$W/fast.sock WATCHDOG_USEC=2000000 "$K" >"$W/fast.out" 2>&1 &
APP_PID=$!
# Every second or so: two within 3.5 s of READY=1.
wait_until 20 watchdogs fast 1 || fail "WATCHDOG_USEC=2000000: no watchdog message in 20 s"
first=$(awk '$2 == "READY=1" { print $1; exit }' "$W/fast.log")
wait_until 20 watchdogs fast 2
second=$(awk '$2 == "WATCHDOG=1" { n++ } n == 2 { print $1; exit }' "$W/fast.log")
[ -n "$first" ] && [ -n "$second" ] && [ $((second - first)) -le 3500 ] ||
  fail "WATCHDOG_USEC=2000000: the second watchdog message came $((${second:-0} - ${first:-0})) ms after READY=1"
kill -STOP "$APP_PID"
sleep 0.2  # a message on its way when it stopped may still arrive
stopped=$(now_ms)
sleep 3
[ "$(since fast "$stopped" WATCHDOG=1)" = 0 ] || fail "$(since fast "$stopped" WATCHDOG=1) watchdog messages while stopped"
continued=$(now_ms)
kill -CONT "$APP_PID"
after_continue() { [ "$(since fast "$continued" WATCHDOG=1)" -ge 1 ]; }
wait_until 5 after_continue || fail "no watchdog message within 5 s of SIGCONT"
[ "$(count fast READY=1)" = 1 ] || fail "READY=1 sent $(count fast READY=1) times with WATCHDOG_USEC"
stop_run

if [ "$failed" = 0 ]; then echo "PASS: notify_xvfb (READY=1 once, watchdog pace, silent while stopped)"; fi
exit "$failed"
