#!/usr/bin/env bash
# The real program in a real window under Xvfb: keys pressed with xdotool, the window
# captured and compared pixel for pixel with headless shots of the same states, at scale 1,
# at scale 2, turned by 90 degrees and fullscreen, and after the window lost its pixels;
# SIGTERM and the close button must end the program cleanly, the window manager's ping must be
# answered, each window module must serve on its own (the Xlib host without SDL, SDL's module
# without the Xlib host), and without any display the program must say so rather than open an
# invisible window. The Xlib host puts big changes through shared memory; with
# KOVANE_X11_NO_SHM=1 (the test's second registration) and over TCP everything goes through
# the socket, with the same pixels.
# Usage: bash tests/e2e/window_xvfb.sh BUILD_DIR
set -euo pipefail

B=$(cd "${1:?usage: window_xvfb.sh BUILD_DIR}" && pwd)
K=$B/kovane
[ -x "$K" ] || { echo "FAIL: $K is missing; build it first"; exit 1; }
[ -x "$B/kovane-test-wmclose" ] || { echo "FAIL: $B/kovane-test-wmclose is missing; build it first"; exit 1; }
[ -x "$B/kovane-test-pointer" ] || { echo "FAIL: $B/kovane-test-pointer is missing; build it first"; exit 1; }
for tool in Xvfb xdotool import compare convert identify setxkbmap; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

W=$(mktemp -d)
# Sanitizer builds: leaks inside the system libraries SDL loads are theirs (the shared list).
LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")/../.." && pwd)/tests/sanitizer/lsan.supp"
export LSAN_OPTIONS
XVFB_PID=
APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ "${KEEP:-0}" = 1 ] || [ "${failed:-0}" = 1 ]; then echo "files kept in $W"; else rm -rf "$W"; fi
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A display of our own, on a number Xvfb picks itself.
# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb "$W" 1280x1024
# The Vietnamese layout: the number row types ă â ê ô and đ, so that typed letters come
# through the layout as a user's would, with no key remapping racing the program.
setxkbmap vn

