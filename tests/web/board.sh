# shellcheck shell=bash
# Sourced by the web console's tests and benchmarks.

# console_port LOG: the port of a board's web console, read from the line the board writes to
# LOG once the console listens; waits up to 30 s (a board built with the sanitizers, on a loaded
# machine, takes seconds to start), prints nothing if the line never comes. LOG must be empty
# before the board is started: the background shell that truncates it may run after this looks,
# and a line of an earlier board would give that board's port.
console_port() {
  local port='' deadline=$((SECONDS + 30))
  while :; do
    port=$(sed -n 's/^kovane: web console on .* (port \([0-9]*\))$/\1/p' "$1")
    [ -n "$port" ] || [ "$SECONDS" -ge "$deadline" ] && break
    sleep 0.1
  done
  echo "$port"
}

# fast_demo_board SRC BUILD DIR: DIR/board holds the demo's news files and programme and
# FAST.DC, the demo's settings with a page time of 0 (a page every 100 ms: magnification 3,
# colours 14 on 1); DIR/users holds the viewer "viewer" with the password "viewer-pw".
fast_demo_board() {
  mkdir "$3/board"
  cp "$1"/demo/*.TXT "$1"/demo/DEMO.CT "$3/board/"
  printf '\003\000\000\000\016\001' >"$3/board/FAST.DC"
  printf 'viewer-pw\n' | "$2/kovane-passwd" "$3/users" viewer viewer 2>/dev/null
}

# viewer_cookie URL JAR: logs fast_demo_board's viewer in to the console at URL (cookies in the
# file JAR); prints the session cookie as a Cookie header's value.
viewer_cookie() {
  curl -s -c "$2" -H "Origin: $1" -d '{"name":"viewer","password":"viewer-pw"}' "$1/login" >/dev/null
  echo "kovane_session=$(awk '$6 == "kovane_session" { print $7 }' "$2")"
}
