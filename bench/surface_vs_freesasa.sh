#!/usr/bin/env bash
# Vexa's Monte Carlo surface area and volume beside FreeSASA (Lee & Richards) on the same
# spheres: the shared small molecules, benzene and caffeine, and ubiquitin (1ubq). Vexa
# writes its spheres with the radii in the occupancy column (--spheres), which FreeSASA
# reads with --radius-from-occupancy, so both use the same radii. Then the whole-process
# times of the solvent-accessible surface of 1ubq, a million samples against FreeSASA's
# default, medians of N runs (default 11).
# Usage: bench/surface_vs_freesasa.sh [N]   (after scripts/build release)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-11}
cli=build/release/bin/vexa-cli
command -v freesasa >/dev/null || { echo "freesasa is not installed (apt-get install freesasa)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

freesasa_area() {  # spheres file, probe radius (FreeSASA refuses 0, so 0.0001 stands for it)
  freesasa --radius-from-occupancy --hetatm --hydrogen --lee-richards --resolution=400 \
    --probe-radius="$2" "$1" 2>/dev/null | awk '/^Total/ { print $3 }'
}

printf '%-10s %6s %12s %12s %8s %12s %8s\n' molecule probe "FreeSASA A2" "Vexa A2" "error%" "Vexa A3" "error%"
for entry in benzene:tests/data/mol/benzene.mmff.mol caffeine:tests/data/mol/caffeine.mmff.mol \
  ubiquitin:tests/data/pdb/1ubq.pdb; do
  name=${entry%%:*}
  file=${entry#*:}
  for probe in 0 1.4; do
    out=$("$cli" surface "$file" --samples 1000000 --seed 7 --probe "$probe" --spheres "$work/$name.pdb" 2>/dev/null)
    area=$(sed -n 's/^Surface area: \([0-9.]*\) .*error \([0-9.]*\)%.*/\1 \2/p' <<<"$out")
    volume=$(sed -n 's/^Volume: \([0-9.]*\) .*error \([0-9.]*\)%.*/\1 \2/p' <<<"$out")
    reference=$(freesasa_area "$work/$name.pdb" "$([[ $probe == 0 ]] && echo 0.0001 || echo "$probe")")
    printf '%-10s %6s %12s %12s %8s %12s %8s\n' "$name" "$probe" "$reference" $area $volume
  done
done

source bench/timing.sh  # the script runs from the project root

cp tests/data/pdb/1ubq.pdb "$work/1ubq.pdb"
vexa=$(median_ms "$cli" surface "$work/1ubq.pdb" --samples 1000000 --probe 1.4)
vexa_start=$(median_ms "$cli" surface "$work/1ubq.pdb" --samples 1)
free=$(median_ms freesasa "$work/1ubq.pdb")
echo "1ubq solvent-accessible surface, median of $n runs, whole process:"
echo "  vexa-cli surface --samples 1000000 --probe 1.4 (area and volume)  ${vexa} ms"
echo "  vexa-cli surface --samples 1 (reading the file, no estimate)      ${vexa_start} ms"
echo "  freesasa (Lee & Richards, default resolution)                      ${free} ms"
