#!/usr/bin/env bash
# A long unattended run: a programme without a final line end (it repeats forever) shown
# headless on the virtual clock for PAGES pages. Samples resident memory and open file
# descriptors of the running process; fails if either grows after the first samples or if
# more than one news file is ever open at once.
# Usage: scripts/soak.sh BUILD_DIR PAGES
set -euo pipefail
B=$(cd "${1:-build}" && pwd)
PAGES=${2:-100000}
K="$B/kovane"
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT

# Three news files of one page or more each at magnification 4, one with an end marker.
for i in 1 2 3; do
  : >"$T/news$i.txt"
  for j in $(seq 1 $((i * 8))); do
    printf 'Tin so %d dong %d: thoi tiet hom nay dep, troi nang nhe va co gio.\r\n' "$i" "$j" >>"$T/news$i.txt"
  done
done
printf '\x1a' >>"$T/news2.txt"
printf 'news1.txt\r\nnews2.txt\r\nnews3.txt' >"$T/prog.ct"   # no final line end: repeats

# Page time 0 (one 100 ms tick) keeps virtual time short: PAGES pages take about PAGES/10 s of
# virtual time. A settings file carries it (the dialog would turn 0 into 35).
printf '\x04\x00\x00\x00\x0f\x00' >"$T/soak.dc"
seconds=$(( PAGES / 10 + 60 ))
{
  echo "key Enter"          # title screen
  echo "key C"
  echo "key Enter"          # run
  echo "wait $seconds"
  echo "key Esc"            # stop the run
} >"$T/script"

cd "$T"
"$K" --headless --script script prog.ct soak.dc >/dev/null 2>"$T/err" &
pid=$!
# Descriptors are counted from one listing of their targets: a news file is open during a
# page and closed between entries, so it is counted apart (at most one), and the others must
# not grow. A descriptor closed while the listing is read has no target and is not counted.
# Samples start once a news file has been seen open: before that the programme may not be
# open yet.
samples=()
max_news=0
while kill -0 $pid 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null || true)
  targets=$(find /proc/$pid/fd -mindepth 1 -printf '%l\n' 2>/dev/null || true)
  news=$(grep -c 'news[0-9]\.txt$' <<<"$targets" || true)
  fds=$(grep -v 'news[0-9]\.txt$' <<<"$targets" | grep -c . || true)
  [ "${news:-0}" -gt "$max_news" ] && max_news=$news
  [ -n "$rss" ] && [ "$max_news" -gt 0 ] && samples+=("$rss $fds")
  sleep 0.01
done
wait $pid || rc=$?
rc=${rc:-0}
n=${#samples[@]}
echo "soak: $PAGES pages requested, exit status $rc, $n samples"
if [ "$n" -lt 4 ]; then echo "soak: the run ended too soon to sample"; cat "$T/err"; exit 1; fi
read -ra first <<<"${samples[1]}"; read -ra last <<<"${samples[$((n - 1))]}"
echo "soak: resident memory ${first[0]} kB early, ${last[0]} kB at the end; descriptors other than news files ${first[1]} then ${last[1]}; at most $max_news news file(s) open"
status=0
# Under AddressSanitizer freed memory sits in quarantine and resident memory grows by design.
if nm "$K" 2>/dev/null | grep __asan_init >/dev/null; then
  echo "soak: (sanitizer build: resident memory not compared)"
else
  [ "${last[0]}" -le $(( first[0] + 256 )) ] || { echo "soak: FAIL resident memory grew"; status=1; }
fi
[ "${last[1]}" -le "${first[1]}" ] || { echo "soak: FAIL open descriptors grew"; status=1; }
[ "$max_news" -le 1 ] || { echo "soak: FAIL more than one news file open"; status=1; }
[ "$rc" = 3 ] || { echo "soak: FAIL unexpected exit status $rc"; cat "$T/err"; status=1; }
exit $status
