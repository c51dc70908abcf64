#!/usr/bin/env bash
# Builds the Debian packages (kovane, kovane-sync) from a clean copy of the tree with
# dpkg-buildpackage, after installing the build dependencies that debian/control lists and the
# machine lacks (as root; otherwise it prints the command). The packages land in OUT.
# Usage: scripts/deb.sh [OUT] (default build-deb); JOBS sets the build's parallelism.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-build-deb}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
JOBS=${JOBS:-$(nproc)}

as_root() {  # as_root COMMAND...: runs it as root, or prints it and fails
  if [ "$(id -u)" != 0 ]; then
    echo "Missing packages. As root, run:"
    echo "  apt-get update && $*"
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  "$@" >/tmp/kovane-deb-deps.log 2>&1 || { tail -20 /tmp/kovane-deb-deps.log; exit 1; }
}

# The tools first, then what debian/control asks for.
tools=()
command -v dpkg-buildpackage >/dev/null 2>&1 || tools+=(dpkg-dev)
command -v dh >/dev/null 2>&1 || tools+=(debhelper)
if [ ${#tools[@]} -gt 0 ]; then
  echo "deb: installing ${tools[*]}"
  as_root apt-get install -y --no-install-recommends "${tools[@]}"
fi
if ! (cd "$SRC" && dpkg-checkbuilddeps) >/dev/null 2>&1; then
  echo "deb: installing the build dependencies of debian/control"
  as_root apt-get build-dep -y --no-install-recommends "$SRC/"
fi

# A clean tree: the files git knows (and new ones it does not ignore), nothing of a build and
# nothing of OUT when OUT is inside the tree. dpkg-buildpackage puts the packages beside it.
rm -rf "$OUT"/tree.*
tree=$(mktemp -d "$OUT/tree.XXXXXX")
inside=${OUT#"$SRC"/}
[ "$inside" != "$OUT" ] || inside=
if git -C "$SRC" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$SRC" ls-files -z --cached --others --exclude-standard |
    (cd "$SRC" && while IFS= read -r -d '' f; do
      [ -e "$f" ] || continue
      [ -n "$inside" ] && case $f in "$inside"/*) continue ;; esac
      printf '%s\0' "$f"
    done) |
    tar -C "$SRC" --null -T - -cf - | tar -C "$tree" -xf -
else
  tar -C "$SRC" --exclude='./build*' --exclude=./out ${inside:+--exclude="./$inside"} -cf - . | tar -C "$tree" -xf -
fi
chmod 755 "$tree"

rm -f "$OUT"/kovane*_*.deb "$OUT"/kovane*_*.ddeb "$OUT"/kovane_*.buildinfo "$OUT"/kovane_*.changes
start=$(date +%s)
(cd "$tree" && DEB_BUILD_OPTIONS="parallel=$JOBS ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b >"$OUT/build.log" 2>&1) || {
  tail -40 "$OUT/build.log"
  echo "deb: the package build failed; the whole log is $OUT/build.log"
  exit 1
}
rm -rf "$tree"
echo "deb: built in $(($(date +%s) - start)) s:"
ls -1 "$OUT"/*.deb
