#!/usr/bin/env bash
# The functions a window's usual run calls, for the link to lay out side by side
# (cmake/code_order.txt, read by CMakeLists.txt): the demo under valgrind's callgrind in a window
# under a private Xvfb, once from the title through the main menu into the programme's pages
# (keys typed as an operator would), once full screen with --autorun. Every function of kovane
# and kovane-x11.so that ran is listed by its symbol, sorted. A page of code the program touches
# stays resident, with the 64 kB around it that the kernel maps at a fault: laid out together,
# the code a board runs takes a few of those stretches instead of most of the executable.
# The functions of a held page's tick (a third run, the demo's page held, measured only after
# its first page) come first: after each 100 ms sleep a tick finds its code out of the caches,
# and packed together its lines lie on a few pages rather than spread over the whole list.
# A function missing from the list (new since) still links, only elsewhere; run this again
# after changes to what the window's run calls, on a build with the list's order or without.
# Usage: scripts/code-order.sh BUILD_DIR [OUT (default cmake/code_order.txt)]
set -euo pipefail

HERE=$(cd "$(dirname "$0")/.." && pwd)
B=$(cd "${1:?usage: code-order.sh BUILD_DIR [OUT]}" && pwd)
OUT=${2:-$HERE/cmake/code_order.txt}
for tool in Xvfb valgrind callgrind_control xdotool; do
  command -v "$tool" >/dev/null || { echo "code-order: $tool is missing"; exit 1; }
done
[ -x "$B/kovane" ] || { echo "code-order: build first (make build)"; exit 1; }

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
xvfb_workdir

run() {  # name screen seconds keys options...
  local name=$1 screen=$2 secs=$3 keys=$4
  shift 4
  start_xvfb "$W" "$screen" -br
  (cd "$HERE/demo" && exec valgrind --tool=callgrind --demangle=no --compress-strings=no \
    --callgrind-out-file="$W/$name.out" "$B/kovane" "$@" DEMO.CT DEMO.DC) >"$W/$name.log" 2>&1 &
  APP_PID=$!
  # Under valgrind the window takes some seconds to come up.
  timeout 60 xdotool search --sync --onlyvisible --name '^KOVANE$' >/dev/null ||
    { echo "code-order: no window"; cat "$W/$name.log"; exit 1; }
  sleep 5
  for key in $keys; do
    xdotool key "$key"
    sleep 2
  done
  sleep "$secs"
  kill -TERM "$APP_PID"
  wait "$APP_PID" || true
  APP_PID=
  stop_xvfb
}

run menu 1280x1024 20 "space c Return" --scale 1
run full 1920x1080 20 "" --fullscreen --autorun

# The held page: the demo with a page time of 99.9 s (the second 16-bit word of its settings,
# in tenths of a second), recorded for 5 s once its first page is up.
cp -r "$HERE/demo" "$W/held"
printf '\xe7\x03' | dd of="$W/held/DEMO.DC" bs=1 seek=2 conv=notrunc status=none
start_xvfb "$W" 1920x1080 -br
(cd "$W/held" && exec valgrind --tool=callgrind --demangle=no --compress-strings=no \
  --instr-atstart=no --callgrind-out-file="$W/held.out" "$B/kovane" --fullscreen --autorun \
  DEMO.CT DEMO.DC) >"$W/held.log" 2>&1 &
APP_PID=$!
timeout 60 xdotool search --sync --onlyvisible --name '^KOVANE$' >/dev/null ||
  { echo "code-order: no window"; cat "$W/held.log"; exit 1; }
sleep 10
callgrind_control -i on "$APP_PID" >/dev/null
sleep 5
callgrind_control -i off "$APP_PID" >/dev/null
kill -TERM "$APP_PID"
wait "$APP_PID" || true
APP_PID=
stop_xvfb

# Every function that ran (callgrind's records without compressed names: "fn=" lines), kept
# when it is one of the program's or the module's own symbols (valgrind does not always name the
# executable as the object of its functions), with every other name of the same code: a
# constructor's section is named after one of its two names, and callgrind may give the other.
own_symbols() {  # CALLGRIND_OUT...: the sorted symbols of the functions that ran in them
  awk '/^fn=/ {print substr($0, 4)}' "$@" | LC_ALL=C sort -u >"$W/ran"
  for binary in kovane kovane-x11.so; do
    nm --defined-only "$B/$binary" | awk -v b="$binary" 'NF == 3 {print b ":" $1, $3}'
  done | awk 'NR == FNR {ran[$1] = 1; next}
    {names[$1] = names[$1] " " $2; if ($2 in ran) hit[$1] = 1}
    END {for (k in hit) {n = split(names[k], list, " "); for (i = 1; i <= n; ++i) print list[i]}}' \
    "$W/ran" - | LC_ALL=C sort -u
}
own_symbols "$W/held.out" >"$W/held.syms"
own_symbols "$W"/menu.out "$W"/full.out "$W/held.out" >"$W/all.syms"
# Valgrind emulates no AVX-512, so under it the letters take their plain path: the wide path's
# own functions (chosen at run time where the processor has them) are named here, with every
# name of theirs the build has, and go with the rest of a page's drawing.
wide_path() {
  nm --defined-only "$B/kovane" | awk '$3 ~ /StampLetterWide|PutWideApart/ {print $3}' | LC_ALL=C sort -u
}
{
  cat "$W/held.syms"
  wide_path | LC_ALL=C sort -u - "$W/all.syms" | LC_ALL=C comm -23 - "$W/held.syms"
} >"$W/order"
[ -s "$W/order" ] || { echo "code-order: no function recorded"; exit 1; }
{
  echo "# The functions a window's usual run calls, a held page's first, laid out together at the link"
  echo "# (scripts/code-order.sh writes this list)."
  cat "$W/order"
} >"$OUT"
echo "code-order: $(wc -l <"$W/order") functions in $OUT, the held page's $(wc -l <"$W/held.syms") first"
