#!/usr/bin/env bash
# kovane-render on a small programme: a PNG and a text file per page, the text as written,
# the page count printed matching the files. Usage: bash tests/e2e/render_contract.sh BUILD_DIR
set -u
B=${1:-build}
R=$(find "$B" -maxdepth 2 -type f -name kovane-render -perm -u+x | head -n 1)
[ -n "$R" ] || { echo "FAIL no kovane-render under $B"; exit 1; }
R=$(cd "$(dirname "$R")" && pwd)/$(basename "$R")  # the checks run from other directories
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
fail=0
check() { if eval "$2"; then echo "ok    $1"; else echo "FAIL  $1"; fail=1; fi; }

# Two news files, each ending with CR LF and Ctrl-Z so that each has a page of its own; the
# second holds Vietnamese letters in the code page (0xB8 is u with horn and acute: "tức").
printf 'Xin chao\r\n\x1a' >"$T/a.txt"
printf 'Tin t\xb8c moi\r\n\x1a' >"$T/b.txt"
printf 'a.txt\r\nmissing.txt\r\nb.txt\r\n' >"$T/prog.ct"
( cd "$T" && timeout 60 "$R" --size 4 --delay 5 --start "1996-03-05 09:05:07" --out out prog.ct ) \
  >"$T/stdout" 2>"$T/stderr"
rc=$?
check "exit status 0" "[ $rc = 0 ]"
check "page-0001.png is a PNG" \
  "[ \"\$(head -c 8 \"$T/out/page-0001.png\" 2>/dev/null | od -An -tx1 | tr -d ' \n')\" = 89504e470d0a1a0a ]"
check "page-0001.png is 640x480" \
  "[ \"\$(od -An -tx1 -j16 -N8 \"$T/out/page-0001.png\" 2>/dev/null | tr -d ' \n')\" = 00000280000001e0 ]"
check "page-0001.txt holds the first news text" "grep -qx 'Xin chao' \"$T/out/page-0001.txt\""
check "page-0002.txt holds the second, decoded to UTF-8" "grep -qx 'Tin tức moi' \"$T/out/page-0002.txt\""
check "a page text has one line per text line (6 at size 4)" "[ \$(wc -l <\"$T/out/page-0001.txt\") = 6 ]"
check "no third page" "[ ! -e \"$T/out/page-0003.png\" ]"
pngs=$(ls "$T"/out/page-*.png 2>/dev/null | wc -l)
check "the count printed matches the files" "[ \"\$(awk '{print \$1}' \"$T/stdout\")\" = $pngs ]"

# A programme without a final line end goes round: the render stops where it would start again.
printf 'a.txt\r\nb.txt' >"$T/round.ct"
( cd "$T" && timeout 60 "$R" --out round round.ct ) >"$T/stdout2" 2>&1
check "a repeating programme is rendered once" "[ \"\$(awk '{print \$1}' \"$T/stdout2\")\" = 2 ]"

# A page that cannot be written (its name taken by a directory) stops the run with status 1,
# naming the page, and prints no count.
mkdir -p "$T/blocked/page-0002.png"
( cd "$T" && timeout 60 "$R" --size 4 --out blocked prog.ct ) >"$T/stdout3" 2>"$T/e0"; rc=$?
check "an unwritable page is an error naming it" "[ $rc = 1 ] && grep -q 'page-0002.png' \"$T/e0\" && [ ! -s \"$T/stdout3\" ]"
check "the pages before it are written" "[ -s \"$T/blocked/page-0001.png\" ]"

# --alert: only the alert's pages, once through, as the board shows them at the end of the
# programme's first page: the same text as the news file's, another name above it (KHAN CAP).
printf 'Bao so %s\r\n' $(seq 16) >"$T/alert.txt"
printf 'alert.txt\r\n' >"$T/alert.ct"
( cd "$T" && timeout 60 "$R" --out alert --alert alert.txt prog.ct ) >"$T/stdout4" 2>&1
( cd "$T" && timeout 60 "$R" --out plain alert.ct ) >/dev/null 2>&1
check "--alert renders the alert's two pages alone" \
  "[ \"\$(cat \"$T/stdout4\")\" = '2 pages' ] && grep -q '^Bao so 1 ' \"$T/alert/page-0001.txt\" && grep -q 'Bao so 16' \"$T/alert/page-0002.txt\""
check "--alert shows the alert's text as news is shown, under another name" \
  "cmp -s \"$T/alert/page-0002.txt\" \"$T/plain/page-0002.txt\" && ! cmp -s \"$T/alert/page-0002.png\" \"$T/plain/page-0002.png\""

# Errors: a missing programme, an unknown option, a bad number.
( cd "$T" && "$R" --out x nothere.ct ) >/dev/null 2>"$T/e1"; rc=$?
check "a missing programme is an error naming it" "[ $rc = 1 ] && grep -q nothere.ct \"$T/e1\""
"$R" --frobnicate --out x p >/dev/null 2>&1; rc=$?
check "an unknown option is refused with status 2" "[ $rc = 2 ]"
"$R" --size 9 --out x p >/dev/null 2>"$T/e3"; rc=$?
check "a magnification of 9 is refused" "[ $rc = 2 ] && grep -q -- --size \"$T/e3\""
# --start is read by kovane's own parser: the same forms taken, the same impossible dates refused.
( cd "$T" && "$R" --start="1996-03-05 09:05:07" --out=eq prog.ct ) >/dev/null 2>&1; rc=$?
check "--start=TIME and --out=DIR are taken as kovane takes them" "[ $rc = 0 ] && [ -e \"$T/eq/page-0001.png\" ]"
"$R" --start "2025-02-30 10:00:00" --out x p >/dev/null 2>"$T/e4"; rc=$?
check "an impossible --start date is refused" "[ $rc = 2 ] && grep -q -- --start \"$T/e4\""
"$R" --help | grep -q -- --settings
check "--help lists the options" "[ $? = 0 ]"
exit $fail
