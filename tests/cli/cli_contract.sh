#!/usr/bin/env bash
# Checks vexa-cli's exit codes and messages: 0 success, 1 unreadable file, 2 usage error.
set -u
cli=$1
examples=$2
testdata=$3
fail=0

expect() {  # expect CODE PATTERN -- ARGS...
  local code=$1 pattern=$2
  shift 3
  local out rc
  out=$("$cli" "$@" 2>&1)
  rc=$?
  if [[ $rc -ne $code ]] || ! grep -q -- "$pattern" <<<"$out"; then
    echo "FAIL: vexa-cli $* -> exit $rc (want $code), output:"
    echo "$out"
    fail=1
  fi
}

expect 0 "Usage: vexa-cli" -- --help
expect 0 "vexa-cli [0-9]" -- --version
expect 2 "no command given" --
expect 2 "unknown command 'frobnicate'" -- frobnicate
expect 2 "info takes one FILE" -- info
expect 1 "cannot read /nonexistent/x.mol: file not found" -- info /nonexistent/x.mol
expect 1 "not a regular file" -- info /
for f in "$examples"/*.mol; do
  expect 0 "Formula: " -- info "$f"
done
expect 0 "Formula: C8H10N4O2" -- info "$examples/caffeine.mol"
expect 1 "cannot read /etc/hostname" -- info /etc/hostname
expect 2 "convert takes IN and OUT" -- convert "$examples/caffeine.mol"
out=$(mktemp -d)
expect 0 "Wrote 24 atoms and 25 bonds" -- convert "$examples/caffeine.mol" "$out/c.mol"
cmp -s "$examples/caffeine.mol" "$out/c.mol" || { echo "FAIL: convert changed a .mol file"; fail=1; }
expect 1 "cannot write /nonexistent-vexa/c.mol" -- convert "$examples/caffeine.mol" /nonexistent-vexa/c.mol
# Other programs' formats by the output's extension; an extension that names none writes nothing.
expect 2 "Vexa cannot write $out/c.foo: unknown format" -- convert "$examples/caffeine.mol" "$out/c.foo"
[[ -e "$out/c.foo" ]] && { echo "FAIL: an unknown format was written"; fail=1; }
expect 2 "unknown format" -- build-peptide GA -o "$out/p.foo"
expect 2 "unknown format" -- minimise "$examples/caffeine.mol" "$out/m.foo"
expect 0 "Wrote 24 atoms and 25 bonds" -- convert "$examples/caffeine.mol" "$out/c.sdf"
[[ $(tail -n 1 "$out/c.sdf") == '$$$$' ]] || { echo "FAIL: c.sdf is not an SD record"; fail=1; }
expect 0 "Wrote 24 atoms and 25 bonds" -- convert "$examples/caffeine.mol" "$out/c.xyz.gz"
[[ $(gzip -dc "$out/c.xyz.gz" | head -n 1) == 24 ]] || { echo "FAIL: c.xyz.gz is not gzipped XYZ"; fail=1; }
gzip -dc "$out/c.xyz.gz" >"$out/c.xyz"
expect 0 "Wrote 24 atoms and 25 bonds" -- convert "$out/c.xyz" "$out/back.mol"
# A single MDL molfile under any name; gzipped SD files read back.
expect 0 "Wrote 24 atoms and 25 bonds" -- convert "$examples/caffeine.mol" "$out/c.any" --format mdl
[[ $(tail -n 1 "$out/c.any") == 'M  END' ]] || { echo "FAIL: c.any is not a molfile"; fail=1; }
expect 2 "--format takes mdl" -- convert "$examples/caffeine.mol" "$out/c.sdf" --format sybyl
gzip -c "$out/c.sdf" >"$out/c.sdf.gz"
expect 0 "Formula: C8H10N4O2" -- info "$out/c.sdf.gz"
# Every record of an SD file in turn, in order; a record that fails is told by number and
# left out, and the exit code says so.
expect 0 "Wrote 10 molecules" -- convert "$testdata/mol/heavy-atoms.sdf" "$out/all.sdf" --record all
[[ $(grep -c '^\$\$\$\$' "$out/all.sdf") == 10 && $(head -n 1 "$out/all.sdf") == $(head -n 1 "$testdata/mol/heavy-atoms.sdf") ]] ||
  { echo "FAIL: all.sdf does not hold the ten records in order"; fail=1; }
expect 0 "Wrote 10 molecules" -- fill-valencies "$testdata/mol/heavy-atoms.sdf" "$out/all.pdb" --record all
[[ $(grep -c '^MODEL' "$out/all.pdb") == 10 ]] || { echo "FAIL: all.pdb has not one MODEL per record"; fail=1; }
printf 'broken\n\n\n  2  0  0  0  0  0  0  0  0  0999 V2000\n    0.0 x\nM  END\n$$$$\n' >"$out/broken.sdf"
cat "$out/broken.sdf" "$testdata/mol/heavy-atoms.sdf" >"$out/mixed.sdf"
expect 1 "record 1 of $out/mixed.sdf failed" -- convert "$out/mixed.sdf" "$out/mixed-out.sdf" --record all
[[ $(grep -c '^\$\$\$\$' "$out/mixed-out.sdf") == 10 ]] || { echo "FAIL: the good records of mixed.sdf were not written"; fail=1; }
expect 0 "Wrote 10 molecules" -- fill-valencies "$testdata/mol/heavy-atoms.sdf" "$out/all-h.sdf" --record all
expect 0 "Wrote 10 molecules" -- minimise "$out/all-h.sdf" "$out/all-min.sdf" --record all
[[ $(grep -c '^\$\$\$\$' "$out/all-min.sdf") == 10 ]] || { echo "FAIL: minimise --record all lost records"; fail=1; }
expect 0 "Wrote 10 molecules" -- superpose "$out/all-h.sdf" "$out/all-sup.sdf" --pairs 1:2 --record all
expect 1 "record 10 of $out/all-h.sdf failed" -- dock "$out/all-h.sdf" "$out/all-dock.sdf" --record all
expect 2 "--log follows one molecule" -- minimise "$out/all.sdf" "$out/x.sdf" --record all --log "$out/x.html"
expect 2 "--record all writes an .sdf" -- convert "$testdata/mol/heavy-atoms.sdf" "$out/all.mol" --record all
# -j N: the records worked on by several threads give the file, the lines (each record's
# together, in the input's order) and the exit code of one thread. Molecules of different
# sizes finish out of order; a broken record among them is told in its place.
for m in caffeine ala_dipeptide styrene dimethyl_methylphosphonate alanine glycine_zwitterion; do
  "$cli" convert "$testdata/mol/$m.start.mol" "$out/$m.sdf" >/dev/null 2>&1
  cat "$out/$m.sdf" >>"$out/six.sdf"
  [[ $m == ala_dipeptide ]] && cat "$out/broken.sdf" >>"$out/six.sdf"
done
# Each run in a folder of its own, so that the names it prints are the same.
for j in 1 2 3; do
  mkdir "$out/j$j"
  (cd "$out/j$j" && "$cli" minimise ../six.sdf six.sdf --record all -j "$j" >run.out 2>run.err; echo $? >run.rc)
  (cd "$out/j$j" && "$cli" minimise ../six.sdf both.sdf --jobs "$j" --record all >run.both 2>&1)
done
[[ $(cat "$out/j1/run.rc") == 1 && $(grep -c '^\$\$\$\$' "$out/j1/six.sdf") == 6 && $(grep -c '^Atoms:' "$out/j1/run.out") == 6 ]] &&
  grep -q "record 3 of ../six.sdf failed" "$out/j1/run.err" ||
  { echo "FAIL: minimise --record all -j 1 did not minimise the six good records"; fail=1; }
for j in 2 3; do
  for f in six.sdf run.out run.err run.rc run.both; do
    cmp -s "$out/j1/$f" "$out/j$j/$f" ||
      { echo "FAIL: minimise --record all -j $j differs from -j 1 in $f:"; diff "$out/j1/$f" "$out/j$j/$f" | head; fail=1; }
  done
done
expect 2 "-j spreads the records of --record all over threads" -- minimise "$out/six.sdf" "$out/x.sdf" -j 2
expect 2 "-j spreads the records of --record all over threads" -- charges "$out/six.sdf" "$out/x.sdf" --jobs 2
expect 2 "-j takes a number of worker threads from 1" -- convert "$out/six.sdf" "$out/x.sdf" --record all -j 0
expect 2 "-j takes a number of worker threads from 1" -- dock "$out/six.sdf" "$out/x.sdf" --record all -j two
expect 0 "Wrote 24 atoms and 25 bonds" -- convert "$examples/caffeine.mol" "$out/c.pdb"
[[ $(grep -c '^HETATM' "$out/c.pdb") == 24 && $(grep -c '^CONECT' "$out/c.pdb") == 24 ]] ||
  { echo "FAIL: c.pdb is not one hetero group with its bonds"; fail=1; }
expect 0 "Wrote 24 atoms" -- convert "$examples/caffeine.mol" "$out/c.cif"
grep -q '^_atom_site.Cartn_x' "$out/c.cif" || { echo "FAIL: c.cif has no atom table"; fail=1; }
expect 0 "Wrote 13 atoms and 12 bonds" -- build-smiles "C[C@H](N)C(=O)O" -o "$out/ala.sdf"
expect 1 "cannot build the SMILES 'C1CC': .*unclosed ring" -- build-smiles C1CC -o "$out/bad.sdf"
[[ -e "$out/bad.sdf" ]] && { echo "FAIL: a SMILES that failed was written"; fail=1; }
expect 2 "build-smiles takes SMILES and -o OUT" -- build-smiles CCO
printf 'ATOM      1  CA  GLY A   1       1.000   2.000   3.000  1.00  0.00           C\n' >"$out/one.pdb"
expect 0 "Atoms:   1" -- info "$out/one.pdb"
expect 0 "Wrote 1 atoms" -- convert "$out/one.pdb" "$out/one.mol"
expect 1 "cannot import /nonexistent/x.pdb" -- info /nonexistent/x.pdb
# Pictures, headless, by extension.
expect 0 "" -- render "$examples/caffeine.mol" -o "$out/c.png" --size 64x48 --style ball-and-stick --labels
expect 0 "" -- render "$out/one.pdb" -o "$out/c.bmp" --size 64x48 --style space-filling
expect 0 "" -- render "$examples/caffeine.mol" -o "$out/c.jpg" --size 64x48 --best-view --stereo --hydrogens hide
expect 0 "frame_ms=" -- render "$examples/caffeine.mol" -o "$out/spin%02d.png" --size 32x32 --turntable 3 --timing
# Wider than 2048: drawn in tiles, a bitmap of the full size (54-byte header, rows of 3 x 2100
# bytes padded to 6300).
expect 0 "" -- render "$examples/caffeine.mol" -o "$out/wide.bmp" --size 2100x40 --style ball-and-stick
[[ $(stat -c %s "$out/wide.bmp") -eq $((54 + 6300 * 40)) ]] || { echo "FAIL: the tiled picture has the wrong size"; fail=1; }
for f in c.png c.bmp c.jpg spin00.png spin01.png spin02.png; do
  [[ -s "$out/$f" ]] || { echo "FAIL: render did not write $f"; fail=1; }
done
head -c 4 "$out/c.png" | grep -q PNG || { echo "FAIL: c.png is not a PNG file"; fail=1; }
head -c 2 "$out/c.bmp" | grep -q BM || { echo "FAIL: c.bmp is not a bitmap"; fail=1; }
expect 2 "unknown style 'cartoon'" -- render "$examples/caffeine.mol" -o "$out/x.png" --style cartoon
expect 2 "render takes FILE and -o PICTURE" -- render "$examples/caffeine.mol"
expect 2 "no other %" -- render "$examples/caffeine.mol" -o "$out/%s.png" --turntable 2
expect 1 "cannot read /nonexistent/x.mol" -- render /nonexistent/x.mol -o "$out/x.png"
expect 1 "cannot write" -- render "$examples/caffeine.mol" -o /nonexistent-vexa/x.png
# Minimisation: usage errors, file errors, and a run with its log.
expect 2 "minimise takes IN and OUT" -- minimise "$examples/caffeine.mol"
expect 2 "unknown option '--fast' for minimise" -- minimise "$examples/caffeine.mol" "$out/m.mol" --fast
expect 2 "units takes kcal or kJ" -- minimise "$examples/caffeine.mol" "$out/m.mol" --units eV
expect 2 "criterion takes a positive number" -- minimise "$examples/caffeine.mol" "$out/m.mol" --criterion -1
expect 2 "max-cycles takes a whole number" -- minimise "$examples/caffeine.mol" "$out/m.mol" --max-cycles 2.5
expect 2 "method takes search, lbfgs or auto" -- minimise "$examples/caffeine.mol" "$out/m.mol" --method newton
expect 2 "log needs a value" -- minimise "$examples/caffeine.mol" "$out/m.mol" --log
expect 1 "cannot read /nonexistent/x.mol" -- minimise /nonexistent/x.mol "$out/m.mol"
expect 1 "nothing to minimise" -- minimise "$out/one.pdb" "$out/m.mol"
expect 1 "cannot write the log /nonexistent-vexa/v.log" -- minimise "$examples/caffeine.mol" "$out/m.mol" --log /nonexistent-vexa/v.log
expect 1 "cannot write /nonexistent-vexa/m.mol" -- minimise "$examples/caffeine.mol" /nonexistent-vexa/m.mol
[[ -e "$out/m.mol" ]] && { echo "FAIL: a failed minimise wrote its output"; fail=1; }
expect 0 "Cycles:           3 (cycle limit reached)" -- minimise "$examples/caffeine.mol" "$out/m.mol" --max-cycles 3 --log "$out/m.htm"
expect 0 "Method:           L-BFGS" -- minimise "$examples/caffeine.mol" "$out/m.mol" --method lbfgs
expect 0 "Method:           search" -- minimise "$examples/caffeine.mol" "$out/m.mol" --method auto --max-cycles 1
expect 0 "Energy (kJ/mol)" -- minimise "$examples/caffeine.mol" "$out/m.mol" --units kJ --criterion 0.1
expect 0 "Atoms:   24" -- info "$out/m.mol"
tail -c 9 "$out/m.htm" | grep -q "</html>" || { echo "FAIL: minimise --log did not complete the log"; fail=1; }
# Hostile and unusual files: pipes and folders are refused at once, never read or
# replaced; commands write nothing beside their input (no PDB remarks file).
mkfifo "$out/pipe.mol"
expect 1 "not a regular file" -- info "$out/pipe.mol"
expect 1 "not a regular file" -- convert "$examples/caffeine.mol" "$out/pipe.mol"
[[ -p "$out/pipe.mol" ]] || { echo "FAIL: convert replaced a pipe"; fail=1; }
rm -f "$out/one.rem"
expect 0 "Atoms:   1" -- info "$out/one.pdb"
expect 0 "" -- render "$out/one.pdb" -o "$out/one.png" --size 32x32
expect 0 "Wrote 1 atoms" -- convert "$out/one.pdb" "$out/one.mol"
[[ -e "$out/one.rem" ]] && { echo "FAIL: a command wrote a remarks file"; fail=1; }
printf 'SEQRES   1 \000   13  ALA GLY ALA GLY ALA GLY ALA GLY ALA GLY ALA GLY ALA\n' >"$out/nul.pdb"
: >"$out/empty.pdb"
for f in nul.pdb empty.pdb; do
  expect 1 "No atom records" -- render "$out/$f" -o "$out/x.png"
done
expect 2 "size takes WxH" -- render "$examples/caffeine.mol" -o "$out/x.png" --size 4294967312x600
expect 2 "size takes WxH" -- render "$examples/caffeine.mol" -o "$out/x.png" --size 64x48x
expect 2 "turntable takes" -- render "$examples/caffeine.mol" -o "$out/x.png" --turntable 4294967297
# A picture that cannot be written whole (a full disk) leaves the old one as it was.
echo old >"$out/full.png"
(trap '' XFSZ; ulimit -f 1; "$cli" render "$examples/caffeine.mol" -o "$out/full.png" --size 512x512 >/dev/null 2>&1)
[[ $? -eq 1 && "$(cat "$out/full.png")" == old ]] || { echo "FAIL: a failed picture write lost the old file"; fail=1; }
ls "$out" | grep -q vexa-save && { echo "FAIL: a failed write left its temporary file"; fail=1; }
# SD files: the records are listed, and one is chosen.
expect 0 "Records: 3 molecules" -- info "$testdata/mol/three.sdf"
expect 0 "Atoms:   12" -- info "$testdata/mol/three.sdf" --record 2
expect 0 "Wrote 24 atoms" -- convert "$testdata/mol/three.sdf" "$out/third.mol" --record 3
expect 1 "holds 3 molecule(s): there is no record 4" -- convert "$testdata/mol/three.sdf" "$out/x.mol" --record 4
expect 2 "record takes" -- info "$testdata/mol/three.sdf" --record 0
# mmCIF and gzipped files go through the PDB import: the same model as the entry's PDB
# file.
cp "$testdata/pdb/1ubq.pdb" "$testdata/cif/1ubq.cif" "$testdata/cif/1ubq.cif.gz" "$out/"
gzip -c "$out/1ubq.pdb" >"$out/ubq.pdb.gz"
expect 0 "Wrote 602 atoms" -- convert "$out/1ubq.pdb" "$out/from-pdb.mol"
for f in 1ubq.cif 1ubq.cif.gz ubq.pdb.gz; do
  expect 0 "Wrote 602 atoms" -- convert "$out/$f" "$out/from-$f.mol"
  cmp -s "$out/from-pdb.mol" "$out/from-$f.mol" || { echo "FAIL: $f converts unlike 1ubq.pdb"; fail=1; }
done
expect 0 "Atoms:   602" -- info "$out/1ubq.cif.gz"
expect 0 "" -- render "$out/1ubq.cif" -o "$out/ubq.png" --size 64x48 --style space-filling
[[ -s "$out/ubq.png" ]] || { echo "FAIL: render of an mmCIF file wrote no picture"; fail=1; }
expect 0 "" -- render "$out/1ubq.cif" -o "$out/atoms.bmp" --size 64x48
expect 0 "" -- render "$out/1ubq.cif" -o "$out/ribbon.bmp" --size 64x48 --ribbons
cmp -s "$out/atoms.bmp" "$out/ribbon.bmp" && { echo "FAIL: --ribbons drew the atoms as they were"; fail=1; }
expect 0 "no protein chain to draw as a ribbon" -- render "$examples/caffeine.mol" -o "$out/x.png" --ribbons
: >"$out/empty.cif"
printf 'data_x\n_cell.length_a 10.0\n' >"$out/noatoms.cif"
printf 'data_x\n_cell.length_a "unfinished\n' >"$out/broken.cif"
head -c 3000 "$out/1ubq.cif.gz" >"$out/cut.cif.gz"
expect 1 "holds no data block" -- info "$out/empty.cif"
expect 1 "holds no atom coordinates" -- convert "$out/noatoms.cif" "$out/x.mol"
expect 1 "could not be read as mmCIF" -- render "$out/broken.cif" -o "$out/x.png"
expect 1 "cut short" -- info "$out/cut.cif.gz"
expect 1 "cannot import /nonexistent/x.cif.gz" -- info /nonexistent/x.cif.gz
# Bonds: a PDB file gets them as it is read unless --no-bonds; connect and fill-valencies.
printf 'ATOM      1  CA  GLY A   1       1.000   2.000   3.000  1.00  0.00           C\nATOM      2  C   GLY A   1       2.500   2.000   3.000  1.00  0.00           C\n' >"$out/two.pdb"
expect 0 "Wrote 2 atoms and 1 bonds" -- convert "$out/two.pdb" "$out/two.mol"
expect 0 "Wrote 2 atoms and 1 bonds" -- convert "$out/two.pdb" "$out/two.mol" --bonds
expect 0 "Wrote 2 atoms and 0 bonds" -- convert "$out/two.pdb" "$out/loose.mol" --no-bonds
expect 2 "exclude each other" -- convert "$out/two.pdb" "$out/x.mol" --bonds --no-bonds
expect 0 "" -- render "$out/two.pdb" -o "$out/two.png" --size 32x32 --no-bonds
expect 0 "Wrote 2 atoms and 1 bonds" -- connect "$out/loose.mol" "$out/joined.mol"
# fill-valencies and charges find a PDB file's bonds as they read it: the glycine's two
# carbons stay bonded and take three hydrogens each.
expect 0 "Wrote 8 atoms and 7 bonds" -- fill-valencies "$out/two.pdb" "$out/two-h.mol"
expect 0 "Wrote 2 atoms and 1 bonds" -- charges "$out/two.pdb" "$out/two-q.mol"
# The atoms are typed first, as the desktop program types them: two carbons bonded to
# nothing else take four bonds each (ethane).
expect 0 "Wrote 8 atoms and 7 bonds" -- fill-valencies "$out/joined.mol" "$out/ethane.mol"
# A complete molecule keeps its atoms; a methyl hydrogen taken away comes back in the free
# corner, 1.6 to 1.9 angstrom from the two left on its carbon (atoms 22 and 23).
expect 0 "Wrote 24 atoms and 25 bonds" -- fill-valencies "$examples/caffeine.mol" "$out/filled.mol"
sed -e '3s/24/23/' -e '/^  24 H /d' -e 's/^\(  14 C .*\)  24 ;B\(.*\)  24   1\(\r\?\)$/\1     ;B\2\3/' \
  "$examples/caffeine.mol" >"$out/nomethylh.mol"
expect 0 "Wrote 23 atoms and 24 bonds" -- convert "$out/nomethylh.mol" "$out/check.mol"
expect 0 "Wrote 24 atoms and 25 bonds" -- fill-valencies "$out/nomethylh.mol" "$out/refilled.mol"
awk 'NR > 4 && ($1 == 22 || $1 == 23 || $1 == 24) { x[$1] = $3; y[$1] = $4; z[$1] = $5 }
     END { for (h = 22; h <= 23; ++h) {
             d = sqrt((x[h] - x[24]) ^ 2 + (y[h] - y[24]) ^ 2 + (z[h] - z[24]) ^ 2)
             if (d < 1.6 || d > 1.9) { print "H" h "-H24 " d; exit 1 } } }' "$out/refilled.mol" ||
  { echo "FAIL: fill-valencies put the methyl hydrogen back in the wrong place"; fail=1; }
expect 0 "Wrote 24 atoms and 25 bonds" -- charges "$examples/caffeine.mol" "$out/charged.mol"
grep -q ';C -0\.' "$out/charged.mol" || { echo "FAIL: charges wrote no charges"; fail=1; }
expect 2 "connect takes IN and OUT" -- connect "$out/loose.mol"
expect 2 "unknown option" -- connect "$out/loose.mol" "$out/x.mol" --no-bonds
# Surface: area and volume with their errors; a fixed seed repeats the figures.
expect 0 "Surface area: [0-9.]* square angstroms, statistical error [0-9.]*%" -- surface "$examples/caffeine.mol"
expect 0 "Volume: [0-9.]* cubic angstroms" -- surface "$examples/caffeine.mol" --probe 1.4 --samples 5000
[[ "$("$cli" surface "$examples/caffeine.mol" --seed 3)" == "$("$cli" surface "$examples/caffeine.mol" --seed 3)" ]] ||
  { echo "FAIL: the same seed gave different figures"; fail=1; }
"$cli" surface "$out/two.pdb" --spheres "$out/spheres.pdb" >/dev/null
grep -q '^HETATM    1 C    SPH A   1       1.000   2.000   3.000  1.70' "$out/spheres.pdb" ||
  { echo "FAIL: --spheres wrote no carbon of radius 1.70 where the input has it"; fail=1; }
# A single sample all but never hits: the error is unknown, not 0 %.
expect 0 "Surface area: 0.00 square angstroms, statistical error unknown: no sample hit the surface; increase --samples" \
  -- surface "$examples/caffeine.mol" --samples 1 --seed 1
expect 2 "probe takes" -- surface "$examples/caffeine.mol" --probe -1
expect 2 "samples takes" -- surface "$examples/caffeine.mol" --samples 0
expect 2 "surface takes one FILE" -- surface
expect 1 "cannot read" -- surface /nonexistent/x.mol
# Superposition, docking and the intermolecular energy on two waters 6 A apart.
expect 0 "2 molecules, 3 pairs: pair RMS 0.0[0-4]" -- superpose "$testdata/mol/dimer.mol" "$out/s.mol" --pairs 1:4,2:5,3:6
expect 0 "Docked 2 molecules in [0-9]* cycles" -- dock "$testdata/mol/dimer.mol" "$out/d.mol" --charges
expect 0 "Molecule 2 (3 atoms): -[0-9.]* kcal/mol" -- energy "$out/d.mol" --charges
expect 0 "Molecule 1 (3 atoms): 0.0000 kcal/mol" -- energy "$testdata/mol/water.mol"
expect 2 "there is no atom 7" -- superpose "$testdata/mol/dimer.mol" "$out/s.mol" --pairs 1:7
expect 2 "--pairs takes atom pairs" -- superpose "$testdata/mol/dimer.mol" "$out/s.mol" --pairs 1-4
expect 2 "superpose takes IN, OUT and --pairs" -- superpose "$testdata/mol/dimer.mol" "$out/s.mol"
expect 2 "--along takes A:B" -- dock "$testdata/mol/dimer.mol" "$out/d.mol" --along 1
expect 1 "docking needs at least two molecules" -- dock "$testdata/mol/water.mol" "$out/d.mol"
# Without charges only van der Waals acts, and the commands say so; --charges or charges of
# the model's own silence it.
expect 0 "no charges: only van der Waals acts; add --charges" -- dock "$testdata/mol/dimer.mol" "$out/d.mol" --cycles 2
expect 0 "no charges: only van der Waals acts; add --charges" -- energy "$testdata/mol/dimer.mol"
for args in "dock $testdata/mol/dimer.mol $out/d.mol --charges" "energy $out/d.mol"; do
  "$cli" $args 2>&1 | grep -q "no charges" && { echo "FAIL: vexa-cli $args warned of no charges"; fail=1; }
done
# The input's frame is kept: superposing a lone molecule writes it unchanged, and docking
# only turns the first molecule about its centre.
expect 0 "Wrote 3 atoms" -- convert "$testdata/mol/water.mol" "$out/w0.mol"
expect 0 "1 molecules, 1 pairs" -- superpose "$out/w0.mol" "$out/w1.mol" --pairs 1:2
cmp -s "$out/w0.mol" "$out/w1.mol" || { echo "FAIL: a superposition that moves nothing moved the model"; fail=1; }
centre() { awk 'NR >= 5 && NR <= 7 { x += $3; y += $4; z += $5 } END { printf "%.3f %.3f %.3f\n", x / 3, y / 3, z / 3 }' "$1"; }
"$cli" convert "$testdata/mol/dimer.mol" "$out/d0.mol" >/dev/null
"$cli" dock "$testdata/mol/dimer.mol" "$out/d.mol" --charges >/dev/null 2>&1
[[ "$(centre "$out/d0.mol")" == "$(centre "$out/d.mol")" ]] ||
  { echo "FAIL: docking moved the first molecule's centre: $(centre "$out/d0.mol") -> $(centre "$out/d.mol")"; fail=1; }
# Molecules after the 16th take no part, and the commands name them.
{
  printf 'waters\n  vexa\n\n 54 36  0  0  0  0  0  0  0  0999 V2000\n'
  for k in $(seq 0 17); do
    awk -v x=$((4 * (k % 6))) -v y=$((4 * (k / 6))) 'BEGIN {
      printf "%10.4f%10.4f%10.4f O   0  0\n%10.4f%10.4f%10.4f H   0  0\n%10.4f%10.4f%10.4f H   0  0\n",
        x, y, 0, x + 0.9572, y, 0, x - 0.24, y + 0.9266, 0 }'
  done
  for k in $(seq 0 17); do printf '%3d%3d  1  0\n%3d%3d  1  0\n' $((3 * k + 1)) $((3 * k + 2)) $((3 * k + 1)) $((3 * k + 3)); done
  echo 'M  END'
} >"$out/waters.mol"
left="only the first 16 molecules take part; the other 2 (6 atoms)"
expect 0 "$left are not listed" -- energy "$out/waters.mol"
expect 0 "$left stay where they are and add nothing" -- dock "$out/waters.mol" "$out/d.mol" --cycles 1
expect 0 "$left stay where they are" -- superpose "$out/waters.mol" "$out/s.mol" --pairs 1:4
# No output may be an input, by name, through a link or by a turntable's number; a
# picture name must say its format. The model is left as it was.
cp "$examples/caffeine.mol" "$out/m.mol"
cp "$examples/caffeine.mol" "$out/spin001.png"
ln -s "$out/m.mol" "$out/link.mol"
expect 2 "the output $out/m.mol is the input" -- render "$out/m.mol" -o "$out/m.mol"
expect 2 "is not a picture name" -- render "$out/m.mol" -o "$out/shot.mol"
expect 2 "is not a picture name" -- render "$out/m.mol" -o "$out/shot"
expect 2 "the output $out/spin001.png is the input" -- render "$out/spin001.png" -o "$out/spin%03d.png" --turntable 3
expect 2 "the output $out/link.mol is the input $out/m.mol" -- surface "$out/m.mol" --spheres "$out/link.mol"
expect 2 "is the input" -- minimise "$out/m.mol" "$out/x.mol" --log "$out/m.mol"
expect 2 "named for two outputs" -- minimise "$out/m.mol" "$out/x.mol" --log "$out/x.mol"
expect 2 "is the input" -- convert "$out/link.mol" "$out/m.mol"
expect 2 "is the input" -- dock "$out/m.mol" "$out/m.mol"
expect 2 "is the input" -- superpose "$out/m.mol" "$out/link.mol" --pairs 1:2
cmp -s "$examples/caffeine.mol" "$out/m.mol" && cmp -s "$examples/caffeine.mol" "$out/spin001.png" ||
  { echo "FAIL: an input was written over"; fail=1; }
# The private folder: an import leaves neither its lock nor its temporary, and the files of
# a killed program go when the next one starts (after a moment's grace).
mkdir -m 700 "$out/rt"
XDG_RUNTIME_DIR="$out/rt" "$cli" convert "$out/1ubq.cif" "$out/ubq.mol" >/dev/null
[[ -z "$(ls "$out/rt/vexa")" ]] || { echo "FAIL: the import left $(ls "$out/rt/vexa")"; fail=1; }
touch -d '-10 minutes' "$out/rt/vexa/DEADDEAD.lock" "$out/rt/vexa/DEADDEAD~import-abcdef.mol" \
  "$out/c2.mol.vexa-save-abcdef"
XDG_RUNTIME_DIR="$out/rt" "$cli" --version >/dev/null
[[ -z "$(ls "$out/rt/vexa")" ]] || { echo "FAIL: a killed program's files stayed: $(ls "$out/rt/vexa")"; fail=1; }
expect 0 "Wrote 24 atoms" -- convert "$examples/caffeine.mol" "$out/c2.mol"
[[ -e "$out/c2.mol.vexa-save-abcdef" ]] && { echo "FAIL: the next save left a killed save's temporary"; fail=1; }
# A file-size limit is a failed write, said and without a temporary left (it killed the
# program); a log cut short is said and fails the command.
(ulimit -f 1; "$cli" convert "$examples/caffeine.mol" "$out/limited.mol" >"$out/limited.txt" 2>&1)
rc=$?
[[ $rc -eq 1 ]] && grep -q "cannot write $out/limited.mol" "$out/limited.txt" ||
  { echo "FAIL: a file-size limit gave exit $rc: $(cat "$out/limited.txt")"; fail=1; }
ls "$out" | grep -q "limited.mol" && { echo "FAIL: a file-size limit left a file"; fail=1; }
(ulimit -f 4; "$cli" minimise "$examples/caffeine.mol" "$out/lm.mol" --method search --log "$out/lm.htm" >"$out/limited.txt" 2>&1)
rc=$?
[[ $rc -eq 1 ]] && grep -q "the log $out/lm.htm is cut short" "$out/limited.txt" ||
  { echo "FAIL: a log cut short gave exit $rc: $(tail -2 "$out/limited.txt")"; fail=1; }
# mmCIF values beyond the PDB records are refused by name.
sed 's/^1 N N \. MET Apoly A 1 ? 27\.34 /1 N N . MET Apoly A 1 ? 1e20 /' "$testdata/cif/1ubq.cif" >"$out/huge.cif"
expect 1 "atom 1 has _atom_site.Cartn_x = 1e20" -- convert "$out/huge.cif" "$out/x.mol" --no-bonds
# Data files whose values make no sense are refused by name (a copy of the program beside
# them, as it reads them from its own folder).
mkdir "$out/bin"
cp "$cli" "$(dirname "$cli")"/*.FIG "$(dirname "$cli")"/VEXA.MSG "$out/bin/"
sed -i 's/^C    6  1\.70/C    6  3e38/' "$out/bin/VEXA.FIG"
out2=$("$out/bin/$(basename "$cli")" info "$examples/caffeine.mol" 2>&1)
[[ $? -eq 1 ]] && grep -q "VEXA.FIG: the radius 3e+38 of element 6" <<<"$out2" ||
  { echo "FAIL: a radius of 3e38 was accepted: $out2"; fail=1; }
# The energy reported is the energy of the atoms written: evaluated afresh (--max-cycles 0,
# which moves nothing) it is the same, whatever the method.
"$cli" build-peptide ACDEVGHIK -o "$out/pep.mol" >/dev/null
total() { sed -n 's/^  Total *//p' "$1"; }
coordinates() { awk 'NR > 1 { print $1, $2, $3, $4, $5 }' "$1"; }
for method in search lbfgs; do
  "$cli" minimise "$out/pep.mol" "$out/pep-$method.mol" --method $method >"$out/run.txt" 2>/dev/null
  "$cli" minimise "$out/pep-$method.mol" "$out/again.mol" --max-cycles 0 >"$out/again.txt" 2>/dev/null
  grep -q "Cycles:           0" "$out/again.txt" ||
    { echo "FAIL: --max-cycles 0 ran cycles: $(grep Cycles "$out/again.txt")"; fail=1; }
  awk -v a="$(total "$out/run.txt")" -v b="$(total "$out/again.txt")" 'BEGIN { d = a - b; exit !(a != "" && d * d < 1e-4) }' ||
    { echo "FAIL: $method reported $(total "$out/run.txt") kcal/mol, its result has $(total "$out/again.txt")"; fail=1; }
  [[ "$(coordinates "$out/pep-$method.mol")" == "$(coordinates "$out/again.mol")" ]] ||
    { echo "FAIL: minimise --max-cycles 0 moved atoms"; fail=1; }
done
# Atoms on top of each other are stuck, not converged.
printf 'two waters\n\n\n  6  4  0  0  0  0  0  0  0  0999 V2000\n' >"$out/two.mol"
for k in 1 2; do
  printf '    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n' >>"$out/two.mol"
  printf '    0.9572    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n' >>"$out/two.mol"
  printf '   -0.2400    0.9266    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n' >>"$out/two.mol"
done
printf '  1  2  1  0\n  1  3  1  0\n  4  5  1  0\n  4  6  1  0\nM  END\n' >>"$out/two.mol"
expect 1 "stuck far from a minimum" -- minimise "$out/two.mol" "$out/two-out.mol"
rm -rf "$out"

if [[ $fail -eq 0 ]]; then echo "cli contract: all passed"; fi
exit $fail
