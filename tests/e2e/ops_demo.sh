#!/usr/bin/env bash
# The demo: its code-page news files are exactly their UTF-8 sources converted, its programme
# names only files that exist, its settings record is usable, and make run's script renders it.
# Usage: bash tests/e2e/ops_demo.sh BUILD_DIR
set -euo pipefail
B=$(cd "$1" && pwd)
SRC=$(cd "$(dirname "$0")/../.." && pwd)
D=$SRC/demo
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

n=0
for f in "$D"/src/*.txt; do
  name=$(basename "$f" .txt).TXT
  "$B/kovane-conv" --encode --crlf <"$f" >"$T/$name" || bad "$f does not convert"
  cmp -s "$T/$name" "$D/$name" || bad "demo/$name differs from demo/src/$(basename "$f") converted"
  n=$((n + 1))
done
[ "$n" -ge 3 ] || bad "the demo has $n news sources, fewer than three"

# Every entry of the programme names a news file of the demo, and every news file ends with a
# page end (Ctrl-Z), so that no file's last words open the next file's first page.
tr -d '\r' <"$D/DEMO.CT" | while IFS= read -r entry || [ -n "$entry" ]; do
  [ -f "$D/$entry" ] || echo "missing $entry"
done >"$T/missing"
[ -s "$T/missing" ] && bad "DEMO.CT names files that are not there: $(cat "$T/missing")"
for f in "$D"/*.TXT; do
  [ "$(tail -c 1 "$f" | od -An -tx1 | tr -d ' ')" = 1a ] || bad "demo/$(basename "$f") ends without a page end"
done

# The settings record: 6 bytes, magnification 1-8, colours 0-15.
read -r -a rec <<<"$(od -An -tu1 "$D/DEMO.DC")"
[ "${#rec[@]}" = 6 ] || bad "DEMO.DC holds ${#rec[@]} bytes, not 6"
size=$((rec[0] + 256 * rec[1]))
{ [ "$size" -ge 1 ] && [ "$size" -le 8 ] && [ "${rec[4]}" -le 15 ] && [ "${rec[5]}" -le 15 ]; } ||
  bad "DEMO.DC is no usable record: ${rec[*]}"

# Without a display, make run renders the pages into the folder it names.
out=$(cd "$T" && env -u DISPLAY -u WAYLAND_DISPLAY bash "$SRC/scripts/run-demo.sh" "$B")
echo "$out" | head -1 | grep -q "no display" || bad "run-demo does not say there is no display: $out"
pages=$(ls "$B/demo-pages"/page-*.png 2>/dev/null | wc -l)
[ "$pages" -ge 3 ] || bad "run-demo rendered $pages pages"
echo "$out" | grep -q "$B/demo-pages" || bad "run-demo does not name its folder"

exit $fail
