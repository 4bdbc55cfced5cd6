#!/usr/bin/env bash
# A library of 80 drug-sized molecules with hydrogens minimised one after another:
# `vexa-cli minimise --record all` on one core (-j 1) and on two (-j 2), the Python
# module's loop, and RDKit's MMFFOptimizeMolecule over the same start geometries, all in
# the same run. The library: the first 80 of the ChEMBL actives that Debian's rdkit-data
# ships (largest fragment, at most 40 heavy atoms), hydrogens added and embedded by RDKit
# (ETKDG, fixed seed). Whole-process times, medians of RUNS runs; for the Python loops the
# time inside the process as well.
#
# Usage: bench/batch_minimise.sh [RUNS] [BUILD_DIR]    (default 3, build/release)
set -u
here=$(cd "$(dirname "$0")" && pwd)
n=${1:-3}
build=${2:-$here/../build/release}
cli=$build/bin/vexa-cli
smiles=/usr/share/RDKit/Contrib/fraggle/data/ChEMBL_11265_actives.smi
export OMP_NUM_THREADS=1 PYTHONPATH=$build/python
[[ -x $cli && -f $build/python/vexa.pyi ]] || { echo "build the release tree first"; exit 1; }
[[ -f $smiles ]] || { echo "missing $smiles (apt-get install rdkit-data python3-rdkit)"; exit 1; }
. "$here/timing.sh"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
/usr/bin/python3 - "$smiles" "$out/library.sdf" <<'PY'
import sys
from rdkit import Chem
from rdkit.Chem import AllChem
writer = Chem.SDWriter(sys.argv[2])
count = 0
for line in open(sys.argv[1]):
    smiles, name = line.split()[:2]
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        continue
    mol = max(Chem.GetMolFrags(mol, asMols=True), key=lambda f: f.GetNumHeavyAtoms())
    if mol.GetNumHeavyAtoms() > 40:
        continue
    mol = Chem.AddHs(mol)
    if AllChem.EmbedMolecule(mol, randomSeed=20261218) != 0:
        continue
    mol.SetProp("_Name", name)
    writer.write(mol)
    count += 1
    if count == 80:
        break
writer.close()
PY
atoms=$(grep -c '^ *-\?[0-9.]* *-\?[0-9.]* *-\?[0-9.]* [A-Z][a-z]\? ' "$out/library.sdf")
echo "library: 80 molecules, $atoms atoms with hydrogens"

cat >"$out/rdkit_loop.py" <<'PY'
import sys, time
from rdkit import Chem
from rdkit.Chem import AllChem
mols = [m for m in Chem.SDMolSupplier(sys.argv[1], removeHs=False)]
t = time.perf_counter()
for m in mols:
    AllChem.MMFFOptimizeMolecule(m, maxIters=100000)
print(f"{(time.perf_counter() - t) * 1000:.0f}")
PY
cat >"$out/vexa_loop.py" <<'PY'
import sys, time
import vexa
t = time.perf_counter()
for m in vexa.records(sys.argv[1]):
    vexa.minimise(m)
print(f"{(time.perf_counter() - t) * 1000:.0f}")
PY

j1=$(median_ms "$cli" minimise "$out/library.sdf" "$out/j1.sdf" --record all -j 1)
rm -f "$out/j1.sdf"; "$cli" minimise "$out/library.sdf" "$out/j1.sdf" --record all -j 1 >"$out/j1.txt" 2>&1
j2=$(median_ms "$cli" minimise "$out/library.sdf" "$out/j2.sdf" --record all -j 2)
rm -f "$out/j2.sdf"; "$cli" minimise "$out/library.sdf" "$out/j2.sdf" --record all -j 2 >"$out/j2.txt" 2>&1
# The printed lines name the output; otherwise they must match line for line.
sed -i 's/j2\.sdf/j1.sdf/' "$out/j2.txt"
same=$(cmp -s "$out/j1.sdf" "$out/j2.sdf" && cmp -s "$out/j1.txt" "$out/j2.txt" && echo identical || echo DIFFERENT)
rd=$(median_ms /usr/bin/python3 "$out/rdkit_loop.py" "$out/library.sdf")
vx=$(median_ms /usr/bin/python3 "$out/vexa_loop.py" "$out/library.sdf")
rd_in=$(/usr/bin/python3 "$out/rdkit_loop.py" "$out/library.sdf")
vx_in=$(/usr/bin/python3 "$out/vexa_loop.py" "$out/library.sdf")
printf '%-44s %10s\n' "run (80 molecules)" "ms"
printf '%-44s %10s\n' "vexa-cli minimise --record all -j 1" "$j1"
printf '%-44s %10s\n' "vexa-cli minimise --record all -j 2" "$j2"
printf '%-44s %10s\n' "python3 vexa loop (whole / inside)" "$vx / $vx_in"
printf '%-44s %10s\n' "python3 RDKit MMFFOptimizeMolecule (whole / inside)" "$rd / $rd_in"
awk -v a="$j2" -v b="$j1" -v r="$rd" 'BEGIN { printf "-j 2 / -j 1 = %.2f; vexa-cli -j 1 / RDKit = %.2f\n", a / b, b / r }'
echo "-j 1 and -j 2 outputs: $same"
