#!/usr/bin/env bash
# The packages of make deb as a site gets them, on this machine: lintian, installation with
# apt-get, the installed programs run from the installed files only, the units, the user and
# the folders with their modes; an upgrade to a higher version that keeps the site's settings,
# users, content and journal; a purge that keeps the site's content, and one that leaves nothing.
# It installs and removes packages: as root only, on a machine that may be changed (CI's).
# Usage: scripts/deb-test.sh [--build] [OUT]: the packages in OUT (default build-deb, where
# make deb puts them); with --build, scripts/deb.sh builds them there first.
set -uo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
build=
if [ "${1:-}" = --build ]; then
  build=yes
  shift
fi
OUT=${1:-build-deb}

if [ "$(id -u)" != 0 ]; then
  echo "deb-test: skipped: installing packages needs root"
  exit 0
fi
if ! command -v dpkg >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "deb-test: skipped: no dpkg and apt-get on this machine"
  exit 0
fi
# It replaces and purges an installed kovane and empties /var/lib/kovane: never on a board.
if [ "${CI:-}" != true ] && { dpkg -s kovane >/dev/null 2>&1 || [ -e /var/lib/kovane ] || [ -e /etc/kovane ]; }; then
  echo "deb-test: this machine has kovane installed, or /var/lib/kovane or /etc/kovane: the test would"
  echo "  replace and purge them. Run it on a throwaway machine (CI=true there lets it clean up after an"
  echo "  earlier run that stopped half-way)."
  exit 1
fi
if [ -n "$build" ]; then
  bstart=$(date +%s)
  "$SRC/scripts/deb.sh" "$OUT" || exit 1
  echo "deb-test: make deb took $(($(date +%s) - bstart)) s"
fi
OUT=$(cd "$OUT" 2>/dev/null && pwd) || { echo "deb-test: no folder $OUT; run make deb"; exit 1; }
source "$SRC/tests/web/board.sh"  # console_port

deb=$(ls "$OUT"/kovane_*_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "deb-test: no kovane_*.deb in $OUT; run make deb"; exit 1; }
V=$(dpkg-deb -f "$deb" Version)
ARCH=$(dpkg-deb -f "$deb" Architecture)
SYNC=$OUT/kovane-sync_${V}_all.deb
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export DEBIAN_FRONTEND=noninteractive
passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...: runs the command, reports ok or FAIL
  local what=$1
  shift
  if "$@" >"$T/check.out" 2>&1; then
    echo "ok    $what"
    passed=$((passed + 1))
  else
    echo "FAIL  $what"
    sed 's/^/        /' "$T/check.out" | head -20
    failed=$((failed + 1))
  fi
}
mode_owner() { [ "$(stat -c '%a %U:%G' "$1")" = "$2" ] || { stat -c '%n is %a %U:%G' "$1"; return 1; }; }
in_group() { id -nG "$1" | tr ' ' '\n' | grep -qx "$2"; }
apt_install() { apt-get install -y "$@" >"$T/apt.log" 2>&1 || { tail -20 "$T/apt.log"; return 1; }; }
purge() { apt-get purge -y kovane kovane-sync >"$T/apt.log" 2>&1 || { tail -20 "$T/apt.log"; return 1; }; }
as_board() { runuser -u kovane -- env -i PATH=/usr/bin:/bin HOME=/var/lib/kovane "$@"; }
# with_systemd COMMAND...: runs COMMAND (a package operation) where the maintainer scripts see
# a running systemd: in a mount namespace of its own, /run/systemd/system exists, and
# deb-systemd-invoke and systemctl are replaced by scripts that only write what they were asked
# into $T/systemd.log, each line after the maintainer script that asked.
mkdir "$T/fake"
for tool in deb-systemd-invoke systemctl; do
  printf '#!/bin/sh\necho "${DPKG_MAINTSCRIPT_NAME:-?} %s $*" >>%s/systemd.log\n' "$tool" "$T" >"$T/fake/$tool"
  chmod 755 "$T/fake/$tool"
