#!/usr/bin/env bash
# The window's display going away under the real program, each try with an X server of its own:
# - 20 tries of a stop signal and the X server's end close together, in random order and
#   timing, in random states (menu, dialog, a kiosk run, a windowed run): the program ends
#   within 1 s of the X server's end, with status 0 (the clean path won) or 4 and the line
#   `kovane: the display was lost` (never Xlib's own exit, never a hang or a spin);
# - 5 tries of the X server ending alone: status 6 and that line, within 1 s;
# - a stopped X server (SIGSTOP) and SIGTERM: the program ends by its 5 s deadline, status 5,
#   with a line saying so;
# - SIGHUP takes the clean path: status 0, within 1 s.
# Usage: bash tests/e2e/display_loss_xvfb.sh BUILD_DIR
set -uo pipefail

B=$(cd "${1:?usage: display_loss_xvfb.sh BUILD_DIR}" && pwd)
K=$B/kovane
[ -x "$K" ] || { echo "FAIL: $K is missing; build it first"; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done
SRC=$(cd "$(dirname "$0")/../.." && pwd)

W=$(mktemp -d)
# Sanitizer builds: leaks inside the system libraries SDL loads are theirs (the shared list).
LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../.." && pwd)/tests/sanitizer/lsan.supp"
export LSAN_OPTIONS
cp -r "$SRC/demo" "$W/demo"
XVFB_PID=
APP_PID=
stop_all() {
  {
    [ -n "$APP_PID" ] && kill -KILL "$APP_PID" && wait "$APP_PID"
    if [ -n "$XVFB_PID" ]; then
      kill -KILL "$XVFB_PID"
      while kill -0 "$XVFB_PID"; do sleep 0.02; done
    fi
  } 2>/dev/null
  APP_PID='' XVFB_PID=''
}
cleanup() {
  stop_all
  if [ "${failed:-0}" = 1 ]; then echo "files kept in $W"; else rm -rf "$W"; fi
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }

# The X server runs under a shell of its own, so that its violent ends are that shell's to
# reap (and to keep quiet about); we know it by its PID and watch it with kill -0.
start_x() {
  rm -f "$W/display" "$W/xvfb.pid"
  sh -c 'Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1" >"$2" 2>&1 & echo $! >"$3"; wait' \
    sh "$W/display" "$W/xvfb.log" "$W/xvfb.pid" &
  for _ in $(seq 200); do [ -s "$W/display" ] && [ -s "$W/xvfb.pid" ] && break; sleep 0.02; done
  [ -s "$W/display" ] || { echo "FAIL: Xvfb did not start"; cat "$W/xvfb.log"; exit 1; }
  XVFB_PID=$(cat "$W/xvfb.pid")
  DISPLAY=:$(tr -d '\n' <"$W/display")
  export DISPLAY
}

# The states a board can be in when its display goes: kovane's options and xdotool keys.
state_options() {
  case $1 in
    menu | dialog) echo "" ;;
    kiosk) echo "--fullscreen --autorun DEMO.CT DEMO.DC" ;;
    run) echo "--autorun DEMO.CT DEMO.DC" ;;
  esac
}
state_keys() {
  case $1 in
    menu) echo "space" ;;
    dialog) echo "space d Return t" ;;  # the page time dialog, waiting for typed digits
    *) echo "" ;;
  esac
}

