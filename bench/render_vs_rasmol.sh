#!/usr/bin/env bash
# RasMol beside Vexa on FreeSASA's 1a0q.pdb at 1024 x 768, in one run: the Fab in space
# filling, then its ribbons alone. RasMol's time per frame is (100 "rotate y 3.6" +
# "refresh" pairs - none) / 100, with its classic X build run headless; Vexa's is its
# renderer benchmark of the same scene at the same scale.
# Usage: bench/render_vs_rasmol.sh   (after scripts/build release; needs Debian's rasmol)
set -euo pipefail
cd "$(dirname "$0")/.."
rasmol=$(dpkg -L rasmol 2>/dev/null | grep '/rasmol.32$' || true)
[[ -x "$rasmol" ]] || { echo "RasMol is not installed (apt-get install rasmol)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp /usr/share/freesasa/test-data/1a0q.pdb "$work/1a0q.pdb"

run_ms() {  # median wall time of 7 runs of one script, in microseconds
  for ((k = 0; k < 7; k++)); do
    local t0 t1
    t0=$(date +%s%N)
    "$rasmol" -nodisplay -insecure -width 1024 -height 768 -script "$1" >/dev/null 2>&1
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
  done | sort -n | sed -n 4p
}

# compare NAME BENCHMARK RASMOL-COMMANDS...
compare() {
  local name=$1 benchmark=$2
  shift 2
  {
    echo "load pdb $work/1a0q.pdb"
    printf '%s\n' "$@"
  } >"$work/none.txt"
  cp "$work/none.txt" "$work/turns.txt"
  for ((i = 0; i < 100; i++)); do printf 'rotate y 3.6\nrefresh\n' >>"$work/turns.txt"; done
  echo quit >>"$work/none.txt"
  echo quit >>"$work/turns.txt"
  local with without
  with=$(run_ms "$work/turns.txt")
  without=$(run_ms "$work/none.txt")
  echo "$name"
  awk -v a="$with" -v b="$without" 'BEGIN { printf "  RasMol: %.2f ms per frame\n", (a - b) / 100 / 1000 }'
  build/release/bin/vexa_render_bench --benchmark_filter="$benchmark" --benchmark_repetitions=7 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/median/ { sub(/_median/, "", $1); printf "  Vexa (%s): %s ms per frame\n", $1, $2 }'
}

# The pixels RasMol's ribbons cover on average over a turn (ten pictures 36 degrees apart),
# to set against the "covered" counter of Vexa's benchmark.
rasmol_covered() {
  command -v python3 >/dev/null || return 0
  {
    printf '%s\n' "load pdb $work/1a0q.pdb" "wireframe off" "spacefill off" "ribbons on"
    for ((i = 0; i < 10; i++)); do printf 'write ppm %s/turn%d.ppm\nrotate y 36\n' "$work" "$i"; done
    echo quit
  } >"$work/covered.txt"
  "$rasmol" -nodisplay -insecure -width 1024 -height 768 -script "$work/covered.txt" >/dev/null 2>&1
  python3 - "$work"/turn*.ppm <<'PY'
import sys
total = 0
for name in sys.argv[1:]:
    data = open(name, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:  # magic, width, height, maximum; comments skipped
        while data[at:at + 1].isspace(): at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace(): end += 1
        fields.append(data[at:end])
        at = end
    pixels = data[at + 1:]
    background = pixels[:3]
    total += sum(pixels[k:k + 3] != background for k in range(0, len(pixels), 3))
print(f"  RasMol's ribbons cover {total / len(sys.argv[1:]):.0f} pixels on average over a turn")
PY
}

compare "Space filling" FabAtRasMolScale spacefill "wireframe off"
compare "Ribbons" FabRibbonsAtRasMolScale "wireframe off" "spacefill off" "ribbons on"
rasmol_covered
