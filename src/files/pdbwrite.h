#pragma once
// PDB and PDBx/mmCIF files written for other programs, through gemmi. Atoms imported from
// an entry keep the names, residues and chains it gave them (their PDB labels); residues
// built in Vexa (peptides) form a chain of their own, with their residue names and the
// element and name of each atom as PDB names write them; every other molecule is a hetero
// residue "UNL" of its own, its atoms named by element and count, its bonds given as
// CONECT records. Hydrogens added to a labelled or built residue join it.

#include <cstdint>
#include <string>
#include <vector>

class TAtoms;

enum class TStructureFormat { Pdb, Mmcif };

// One model per store (MODEL records in a PDB file, model numbers in mmCIF), each of the
// atoms sharing no bit with excludeMask. title names the mmCIF data block.
std::string FormatStructureText(const std::vector<const TAtoms*>& models, std::uint8_t excludeMask,
                                TStructureFormat format, const std::string& title);
