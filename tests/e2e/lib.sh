# shellcheck shell=bash
# Sourced by the end-to-end scripts: waiting for a condition instead of waiting a fixed time,
# so that a loaded machine (two cores, the sanitizers) only makes a test slower, never wrong.

# now_us: the wall clock in microseconds.
now_us() {
  local t=$EPOCHREALTIME
  echo "${t//[.,]/}"
}

# wait_until SECONDS COMMAND [ARGS...]: runs COMMAND every 50 ms until it succeeds; status 1 once
# SECONDS (a decimal number such as 2 or 0.5) have passed without. COMMAND runs at least once,
# and once more at the deadline, so that a condition met while we slept is not missed.
wait_until() {
  local limit=$1 whole frac=
  shift
  whole=${limit%%.*}
  [[ $limit == *.* ]] && frac=${limit#*.}
  frac=${frac}000000
  local deadline=$(($(now_us) + ${whole:-0} * 1000000 + 10#${frac:0:6}))
  until "$@"; do
    [ "$(now_us)" -lt "$deadline" ] || { "$@"; return; }
    sleep 0.05
  done
}

# cpu_ticks PID: the processor time PID has used so far (user and system), in clock ticks
# (getconf CLK_TCK a second); 0 once it is gone. The command name may hold blanks: the fields
# are counted from its closing parenthesis.
cpu_ticks() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  read -ra fields <<<"${stat##*) }"
  echo $((fields[11] + fields[12]))
}

# busy PID TICKS: PID, or a child of it, has used at least TICKS of processor time.
busy() {
  local p
  for p in "$1" $(pgrep -P "$1"); do
    [ "$(cpu_ticks "$p")" -ge "$2" ] && return 0
  done
  return 1
}

# png_size FILE: WIDTHxHEIGHT of a PNG file (its header's first chunk); nothing for another file.
png_size() {
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || return 0
  local b
  read -ra b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
