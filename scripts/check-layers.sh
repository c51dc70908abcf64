#!/usr/bin/env bash
# Fails on an include that points up or sideways across the layers, naming the file and line.
# Calls go down only: app -> system -> machine; the hosts implement machine/host.h; text, at
# the bottom, is used by the programs, the machine's files (news in UTF-8), the hosts and
# remote. formats, just above text, holds the board's files as bytes: the grammars of the
# schedule, the programme and the settings record, whole-file replacement and the services'
# text files, the names of keys that scripts and requests press, PNG pictures, the folder of
# a path. The system, the machine, the hosts and remote all read or write those files, so each
# thing has one copy below them; formats includes text only. Remote includes nothing of the
# machine, the hosts or the system.
# Inside the system the subsystems have a rank, and a subsystem includes only its own headers
# and those of lower ranks.
# Usage: scripts/check-layers.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

# Who may include whom: a folder (its first one or two path parts below src/) and the
# prefixes of the headers it may include. A system subsystem's rank is its number; it may
# include the subsystems of lower rank (and itself), plus what its line names.
rules=$(
  cat <<'EOF'
app            app/ system/ machine/ hosts/ text/ remote/ formats/
system/startup 5 machine/ formats/
system/console 4 machine/ formats/
system/display 3 machine/ formats/
system/font    2 machine/ formats/
system/schedule 2 machine/ formats/
system/glyph   2 machine/ formats/
system/state   1 machine/ formats/
machine        machine/ text/ formats/
hosts          hosts/ machine/ text/ formats/
remote         remote/ text/ formats/
formats        formats/ text/
text           text/
tools          tools/ machine/ text/
EOF
)

mapfile -t files < <(find src tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) | sort)
[ "${#files[@]}" -gt 0 ] || { echo "check-layers: no sources under $root" >&2; exit 1; }

grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" /dev/null |
  awk -v rules="$rules" '
    BEGIN {
      n = split(rules, lines, "\n")
      for (i = 1; i <= n; i++) {
        k = split(lines[i], f, " ")
        if (k < 2) continue
        if (f[2] ~ /^[0-9]+$/) { rank[f[1]] = f[2] + 0; first = 3 } else first = 2
        allow[f[1]] = ""
        for (j = first; j <= k; j++) allow[f[1]] = allow[f[1]] " " f[j]
      }
      bad = 0
    }
    # The folder a path belongs to: its system subsystem, else its layer.
    function owner(path,   p) {
      split(path, p, "/")
      if (p[1] == "system") return "system/" p[2]
      return p[1]
    }
    {
      split($0, loc, ":")
      file = loc[1]; line = loc[2]
      target = $0
      sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      if (target !~ /\//) next                      # a header beside the file
      src = file; sub(/^src\//, "", src)
      from = owner(src)
      to = owner(target)
      if (!(from in allow)) {
        printf "%s:%s: %s is in no layer (known: app system machine hosts remote formats text tools)\n", file, line, file
        bad = 1; next
      }
      if (from == to) next
      if (from in rank && to in rank) {
        if (rank[to] < rank[from]) next
        how = (rank[to] > rank[from]) ? "up" : "sideways"
        printf "%s:%s: includes \"%s\": %s may not include %s (%s)\n", file, line, target, from, to, how
        bad = 1; next
      }
      ok = 0
      m = split(allow[from], prefixes, " ")
      for (j = 1; j <= m; j++) if (index(target, prefixes[j]) == 1) ok = 1
      if (!ok) {
        printf "%s:%s: includes \"%s\": %s may not include %s (up or sideways across layers)\n", file, line, target, from, to
        bad = 1
      }
    }
    END { exit bad }
  ' || { echo "check-layers: includes that break the layers (see above)" >&2; exit 1; }
echo "check-layers: ok (${#files[@]} files)"
