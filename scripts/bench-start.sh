#!/usr/bin/env bash
# What every start of the board pays for the libraries it maps: the shared libraries of the
# executable, the median wall time of `kovane --version` over RUNS runs, the resident size of
# the headless demo after 3 s, and that of a window running the demo under a private Xvfb after
# 5 s, with the largest libraries' share of it (Rss summed per file from /proc/PID/smaps).
# Usage: scripts/bench-start.sh BUILD_DIR [RUNS]   (RUNS defaults to 10)
set -euo pipefail

B=$(cd "${1:-build}" && pwd)
K=$B/kovane
RUNS=${2:-10}
HERE=$(cd "$(dirname "$0")" && pwd)
DEMO=$HERE/../demo
[ -x "$K" ] || { echo "bench-start: $K is missing; build it first"; exit 1; }
for tool in Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "bench-start: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

echo "libraries of kovane: $(ldd "$K" | awk '$1 ~ /^lib/ {print $1}' | sed 's/\.so.*//' | sort | tr '\n' ' ')"

python3 - "$K" "$RUNS" <<'EOF'
import statistics, subprocess, sys, time
exe, runs = sys.argv[1], int(sys.argv[2])
times = []
for _ in range(runs):
    t0 = time.perf_counter()
    subprocess.run([exe, "--version"], stdout=subprocess.DEVNULL, check=True)
    times.append((time.perf_counter() - t0) * 1000)
print(f"kovane --version: median {statistics.median(times):.2f} ms over {runs} runs "
      f"(min {min(times):.2f}, max {max(times):.2f})")
EOF

# The headless board on the real clock, for the memory a board without a window keeps.
(cd "$DEMO" && exec "$K" --headless --clock real --autorun DEMO.CT DEMO.DC) >/dev/null 2>&1 &
HEADLESS_PID=$!
sleep 3
echo "headless demo on the real clock after 3 s: $(awk '/^VmRSS/ {print $2, $3}' "/proc/$HEADLESS_PID/status")"
kill -TERM "$HEADLESS_PID"
wait "$HEADLESS_PID" || true

# shellcheck source=scripts/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
xvfb_workdir

start_xvfb "$W" 1280x1024

(cd "$DEMO" && exec "$K" --scale 1 --autorun DEMO.CT DEMO.DC) >"$W/app.log" 2>&1 &
APP_PID=$!
sleep 5
kill -0 "$APP_PID" 2>/dev/null || { echo "bench-start: the demo window ended early"; cat "$W/app.log"; exit 1; }
echo "window running the demo after 5 s: $(awk '/^VmRSS/ {print $2, $3}' "/proc/$APP_PID/status")"
echo "largest libraries (Rss kB summed per file):"
awk '/^[0-9a-f]+-[0-9a-f]+ / {file = $6} /^Rss:/ {if (file ~ /\.so/) rss[file] += $2}
     END {for (f in rss) {n = f; sub(/.*\//, "", n); printf "%7d %s\n", rss[f], n}}' \
  "/proc/$APP_PID/smaps" | sort -rn | head -12
kill -TERM "$APP_PID"
wait "$APP_PID" || true
APP_PID=
