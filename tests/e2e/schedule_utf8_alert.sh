#!/usr/bin/env bash
# The real programs on UTF-8 news, a schedule and an alert: kovane-render pages of UTF-8 files
# against their code-page twins made by kovane-conv, kovane-render --schedule --for over
# midnight, a week's end and a window that crosses midnight, kovane refusing a bad schedule,
# and kovane --headless showing an alert. Usage: bash tests/e2e/schedule_utf8_alert.sh BUILD_DIR
set -u
B=${1:-build}
abs() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
R=$(find "$B" -maxdepth 2 -type f -name kovane-render -perm -u+x | head -n 1)
C=$(find "$B" -maxdepth 2 -type f -name kovane-conv -perm -u+x | head -n 1)
K=$(find "$B" -maxdepth 2 -type f -name kovane -perm -u+x | head -n 1)
if [ -z "$R" ] || [ -z "$C" ] || [ -z "$K" ]; then echo "FAIL programs missing under $B"; exit 1; fi
R=$(abs "$R"); C=$(abs "$C"); K=$(abs "$K")
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
fail=0
check() { if eval "$2"; then echo "ok    $1"; else echo "FAIL  $1"; fail=1; fi; }
cd "$T" || exit 1

# ---- UTF-8 news files and their code-page twins: the same pages, text for text.
bom=$'\xef\xbb\xbf'
nfc='Tin tức mới: Đà Nẵng mưa lớn, người dân được sơ tán kịp thời.'
# The same words decomposed, as some editors save them: base letters and combining marks.
nfd=$(printf 'Tin tu\xcc\x9b\xcc\x81c mo\xcc\x9b\xcc\x81i: \xc4\x90a\xcc\x80 Na\xcc\x86\xcc\x83ng')
mkdir -p u8 twin
printf '%s%s\r\n%s\r\n\x1a' "$bom" "$nfc" "$nfc" >u8/bom.txt
printf '%s\n%s\n\x1a' "$nfc" "$nfc" >u8/lf.txt
printf '%s\r\n%s\r\n\x1a' "$nfd" "$nfc" >u8/nfd.txt
printf 'Gi\xc3\xa1 v\xc3\xa0ng: 2.000 \xe2\x82\xac\r\n\x1a' >u8/euro.txt   # the euro sign: no byte for it
printf 'Plain ASCII news, no marks at all.\r\n\x1a' >u8/ascii.txt
printf '%s' "$nfc" >u8/noend.txt   # no line end, no end marker: its last letter still shows
for f in bom lf nfd euro ascii noend; do
  sed "1s/^$bom//" "u8/$f.txt" | "$C" --encode --replace '?' >"twin/$f.txt" 2>/dev/null
  printf '%s.txt\n' "$f" >"u8/$f.ct"; cp "u8/$f.ct" "twin/$f.ct"
  # One start time for both: the board strip's clock is part of the picture.
  (cd u8 && "$R" --start "2027-01-04 08:00:00" --out "../out-u8-$f" "$f.ct") >/dev/null 2>"err-$f"
  (cd twin && "$R" --start "2027-01-04 08:00:00" --out "../out-twin-$f" "$f.ct") >/dev/null 2>&1
  check "UTF-8 $f: each page's text is its code-page twin's" \
    "[ -s out-u8-$f/page-0001.txt ] && diff -r -x '*.png' out-u8-$f out-twin-$f >/dev/null"
  # Same name in both folders: the board strip is the same too, so the pictures are equal.
  # Except for a file without a page end: read as UTF-8 its last page ends with the file, while
  # the news file's name still stands on the board; its code-page twin's shows at the
  # programme's end, after the file was closed, with the name's place empty.
  [ "$f" = noend ] && continue
  check "UTF-8 $f: each page's picture is its twin's" \
    "cmp -s out-u8-$f/page-0001.png out-twin-$f/page-0001.png"
done
check "a character the code page lacks is reported once with line and column" \
  "[ \$(grep -c 'euro.txt: line 1, column 17' err-euro) = 1 ]"
check "a file without replacements says nothing" "[ ! -s err-nfd ]"
check "the code-page twin of the ASCII file is the file itself" "cmp -s u8/ascii.txt twin/ascii.txt"

# A UTF-8 programme naming a file whose name holds Vietnamese letters.
mkdir -p names
printf 'Bản tin thời tiết\r\n\x1a' >"names/thời tiết.txt"
printf '%sthời tiết.txt\r\n' "$bom" >names/prog.ct
(cd names && "$R" --out ../out-names prog.ct) >stdout-names 2>&1
check "a UTF-8 programme finds a file named with Vietnamese letters" \
  "grep -qx 'Bản tin thời tiết' out-names/page-0001.txt"

