#!/usr/bin/env bash
# make bench: the Google Benchmark binary (readable on the terminal, JSON in BUILD/bench.json),
# then the script-driven measurements that exist (bench-*.sh beside this script), except the
# side-by-side comparison, which takes a quarter of an hour: run scripts/bench-compare.sh alone.
set -euo pipefail
B=${1:-build}
HERE=$(cd "$(dirname "$0")" && pwd)
if [ -x "$B/kovane-bench" ]; then
  "$B/kovane-bench" --benchmark_out="$B/bench.json" --benchmark_out_format=json
  echo "bench: JSON written to $B/bench.json"
fi
for s in "$HERE"/bench-*.sh; do
  [ -x "$s" ] || continue
  [ "$(basename "$s")" = bench-compare.sh ] && continue
  echo "== $(basename "$s")"
  "$s" "$B"
done
