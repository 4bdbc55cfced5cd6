#pragma once
// Force-field atom types of the atoms of proteins and nucleic acids from their names, as a
// PDB or mmCIF entry gives them: the standard residues' atoms are typed by name, so that
// an imported protein has types before any bond is known.

#include <string_view>

// The type of an atom named atomName4 (four characters as in a PDB file, " CA ", "FE  ")
// in a residue of one-letter code ('#' for any other residue), in an entry of nucleic
// acids or not; 0 when no rule fits.
int ResidueAtomType(std::string_view atomName4, char code, bool nucleic);
