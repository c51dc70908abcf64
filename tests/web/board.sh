# shellcheck shell=bash
# Sourced by the web console's tests and benchmarks.

# console_port LOG: the port of a board's web console, read from the line the board writes to
# LOG once the console listens; waits up to 5 s, prints nothing if the line never comes.
console_port() {
  local port=''
  for _ in $(seq 50); do
    port=$(sed -n 's/^kovane: web console on .* (port \([0-9]*\))$/\1/p' "$1")
    [ -n "$port" ] && break
    sleep 0.1
  done
  echo "$port"
}
