#!/usr/bin/env bash
# Times converting FreeSASA's 1d3z.pdb (about 1 MB), and 1a0q tiled 30 times without
# sequences (big-noseq.pdb, 99 030 atoms, all imported), with vexa-cli and with Debian's
# gemmi, whole processes, in the same run: median of N runs each (default 21).
# Usage: bench/pdb_vs_gemmi.sh [N]   (after scripts/build release)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-21}
cli=build/release/bin/vexa-cli
data=/usr/share/freesasa/test-data
src=$data/1d3z.pdb
copies=30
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

tile 0 >"$work/big-noseq.pdb"
vexa=$(median_ms "$cli" convert "$work/big-noseq.pdb" "$work/out.mol" --no-bonds)
gemmi_cif=$(median_ms gemmi convert "$work/big-noseq.pdb" "$work/out.cif")
echo "big-noseq.pdb ($(wc -c <"$work/big-noseq.pdb") bytes), median of $n runs, whole process:"
echo "  vexa-cli convert --no-bonds -> .mol   ${vexa} ms"
echo "  gemmi convert               -> .cif   ${gemmi_cif} ms"
awk -v v="$vexa" -v g="$gemmi_cif" 'BEGIN { printf "  ratio vexa / gemmi (.cif): %.2f\n", v / g }'

# Writing for other programs: the same atoms to PDB and mmCIF (both through gemmi's writers).
vexa_pdb=$(median_ms "$cli" convert "$work/big-noseq.pdb" "$work/out.pdb" --no-bonds)
vexa_cif=$(median_ms "$cli" convert "$work/big-noseq.pdb" "$work/out.cif" --no-bonds)
gemmi_pdb=$(median_ms gemmi convert "$work/big-noseq.pdb" "$work/out.pdb")
echo "  vexa-cli convert --no-bonds -> .pdb   ${vexa_pdb} ms"
echo "  vexa-cli convert --no-bonds -> .cif   ${vexa_cif} ms"
echo "  gemmi convert               -> .pdb   ${gemmi_pdb} ms"