# ---- A schedule over a weekend, on the virtual clock.
printf 'Ban tin buoi sang\r\n\x1a' >sang.txt
printf 'Ban tin buoi toi\r\n\x1a' >toi.txt
printf 'Ban tin cuoi tuan\r\n\x1a' >tuan.txt
printf 'sang.txt\n' >SANG.CT; printf 'toi.txt\n' >TOI.CT; printf 'tuan.txt\n' >TUAN.CT
cat >board.sched <<'SCHED'
# nights every day, crossing midnight
* 22:00-06:00 TOI.CT
T7,CN 06:00-07:00 -      # the weekend's early morning: screen blank
Sat-Sun 07:00-22:00 TUAN.CT
default SANG.CT
SCHED
"$R" --delay 600 --schedule board.sched --start "2027-01-01 21:59:00" --for 2d --out week \
  >week.out 2>week.err
rc=$?
check "kovane-render --schedule --for: status 0" "[ $rc = 0 ]"
check "Friday evening: the default" "sed -n 1p week.out | grep -q '^2027-01-01 21:59:00 Fri  default (line 5): SANG.CT  from page-0001'"
check "22:00 Friday: the night window, at the page end after it opened" \
  "sed -n 2p week.out | grep -q '^2027-01-01 22:00:0[0-9] Fri  line 2: TOI.CT'"
check "06:00 Saturday, across midnight and the year's first day: the blank" \
  "sed -n 3p week.out | grep -q '^2027-01-02 06:00:[0-9]* Sat  line 3: - (screen blank)'"
check "07:00 Saturday: the weekend programme, at the next blank tick" \
  "sed -n 4p week.out | grep -q '^2027-01-02 07:00:0[01] Sat  line 4: TUAN.CT'"
check "the windows follow in order over the weekend" \
  "[ \"\$(sed -n 's/^[^:]*:[^:]*:[^:]*: \\(.*\\)  from.*/\\1/p' week.out | tr '\n' '|')\" = 'SANG.CT|TOI.CT|- (screen blank)|TUAN.CT|TOI.CT|- (screen blank)|TUAN.CT|' ]"
n7=$(sed -n 4p week.out | sed 's/.*page-0*//')
check "the blank hour shows no page" \
  "[ \"\$(sed -n 3p week.out | sed 's/.*page-0*//')\" = \"$n7\" ]"
check "a page of the night is the night's text" \
  "grep -qx 'Ban tin buoi toi' week/page-0003.txt"
check "the first page after the blank is the weekend's" \
  "grep -qx 'Ban tin cuoi tuan' \"week/page-\$(printf %04d $n7).txt\""
check "the count printed matches the pages" \
  "[ \"\$(tail -n 1 week.out | awk '{print \$1}')\" = \$(ls week/*.png | wc -l) ]"

"$R" --schedule board.sched --out x >/dev/null 2>err-for; rc=$?
check "--schedule without --for is refused" "[ $rc = 2 ] && grep -q -- '--for' err-for"
"$R" --schedule board.sched --for 3x --out x >/dev/null 2>err-for2; rc=$?
check "a bad --for is refused" "[ $rc = 2 ] && grep -q \"'3x'\" err-for2"

# ---- kovane refuses a bad schedule line before the start.
printf '* 08:00-09:00 SANG.CT\nMon 25:00-26:00 TOI.CT\n' >bad.sched
"$K" --headless --schedule bad.sched SANG.CT >/dev/null 2>err-bad; rc=$?
check "a bad schedule line: FILE:LINE: reason, status 2" \
  "[ $rc = 2 ] && grep -q '^bad.sched:2: ' err-bad"

# ---- kovane --headless with an alert that is there from the start: its page takes the screen
# in place of the programme's (the run-loop tests follow an alert that comes and goes).
printf 'CANH BAO: BAO SO 5\r\n\x1a' >alert.txt
printf 'key Space\nkey C\nkey Enter\nwait 2\nshot with-alert.png\nkey Esc\nwait 1\nkey N\nkey Enter\n' >alert.script
"$K" --headless --script alert.script --alert alert.txt SANG.CT >/dev/null 2>err-alert; rc=$?
printf 'key Space\nkey C\nkey Enter\nwait 2\nshot without.png\nkey Esc\nwait 1\nkey N\nkey Enter\n' >plain.script
"$K" --headless --script plain.script SANG.CT >/dev/null 2>&1
check "kovane --alert runs and ends cleanly" "[ $rc = 0 ] && [ -s with-alert.png ]"
check "the alert's page is not the programme's" "! cmp -s with-alert.png without.png"
printf 'alert.txt\n' >alert.ct
"$R" --out alert-ref alert.ct >/dev/null 2>&1
check "the alert's text is the alert file's" "grep -qx 'CANH BAO: BAO SO 5' alert-ref/page-0001.txt"

exit $fail