done
# Without namespaces (a container that forbids them) COMMAND runs as it is, and the checks of
# what systemd was asked are skipped.
namespaces=yes
unshare -m true 2>/dev/null || namespaces=
with_systemd() {
  : >"$T/systemd.log"
  if [ -n "$namespaces" ]; then
    unshare -m sh -c 'mkdir -p /run/systemd && mount -t tmpfs kovane-test /run/systemd &&
      mkdir /run/systemd/system && for tool in deb-systemd-invoke systemctl; do
        mount --bind "$0/$tool" "$(command -v "$tool")" || exit 1; done && "$@"' "$T/fake" "$@"
  else
    "$@"
  fi >"$T/apt.log" 2>&1 || { tail -20 "$T/apt.log"; return 1; }
}
systemd_check() {  # systemd_check DESCRIPTION COMMAND...: a check on $T/systemd.log
  if [ -n "$namespaces" ]; then check "$@"; else echo "skip  $1 (no mount namespace here)"; fi
}
asked() {  # asked UNIT LINE...: what deb-systemd-invoke was asked for UNIT is the LINEs, in order
  local want
  want=$(printf '%s\n' "${@:2}")
  [ "$(grep " deb-systemd-invoke .*\b$1\b" "$T/systemd.log")" = "$want" ] ||
    { echo "systemd was asked:"; cat "$T/systemd.log"; return 1; }
}
sums() {
  sha256sum /etc/default/kovane /etc/kovane/users /var/lib/kovane/DEMO.CT /var/lib/kovane/DEMO.DC \
    /var/lib/kovane/journal/pages.jsonl
  stat -c '%n %a %U:%G' /etc/kovane /etc/kovane/users /var/lib/kovane /var/lib/kovane/journal
}

# What an earlier run left when it stopped half-way (only where CI=true lets it be).
if dpkg -s kovane >/dev/null 2>&1 || dpkg -s kovane-sync >/dev/null 2>&1; then purge; fi
rm -rf /var/lib/kovane /etc/kovane

