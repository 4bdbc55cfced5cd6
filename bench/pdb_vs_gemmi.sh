#!/usr/bin/env bash
# Times converting FreeSASA's 1d3z.pdb (about 1 MB) with vexa-cli and with Debian's gemmi,
# whole processes, in the same run: median of N runs each (default 21).
# Usage: bench/pdb_vs_gemmi.sh [N]   (after scripts/build release)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-21}
cli=build/release/bin/vexa-cli
src=/usr/share/freesasa/test-data/1d3z.pdb
command -v gemmi >/dev/null || { echo "gemmi is not installed (apt-get install gemmi)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src" "$work/1d3z.pdb"

source bench/timing.sh  # the script runs from the project root

vexa=$(median_ms "$cli" convert "$work/1d3z.pdb" "$work/out.mol")
gemmi_pdb=$(median_ms gemmi convert "$work/1d3z.pdb" "$work/out.pdb")
gemmi_cif=$(median_ms gemmi convert "$work/1d3z.pdb" "$work/out.cif")
echo "1d3z.pdb ($(wc -c <"$src") bytes), median of $n runs, whole process:"
echo "  vexa-cli convert -> .mol   ${vexa} ms"
echo "  gemmi convert    -> .pdb   ${gemmi_pdb} ms"
echo "  gemmi convert    -> .cif   ${gemmi_cif} ms"
awk -v v="$vexa" -v g="$gemmi_pdb" 'BEGIN { printf "  ratio vexa / gemmi (.pdb): %.2f\n", v / g }'
