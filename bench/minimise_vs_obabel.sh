#!/usr/bin/env bash
# Time to convergence per molecule, whole process included: `vexa-cli minimise` beside
# Open Babel's `obminimize -ff MMFF94 -cg` (Debian openbabel) and RDKit's MMFF94
# minimisation (Debian python3-rdkit, run with /usr/bin/python3), all from the same start
# geometry and measured in the same run. For RDKit the time inside the process (after
# Python and RDKit have loaded) is shown as well.
#
# Usage: bench/minimise_vs_obabel.sh [RUNS] [VEXA_CLI] [DATA_DIR]
#   RUNS      runs per program and molecule, the median is shown (default 5)
#   VEXA_CLI  default build/minrel/bin/vexa-cli
#   DATA_DIR  folder of NAME.start.mol files (default tests/data/mol)
set -u
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-5}
cli=${2:-$here/../build/minrel/bin/vexa-cli}
data=${3:-$here/../tests/data/mol}
export OMP_NUM_THREADS=1 QT_QPA_PLATFORM=offscreen

for tool in obminimize /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install openbabel python3-rdkit)"; exit 1; }
done
[[ -x $cli ]] || { echo "missing $cli (build the release tree first)"; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cat >"$out/rdkit_min.py" <<'EOF'
import sys, time
from rdkit import Chem
from rdkit.Chem import AllChem
mol = Chem.MolFromMolFile(sys.argv[1], removeHs=False)
start = time.perf_counter()
props = AllChem.MMFFGetMoleculeProperties(mol)
ff = AllChem.MMFFGetMoleculeForceField(mol, props)
ff.Minimize(maxIts=10000)
print(f"{(time.perf_counter() - start) * 1000:.2f}")
EOF

now() { date +%s%N; }
# Median of the numbers on stdin.
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
# Runs a command RUNS times; prints the median wall time in milliseconds.
time_ms() {
  local k t0 t1
  for ((k = 0; k < runs; k++)); do
    t0=$(now)
    "$@" >/dev/null 2>&1
    t1=$(now)
    echo "scale=3; ($t1 - $t0) / 1000000" | bc
  done | median
}

echo "| molecule | atoms | vexa-cli (ms) | obminimize (ms) | RDKit process (ms) | RDKit in process (ms) | obminimize / Vexa |"
echo "|---|--:|--:|--:|--:|--:|--:|"
slower=0
for f in "$data"/*.start.mol; do
  name=$(basename "$f" .start.mol)
  atoms=$(sed -n 4p "$f" | cut -c1-3 | tr -d ' ')
  vexa=$(time_ms "$cli" minimise "$f" "$out/$name.mol")
  ob=$(time_ms obminimize -ff MMFF94 -cg "$f")
  rd=$(time_ms /usr/bin/python3 "$out/rdkit_min.py" "$f")
  rdin=$(for ((k = 0; k < runs; k++)); do /usr/bin/python3 "$out/rdkit_min.py" "$f"; done | median)
  ratio=$(echo "scale=2; $ob / $vexa" | bc)
  (($(echo "$vexa >= $ob" | bc))) && slower=$((slower + 1))
  printf "| %s | %s | %.1f | %.1f | %.1f | %.2f | %s |\n" "$name" "$atoms" "$vexa" "$ob" "$rd" "$rdin" "$ratio"
done
echo
echo "Medians of $runs runs; Vexa slower than obminimize on $slower molecule(s)."
