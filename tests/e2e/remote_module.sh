#!/usr/bin/env bash
# The remote services come from kovane-remote.so, opened only for --web or --mqtt: kovane itself
# maps none of their libraries, a board without the options (its journal included) never opens
# the module, and a missing or broken module stops --web and --mqtt at start with the loader's
# message instead of a board silently running without them. The module carries no board link
# of its own: it serves the executable's.
# Usage: bash tests/e2e/remote_module.sh BUILD_DIR
set -uo pipefail
B=$(cd "$1" && pwd)
K=$B/kovane
M=$B/kovane-remote.so
T=$(mktemp -d)
PID=
cleanup() { [ -n "$PID" ] && kill "$PID" 2>/dev/null; wait 2>/dev/null; rm -rf "$T"; }
trap cleanup EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }
ok() { echo "ok    $*"; }
heavy='libmicrohttpd|libsodium|libmosquitto|libgnutls|libssl|libcrypto'

# ---- what the files say
libs=$(ldd "$K" | grep -E "$heavy")
[ -z "$libs" ] && ok "kovane links none of the services' libraries" || bad "kovane links: $libs"
exported=$(nm -D --defined-only "$M" | awk '$2 == "T" {print $3}')
[ "$exported" = kovane_remote_module ] && ok "the module exports its entry alone" ||
  bad "the module exports functions: $exported"
nm -C "$M" | grep -q 'remote::Link()' && bad "the module holds a board link of its own (remote::Link)" ||
  ok "the module holds no board link of its own"

# ---- what a running board maps: a page every half second, its journal written
cd "$T" || exit 1
printf '\x04\x00\x05\x00\x0f\x00' >fast.dc
printf 'Tin mot: mot trang.\r\n\x1a' >a.txt
printf 'a.txt\r\n' >a.ct
# maps_after_page ARGS...: starts the board, waits for a journal line, prints what it maps.
maps_after_page() {
  rm -f journal
  "$K" --headless --clock real --autorun --journal journal "$@" a.ct fast.dc >log 2>&1 &
  PID=$!
  for _ in $(seq 100); do [ -s journal ] && break; sleep 0.1; done
  [ -s journal ] || echo "no journal line: $(head -c 300 log)"
  grep -oE "kovane-remote\.so|$heavy" "/proc/$PID/maps" | sort -u | tr '\n' ' '
  kill "$PID"; wait "$PID" 2>/dev/null; PID=
}
got=$(maps_after_page)
[ -z "$got" ] && ok "a board without --web keeps its journal and maps no remote library" ||
  bad "a board without --web: $got"
got=$(maps_after_page --web 127.0.0.1:0)
case "$got" in
  *kovane-remote.so*libmicrohttpd*) ok "a board with --web opens the module" ;;
  *) bad "a board with --web maps: $got" ;;
esac

# ---- no usable module: a copy of kovane alone, with nothing or a broken file beside it
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$B/CMakeCache.txt")
if compgen -G "$prefix/lib*/kovane/kovane-remote.so" >/dev/null; then
  echo "skip  the failed loads: an installed module under $prefix would be found"
else
  mkdir alone && cp "$K" alone/
  # module|the loader's reason|options: exit 2 with the module's name and the reason
  while IFS='|' read -r module reason options; do
    rm -f alone/kovane-remote.so
    case "$module" in
      zeros) head -c 4096 /dev/zero >alone/kovane-remote.so ;;
      window) cp "$B/kovane-sdl.so" alone/kovane-remote.so ;;
    esac
    # shellcheck disable=SC2086
    timeout 10 alone/kovane --headless --clock real $options a.ct fast.dc >out 2>err
    rc=$?
    [ $rc = 2 ] && grep -q "cannot load kovane-remote.so: .*$reason" err &&
      ok "$options, module $module: exit 2 with the module and '$reason'" ||
      bad "$options, module $module: exit $rc, $(head -c 300 err)"
  done <<'EOF'
none|cannot open shared object file|--web 127.0.0.1:0
none|cannot open shared object file|--mqtt mqtt://127.0.0.1:1 --board-id b1
zeros|invalid ELF header|--web 127.0.0.1:0
window|no entry point kovane_remote_module|--mqtt mqtt://127.0.0.1:1 --board-id b1
EOF
fi
exit $fail
