# shellcheck shell=bash
# A private Xvfb for the bench scripts and the window tests, sourced by them.
# xvfb_workdir: makes the run's scratch directory W and a trap that, however the script ends,
# ends the program in APP_PID and the Xvfb and removes W.
# start_xvfb DIR WxH [XVFB_OPTIONS...]: starts Xvfb on a display number it picks itself (told on
# a descriptor, so that no two runs race for a number), writing its log to DIR/xvfb.log; sets
# XVFB_PID and exports DISPLAY. Ends the calling script when no display comes within 10 s.
# stop_xvfb: ends it and waits for it.
start_xvfb() {
  local dir=$1 screen=$2
  shift 2
  exec 3>"$dir/display"
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp "$@" >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  [ -s "$dir/display" ] || { echo "$(basename "$0"): Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
  DISPLAY=:$(tr -d '\n' <"$dir/display")
  export DISPLAY
  rm -f "$dir/display"
}

stop_xvfb() {
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

xvfb_workdir() {
  W=$(mktemp -d)
  XVFB_PID=
  APP_PID=
  trap xvfb_cleanup EXIT
}

xvfb_cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$W"
}