# The states: what xdotool does in the window, and the same as headless script lines.
# Title screen; a key to the main menu; a hot key's help line; Enter to the programme menu;
# Esc back; F1 (0 then ';', no hot key: nothing changes); T, Enter, Enter to the programme-file
# prompt; Vietnamese letters typed on the number row, echoed through the console font; marks
# typed as dead keys, put together by the input method (the window's own Compose table).
STEPS=(
  ""                 ""
  "key space"        "key Space"
  "type t"           "type t"
  "key Return"       "key Enter"
  "key Escape"       "key Esc"
  "key F1"           "key F1"
  "type t"           "type t"
  "key Return"       "key Enter"
  "key Return"       "key Enter"
  "key abreve acircumflex dstroke a"  "type ăâđa"
  "key dead_acute e dead_belowdot ecircumflex dead_hook uhorn"  "type éệử"
)
NSTATES=$((${#STEPS[@]} / 2))

# Headless shots of every state, one second apart.
{
  for ((i = 0; i < NSTATES; i++)); do
    [ -n "${STEPS[2 * i + 1]}" ] && echo "${STEPS[2 * i + 1]}"
    echo "wait 1"
    echo "shot $W/expect-$i.png"
  done
} >"$W/script.txt"
(cd "$B" && "$K" --headless --script "$W/script.txt" >"$W/headless.log" 2>&1) || true
for ((i = 0; i < NSTATES; i++)); do
  [ -s "$W/expect-$i.png" ] || { echo "FAIL: headless shot $i missing"; cat "$W/headless.log"; exit 1; }
done

# The window's picture for a headless shot: text mode's 640x400 centred between black bars.
expected_window() {  # shot scale rotate out
  convert "$1" -background black -gravity center -extent 640x480 +repage \
    -rotate "$3" -sample "$((100 * $2))%" +repage "$4"
}

start_window() {  # scale rotate [more options]
  local scale=$1 rotate=$2
  shift 2
  (cd "$B" && exec "$K" --scale "$scale" --rotate "$rotate" "$@") >"$W/window.log" 2>&1 &
  APP_PID=$!
  # One connection that waits for the window: a new X connection every poll, made while the
  # program opens its own, can get the program's connection reset by a loaded X server.
  WID=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$APP_PID" --name '^KOVANE$' 2>/dev/null | head -1) || true
  [ -n "$WID" ] || { echo "FAIL: no window appeared"; cat "$W/window.log"; exit 1; }
  timeout 10 xdotool windowfocus --sync "$WID" || { echo "FAIL: the window never took the focus"; exit 1; }
}

# Captures the window until it matches (blinking cursor phases and a slow start allowed for),
# at most about 8 seconds; exact equality is required.
expect_state() {  # name expected.png
  local got=$W/$1.png ae=
  for _ in $(seq 40); do
    import -window "$WID" "$got" 2>/dev/null || { sleep 0.2; continue; }
    ae=$(compare -metric AE "$2" "$got" null: 2>&1) || true
    [ "$ae" = 0 ] && return 0
    sleep 0.2
  done
  fail "$1: window differs from the headless shot in $ae pixels (see $got, $2)"
}

# The program must end within 5 s of what ended it ($1), with status 0.
expect_clean_end() {  # what-ended-it
  local status=0
  for _ in $(seq 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$APP_PID" 2>/dev/null; then
    fail "the program did not end within 5 s of $1"
    kill -KILL "$APP_PID" 2>/dev/null || true
  fi
  wait "$APP_PID" || status=$?
  APP_PID=
  [ "$status" = 0 ] || fail "exit status $status after $1, expected 0"
}

# A change of size (Alt+Enter) comes once the program has taken the key and the X server has
# resized the window: waits for it, at most 5 s.
check_geometry() {  # expected WxH
  local g
  for _ in $(seq 25); do
    g=$(xdotool getwindowgeometry "$WID" | awk '/Geometry/ {print $2}')
    [ "$g" = "$1" ] && return 0
    sleep 0.2
  done
  fail "window is $g, expected $1"
}

# The segment the pictures go through, mapped in the program while it runs: one when shared
# memory is used, none when it is turned off or the server is not on this machine's socket.
expect_shared_segments() {  # count why
  local n
  n=$(grep -c '/SYSV' "/proc/$APP_PID/maps" || true)
  [ "$n" = "$1" ] || fail "$n shared segments mapped $2, expected $1"
}
if [ "${KOVANE_X11_NO_SHM:-}" = 1 ]; then SEGMENTS=0; else SEGMENTS=1; fi

# Once the server has taken a page that came alone (the title, the first), the segment holds no
# pages in either process until the next one: within 5 s its resident size is 0.
expect_segment_given_back() {
  local rss=
  for _ in $(seq 50); do
    rss=$(awk '/^[0-9a-f]+-[0-9a-f]+ / {s = ($6 ~ /^\/SYSV/)} s && /^Rss:/ {r += $2} END {print r + 0}' \
      "/proc/$APP_PID/smaps")
    [ "$rss" = 0 ] && return 0
    sleep 0.1
  done
  fail "the shared segment still holds $rss kB after the title was shown"
}

# Every state at scale 1.
start_window 1 0
check_geometry 640x480
expect_shared_segments "$SEGMENTS" "with KOVANE_X11_NO_SHM='${KOVANE_X11_NO_SHM:-}'"
expected_window "$W/expect-0.png" 1 0 "$W/want-0.png"
expect_state "scale1-title" "$W/want-0.png"
if [ "$SEGMENTS" = 1 ]; then expect_segment_given_back; fi
# zlib is loaded for a screenshot only: a window that has written none has not mapped it. (A
# sanitizer build records every library of its link, libpng and zlib among them.)
if ! grep -q libasan "/proc/$APP_PID/maps" && grep -q 'libz\.so' "/proc/$APP_PID/maps"; then
  fail "the window mapped zlib without a screenshot"
fi
for ((i = 0; i < NSTATES; i++)); do
  [ -n "${STEPS[2 * i]}" ] && xdotool ${STEPS[2 * i]}
  expected_window "$W/expect-$i.png" 1 0 "$W/want-$i.png"
  expect_state "scale1-state$i" "$W/want-$i.png"
done

# The window unmapped and mapped again has lost its pixels (the server keeps no copy): its
# Expose must bring the whole picture back, as it was.
xdotool windowunmap --sync "$WID"
xdotool windowmap --sync "$WID"
expect_state "scale1-exposed" "$W/want-$((NSTATES - 1)).png"

# The window manager's ping is answered while the program runs (it asks whether the program
# hangs).
"$B/kovane-test-wmclose" "$WID" ping || fail "the window manager's ping went unanswered"

# Closing: SIGTERM ends the program promptly with status 0.
kill -TERM "$APP_PID"
expect_clean_end "SIGTERM"

# The close button (what a window manager sends when it is pressed): the program ends with
# status 0, within 5 s.
start_window 1 0
"$B/kovane-test-wmclose" "$WID" close || fail "could not send the close button's message"
expect_clean_end "the close button"

# Scale 2 and every turn: the title screen and the main menu. Portrait at scale 2 would be
# 1280 rows high on a 1024-row screen, so that request is cut down to scale 1.
for mode in "2 0 1280x960 2" "1 90 480x640 1" "1 180 640x480 1" "2 270 480x640 1"; do
  set -- $mode
  start_window "$1" "$2"
  check_geometry "$3"
  tag=s$1-r$2
  expected_window "$W/expect-0.png" "$4" "$2" "$W/want-$tag-0.png"
  expect_state "scale$1-rotate$2-title" "$W/want-$tag-0.png"
  xdotool key space
  expected_window "$W/expect-1.png" "$4" "$2" "$W/want-$tag-1.png"
  expect_state "scale$1-rotate$2-menu" "$W/want-$tag-1.png"
  kill -TERM "$APP_PID"; wait "$APP_PID" || true
  APP_PID=
done

# Fullscreen without a window manager: the window covers the display with the picture at the
# largest scale, centred; Alt+Enter goes to a window and back without typing an Enter (the
# title screen stays up).
start_window 0 0 --fullscreen
check_geometry 1280x1024
convert "$W/want-s2-r0-0.png" -background black -gravity center -extent 1280x1024 +repage "$W/want-full-0.png"
expect_state "fullscreen-title" "$W/want-full-0.png"
# No pointer over it (made without libXcursor, which Xlib would load to look for a themed one).
xdotool mousemove 100 100
shown=$("$B/kovane-test-pointer") || fail "could not read the pointer's image"
[ "$shown" = 0 ] || fail "the pointer over the fullscreen window shows $shown pixels, expected none"
if grep -q libXcursor "/proc/$APP_PID/maps"; then fail "the fullscreen window mapped libXcursor"; fi
xdotool key alt+Return
check_geometry 1280x960
expect_state "fullscreen-off-title" "$W/want-s2-r0-0.png"
xdotool key alt+Return
check_geometry 1280x1024
expect_state "fullscreen-again-title" "$W/want-full-0.png"
kill -TERM "$APP_PID"; wait "$APP_PID" || true
APP_PID=

# No display at all: no window host, so the program says it has no graphics and ends with 0
# (it must not fall back to an invisible window and wait there for keys that never come).
status=0
(cd "$B" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$K") >"$W/nodisplay.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "without a display: exit status $status, expected 0 (124: it hung)"
[ -s "$W/nodisplay.log" ] || fail "without a display: no message"

# Each window module on its own beside a copy of the program: the Xlib host needs no SDL (and
# maps none of it), and without it SDL's module opens the window under X11 itself. Both show the
# title as the headless shot has it.
alone() {  # module what
  rm -rf "$W/alone"
  mkdir "$W/alone"
  cp "$K" "$B/$1" "$W/alone/"
  K=$W/alone/kovane start_window 1 0
  expect_state "$2-title" "$W/want-0.png"
}
alone kovane-x11.so xlib-alone
if grep -q libSDL2 "/proc/$APP_PID/maps"; then fail "the Xlib host mapped SDL"; fi
kill -TERM "$APP_PID"
expect_clean_end "SIGTERM (the Xlib host alone)"
alone kovane-sdl.so sdl-alone
kill -TERM "$APP_PID"
expect_clean_end "SIGTERM (SDL's module alone)"

# A server reached over TCP may stand on another machine: the pictures go through the socket,
# and look the same.
stop_xvfb
start_xvfb "$W" 1280x1024 -listen tcp
export DISPLAY=127.0.0.1$DISPLAY
start_window 1 0
expect_state "tcp-title" "$W/want-0.png"
expect_shared_segments 0 "over TCP"
kill -TERM "$APP_PID"
expect_clean_end "SIGTERM (over TCP)"

if [ "$failed" = 0 ]; then echo "PASS: window_xvfb ($NSTATES states, scale 1 and 2, every rotation, fullscreen, over TCP)"; fi
exit "$failed"
