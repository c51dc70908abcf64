#!/usr/bin/env bash
# Bad inputs through the real program, headless: settings records out of range, strange
# programme files, news files that are huge or odd, font files that are not fonts, over-long
# names and answers, names with format directives. Each must end as stated: a clear message or
# the documented behaviour, no crash, no hang, nothing lost.
# Usage: bash tests/e2e/bad_inputs.sh BUILD_DIR
set -uo pipefail
B=$(cd "$1" && pwd)
K=$B/kovane
R=$B/kovane-render
T=$(mktemp -d); trap 'chmod -R u+rwx "$T" 2>/dev/null; rm -rf "$T"' EXIT
cd "$T" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }
ok() { echo "ok    $*"; }
row() { sed -n "${2}p" "$1" | sed 's/ *$//'; }
hex() { od -An -tx1 "$1" | tr -d ' \n'; }

# One short news file and a programme that names it.
printf 'Tin ng\xaen: tr\xaei @\x8dp.\r\n\x1a' >news.txt
printf 'news.txt\r\n' >prog.ct

# run_kovane NAME EXPECTED_STATUS ARGS... : runs with the script in NAME.s, 30 s at most.
run_kovane() {
  local name=$1 want=$2; shift 2
  timeout 30 "$K" --headless --script "$name.s" "$@" >"$name.out" 2>"$name.err"
  local rc=$?
  if [ $rc = 124 ]; then bad "$name: hung"; return 1; fi
  if [ $rc != "$want" ]; then bad "$name: exit $rc, expected $want ($(head -c 300 "$name.err"))"; return 1; fi
  return 0
}

# Saves the settings in force to NAME.saved through the settings menu, then leaves.
save_script() {
  cat <<EOS
key Space
key D
key Enter
key G
key Enter
type $T/$1.saved
key Enter
key Esc
key N
key Enter
EOS
}

# ---- settings records: out-of-range ones are refused whole, the defaults stay
for c in "mag0 0000 2300 0f00" "magm1 ffff 2300 0f00" "mag9 0900 2300 0f00" "mag32767 ff7f 2300 0f00" \
         "fg16 0400 2300 1000" "bg255 0400 2300 0fff"; do
  set -- $c
  printf "$(echo "$2$3$4" | sed 's/../\\x&/g')" >"$1.dc"
  save_script "$1" >"$1.s"
  run_kovane "$1" 0 prog.ct "$1.dc" &&
    { [ "$(hex "$1.saved")" = 040023000f00 ] && ok "settings $1 refused, defaults kept" ||
      bad "settings $1: saved $(hex "$1.saved")"; }
done
# Short files change nothing; a longer file counts by its first record.
for n in 0 1 2 3 4 5; do
  head -c $n /dev/zero | tr '\0' '\002' >"short$n.dc"
  save_script "short$n" >"short$n.s"
  run_kovane "short$n" 0 prog.ct "short$n.dc" &&
    { [ "$(hex "short$n.saved")" = 040023000f00 ] || bad "a $n-byte settings file changed the settings"; }
done
ok "settings files of 0-5 bytes change nothing"
printf '\x02\x00\x32\x00\x0e\x01\xff\xff\xff' >long.dc
save_script long >long.s
run_kovane long 0 prog.ct long.dc &&
  { [ "$(hex long.saved)" = 020032000e01 ] && ok "a 9-byte settings file is read by its first 6 bytes" ||
    bad "long settings file: saved $(hex long.saved)"; }

# Extreme page times are taken as stored, and a run with them can still be stopped.
for c in "pmin 0080" "pmax ff7f"; do
  set -- $c
  printf "\\x04\\x00$(echo "$2" | sed 's/../\\x&/g')\\x0f\\x00" >"$1.dc"
  cat >"$1.s" <<EOS
key Space
key C
key Enter
wait 2
key Esc
wait 1
text $T/$1.menu
EOS
  save_script "$1" | tail -n +2 >>"$1.s"
  run_kovane "$1" 0 prog.ct "$1.dc" &&
    { [ "$(row "$1.menu" 22 | cut -c1-5)" = "[T/C]" ] && [ "$(hex "$1.saved")" = "0400$2""0f00" ] &&
        ok "page time $2 (little-endian) is kept and the run stops on Esc" ||
      bad "page time $2: menu '$(row "$1.menu" 22 | cut -c1-5)', saved $(hex "$1.saved")"; }
done

# ---- programme files: a run over any of them returns to the menu
run_script() {
  cat <<EOS
key Space
key C
key Enter
wait 5
key Esc
wait 1
text $T/$1.txt
key N
key Enter
EOS
}
: >empty.ct
head -c 3000 /dev/urandom >binary.ct
head -c 10000 /dev/zero | tr '\0' 'a' >longline.ct
printf 'missing1.txt\r\nmissing2.txt\r\n' >noentry.ct
mkfifo fifo.txt
mkdir adir.txt
printf 'fifo.txt\r\nadir.txt\r\n/dev/zero\r\n/dev/urandom\r\nlocked.txt\r\n' >devices.ct
cp news.txt locked.txt; chmod 000 locked.txt
for p in empty binary longline noentry devices; do
  run_script "$p" >"$p.s"
  run_kovane "$p" 0 "$p.ct" &&
    { [ "$(row "$p.txt" 22 | cut -c1-5)" = "[T/C]" ] && ok "programme $p: the run returns to the menu" ||
      bad "programme $p: the menu is not back"; }
