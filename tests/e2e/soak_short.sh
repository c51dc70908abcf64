#!/usr/bin/env bash
# The short soak that CI runs: 20,000 pages of a repeating programme on the virtual clock
# (`make soak` runs 100,000).
exec "$(dirname "$0")/../../scripts/soak.sh" "$1" 20000