start_app() {  # state
  local keys opts wid=''
  read -ra opts <<<"$(state_options "$1")"
  (cd "$W/demo" && exec "$K" "${opts[@]}") >"$W/app.log" 2>&1 &
  APP_PID=$!
  # One connection that waits for the window: a new X connection every poll, made while the
  # program opens its own, can get the program's connection reset by a loaded X server.
  wid=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$APP_PID" --name '^KOVANE$' 2>/dev/null | head -1) || true
  [ -n "$wid" ] || { echo "FAIL: no window appeared ($1, DISPLAY $DISPLAY)"; cat "$W/app.log" "$W/xvfb.log"; exit 1; }
  keys=$(state_keys "$1")
  if [ -n "$keys" ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null
    for k in $keys; do xdotool key "$k"; sleep 0.05; done
  fi
}

# Waits for the program to end, at most until the given clock time; sets status to its exit
# status, or to "hung" (and kills it).
status=
wait_end() {  # deadline_ms
  while kill -0 "$APP_PID" 2>/dev/null && [ "$(now_ms)" -lt "$1" ]; do sleep 0.02; done
  if kill -0 "$APP_PID" 2>/dev/null; then
    kill -KILL "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    status=hung
  else
    wait "$APP_PID"
    status=$?
  fi
  APP_PID=
}

end_x() {  # the X server's end: SIGTERM or SIGKILL at random
  if [ $((RANDOM % 2)) = 0 ]; then kill -TERM "$XVFB_PID"; else kill -KILL "$XVFB_PID"; fi
}

sleep_ms() { sleep "$(printf '0.%03d' "$1")"; }

lost_line_ok() { [ "$(cat "$W/app.log")" = "kovane: the display was lost" ]; }

STATES=(menu dialog kiosk run)

# ---- a stop signal and the X server's end together
for try in $(seq 20); do
  state=${STATES[RANDOM % 4]}
  start_x
  start_app "$state"
  sleep_ms $((RANDOM % 800))
  gap=$((RANDOM % 21))
  order=$((RANDOM % 3))
  signal=$([ $((RANDOM % 2)) = 0 ] && echo TERM || echo INT)
  case $order in
    0) kill -"$signal" "$APP_PID"; sleep_ms "$gap"; end_x ;;
    1) end_x; sleep_ms "$gap"; kill -"$signal" "$APP_PID" 2>/dev/null ;;
    2) kill -"$signal" "$APP_PID"; end_x ;;
  esac
  wait_end $(($(now_ms) + 1000))
  what="try $try ($state, order $order, gap $gap ms, SIG$signal)"
  case $status in
    0) ;;
    6) lost_line_ok || fail "$what: status 6 but standard error says: $(cat "$W/app.log")" ;;
    hung) fail "$what: still running 1 s after the X server's end" ;;
    *) fail "$what: status $status ($(cat "$W/app.log"))" ;;
  esac
  stop_all
done

# ---- the X server ending alone, once in each state and once more in a kiosk run
for state in menu dialog kiosk run kiosk; do
  start_x
  start_app "$state"
  sleep_ms $((200 + RANDOM % 600))
  end_x
  wait_end $(($(now_ms) + 1000))
  if [ "$status" != 6 ] || ! lost_line_ok; then
    fail "X server's end alone ($state): status $status, expected 6; standard error: $(cat "$W/app.log")"
  fi
  stop_all
done

# ---- a stopped X server: SIGTERM cannot be obeyed on the clean path, the deadline ends it
start_x
start_app menu
sleep 0.3
kill -STOP "$XVFB_PID"
sleep 0.5  # the program is now blocked in a round trip to the server
kill -TERM "$APP_PID"
sent=$(now_ms)
wait_end $((sent + 6000))
took=$(($(now_ms) - sent))
if [ "$status" != 5 ] || [ "$(cat "$W/app.log")" != "kovane: the program did not end within 5 s of the stop signal: ending at once" ]; then
  fail "stopped X server: status $status after ${took} ms, expected 5; standard error: $(cat "$W/app.log")"
fi
stop_all

# ---- SIGHUP ends the program on the clean path
start_x
start_app run
sleep 0.5
kill -HUP "$APP_PID"
wait_end $(($(now_ms) + 1000))
[ "$status" = 0 ] || fail "SIGHUP: status $status, expected 0 within 1 s ($(cat "$W/app.log"))"
stop_all

if [ "$failed" = 0 ]; then echo "PASS: display_loss_xvfb (20 stop-and-end tries, 5 ends alone, a stopped server, SIGHUP)"; fi
exit "$failed"
