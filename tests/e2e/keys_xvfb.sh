#!/usr/bin/env bash
# The window's keyboard composes dead keys and Compose-key sequences itself where Xlib's input
# method would do only that: the same keys typed under Xvfb into the window's keyboard
# (kovane-test-keyprobe) once with Xlib's input method (XMODIFIERS=@im=local names it) and once
# with the keyboard's own composer (XMODIFIERS unset) must give the console the same codes,
# key for key, and the same shift byte; a few of them are checked against what they must type.
# The real program must open no input method (no locale files mapped) in the second case
# and open it in the first.
# Usage: bash tests/e2e/keys_xvfb.sh BUILD_DIR
set -euo pipefail

B=$(cd "${1:?usage: keys_xvfb.sh BUILD_DIR}" && pwd)
P=$B/kovane-test-keyprobe
[ -x "$P" ] || { echo "FAIL: $P is missing; build it first"; exit 1; }
[ -f "$B/kovane-compose" ] || { echo "FAIL: $B/kovane-compose is missing; build it first"; exit 1; }
for tool in Xvfb xdotool setxkbmap; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/../../scripts/xvfb.sh"
xvfb_workdir
start_xvfb "$W" 1024x768
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The board's table is the one Xlib would use: a UTF-8 locale, no table of the user's.
export LANG=C.UTF-8 HOME=$W
unset LC_ALL LC_CTYPE XCOMPOSEFILE

# One key group a line: the xdotool key arguments, then after a bar what the console must be
# given with the US layout (press lines joined by " ; "; empty: anything the two ways agree on).
# F1 is typed after each group to mark its end (it reaches the console as 3B00), except after
# "away" groups, which leave a sequence under way while the focus goes to another window and
# back. xdotool types a keysym the layout lacks (dead keys, Multi_key, the Vietnamese letters)
# on a spare key code it maps for it, with no scan code of the board's.
KEYS=(
  "a|press 1E61"
  "shift+a|press ; shift 02 ; press 1E41 ; shift 00"
  "ctrl+a|press ; shift 04 ; press 1E01 ; shift 00"
  "dead_acute e|press 1291"
  "dead_acute shift+e|press ; shift 02 ; press 12CE ; shift 00"
  "dead_acute Shift_L e|press ; shift 02 ; shift 00 ; press 1291"
  "dead_acute q|"
  "dead_acute dead_acute|"
  "dead_acute dead_grave e|press 1265"
  "dead_belowdot ecircumflex dead_hook uhorn|press 009B ; press 00BA"
  "dead_belowdot dead_acute e|"
  "dead_acute ctrl+e|"
  "dead_acute alt+e|"
  "dead_acute Return|"
  "dead_acute BackSpace e|"
  "dead_acute alt+Return|"
  "dead_acute space|press 3927"
  "Multi_key d minus|press 0C40"
  "Multi_key apostrophe a|press 1E80"
  "Multi_key asciicircum apostrophe a|"
  "Multi_key Multi_key|"
  "dead_acute Caps_Lock e Caps_Lock|"
  "Caps_Lock dead_acute e Caps_Lock|"
  "away dead_acute|"
  "e|press 1291"
  "away Multi_key d|"
  "minus|press 0C40"
  "dead_grave dead_grave e|"
  "abreve acircumflex ecircumflex ocircumflex dstroke|press 008B ; press 0085 ; press 0096 ; press 00A6 ; press 0040"
  "Abreve Dstroke itilde utilde|"
  "uhorn Uhorn ohorn Ohorn|"
  "ctrl+d ctrl+abreve|"
  "KP_1 Num_Lock KP_1 Num_Lock|"
  "grave asciitilde DongSign|"
)

