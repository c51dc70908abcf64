#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only those that are missing.
# Not root: prints the command to run instead. Usage: scripts/deps.sh [--check]
set -euo pipefail

PACKAGES=(
  cmake make g++ pkg-config
  libsdl2-dev libx11-dev libxext-dev libxfixes-dev libsystemd-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  console-setup-linux console-data hershey-fonts-data
  hunspell-vi
  xvfb xauth xdotool imagemagick faketime
  clang libclang-rt-dev
  libmicrohttpd-dev libsodium-dev nlohmann-json3-dev curl chromium nodejs
  libmosquitto-dev mosquitto mosquitto-clients rsync openssl python3
  libsqlite3-dev sqlite3
  shellcheck clang-format clang-tidy
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Debian's nodejs comes without npm, which is a package of its own there; other builds of
# nodejs bring it along.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "${1:-}" = --check ]; then
  echo "missing: ${missing[*]}"
  exit 1
fi
cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" != 0 ]; then
  echo "Missing packages. As root, run:"
  echo "  apt-get update && ${cmd[*]}"
  exit 1
fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
"${cmd[@]}" >/tmp/kovane-deps.log 2>&1 || { tail -20 /tmp/kovane-deps.log; exit 1; }
