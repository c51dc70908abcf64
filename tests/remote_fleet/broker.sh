# shellcheck shell=bash
# Sourced by the fleet's shell tests and the fleet benchmark: a throw-away PKI, a real mosquitto
# on 127.0.0.1 with TLS, one user per board and the fleet's ACL, and a read-only rsync daemon,
# each started and stopped by its PID.
# Needs $T (a scratch folder removed by the caller).

# A port of 127.0.0.1 nobody listens on. Another process may take it before us; the broker's
# start is checked, so a clash fails loudly instead of passing by accident. Taken below the
# range the kernel hands out to outgoing connections, where any client of the machine may hold
# the port for a while (the broker's bind would then fail).
free_port() {
  local p low _high
  read -r low _high </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || low=32768
  [ "$low" -gt 11000 ] || low=32768
  for _ in $(seq 50); do
    p=$((10000 + RANDOM % (low - 10000)))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
  return 1
}

# CA, a server certificate for 127.0.0.1, and a client certificate whose CN is $1 (if given).
make_pki() {
  local d=$T/pki
  mkdir -p "$d"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=kovane test CA" \
    -keyout "$d/ca.key" -out "$d/ca.crt" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$d/server.key" -out "$d/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >"$d/san.ext"
  openssl x509 -req -in "$d/server.csr" -CA "$d/ca.crt" -CAkey "$d/ca.key" -CAcreateserial -days 2 \
    -extfile "$d/san.ext" -out "$d/server.crt" 2>/dev/null
  if [ -n "${1:-}" ]; then
    openssl req -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$d/$1.key" -out "$d/$1.csr" 2>/dev/null
    openssl x509 -req -in "$d/$1.csr" -CA "$d/ca.crt" -CAkey "$d/ca.key" -CAcreateserial -days 2 \
      -out "$d/$1.crt" 2>/dev/null
  fi
  chmod 600 "$d"/*.key
}

# add_user NAME PASSWORD: one line of the broker's password file.
add_user() {
  [ -f "$T/passwd" ] || { : >"$T/passwd"; chmod 600 "$T/passwd"; }
  mosquitto_passwd -b "$T/passwd" "$1" "$2"
}
# add_operator PASSWORD: the operator's two logins, `operator` that commands and `dashboard`
# that watches. The broker takes the login for the client id, so a tool that listens while
# another publishes needs a login of its own.
add_operator() {
  add_user operator "$1"
  add_user dashboard "$1"
}

# write_broker_conf PORT [CERT_PORT]: TLS with passwords on PORT; with CERT_PORT, a second
# listener where the client certificate's CN is the user name.
write_broker_conf() {
  cat >"$T/acl" <<ACL
# A board speaks only for itself and hears its own and the fleet's commands.
pattern write kovane/%u/#
pattern read kovane/%u/cmd
pattern read kovane/all/cmd
# The operator's tools see every board and command all, each under a login of its own.
user operator
topic readwrite kovane/#
user dashboard
topic readwrite kovane/#
user fleet-bench
topic readwrite kovane/#
ACL
  cat >"$T/mosquitto.conf" <<CONF
per_listener_settings false
allow_anonymous false
password_file $T/passwd
acl_file $T/acl
persistence false
log_dest file $T/broker.log
log_type error
log_type warning
log_type notice
log_type information
log_type subscribe
connection_messages true
user root
max_keepalive 65535
# Commands and replies are single small packets: send them at once.
set_tcp_nodelay true
listener $1 127.0.0.1
# The login is the client id: nobody takes another's session by giving its id.
use_username_as_clientid true
cafile $T/pki/ca.crt
certfile $T/pki/server.crt
keyfile $T/pki/server.key
CONF
  if [ -n "${2:-}" ]; then
    cat >>"$T/mosquitto.conf" <<CONF
listener $2 127.0.0.1
cafile $T/pki/ca.crt
certfile $T/pki/server.crt
keyfile $T/pki/server.key
require_certificate true
use_identity_as_username true
use_username_as_clientid true
CONF
  fi
}

# start_broker PORT: runs mosquitto in the background, sets BROKER_PID, waits until it listens.
start_broker() {
  mosquitto -c "$T/mosquitto.conf" >>"$T/broker.out" 2>&1 &
  BROKER_PID=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    kill -0 "$BROKER_PID" 2>/dev/null || break
    sleep 0.05
  done
  echo "mosquitto did not start on port $1:"; cat "$T/broker.out" "$T/broker.log" 2>/dev/null
  return 1
}

stop_broker() {
  [ -n "${BROKER_PID:-}" ] || return 0
  kill "$BROKER_PID" 2>/dev/null || true
  wait "$BROKER_PID" 2>/dev/null || true
  BROKER_PID=
}

# ---- the operator's side, once the broker runs. The caller defines bad() (a failed check).
# operator_on PORT PASSWORD: the operator's session options for what follows (add_operator):
# `sub` watches as the dashboard, `pub` commands as the operator.
operator_on() {
  OP=(-h 127.0.0.1 -p "$1" --cafile "$T/pki/ca.crt" -u operator -P "$2")
  WATCH=(-h 127.0.0.1 -p "$1" --cafile "$T/pki/ca.crt" -u dashboard -P "$2")
}
sub() { timeout 10 mosquitto_sub "${WATCH[@]}" "$@"; }
pub() { timeout 10 mosquitto_pub "${OP[@]}" "$@"; }
retained() { sub -t "$1" -C 1 -W 3 2>/dev/null || true; }
field() { sed -n "s/.*\"$1\":\([^,}]*\).*/\1/p"; }

auth() {  # auth NAME LINES...: a credentials file of mode 0600
  local f=$T/$1.auth; shift
  printf '%s\n' "$@" >"$f"; chmod 600 "$f"; echo "$f"
}
# Waits until the broker logged one more subscription to $1 than $2 (its count before).
wait_subscribed() {
  for _ in $(seq 100); do
    [ "$(grep -c " $1\$" "$T/broker.log" || true)" -gt "$2" ] && return 0
    sleep 0.05
  done
  bad "no subscription to $1 seen"
}
# command TOPIC JSON N: publishes a command as the operator and prints the first N replies.
command() {
  local before; before=$(grep -c ' kovane/+/reply$' "$T/broker.log" || true)
  sub -t 'kovane/+/reply' -C "$3" -W 5 >"$T/replies" 2>/dev/null &
  local s=$!
  wait_subscribed 'kovane/+/reply' "$before"
  pub -t "$1" -m "$2"
  wait "$s" || true
  cat "$T/replies"
}


# A read-only rsync daemon on 127.0.0.1:$RSYNC_PORT serving the module "boards" from
# $T/server. start_daemon reports a failed start through the caller's `bad`.
rsync_config() {
  cat >"$T/rsyncd.conf" <<CONF
use chroot = no
uid = $(id -u)
gid = $(id -g)
pid file = $T/rsyncd.pid
[boards]
  path = $T/server
  read only = yes
CONF
}
start_daemon() {
  rsync --daemon --no-detach --config="$T/rsyncd.conf" --address=127.0.0.1 --port="$RSYNC_PORT" \
    2>>"$T/rsyncd.err" &
  DAEMON_PID=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$RSYNC_PORT") 2>/dev/null && return 0
    sleep 0.05
  done
  bad "rsync daemon did not start: $(cat "$T/rsyncd.err")"
}
stop_daemon() { kill "$DAEMON_PID"; wait "$DAEMON_PID" 2>/dev/null || true; DAEMON_PID=; }
