#!/usr/bin/env bash
# make run: the demo programme in a window; without a display, its pages rendered to a folder.
# Usage: scripts/run-demo.sh [BUILD_DIR]. The demo runs with demo/ as the current directory,
# where its programme names its news files.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
B=$(cd "${1:-build}" && pwd)
for prog in kovane kovane-render; do
  [ -x "$B/$prog" ] || { echo "run-demo: $B/$prog is missing; build first (make build)." >&2; exit 1; }
done
cd "$ROOT/demo"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$B/kovane" DEMO.CT DEMO.DC
fi
OUT=$B/demo-pages
echo "kovane: no display here (neither DISPLAY nor WAYLAND_DISPLAY is set); rendering the demo's pages into $OUT instead."
rm -rf "$OUT"
exec "$B/kovane-render" --settings DEMO.DC --out "$OUT" DEMO.CT
