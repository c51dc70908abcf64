#!/usr/bin/env bash
# Checks that the C++ sources are formatted as .clang-format says; --fix rewrites them in place.
# Usage: scripts/format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
# Formatting differs between clang-format versions: the tree is kept in version 14's.
cf=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$cf" ] || { echo "format: clang-format is not installed (scripts/deps.sh installs it)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.inc')
if [ "${1:-}" = --fix ]; then
  "$cf" -i "${files[@]}"
  echo "format: ${#files[@]} files formatted"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! "$cf" --dry-run --Werror "${files[@]}" 2>"$report"; then
  grep -E '^[^ ].*: (error|warning):' "$report" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  echo "format: run scripts/format.sh --fix" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
