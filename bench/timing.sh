# Timing helpers for the comparison scripts; source it after setting n (the runs), and
# data and copies for tile.

median_ms() {  # median wall time in ms of running "$@" n times
  local times=()
  for ((i = 0; i < n; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v n="$n" 'NR == int((n + 1) / 2) { printf "%.1f", $1 / 1000 }'
}

# PDB text of $copies copies of FreeSASA's 1a0q (from $data), copy c moved 70 angstrom
# along x per step, its chains L and H renamed to the next two of 62 one-character names;
# with the sequences when $1 is 1.
tile() {
  awk -v n="$copies" -v seqres="$1" '
    BEGIN { ids = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789" }
    /^(SEQRES|ATOM  |HETATM|TER   )/ { line[++k] = $0 }
    function id(c, ch) { return substr(ids, 2 * c + (ch == "H") + 1, 1) }
    END {
      if (seqres)
        for (c = 0; c < n; c++)
          for (i = 1; i <= k; i++)
            if (substr(line[i], 1, 6) == "SEQRES")
              print substr(line[i], 1, 11) id(c, substr(line[i], 12, 1)) substr(line[i], 13)
      for (c = 0; c < n; c++)
        for (i = 1; i <= k; i++) {
          l = line[i]
          if (substr(l, 1, 6) == "SEQRES") continue
          if (substr(l, 1, 3) == "TER") { print "TER"; continue }
          printf "%s%s%s%8.3f%s\n", substr(l, 1, 21), id(c, substr(l, 22, 1)), substr(l, 23, 8),
                 substr(l, 31, 8) + 70 * c, substr(l, 39)
        }
      print "END"
    }' "$data/1a0q.pdb"
}