run_probe() {  # modifiers output
  local out=$2 pid group keys
  if [ -n "$1" ]; then export XMODIFIERS=$1; else unset XMODIFIERS; fi
  "$P" >"$out" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q '^ready$' "$out" && break; sleep 0.05; done
  grep -q '^ready$' "$out" || { fail "the probe never took the focus"; cat "$out"; kill "$pid"; return; }
  for group in "${KEYS[@]}"; do
    keys=${group%%|*}
    if [ "${keys#away }" != "$keys" ]; then
      # shellcheck disable=SC2086 # the keys are words
      xdotool key ${keys#away }
      xdotool search --name '^kovane-key-probe-away$' windowfocus --sync
      xdotool search --name '^kovane-key-probe$' windowfocus --sync
    else
      # shellcheck disable=SC2086
      xdotool key $keys F1
    fi
  done
  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the probe did not end within 5 s of Esc"
    kill "$pid"
  fi
  wait "$pid" || true
}

# The lines of a probe's output after "ready", one group a line (up to each F1).
groups_of() {
  sed '1,/^ready$/d' "$1" | awk 'BEGIN {RS = "press 3B00\n"} {gsub(/\n$/, ""); gsub(/\n/, " ; "); print}'
}

compare_ways() {  # layout [expect]
  local name=$1 i=0 group want im own
  run_probe "@im=local" "$W/$name-im.txt"
  run_probe "" "$W/$name-own.txt"
  grep -qx 'mode input-method' "$W/$name-im.txt" || fail "$name: XMODIFIERS=@im=local did not open the input method"
  grep -qx 'mode composer' "$W/$name-own.txt" || fail "$name: without XMODIFIERS the keyboard did not compose itself"
  mapfile -t im < <(groups_of "$W/$name-im.txt")
  mapfile -t own < <(groups_of "$W/$name-own.txt")
  for group in "${KEYS[@]}"; do
    # An "away" group's lines come with the group after it.
    [ "${group#away }" = "$group" ] || continue
    want=${group#*|}
    [ "${im[i]-}" = "${own[i]-}" ] ||
      fail "$name: '${group%%|*}': the input method gave '${im[i]-}', the keyboard's composer '${own[i]-}'"
    [ "${2-}" != expect ] || [ -z "$want" ] || [ "${own[i]-}" = "$want" ] ||
      fail "$name: '${group%%|*}' gave '${own[i]-}', expected '$want'"
    i=$((i + 1))
  done
  [ "${#im[@]}" = "${#own[@]}" ] || fail "$name: the input method gave ${#im[@]} groups, the composer ${#own[@]}"
  [ "${im[-1]-}" = "press 011B" ] || fail "$name: the input method's run did not end with Esc: '${im[-1]-}'"
}

compare_ways us expect
# The Vietnamese layout, where the server takes it (Xvfb may keep its own keymap).
setxkbmap -layout vn -option "" 2>/dev/null || true
if setxkbmap -query | grep -qE '^layout: +vn$'; then
  compare_ways vn
else
  echo "note: this X server kept its keymap; the Vietnamese layout was not tried"
fi

# The real program: the locale's files are mapped by Xlib's input method only. The keyboard is
# set up before the window's first picture is drawn, so the maps are read once it shows one.
shown() {  # window: more than one colour in it
  local colours
  colours=$(import -window "$1" png:- 2>/dev/null | identify -format '%k' - 2>/dev/null) || return 1
  [ "${colours:-0}" -gt 1 ]
}
if [ -x "$B/kovane" ] && command -v import >/dev/null && command -v identify >/dev/null; then
  for modifiers in "" "@im=local"; do
    if [ -n "$modifiers" ]; then export XMODIFIERS=$modifiers; else unset XMODIFIERS; fi
    (cd "$B" && exec "$B/kovane") >"$W/kovane.log" 2>&1 &
    APP_PID=$!
    WID=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$APP_PID" --name '^KOVANE$' 2>/dev/null | head -1) || true
    [ -n "$WID" ] || { fail "no window appeared"; cat "$W/kovane.log"; break; }
    for _ in $(seq 50); do shown "$WID" && break; sleep 0.1; done
    shown "$WID" || fail "the window showed no picture within 5 s"
    mapped=0
    grep -qE '/(LC_CTYPE|locale-archive)$' "/proc/$APP_PID/maps" && mapped=1
    if [ -z "$modifiers" ] && [ "$mapped" = 1 ]; then fail "without XMODIFIERS the program mapped the locale's files"; fi
    if [ -n "$modifiers" ] && [ "$mapped" = 0 ]; then fail "with XMODIFIERS=$modifiers the program did not open the input method"; fi
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
  done
fi

[ "$failed" = 0 ] && echo "PASS: keys_xvfb"
exit "$failed"
