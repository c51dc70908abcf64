#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a set time each, from its seed corpus.
# Usage: scripts/fuzz.sh FUZZ_BUILD_DIR SECONDS
set -euo pipefail
B=$(cd "${1:-build-fuzz}" && pwd)
SECONDS_EACH=${2:-60}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
status=0
for bin in "$B"/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  seeds="$ROOT/fuzz/corpus/$name"
  work="$B/corpus-work/$name"
  mkdir -p "$work"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$work"/ 2>/dev/null || true
  echo "fuzz: $name for ${SECONDS_EACH}s"
  if ! (cd "$B" && "./$name" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 "$work" >"$B/$name.log" 2>&1); then
    echo "fuzz: $name FOUND A PROBLEM; see $B/$name.log"
    tail -40 "$B/$name.log"
    status=1
  else
    tail -1 "$B/$name.log"
  fi
done
exit $status
