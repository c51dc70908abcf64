#!/usr/bin/env bash
# The cheap checks CI runs before the build: shellcheck on every shell script of the tree, and
# the C++ sources formatted as .clang-format says.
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
