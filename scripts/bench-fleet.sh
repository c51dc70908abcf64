#!/usr/bin/env bash
# The fleet at scale, by simulation: a real mosquitto on 127.0.0.1 with TLS, one user per
# simulated board and the fleet's ACL, and kovane-fleet-bench opening N boards' sessions (each
# turning a page every 6 s with its status, played record and thumbnail, and taking commands).
# The broker's CPU, memory and bytes a second. One broker per size, so its memory is that
# size's alone. Usage: scripts/bench-fleet.sh BUILD_DIR [SECONDS [N...]]
set -euo pipefail
B=$(cd "${1:-build}" && pwd)
SECONDS_WINDOW=${2:-30}
shift 2 2>/dev/null || shift $#
COUNTS=("$@"); [ ${#COUNTS[@]} -gt 0 ] || COUNTS=(10 100 1000)
SRC=$(cd "$(dirname "$0")/.." && pwd)
export T; T=$(mktemp -d)
trap 'stop_broker; rm -rf "$T"' EXIT
# shellcheck source=tests/remote_fleet/broker.sh
source "$SRC/tests/remote_fleet/broker.sh"

max=0; for n in "${COUNTS[@]}"; do [ "$n" -gt "$max" ] && max=$n; done
# Each simulated board holds a socket and a wake-up pair in this process, the broker one socket.
need=$((max * 4 + 256))
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt "$need" ]; then
  echo "bench-fleet: $max boards need $need file descriptors, the limit is $(ulimit -n) (ulimit -n)"; exit 1
fi
make_pki
# Written in the clear and hashed in one go: a thousand mosquitto_passwd runs take a while.
{ echo "fleet-bench:op-bench"; for ((i = 0; i < max; i++)); do echo "sim$i:pw-sim$i"; done; } >"$T/passwd"
chmod 600 "$T/passwd"
mosquitto_passwd -U "$T/passwd"
echo "mosquitto $(mosquitto -h 2>/dev/null | sed -n 's/^mosquitto version //p'), $(nproc) cores, window ${SECONDS_WINDOW} s"
for n in "${COUNTS[@]}"; do
  P=$(free_port)
  write_broker_conf "$P"
  sed -i '/^connection_messages/d; /^log_type/d' "$T/mosquitto.conf"
  echo "log_type error" >>"$T/mosquitto.conf"
  start_broker "$P"
  "$B/kovane-fleet-bench" --port "$P" --cafile "$T/pki/ca.crt" --boards "$n" --broker-pid "$BROKER_PID" \
    --seconds "$SECONDS_WINDOW"
  stop_broker
done