done
# A directory or a FIFO named as the programme is not opened (nor waited on).
for p in adir.txt fifo.txt; do
  printf 'key Space\nwait 1\ntext %s/%s.msg\nwait 3\nkey N\nkey Enter\n' "$T" "$p" >"$p.s"
  run_kovane "$p" 0 "$p" &&
    { [ "$(row "$p.msg" 4)" = "Không mở được hồ sơ $p" ] && ok "programme $p refused with the message" ||
      bad "programme $p: row 4 is '$(row "$p.msg" 4)'"; }
done

# ---- news files, through the page renderer (the same run loop): shown in full, no hang
big() {  # big FILE BYTES: words up to about BYTES, then the closing word END
  awk -v n="$2" 'BEGIN { s = ""; while (length(s) < n) s = s "tin tuc hom nay "; printf "%s KETTHUC\r\n", s }' >"$1"
}
big n40k.txt 40000
big n1m.txt 1100000
printf 'a\rb\rc\rd\r\re\r' >cr.txt
head -c 5000 /dev/zero >nuls.txt
head -c 5000 /dev/zero | tr '\0' ' ' >blanks.txt
for n in n40k n1m cr nuls blanks; do
  printf '%s.txt\r\n' "$n" >"$n.ct"
  if ! timeout 120 "$R" --size 1 --out "$n.out" "$n.ct" >"$n.count" 2>"$n.err"; then
    bad "news $n: kovane-render failed ($(head -c 200 "$n.err"))"; continue
  fi
  case $n in
    n40k|n1m)
      last=$(ls "$n.out"/page-*.txt | tail -1)
      grep -q KETTHUC "$last" && ok "news $n is shown to its last word ($(cat "$n.count"))" ||
        bad "news $n: the last page lacks the last word";;
    # Each lone CR is a blank and takes nothing along; runs of blanks show as one.
    cr) [ "$(head -1 "$n.out/page-0001.txt" | sed 's/ *$//')" = "a b c d e" ] && ok "lone CRs are blanks that swallow nothing" ||
          bad "news with lone CRs: '$(head -1 "$n.out/page-0001.txt")'";;
    *) ok "news $n: $(cat "$n.count")";;
  esac
done

# ---- font files in the current directory that are not fonts: the program goes on
mkdir fshort flong fdir
head -c 100 /dev/urandom >fshort/VGAFONT.DAT
head -c 9000 /dev/urandom >flong/VGAFONT.DAT
mkdir fdir/VGAFONT.DAT
for d in fshort flong fdir; do
  printf 'key Space\ntext %s/%s.txt\nkey N\nkey Enter\n' "$T" "$d" >"$d/f.s"
  ( cd "$d" && timeout 20 "$K" --headless --script f.s >/dev/null 2>&1 ); rc=$?
  [ $rc = 0 ] && [ "$(row "$d.txt" 22 | cut -c1-5)" = "[T/C]" ] && ok "font file $d: the menu shows" ||
    bad "font file $d: exit $rc"
done

# ---- over-long names and answers are cut, never overrun
long=$(printf 'x%.0s' $(seq 1 100))
printf 'key Space\nwait 1\ntext %s/longarg.txt\nwait 3\nkey N\nkey Enter\n' "$T" >longarg.s
run_kovane longarg 0 "$long" &&
  { [ "$(row longarg.txt 4)" = "Không mở được hồ sơ ...$(printf 'x%.0s' $(seq 1 56))" ] && [ -z "$(row longarg.txt 5)" ] &&
    ok "a 100-character programme name is tried whole, its end shown on one row" ||
    bad "long programme name: row 4 '$(row longarg.txt 4)'"; }
answer=$(printf '7%.0s' $(seq 1 200))
cat >answers.s <<EOS
key Space
key D
key Enter
key Enter
type $answer
key Enter
key Esc
key T
key Enter
key M
key Enter
type $answer
key Enter
wait 1
text $T/answers.txt
wait 3
key Esc
key N
key Enter
EOS
run_kovane answers 0 &&
  { [ "$(row answers.txt 24)" = "Không mở được hồ sơ 777777777777777" ] && ok "200-character answers are cut (programme name to 15)" ||
    bad "long answers: row 24 '$(row answers.txt 24)'"; }

# ---- names with format directives are shown as they are
printf 'key Space\nwait 1\ntext %s/fmt.txt\nwait 3\nkey N\nkey Enter\n' "$T" >fmt.s
run_kovane fmt 0 'p%s%n%x' &&
  { [ "$(row fmt.txt 4)" = "Không mở được hồ sơ p%s%n%x" ] && ok "a name with %s %n %x is shown literally" ||
    bad "format name: row 4 '$(row fmt.txt 4)'"; }
cp news.txt 'n%s%n%x.txt'
printf 'n%%s%%n%%x.txt\r\n' >fmt.ct
run_script fmtrun >fmtrun.s
run_kovane fmtrun 0 fmt.ct && ok "a news file named with %s %n %x runs"

exit $fail
