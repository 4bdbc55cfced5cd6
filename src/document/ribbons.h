#pragma once
// Protein ribbons: a ribbon is defined on a stretch of backbone between two nitrogens as
// one guide pair per residue, the alpha carbon and a second atom bonded to it. Drawing
// (TModel::FindRibbonPieces and DrawRibbonPieces) lays two splines through the pairs'
// projected atoms and fills the band between them with shaded sticks.

#include <string>
#include <vector>

class TModel;
class THost;

constexpr int MaxRibbons = 10;
constexpr int MaxRibbonPairs = 499;  // pairs drawn of one ribbon

struct TGuidePair {
  int Anchor = 0;   // the alpha carbon
  int Partner = 0;  // its first heavy side-chain atom, or the carbonyl carbon
};

// One ribbon definition. Atom and bond numbers; 0 is none.
struct TSheet {
  std::vector<TGuidePair> GuidePairs;  // in backbone order from the first nitrogen
  int FirstNitrogen = 0;
  int FirstNeighbour = 0;  // bonded to the first nitrogen outside the stretch
  int LastNitrogen = 0;
  int LastNeighbour = 0;
  int PairCount = 0;
  int FirstBond = 0;  // joining FirstNitrogen and FirstNeighbour
  int LastBond = 0;
  void Clear() { *this = TSheet{}; }
};

// Defines a ribbon from the selection: between the two selected nitrogens
// (byTwoNitrogens), or from the first selected nitrogen to the last one, or with
// toFirstBreak to the last one before the selection's first gap. Errors are shown through
// host; true when a ribbon was defined. Nothing happens once ten are defined. The marks of
// the stretch's atoms and bonds change (afRibbon set, afSelected cleared); the deletion
// marks stay exactly as they were.
bool DefineRibbon(TModel& model, THost& host, bool byTwoNitrogens, bool toFirstBreak);

// The delete dialog's line for ribbon slot (1-based).
std::string RibbonListLine(const TModel& model, int slot);

// Clears the ribbons in slots (1-based, any order); the others close up in order.
void DeleteRibbons(TModel& model, const std::vector<int>& slots);

// One ribbon for each protein chain (a fragment holding nitrogens, alpha carbons and
// carbonyl carbons named as in PDB files), as the residue command makes for a whole chain
// selected; the number of ribbons defined.
int DefineChainRibbons(TModel& model, THost& host);
