#!/usr/bin/env bash
# Whole-process wall time of `vexa-cli minimise IN OUT --record all` over 80 drug-sized
# molecules with hydrogens, with -j 2 beside -j 1, and a check that both write the same
# file and print the same lines.
#
# The input: ten drugs built from SMILES with `vexa-cli build-smiles` (3-D coordinates
# from RDKit, minimised with Vexa's force field), each atom then moved by a random offset
# of up to 0.3 A (awk, fixed seed) so that there is a minimisation to do; eight such
# copies of each make 80 records, in turns of the ten.
#
# Usage: bench/records_parallel.sh [RUNS] [VEXA_CLI]
#   RUNS      runs per -j, the median is shown (default 3)
#   VEXA_CLI  default build/release/bin/vexa-cli
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=${1:-3}
cli=${2:-$here/../build/release/bin/vexa-cli}
export QT_QPA_PLATFORM=offscreen
[[ -x $cli ]] || { echo "missing $cli (build the release tree first)"; exit 1; }
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")  # the runs start in folders of their own
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (apt-get install time)"; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

drugs=(
  "CC(=O)Oc1ccccc1C(=O)O"                    # aspirin
  "CC(C)Cc1ccc(cc1)C(C)C(=O)O"               # ibuprofen
  "CC(=O)Nc1ccc(O)cc1"                       # paracetamol
  "COc1ccc2cc(ccc2c1)C(C)C(=O)O"             # naproxen
  "CCN(CC)CC(=O)Nc1c(C)cccc1C"               # lidocaine
  "CC(C)NCC(O)COc1cccc2ccccc12"              # propranolol
  "CNCCC(Oc1ccc(cc1)C(F)(F)F)c1ccccc1"       # fluoxetine
  "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc12"      # diazepam
  "CC(C)NCC(O)COc1ccc(CC(N)=O)cc1"           # atenolol
  "Cn1cnc2c1c(=O)n(C)c(=O)n2C"               # caffeine
)
for ((d = 0; d < ${#drugs[@]}; d++)); do
  "$cli" build-smiles "${drugs[d]}" -o "$out/drug$d.sdf" >/dev/null 2>&1 ||
    { echo "cannot build ${drugs[d]}"; exit 1; }
  cat "$out/drug$d.sdf" >>"$out/ten.sdf"
done
# Eight copies of the ten, every atom line (the lines after a record's counts line) moved.
awk -v copies=8 'BEGIN { srand(7) }
  { line[++n] = $0 }
  function jitter() { return (2 * rand() - 1) * 0.3 }
  END {
    for (c = 0; c < copies; c++) {
      k = 0
      for (i = 1; i <= n; i++) {
        l = line[i]
        if (substr(l, 1, 4) == "$$$$") { print l; k = 0; continue }
        if (++k == 4) atoms = substr(l, 1, 3) + 0
        if (k > 4 && k <= 4 + atoms)
          printf "%10.4f%10.4f%10.4f%s\n", substr(l, 1, 10) + jitter(), substr(l, 11, 10) + jitter(),
                 substr(l, 21, 10) + jitter(), substr(l, 31)
        else
          print l
      }
    }
  }' "$out/ten.sdf" >"$out/in.sdf"
records=$(grep -c '^\$\$\$\$' "$out/in.sdf")
atoms=$(awk '/^\$\$\$\$/ { k = 0; next } ++k == 4 { sum += substr($0, 1, 3) } END { print sum }' "$out/in.sdf")

# Median of the numbers on stdin.
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
# Wall seconds of minimising every record with -j $1, RUNS times; the median. The last
# run's output stays in $out/j$1.
seconds() {
  local k
  mkdir -p "$out/j$1"
  for ((k = 0; k < runs; k++)); do
    rm -f "$out/j$1/min.sdf"
    (cd "$out/j$1" && /usr/bin/time -f %e -o time.txt "$cli" minimise ../in.sdf min.sdf --record all -j "$1" \
      >run.out 2>run.err) || { echo "minimise -j $1 failed: $(tail -n 3 "$out/j$1/run.err")" >&2; exit 1; }
    cat "$out/j$1/time.txt"
  done | median
}

one=$(seconds 1) && two=$(seconds 2) || exit 1
same=yes
for f in min.sdf run.out run.err; do cmp -s "$out/j1/$f" "$out/j2/$f" || same=no; done
echo "$records records, $atoms atoms, on $(nproc) cores; medians of $runs runs"
echo "| -j 1 (s) | -j 2 (s) | -j 2 / -j 1 | same output and lines |"
echo "|--:|--:|--:|---|"
printf "| %.2f | %.2f | %.2f | %s |\n" "$one" "$two" "$(echo "scale=4; $two / $one" | bc)" "$same"
