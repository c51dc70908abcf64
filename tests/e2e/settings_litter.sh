#!/usr/bin/env bash
# Settings saves killed at random moments (SIGKILL, as a power cut or the OOM killer would)
# leave the settings file whole, old or new; the temporary files such saves leave behind are
# removed by the next save.
# Usage: bash tests/e2e/settings_litter.sh BUILD_DIR
set -uo pipefail
B=$(cd "${1:?usage: settings_litter.sh BUILD_DIR}" && pwd)
K=$B/kovane
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
cd "$T" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
hex() { od -An -tx1 "$1" | tr -d ' \n'; }
litter() { find . -maxdepth 1 -name '.s.dc.*' | wc -l; }

# Into the settings menu, then the save dialog again and again as fast as the keys come.
{
  printf 'key Space\nkey D\nkey Enter\n'
  for _ in $(seq 3000); do printf 'key G\nkey Enter\ntype %s\nkey Enter\n' "$T/s.dc"; done
} >loop.s
printf '\x02\x00\x32\x00\x0e\x01' >s.dc
new=040023000f00
left=0
for try in $(seq 20); do
  "$K" --headless --clock real --script loop.s >/dev/null 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((20 + RANDOM % 400)))"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  h=$(hex s.dc)
  [ "$h" = 020032000e01 ] || [ "$h" = "$new" ] || bad "try $try: the settings file holds $h"
  left=$((left + $(litter)))
done
echo "note: $left temporary files seen after the killed saves"

# One save to the end: the litter goes, the file is the new record.
printf 'key Space\nkey D\nkey Enter\nkey G\nkey Enter\ntype %s\nkey Enter\nkey Esc\nkey N\nkey Enter\n' "$T/s.dc" >once.s
"$K" --headless --script once.s >/dev/null 2>once.err
[ "$(hex s.dc)" = "$new" ] || bad "after a whole save the file holds $(hex s.dc)"
[ "$(litter)" = 0 ] || bad "temporary files left after a whole save: $(find . -maxdepth 1 -name '.s.dc.*')"
# A seeded one too, so that the removal is checked even when no kill fell inside a save.
: >.s.dc.Zz9Yy8
"$K" --headless --script once.s >/dev/null 2>>once.err
[ "$(litter)" = 0 ] || bad "a stale temporary file survived the next save"

[ $fail = 0 ] && echo "PASS: settings_litter"
exit $fail
