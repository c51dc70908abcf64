#!/usr/bin/env bash
# The checks CI runs before the build: shellcheck on every shell script of the tree, the C++
# sources formatted as .clang-format says, and clang-tidy on them as .clang-tidy says (from a
# compile database of its own in LINT_BUILD, default build-lint: configured, never built).
# Usage: scripts/lint.sh
set -euo pipefail
cd "$(dirname "$0")/.."

# Every tracked file that is a shell script, by name or by its first line.
mapfile -t scripts < <(git ls-files | while IFS= read -r f; do
  case "$f" in
    *.sh) echo "$f" ;;
    *) [ -f "$f" ] && head -c 64 "$f" | head -n 1 | grep -qE '^#!.*\b(ba)?sh\b' && echo "$f" ;;
  esac
done)
shellcheck -S warning "${scripts[@]}"
echo "lint: shellcheck clean (${#scripts[@]} scripts)"
scripts/format.sh

B=${LINT_BUILD:-build-lint}
cmake -S . -B "$B" -DKOVANE_TESTS=OFF -DKOVANE_BENCH=OFF >/dev/null
count=$(git ls-files 'src/*.cpp' | wc -l)
if ! out=$(run-clang-tidy -p "$B" -j "$(nproc)" -quiet "$PWD/src/" 2>&1); then
  sed 's/\x1b\[[0-9;]*m//g' <<<"$out" | grep -E -A3 '(warning|error):' || echo "$out"
  echo "lint: clang-tidy found the above (.clang-tidy says which checks run and why some do not)"
  exit 1
fi
echo "lint: clang-tidy clean ($count files)"
