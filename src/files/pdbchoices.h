#pragma once
// What the PDB import's options dialog stores: a chain's choices (include it or not, all
// atoms or the backbone, ticked residues, sheets, SS bonds and helices) turned into the
// segments, chain mode and residue-type set of the import tables, and the ticked hetero
// groups turned into their Selected flags. Plain data, so that it is tested without the
// dialog.

#include <string>
#include <vector>

#include "files/pdbimport.h"

// The choices made on one chain's page; each list has one flag per item of the page's
// list, in the order of the chain's tables.
struct TChainChoices {
  bool Include = false;
  int Mode = cmAllAtoms;
  std::vector<bool> Segments;  // one per item of SegmentCaptions
  std::vector<bool> Sheets;
  std::vector<bool> SSBonds;
  std::vector<bool> Helices;
  bool AnyTicked() const;
};

// The page of a chain as it opens: included when the chain has segments, its mode, and
// nothing ticked.
TChainChoices InitialChoices(const TPdbChain& chain);

// The position (from 1) of a residue identifier among the chain's first n residue
// identifiers, n the number of SEQRES residues; 0 when it is not there.
int ResiduePosition(const TPdbChain& chain, const TResidueId& id);

// Each run of consecutive ticked items, from position i to j (1-based).
std::vector<TSegment> TickedRuns(const std::vector<bool>& ticked);

// Replaces the chain's segments, mode and residue-type set by what choices say: for an
// included chain the runs of ticked residues, the residues of each ticked helix and of
// every strand of each ticked sheet, two residues either side of each end of a ticked SS
// bond (whose cysteines are then taken whole, also in backbone mode), or the whole chain
// when nothing is ticked; for a chain left out, nothing. A helix, strand or bond whose
// residue is not among the chain's residues adds nothing. Returns how many segments did
// not fit the table.
int StoreChainChoices(TPdbChain& chain, const TChainChoices& choices);

// Marks the hetero groups ticked (one flag per group, in table order) as selected.
void StoreHetChoices(TPdbTables& tables, const std::vector<bool>& ticked);

// The texts of a chain page's lists and of the hetero-group list.
// A residue a segment item: by the chain's atom records ("1: ILE 2", the position, name
// and residue identifier), or by its SEQRES records ("1: ASP") where the scan kept no names.
std::vector<std::string> SegmentCaptions(const TPdbChain& chain);
std::vector<std::string> HelixCaptions(const TPdbChain& chain);   // "80 - 82"
std::vector<std::string> SheetCaptions(const TPdbChain& chain);   // first strand, "4 - 7"
std::vector<std::string> SSBondCaptions(const TPdbChain& chain);  // "23 - 88"
std::vector<std::string> HetCaptions(const TPdbTables& tables);   // "HEP      description"
