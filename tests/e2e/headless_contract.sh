#!/usr/bin/env bash
# The headless program's contracts, run on the real binary: shots and text dumps, a refused
# script (exit 2 with FILE:LINE), an exhausted one (exit 3 with its message), bad options.
# Usage: bash tests/e2e/headless_contract.sh BUILD_DIR
set -u
export LC_ALL=C.UTF-8
B=$(cd "${1:-build}" && pwd)
K="$B/kovane"
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
fail=0
check() {  # check DESCRIPTION COMMAND...: runs the command, reports ok or FAIL
  local what=$1; shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; fail=1; fi
}

# Width and height from a PNG's IHDR (bytes 16-23, big-endian).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
is_png() { [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }
lines_of_80() {  # every line 80 characters of UTF-8, trailing blanks kept
  local line
  while IFS= read -r line; do [ "${#line}" = 80 ] || return 1; done < <(LC_ALL=C.UTF-8 cat "$1")
}
size_ok() { local s; s=$(png_size "$1"); [ "$s" = 640x400 ] || [ "$s" = 640x480 ]; }

[ -x "$K" ] || { echo "FAIL  no kovane in $B"; exit 1; }

# The first picture at time 0, the second after a key and a long wait: both are taken before
# the script runs out, whatever the program shows.
cat >"$T/pictures" <<SCRIPT
# pictures at the start and later
shot $T/first.png
text $T/first.txt
key Enter
wait 2.5
shot $T/later.png
text $T/later.txt
SCRIPT
( cd "$T" && timeout 30 "$K" --headless --script "$T/pictures" --start "2025-03-04 05:06:07" >"$T/out" 2>"$T/err" )
rc=$?
check "an exhausted script ends with status 3" [ "$rc" = 3 ]
check "and says so on stderr" grep -q '^kovane: script ended while waiting for a key$' "$T/err"
for p in first later; do
  check "$p.png is a PNG" is_png "$T/$p.png"
  check "$p.png is 640x400 (text) or 640x480 (graphics): $(png_size "$T/$p.png" 2>/dev/null)" size_ok "$T/$p.png"
  check "$p.txt has 25 lines" [ "$(wc -l <"$T/$p.txt" 2>/dev/null)" = 25 ]
  check "$p.txt lines are 80 characters" lines_of_80 "$T/$p.txt"
done

# A picture that cannot be written is told, naming its path once, and the run's status is 4,
# whether the script ends at the menu or runs out.
mkdir "$T/adir"
for end in leave exhaust; do
  { printf 'key Enter
shot %s/adir
text %s/no-such-dir/t.txt
shot %s/fine.png
' "$T" "$T" "$T"
    [ $end = leave ] && printf 'key N
key Enter
'; } >"$T/lost"
  ( cd "$T" && timeout 30 "$K" --headless --script "$T/lost" >/dev/null 2>"$T/err" ); rc=$?
  check "a lost picture makes the status 4 ($end): $rc" [ "$rc" = 4 ]
  check "the message names the path once ($end)" grep -qx "kovane: $T/adir: Is a directory" "$T/err"
  check "and the text dump's ($end)" grep -qx "kovane: $T/no-such-dir/t.txt: No such file or directory" "$T/err"
  check "the pictures that can be written are ($end)" is_png "$T/fine.png"
  rm -f "$T/fine.png"
done

# Refused scripts: status 2, FILE:LINE: reason, before the program starts (no picture taken).
printf 'shot %s/never.png\nkey Enter\nwait soon\n' "$T" >"$T/bad"
"$K" --headless --script "$T/bad" >/dev/null 2>"$T/err"; rc=$?
check "a bad number is refused with status 2" [ "$rc" = 2 ]
check "naming the file and line" grep -q "^$T/bad:3: " "$T/err"
check "before the program starts" [ ! -e "$T/never.png" ]
for line in 'key Bogus' 'frobnicate' 'shot' 'ctrl sideways'; do
  printf '%s\n' "$line" >"$T/bad1"
  "$K" --headless --script "$T/bad1" >/dev/null 2>"$T/err"; rc=$?
  check "'$line' is refused with status 2 at line 1" sh -c "[ $rc = 2 ] && grep -q '^$T/bad1:1: ' '$T/err'"
done
"$K" --headless --script "$T/missing-script" >/dev/null 2>"$T/err"; rc=$?
check "a missing script is refused with status 2" sh -c "[ $rc = 2 ] && grep -q missing-script '$T/err'"

# Options.
"$K" --help >"$T/help" 2>&1; rc=$?
check "--help succeeds and lists --headless" sh -c "[ $rc = 0 ] && grep -q -- --headless '$T/help'"
"$K" --version >"$T/v" 2>&1
check "--version names the program" grep -q '^kovane ' "$T/v"
"$K" --no-such-option >/dev/null 2>"$T/err"; rc=$?
check "an unknown option gives status 2 and the usage" sh -c "[ $rc = 2 ] && grep -q 'Usage: kovane' '$T/err'"
"$K" --headless --start "2025-13-01 00:00:00" >/dev/null 2>"$T/err"; rc=$?
check "a bad --start gives status 2" [ "$rc" = 2 ]
for start in "1969-12-31 12:00:00" "1900-01-01 00:00:00"; do
  "$K" --headless --start "$start" >/dev/null 2>"$T/err"; rc=$?
  check "--start $start, before 1970, is refused with status 2" sh -c "[ $rc = 2 ] && grep -q 'from 1970 on' '$T/err'"
done

# SIGTERM while the program waits on the real clock ends it cleanly with status 0.
printf 'wait 0.1\ntext %s/waiting\nwait 60\nkey Enter\n' "$T" >"$T/slow"
"$K" --headless --clock real --script "$T/slow" >/dev/null 2>&1 &
pid=$!
wait_until 20 test -s "$T/waiting"
kill -TERM $pid
wait $pid; rc=$?
check "SIGTERM during a wait ends the program with status 0" [ "$rc" = 0 ]

exit $fail
