#!/usr/bin/env bash
# The fleet console's play store: entries a second into a fresh database on the build
# folder's disk, as they come in a burst (a console back after a stop, the broker handing over
# what it queued) and one by one (each its own transaction, fsync'd).
# Usage: scripts/bench-plays.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
bench="$build/kovane-plays-bench"
[ -x "$bench" ] || { echo "bench-plays: $bench is missing (make build)" >&2; exit 1; }
dir=$(mktemp -d "$build/plays-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$bench" "$dir/burst.db" 200000 1000
"$bench" "$dir/alone.db" 5000 1000 alone
