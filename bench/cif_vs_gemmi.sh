#!/usr/bin/env bash
# Times converting large mmCIF files with vexa-cli (to .mol, bonds from the coordinates)
# and with Debian's gemmi (to .pdb), whole processes, in the same run: median of N runs
# each (default 11). The inputs are made here from FreeSASA's 1a0q.pdb (the Fab, two
# chains) and 1d3z.pdb (ubiquitin, ten NMR models):
#   big.cif        1a0q tiled COPIES times (default 30) side by side, two chains a copy,
#                  with their sequences: the import takes the first 7 chains it can hold;
#   big-noseq.cif  the same without sequences: the import takes every atom;
#   1d3z.cif       the NMR ensemble: the import takes the first model.
# Usage: bench/cif_vs_gemmi.sh [N] [COPIES]   (after scripts/build release)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-11}
copies=${2:-30}
cli=build/release/bin/vexa-cli
data=/usr/share/freesasa/test-data
command -v gemmi >/dev/null || { echo "gemmi is not installed (apt-get install gemmi)" >&2; exit 1; }
[[ -x $cli ]] || { echo "build $cli first (scripts/build release)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source bench/timing.sh  # tile; the script runs from the project root
tile 1 >"$work/big.pdb"
tile 0 >"$work/big-noseq.pdb"
gemmi convert "$work/big.pdb" "$work/big.cif"
gemmi convert "$work/big-noseq.pdb" "$work/big-noseq.cif"
gemmi convert "$data/1d3z.pdb" "$work/1d3z.cif"

# "WALL CPU": medians in ms over n runs of "$@" of the wall time and of the CPU time
# (user + system), which other work on the machine disturbs less.
medians() {
  local log
  log=$(mktemp)
  local TIMEFORMAT='%R %U %S'
  for ((i = 0; i < n; i++)); do
    { time "$@" >/dev/null 2>&1; } 2>>"$log"
  done
  local wall cpu
  wall=$(awk '{ print $1 * 1000 }' "$log" | sort -n | awk -v n="$n" 'NR == int((n + 1) / 2)')
  cpu=$(awk '{ print ($2 + $3) * 1000 }' "$log" | sort -n | awk -v n="$n" 'NR == int((n + 1) / 2)')
  rm -f "$log"
  echo "$wall $cpu"
}

echo "median of $n runs each, whole process; vexa-cli convert IN out.mol beside gemmi convert IN out.pdb"
printf '%-14s %9s %7s | %9s %9s %6s | %9s %9s %6s\n' file bytes atoms vexa_wall gemmi_wall ratio \
  vexa_cpu gemmi_cpu ratio
for f in big big-noseq 1d3z; do
  in="$work/$f.cif"
  "$cli" convert "$in" "$work/out.mol" >"$work/vexa.log" 2>&1 || { cat "$work/vexa.log" >&2; exit 1; }
  atoms=$(grep -o 'Wrote [0-9]* atoms' "$work/vexa.log" | awk '{ print $2 }')
  read -r vw vc < <(medians "$cli" convert "$in" "$work/out.mol")
  read -r gw gc < <(medians gemmi convert "$in" "$work/out.pdb")
  awk -v f="$f.cif" -v b="$(wc -c <"$in")" -v a="$atoms" -v vw="$vw" -v gw="$gw" -v vc="$vc" -v gc="$gc" \
    'BEGIN { printf "%-14s %9d %7d | %9.0f %9.0f %6.2f | %9.0f %9.0f %6.2f\n", f, b, a, vw, gw, vw / gw, vc, gc, vc / gc }'
done
