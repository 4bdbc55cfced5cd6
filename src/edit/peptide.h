#pragma once
// Peptides from residue templates: each residue's template file is appended to the model,
// given the backbone angles phi and psi of its segment, and joined to the residue before.
//
// A template holds one residue as it sits in a chain. Its first five atoms have fixed
// roles: 1 the amide N, 2 the carbonyl C, 3 its O, 4 CA, 5 the amide H (proline's CD,
// which takes the H's place); the side chain follows.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/molecule.h"

class THost;

constexpr int ResidueKinds = 20;

// Residue codes 1..20 (index 0 unused): the three-letter and one-letter captions and the
// template file in the home directory.
struct TResidueKind {
  const char* Three;
  char One;
  const char* File;
};
const TResidueKind& ResidueKind(int code);  // code 1..20
// The code of a one-letter residue name (either case), or 0.
int ResidueCodeOfLetter(char letter);
// The codes of a one-letter sequence, blanks skipped. False at the first letter that is
// no amino acid's, which bad then holds.
bool SequenceCodes(std::string_view sequence, std::vector<int>& codes, char& bad);

// A secondary structure: its caption and backbone angles (degrees).
struct TStructureType {
  std::string Caption;
  float Phi, Psi;
};
// Alpha R helix, 3-10 helix, antiparallel and parallel beta sheet, pi helix.
const std::vector<TStructureType>& PredefinedStructures();
// The predefined structure a script names ("alpha", "3-10", "antiparallel", "parallel",
// "pi", as StructureNameList lists them), its index; -1 for any other name.
int StructureNamed(std::string_view name);
extern const char* const StructureNameList;

// What one build carries from residue to residue: the model numbers of the last residue's
// template atoms N, C, O, CA, H (0 before the first), and the last residue number given.
struct TPeptideBuildState {
  std::array<int, 5> Last{};
  int ResidueNumber = 0;
};

// Roles of the template atoms, as offsets into TPeptideBuildState::Last.
enum TBackboneRole { brN = 0, brC = 1, brO = 2, brCA = 3, brH = 4 };

// Appends and joins the residues of the codes in order, each with the backbone angles phi
// and psi (degrees, in the usual IUPAC sense: phi -57, psi -47 make a right-handed alpha
// helix); the templates are read from folder (with a trailing separator). Consecutive
// residues are joined by a 1.33 angstrom peptide bond with 120 degree angles CA-C-N and
// C-N-CA. A code outside 1..20 ends the build; a template that cannot be read is reported
// through host and ends it too (false). Hydrogens are not adjusted on the way.
bool BuildResidues(TMolecule& m, const std::vector<int>& codes, TPeptideBuildState& state, float phi,
                   float psi, const std::string& folder, THost& host);

// One segment of a chain: a structure type's angles and its residues in order.
struct TPeptideSegment {
  float Phi, Psi;
  std::vector<int> Codes;
};
// Builds the segments in order into m, the first residue of each joining the last of the
// one before (a segment without residues adds nothing). False when a template failed.
bool BuildPeptide(TMolecule& m, const std::vector<TPeptideSegment>& chain, const std::string& folder,
                  THost& host);

// Puts a newly built residue (the fragment of newA) on the one it replaces: newA on oldA,
// newB on the line oldA-oldB, and newC in the plane of the three old atoms on oldC's side.
void AlignResidue(TMolecule& m, int oldA, int newA, int oldB, int newB, int oldC, int newC);

// Replaces the residue of atom (its atoms of the same residue number, found through its
// fragment) by a residue of code built with the old residue's phi and psi, aligned on its
// N, CA and C, bonded where the old N and C were bonded outside it; the old residue is
// deleted. The new residue's atoms take the place of the old one's first atom in the order
// of the atoms; the atoms from there on move up (see TAtoms::ReorderAtoms). The residue's
// backbone atoms are found by their names (N, CA, C, O, H as PDB files and the templates
// name them). Returns the new residue's first atom (its N; C, O, CA and H follow), or 0,
// with a message through host, when the backbone atoms are missing or the template cannot
// be read.
int ReplaceResidue(TMolecule& m, int atom, int code, const std::string& folder, THost& host);
