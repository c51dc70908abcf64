#!/usr/bin/env bash
# The real program on the headless host: the page time dialog and a save, the start-up
# messages in their order, a run of the demo stopped from the keyboard, and a missing font file.
# Usage: bash tests/e2e/ops_cli.sh BUILD_DIR
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
K=$B/kovane
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
row() { sed -n "${2}p" "$1" | sed 's/ *$//'; }

# Enter twice in the main menu opens the page time dialog; 12abc gives 12, saved as a record.
cat >"$T/s1" <<EOS
key Space
key Enter
key Enter
text $T/dialog.txt
type 12abc
key Enter
key G
key Enter
type $T/saved.dc
key Enter
key Esc
key N
key Enter
EOS
( cd "$T" && timeout 20 "$K" --headless --script "$T/s1" ) || bad "dialog run: exit $?"
[ "$(row "$T/dialog.txt" 23)" = "Cho biết Thời gian chờ (tính bằng 1/10 giây):" ] ||
  bad "row 23 is '$(row "$T/dialog.txt" 23)'"
[ "$(od -An -tx1 "$T/saved.dc" | tr -d ' \n')" = 04000c000f00 ] ||
  bad "saved record is $(od -An -tx1 "$T/saved.dc")"

# Missing settings and programme files: the settings file's message comes first.
cat >"$T/s2" <<EOS
key Space
wait 1
text $T/m1.txt
wait 3
text $T/m2.txt
wait 3
key N
key Enter
EOS
( cd "$T" && timeout 20 "$K" --headless --script "$T/s2" none.ct none.dc ) || bad "start-up run: exit $?"
[ "$(row "$T/m1.txt" 4)" = "Không mở được hồ sơ none.dc" ] || bad "first message: '$(row "$T/m1.txt" 4)'"
[ "$(row "$T/m2.txt" 4)" = "Không mở được hồ sơ none.ct" ] || bad "second message: '$(row "$T/m2.txt" 4)'"

# The demo runs from its directory; Esc during a page wait goes back to the menu.
cat >"$T/s3" <<EOS
key Space
key C
key Enter
wait 3
shot $T/page.png
key Esc
text $T/menu.txt
key N
key Enter
EOS
( cd "$SRC/demo" && timeout 20 "$K" --headless --script "$T/s3" DEMO.CT DEMO.DC ) || bad "demo run: exit $?"
# The PNG header's width and height: 640 x 480, the graphics screen.
[ "$(od -An -tx1 -j16 -N8 "$T/page.png" | tr -d ' \n')" = 00000280000001e0 ] ||
  bad "the run's shot is not a 640x480 graphics page"
[ "$(row "$T/menu.txt" 22 | cut -c1-5)" = "[T/C]" ] || bad "after Esc the main menu is not back"

# Without a font file anywhere the program says so and goes on with the built-in font.
if [ ! -e /usr/local/share/kovane/VGAFONT.DAT ] && [ ! -e /usr/share/kovane/VGAFONT.DAT ]; then
  mkdir "$T/bin" "$T/run"
  cp "$K" "$T/bin/kovane"
  printf 'key Space\nkey N\nkey Enter\n' >"$T/s4"
  out=$(cd "$T/run" && timeout 20 "$T/bin/kovane" --headless --script "$T/s4") || bad "no-font run: exit $?"
  echo "$out" | grep -qx "Can't read font file" || bad "no message without a font file: '$out'"
fi

exit $fail
