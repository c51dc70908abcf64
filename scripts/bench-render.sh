#!/usr/bin/env bash
# kovane-render's speed against ImageMagick drawing the same kind of page in one process.
# Prints pages per second for both and their ratio; writes BUILD/bench-render.json.
# Usage: scripts/bench-render.sh BUILD_DIR
set -euo pipefail
B=$(cd "${1:-build}" && pwd)
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
cd "$T"
awk 'BEGIN { s = ""; while (length(s) < 20000) s = s "tin tuc hom nay "; printf "%s\r\n", s }' >news.txt
printf 'news.txt\r\n' >prog.ct

now_ns() { date +%s%N; }
best=0; pages=0
for _ in 1 2 3 4 5; do
  rm -rf out
  s=$(now_ns); pages=$("$B/kovane-render" --size 4 --out out prog.ct | awk '{print $1}'); e=$(now_ns)
  rate=$(( pages * 1000000000 / (e - s) ))
  [ "$rate" -gt "$best" ] && best=$rate
done
echo "kovane-render: $pages pages of a 20,000-byte news file at magnification 4, best of 5: $best pages/s"

im=0
if command -v convert >/dev/null; then
  # The same kind of page: six lines of text in large letters on a 640x480 indexed PNG.
  args=()
  for p in $(seq 1 20); do
    args+=( "(" -size 640x480 xc:blue -font DejaVu-Sans-Mono -fill yellow -pointsize 40 )
    for l in 0 1 2 3 4 5; do args+=( -annotate "+16+$((130 + 64 * l))" "tin tuc hom nay $p $l" ); done
    args+=( -write "png8:im$p.png" ")" )
  done
  s=$(now_ns); convert "${args[@]}" -delete 0--1 xc: null:; e=$(now_ns)
  im=$(( 20 * 1000000000 / (e - s) ))
  echo "ImageMagick, 20 such pages in one process: $im pages/s ($(( (e - s) / 20000000 )) ms a page)"
  echo "ratio: $(( best / (im > 0 ? im : 1) )) times as many pages per second"
fi
printf '{"render_pages_per_second": %d, "imagemagick_pages_per_second": %d}\n' "$best" "$im" >"$B/bench-render.json"