# The test's own tools, where the machine lacks them.
tools=()
command -v lintian >/dev/null 2>&1 || tools+=(lintian)
command -v systemd-analyze >/dev/null 2>&1 || tools+=(systemd)
command -v curl >/dev/null 2>&1 || tools+=(curl)
if [ ${#tools[@]} -gt 0 ]; then
  echo "deb-test: installing ${tools[*]}"
  { apt-get update -qq && apt_install --no-install-recommends "${tools[@]}"; } || exit 1
fi
check "lintian finds no error and no warning" \
  lintian --fail-on error,warning "$OUT/kovane_${V}_${ARCH}.changes"

start=$(date +%s)
check "apt-get installs kovane and kovane-sync $V" apt_install "$deb" "$SYNC"

# The programs, as installed.
check "kovane --version says the package's version" [ "$(/usr/bin/kovane --version)" = "kovane $V" ]
check "kovane-fleet --version says the package's version" [ "$(/usr/bin/kovane-fleet --version)" = "kovane-fleet $V" ]
check "kovane is a system user that cannot log in" sh -c '
  [ "$(id -u kovane)" -lt 1000 ] && [ "$(getent passwd kovane | cut -d: -f7)" = /usr/sbin/nologin ]'
check "kovane is in the video group" in_group kovane video
check "kovane is in the input group" in_group kovane input
check "/etc/kovane is 0750 root:kovane" mode_owner /etc/kovane "750 root:kovane"
check "/var/lib/kovane is kovane's" mode_owner /var/lib/kovane "755 kovane:kovane"
check "/var/lib/kovane/journal is kovane's alone" mode_owner /var/lib/kovane/journal "750 kovane:kovane"
check "/etc/default/kovane is a conffile" sh -c "dpkg-query -W -f='\${Conffiles}' kovane | grep -q ' /etc/default/kovane '"
man=()
command -v man >/dev/null 2>&1 || man=(--man=no)
for unit in kovane.service kovane-sync.service kovane-sync.timer; do
  check "systemd-analyze verify $unit" systemd-analyze verify "${man[@]}" "/lib/systemd/system/$unit"
done
check "the units are installed but not enabled" sh -c '! ls /etc/systemd/system/*.wants/kovane* 2>/dev/null'
check "the board's unit runs the installed program in /var/lib/kovane" \
  grep -qx 'WorkingDirectory=/var/lib/kovane' /lib/systemd/system/kovane.service

# The site puts the example programme in the board's folder; the board, as its own user from
# the installed files only, runs it headless and writes the journal the settings name.
cp /usr/share/doc/kovane/examples/*.* /var/lib/kovane/
chown kovane:kovane /var/lib/kovane/*.*
mkdir "$T/board"
printf 'wait 20\nshot %s/board/page.png\n' "$T" >"$T/board/script"
chown -R kovane:kovane "$T/board"
chmod 755 "$T"
first=$(tr -d '\r' </var/lib/kovane/DEMO.CT | head -1)
(cd /var/lib/kovane && as_board /usr/bin/kovane --headless --autorun --script "$T/board/script" \
  --journal /var/lib/kovane/journal/pages.jsonl --start "2027-01-04 08:00:00" DEMO.CT DEMO.DC) \
  >"$T/run.out" 2>&1
echo "exit $?" >>"$T/run.out"
check "the example programme runs headless to the end of its script" grep -q '^exit 3$' "$T/run.out"
check "its picture is the graphics screen (640x480)" sh -c \
  "[ \"\$(od -An -tu1 -j16 -N8 '$T/board/page.png' | awk '{print \$3*256+\$4 \"x\" \$7*256+\$8}')\" = 640x480 ]"
check "the journal records pages of the programme, from its first entry on" sh -c "
  [ \$(wc -l </var/lib/kovane/journal/pages.jsonl) -ge 2 ] &&
  head -1 /var/lib/kovane/journal/pages.jsonl | grep -q '\"news\":\"$first\".*\"programme\":\"DEMO.CT\"'"
check "the console font is found where it is installed" sh -c "! grep -q \"Can't read font file\" '$T/run.out'"
check "kovane-render renders the example's pages" as_board /usr/bin/kovane-render \
  --settings /var/lib/kovane/DEMO.DC --out "$T/board/pages" /var/lib/kovane/DEMO.CT
check "kovane-conv turns a news file back into UTF-8" sh -c \
  "/usr/bin/kovane-conv --decode </var/lib/kovane/KINHTE.TXT | iconv -f UTF-8 -t UTF-8 >/dev/null"
# The remote module, from the package's module folder: the web console answers on loopback.
(cd /var/lib/kovane && exec runuser -u kovane -- /usr/bin/kovane --headless --clock real --autorun \
  --web 127.0.0.1:0 DEMO.CT DEMO.DC) >"$T/web.log" 2>&1 &
web=$!
port=$(console_port "$T/web.log")
check "the web console of the installed module answers" sh -c \
  "[ -n '$port' ] && curl -sf --max-time 5 http://127.0.0.1:$port/api/status | grep -q DEMO.CT"
kill "$web" 2>/dev/null
wait "$web" 2>/dev/null

# The content pull, as its timer would run it, from a folder standing in for the server.
mkdir "$T/server"
cp /usr/share/doc/kovane/examples/*.* "$T/server/"
chmod -R a+rX "$T/server"
check "kovane-sync pulls a release into the board's folder" sh -c "
  runuser -u kovane -- /usr/bin/kovane-sync --timeout 10 '$T/server' /var/lib/kovane 2>&1 &&
  cmp /var/lib/kovane/current/DEMO.CT '$T/server/DEMO.CT'"

# What the site set up, which an upgrade must keep: its settings, a users file, its content and
# the journal, the board enabled.
printf '\nKOVANE_PROGRAMME=DEMO.CT\nKOVANE_SETTINGS=DEMO.DC\n' >>/etc/default/kovane
printf 'secret-pw\n' | kovane-passwd /etc/kovane/users anh operator >/dev/null 2>&1
chown kovane:kovane /etc/kovane/users
systemctl enable kovane.service >/dev/null 2>&1
chmod 0775 /var/lib/kovane  # the site's own choice, say for a group of editors
enabled=$(ls /etc/systemd/system/multi-user.target.wants/kovane.service 2>/dev/null)
sums >"$T/before"

# The higher version: the same packages with a bumped version and changelog entry, repacked.
V2=$V+1
for pkg in "$deb" "$SYNC"; do
  rm -rf "$T/repack"
  dpkg-deb -R "$pkg" "$T/repack"
  sed -i "s/^Version: .*/Version: $V2/" "$T/repack/DEBIAN/control"
  name=$(dpkg-deb -f "$pkg" Package)
  log=$T/repack/usr/share/doc/$name/changelog.gz
  { printf 'kovane (%s) unstable; urgency=medium\n\n  * A test of the upgrade.\n\n -- %s  %s\n\n' \
    "$V2" "$(dpkg-deb -f "$pkg" Maintainer)" "$(date -R)"; zcat "$log"; } | gzip -9n >"$T/log.gz"
  mv "$T/log.gz" "$log"
  (cd "$T/repack" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | xargs -0 md5sum >DEBIAN/md5sums)
  dpkg-deb --root-owner-group -b "$T/repack" "$T/${name}_${V2}.deb" >/dev/null
done
check "apt-get upgrades to $V2" with_systemd apt-get install -y "$T/kovane_${V2}.deb" "$T/kovane-sync_${V2}.deb"
systemd_check "the upgrade restarts a running board once, at its end, and never stops it" \
  asked kovane.service "postinst deb-systemd-invoke try-restart kovane.service"
check "the upgrade leaves $V2 installed" [ "$(dpkg-query -W -f='${Version}' kovane)" = "$V2" ]
sums >"$T/after"
check "the upgrade keeps the settings, the users file, the content, the journal and their modes" \
  diff "$T/before" "$T/after"
check "the users file stays kovane's, 0600" mode_owner /etc/kovane/users "600 kovane:kovane"
check "/etc/kovane stays 0750 root:kovane" mode_owner /etc/kovane "750 root:kovane"
if [ -n "$enabled" ]; then
  check "the board stays enabled" [ -L /etc/systemd/system/multi-user.target.wants/kovane.service ]
fi

# Purge with the site's content in the board's folder: the package's files, its configuration
# and the journal go, the content and the user that owns it stay.
dpkg -L kovane kovane-sync >"$T/files"
check "apt-get purge removes kovane and kovane-sync" with_systemd apt-get purge -y kovane kovane-sync
systemd_check "the removal stops the board" asked kovane.service "prerm deb-systemd-invoke stop kovane.service"
systemd_check "the removal stops the pull" \
  asked kovane-sync.timer "prerm deb-systemd-invoke stop kovane-sync.timer kovane-sync.service"
check "no file of the packages is left" sh -c "
  while IFS= read -r f; do [ -d \"\$f\" ] || { [ ! -e \"\$f\" ] && [ ! -L \"\$f\" ]; } || { echo \"\$f\"; exit 1; }; done <'$T/files'"
check "no folder of the packages is left" sh -c '
  for d in /usr/lib/*/kovane /usr/share/kovane /usr/share/doc/kovane /usr/share/doc/kovane-sync \
    /etc/kovane /var/lib/kovane/journal; do [ ! -e "$d" ] || { echo "$d"; exit 1; }; done'
check "no setting or state of the packages is left" sh -c '
  for f in /etc/default/kovane /etc/default/kovane-sync /etc/systemd/system/multi-user.target.wants/kovane.service \
    /var/lib/systemd/deb-systemd-helper-enabled/kovane.service.dsh-also /var/lib/dpkg/info/kovane.list; do
    [ ! -e "$f" ] || { echo "$f"; exit 1; }; done'
check "the site's content is kept, the pulled releases too" \
  sh -c '[ -f /var/lib/kovane/DEMO.CT ] && [ -f /var/lib/kovane/current/DEMO.CT ]'
check "the pull's lock is removed" [ ! -e /var/lib/kovane/.sync.lock ]
check "the user that owns it is kept" getent passwd kovane

# Without content of the site's, a purge leaves nothing, the user neither.
rm -rf /var/lib/kovane
check "a second installation, with nothing of the site's" apt_install "$deb"
check "its purge" purge
check "that purge leaves no user, group or folder" sh -c '
  ! getent passwd kovane && ! getent group kovane && [ ! -e /var/lib/kovane ] && [ ! -e /etc/kovane ]'
echo "deb-test: $(($(date +%s) - start)) s for the installations"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
