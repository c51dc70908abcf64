#!/usr/bin/env bash
# The real kovane-conv program: its command line, exit statuses and streams. Usage: bash conv_contract.sh BUILD_DIR
set -u
B=${1:-build}
C="$B/kovane-conv"
fail=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then echo "ok    $1"; else echo "FAIL  $1: expected [$2], got [$3]"; fail=1; fi
}
hex() { od -An -tx1 | tr -d ' \n'; }
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT

[ -x "$C" ] || { echo "FAIL  no $C"; exit 1; }

check "encode NFC" 54696e2074b863 "$(printf 'Tin tức' | "$C" --encode | hex)"
check "encode NFD" 54696e2074b863 "$(printf 'Tin tu\xcc\x9b\xcc\x81c' | "$C" --encode | hex)"
check "decode" 'Tin tức' "$(printf 'Tin t\xb8c' | "$C" --decode)"
check "crlf" 610d0a620d0a "$(printf 'a\nb\r\n' | "$C" --encode --crlf | hex)"
check "VISCII" 'Việt' "$(printf 'Vi\xaet' | "$C" --encode --charset VISCII | "$C" --decode)"
check "decode to CP1258" 5669eaf274 "$(printf 'Vi\x9bt' | "$C" --decode --charset=CP1258 | hex)"

printf 'ok\nb@d\n' | "$C" --encode >"$T/out" 2>"$T/err"; rc=$?
check "strict: exit 1" 1 "$rc"
check "strict: nothing written" 0 "$(wc -c <"$T/out")"
check "strict: message" 'kovane-conv: line 2, column 2: U+0040 cannot be written in the code page' "$(cat "$T/err")"

printf 'a@b~' | "$C" --encode --replace '?' >"$T/out" 2>"$T/err"; rc=$?
check "replace: exit 0" 0 "$rc"
check "replace: output" 'a?b?' "$(cat "$T/out")"
grep -q '2 characters replaced' "$T/err"; check "replace: counted on stderr" 0 $?

printf 'x\xff' | "$C" --decode >/dev/null 2>"$T/err"; rc=$?
check "decode strict" "1 kovane-conv: line 1, column 2: byte 0xFF is not a character of the code page" "$rc $(cat "$T/err")"

"$C" --help >"$T/help"; rc=$?
check "help: exit 0" 0 "$rc"
for o in --encode --decode --charset --replace --crlf; do
  grep -q -- "$o" "$T/help"; check "help lists $o" 0 $?
done
for args in "" "--encode --decode" "--bogus" "--encode file.txt" "--encode --charset NO-SUCH-CHARSET" \
            "--encode --replace @" "--encode --replace ab" "--encode --charset"; do
  # shellcheck disable=SC2086
  "$C" $args </dev/null >/dev/null 2>&1; rc=$?
  check "usage error for [$args]" 2 "$rc"
done
exit $fail
