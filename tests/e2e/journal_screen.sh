#!/usr/bin/env bash
# The journal (proof of play) against the screen: kovane --journal on a programme of a UTF-8
# file, a code-page file that runs into the next one's first page, and that next one, line for
# line against the pages kovane-render draws of the same programme (each page's text as its
# cells were drawn); then an alert that comes and goes while the board runs on the real clock.
# Usage: bash tests/e2e/journal_screen.sh BUILD_DIR
set -u
B=$(cd "${1:-build}" && pwd)
K=$B/kovane
R=$B/kovane-render
[ -x "$K" ] && [ -x "$R" ] || { echo "FAIL programs missing under $B"; exit 1; }
T=$(mktemp -d)
board=
cleanup() {
  [ -n "$board" ] && kill "$board" 2>/dev/null && wait "$board" 2>/dev/null
  rm -rf "$T"
}
trap cleanup EXIT
fail=0
check() { if eval "$2"; then echo "ok    $1"; else echo "FAIL  $1"; fail=1; fi; }
cd "$T" || exit 1

# Magnification 3, page time 0 (a page every 100 ms), text 14 on 1.
printf '\003\000\000\000\016\001' >FAST.DC
# UTF-8 without a byte order mark, three pages or so, no page end at its end.
for i in $(seq 1 70); do printf 'tức%d mới ' "$i"; done >U8.TXT
# Code page (plain ASCII), no page end: its last page goes on with B.TXT's first words.
for i in $(seq 1 25); do printf 'ab%d ' "$i"; done >A.TXT
printf 'bee cee dee\r\n\x1a' >B.TXT
printf 'U8.TXT\r\nA.TXT\r\nB.TXT\r\n' >P.CT

"$R" --settings FAST.DC --out ref P.CT >/dev/null 2>err-render
check "kovane-render draws the programme" "[ -s ref/page-0003.txt ]"
printf 'wait 3\n' >run.script
"$K" --headless --autorun --script run.script --journal virtual.jsonl P.CT FAST.DC 2>err-virtual
check "the headless board writes its journal" "[ -s virtual.jsonl ]"

# compare.py JOURNAL REF [alert]: each page of the programme in the journal (the alert's set
# apart) against the reference pages in turn, round and round as the board repeats it; the
# news file, page and other files on it follow from what the page shows.
cat >compare.py <<'PY'
import glob, json, sys
lines = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
pages = [open(p, encoding="utf-8").read() for p in sorted(glob.glob(sys.argv[2] + "/page-*.txt"))]
bad = []
def expect(text, counts):
    words = text.split()
    name = ("U8.TXT" if any(w.startswith("tức") for w in words) else
            "A.TXT" if any(w.startswith("ab") for w in words) else "B.TXT")
    counts[name] = counts.get(name, 0) + 1
    also = [{"news": "B.TXT", "page": 1}] if name == "A.TXT" and "bee" in text.split() else []
    if also:
        counts["B.TXT"] = 1
    return name, counts[name], also
counts = {}
seq = [(text, *expect(text, counts)) for text in pages]
shown = [l for l in lines if l["news"] != "KHAN CAP"]
for n, line in enumerate(shown):
    text, name, page, also = seq[n % len(seq)]
    want = {"news": name, "page": page, "also": also, "words": " ".join(text.split()[:8])}
    got = {"news": line["news"], "page": line["page"], "also": line.get("also", []),
           "words": line["words"]}
    if got != want:
        bad.append("journal page %d: %s, screen: %s" % (n + 1, got, want))
    if "alert" in line:
        bad.append("journal page %d of the programme names an alert" % (n + 1))
    if not isinstance(line.get("shown_ms"), int) or line["shown_ms"] < 0:
        bad.append("journal page %d has no shown_ms" % (n + 1))
if len(sys.argv) > 3:
    for line in lines:
        if line["news"] == "KHAN CAP" and (line["words"] != "CANH BAO: BAO SO 5" or line.get("alert") != sys.argv[3]):
            bad.append("alert page: %s" % line)
print("\n".join(bad[:5]) if bad else "%d pages match" % len(shown))
sys.exit(1 if bad else 0)
PY
check "every journal line is the page on the screen: file, page, other files, first words" \
  "python3 compare.py virtual.jsonl ref"
check "the UTF-8 file's words are logged in UTF-8" "grep -q '\"words\":\"tức1 mới tức2' virtual.jsonl"
check "a page that spans two files is logged under the first with the second beside it" \
  "grep -q '\"also\":\[{\"news\":\"B.TXT\",\"page\":1}\]' virtual.jsonl"
check "each page stood its page time, on the virtual clock" \
  "[ \"\$(head -n -1 virtual.jsonl | grep -vc '\"shown_ms\":100,')\" = 0 ]"

# ---- An alert comes and goes while the board runs on the real clock.
lines() { [ -s "$1" ] && wc -l <"$1" || echo 0; }
wait_lines() {  # wait_lines FILE PATTERN COUNT: until COUNT lines match, 20 s at most
  local deadline=$((SECONDS + 20))
  local n
  while [ $SECONDS -lt $deadline ]; do
    n=$(grep -c "$2" "$1" 2>/dev/null)
    [ "${n:-0}" -ge "$3" ] && return 0
    sleep 0.05
  done
}
"$K" --headless --clock real --autorun --alert "$T/alert.txt" --journal real.jsonl P.CT FAST.DC \
  2>err-real &
board=$!
wait_lines real.jsonl '"news"' 4
printf 'CANH BAO: BAO SO 5\r\n\x1a' >alert.tmp && mv alert.tmp alert.txt
wait_lines real.jsonl '"KHAN CAP"' 3
rm -f alert.txt
before=$(lines real.jsonl)
wait_lines real.jsonl '"news"' $((before + 8))
kill "$board"
wait "$board"
rc=$?
board=
check "the board ends cleanly on SIGTERM" "[ $rc = 0 ]"
check "the alert's pages are logged with their words and the alert file, and the pages after it
      with their true numbers" "python3 compare.py real.jsonl ref '$T/alert.txt'"
check "the journal holds alert pages and programme pages after them" \
  "grep -q KHAN real.jsonl && [ \"\$(tail -n 1 real.jsonl | grep -c KHAN)\" = 0 ]"
exit $fail
