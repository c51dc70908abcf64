#!/usr/bin/env bash
# The board's date and time follow the wall clock while it runs: the wall clock is set forward
# by 23 hours and back by one hour under a running board (libfaketime stands in for NTP or
# `timedatectl set-time`), and the next page shows the new date. The page ticks keep to the
# monotonic clock: set back an hour, the board does not stand still for that hour.
# Usage: bash tests/e2e/wall_clock.sh BUILD_DIR
set -u
B=$(cd "${1:-build}" && pwd)
K="$B/kovane"
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
fail=0
ok() { echo "ok    $*"; }
bad() { echo "FAIL  $*"; fail=1; }

LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$LIB" ] || { bad "libfaketime is missing (scripts/deps.sh installs faketime)"; exit 1; }
command -v compare >/dev/null || { bad "ImageMagick is missing (scripts/deps.sh installs it)"; exit 1; }
cd "$T" || exit 1

# A news file of many short pages and a page time of 0.5 s, so that a page starts (and draws
# the date) soon after the wall clock moves.
for i in $(seq 1 400); do printf 'tin%d ' "$i"; done >news.txt
printf '\r\n' >>news.txt
printf 'news.txt\r\n' >prog.ct
printf '\x04\x00\x05\x00\x0f\x00' >fast.dc

# The date's place on the board: 8 cells of 16x16 from (510, 2).
date_of() { convert "$1" -crop 128x16+510+2 +repage "$2"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

# The date as the board draws it at a given wall time, from the virtual clock.
reference() {  # reference START OUT.png
  printf 'key Space\nkey C\nkey Enter\nwait 0.2\nshot %s/ref.png\n' "$T" >ref.s
  timeout 20 "$K" --headless --script ref.s --start "$1" prog.ct fast.dc >/dev/null 2>&1
  date_of ref.png "$2"
}

# step FROM TO NAME: the board starts at wall time FROM; once it has shot its first page, TO.
step() {
  local from=$1 to=$2 name=$3
  reference "$from" "$name-before.ref.png"
  reference "$to" "$name-after.ref.png"
  cat >"$name.s" <<EOS
key Space
key C
key Enter
wait 0.5
shot $T/$name-before.png
wait 2.5
shot $T/$name-after.png
key Esc
key N
key Enter
EOS
  printf '@%s\n' "$from" >"$name.faketime"
  local start=$SECONDS
  # (A sanitizer build wants its runtime first; the preloaded clock does not get in its way.)
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
    LD_PRELOAD=$LIB FAKETIME_TIMESTAMP_FILE="$T/$name.faketime" FAKETIME_NO_CACHE=1 \
    FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_DONT_RESET=1 \
    timeout 30 "$K" --headless --clock real --script "$name.s" prog.ct fast.dc >/dev/null 2>"$name.err" &
  local pid=$!
  # The clock moves once the first page has been shot (a loaded machine may take longer than
  # a second to get there), 2.5 s of the board's time before the later one.
  for _ in $(seq 200); do [ -s "$name-before.png" ] || ! kill -0 $pid 2>/dev/null && break; sleep 0.05; done
  printf '@%s\n' "$to" >"$name.faketime"
  wait $pid; local rc=$?
  local took=$((SECONDS - start))
  [ $rc = 0 ] && [ $took -le 10 ] && ok "wall clock set from $from to $to: the run keeps its pace (${took} s)" ||
    bad "wall clock set from $from to $to: exit $rc after ${took} s $(head -c 200 "$name.err")"
  date_of "$name-before.png" "$name-before.date.png"
  date_of "$name-after.png" "$name-after.date.png"
  same "$name-before.date.png" "$name-before.ref.png" && ok "$name: the first page shows the date of $from" ||
    bad "$name: the first page does not show the date of $from"
  same "$name-after.date.png" "$name-after.ref.png" && ok "$name: a later page shows the date of $to" ||
    bad "$name: a later page does not show the date of $to"
}

step "2026-12-24 10:00:00" "2026-12-25 09:00:00" forward
step "2026-12-25 00:30:00" "2026-12-24 23:30:00" back

exit $fail
