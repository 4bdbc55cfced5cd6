/*
 * Turns the flags ticked on a chain's page into ranges of residue positions, which
 * TProtin::Convert later tests each atom's residue against. InitialChoices sizes the flag lists
 * and the caption functions supply their texts, so both must follow the same table order.
 * StoreChainChoices then rebuilds the chain's segments from the flags, looking up residue
 * identifiers where a helix, strand or bond was ticked. Positions count from 1, and 0 stands for a
 * residue that was not found.
 */
#include "files/pdbchoices.h"

#include <algorithm>

#include <fmt/core.h>

#include "base/textreader.h"

namespace {

// Must stay equal to the index of CYS in ResidueNames of pdbimport.cpp: backbone mode tests that
// bit of ResidueTypeSet.
constexpr int CysteinePosition = 6;  // CYS in the residue code table

// A segment that fits the chain's table; false when the table is full.
bool AddSegment(TPdbChain& chain, int first, int last, int& dropped) {
  if (chain.Segments.Add({first, last})) return true;
  ++dropped;
  return false;
}

// The residues of a range of identifiers, when both ends are the chain's.
void AddRange(TPdbChain& chain, int first, int last, int& dropped) {
  // A 0 from ResiduePosition drops the whole range rather than half of it. Ends in reverse order
  // are swapped, so 82 and 80 give 80 to 82; a segment with First above Last would match no
  // residue.
  if (first > 0 && last > 0) AddSegment(chain, std::min(first, last), std::max(first, last), dropped);
}

// A flag beyond the end of the list counts as not ticked, so a short list is no error.
bool Ticked(const std::vector<bool>& list, std::size_t k) { return k < list.size() && list[k]; }

// Segments count residues in the order of the chain's atom records. Where the scan kept
// those residues' names, the list shows them; the SEQRES list also holds residues without
// coordinates (often the first few), so its positions would pick the wrong residues.
bool HasAtomResidueNames(const TPdbChain& chain) {
  return chain.AtomResidueIds.Count() > 0 && chain.AtomResidueNames.Count() == chain.AtomResidueIds.Count();
}

// Must pick the same list as SegmentCaptions, or the flags would not line up with the items shown.
std::size_t SegmentItemCount(const TPdbChain& chain) {
  return HasAtomResidueNames(chain) ? chain.AtomResidueIds.Count() : chain.SeqResidues.Count();
}

std::string Id(const TResidueId& id) { return std::string(Trim(id)); }

}  // namespace

bool TChainChoices::AnyTicked() const {
  for (const auto* list : {&Segments, &Sheets, &SSBonds, &Helices})
    if (std::find(list->begin(), list->end(), true) != list->end()) return true;
  return false;
}

TChainChoices InitialChoices(const TPdbChain& chain) {
  TChainChoices c;
  c.Include = chain.Segments.Count() > 0;
  // Any mode other than backbone becomes all atoms.
  c.Mode = chain.ChainMode == cmBackbone ? cmBackbone : cmAllAtoms;
  c.Segments.assign(SegmentItemCount(chain), false);
  c.Sheets.assign(chain.ChainSheets.Count(), false);
  c.SSBonds.assign(chain.SSBonds.Count(), false);
  c.Helices.assign(chain.Helices.Count(), false);
  return c;
}

// The first match wins. Identifiers hold only the last three digits of the number, so residues 105
// and 1105 of one chain look alike and the earlier one is returned.
int ResiduePosition(const TPdbChain& chain, const TResidueId& id) {
  const auto& ids = chain.AtomResidueIds.Items;
  const std::size_t n = std::min(ids.size(), chain.SeqResidues.Count());
  for (std::size_t k = 0; k < n; ++k)
    if (ids[k] == id) return static_cast<int>(k) + 1;
  return 0;
}

// Flags 0 1 1 0 1 give {2, 3} and {5, 5}: i stops at index 1, j runs on to 2, and both are stored
// plus one.
std::vector<TSegment> TickedRuns(const std::vector<bool>& ticked) {
  std::vector<TSegment> runs;
  const int n = static_cast<int>(ticked.size());
  for (int i = 0; i < n; ++i) {
    if (!ticked[static_cast<std::size_t>(i)]) continue;
    int j = i;
    while (j + 1 < n && ticked[static_cast<std::size_t>(j) + 1]) ++j;
    runs.push_back({i + 1, j + 1});
    i = j;
  }
  return runs;
}

int StoreChainChoices(TPdbChain& chain, const TChainChoices& choices) {
  // Cleared before Include is tested, so a chain left out ends with no segments and Convert skips
  // it.
  chain.Segments = {};
  chain.ResidueTypeSet = 0;
  if (!choices.Include) return 0;
  chain.ChainMode = choices.Mode;
  int dropped = 0;
  // Positions are needed by the sheet loop at the end, which reads them from the strands.
  for (TPdbSheet& sheet : chain.ChainSheets.Items)
    for (TStrand& strand : sheet.Strands.Items) {
      strand.StartPosition = ResiduePosition(chain, strand.Start);
      strand.EndPosition = ResiduePosition(chain, strand.End);
    }
  // "Include this chain?" with nothing ticked takes the whole chain.
  if (!choices.AnyTicked()) {
    // The longer list sets the end, so residues with atoms but no SEQRES entry are covered too.
    const std::size_t n = std::max(chain.SeqResidues.Count(), chain.AtomResidueIds.Count());
    AddSegment(chain, 1, static_cast<int>(n), dropped);
    return dropped;
  }
  // Segments from here on may overlap without harm: Convert takes an atom once if its residue lies
  // in at least one of them.
  for (const TSegment& run : TickedRuns(choices.Segments)) AddSegment(chain, run.First, run.Last, dropped);

  // A bond's cysteines with two residues either side, taken whole even in backbone mode.
  for (std::size_t k = 0; k < chain.SSBonds.Count(); ++k) {
    if (!Ticked(choices.SSBonds, k)) continue;
    chain.ResidueTypeSet = 1u << CysteinePosition;
    // Each end is handled by itself, so one that is not found leaves the other's segment in place.
    // Position 23 gives 21 to 25; position 1 gives -1 to 3, where the numbers below 1 match
    // nothing.
    for (const TResidueId& end : {chain.SSBonds.Items[k].Start, chain.SSBonds.Items[k].End})
      if (const int p = ResiduePosition(chain, end); p > 0) AddSegment(chain, p - 2, p + 2, dropped);
  }
  for (std::size_t k = 0; k < chain.Helices.Count(); ++k)
    if (Ticked(choices.Helices, k))
      AddRange(chain, ResiduePosition(chain, chain.Helices.Items[k].Start),
               ResiduePosition(chain, chain.Helices.Items[k].End), dropped);
  for (std::size_t k = 0; k < chain.ChainSheets.Count(); ++k)
    if (Ticked(choices.Sheets, k))
      for (const TStrand& strand : chain.ChainSheets.Items[k].Strands.Items)
        AddRange(chain, strand.StartPosition, strand.EndPosition, dropped);
  return dropped;
}

void StoreHetChoices(TPdbTables& tables, const std::vector<bool>& ticked) {
  // Rebuilt from the flags each time, so unticking the last group clears it.
  tables.AnyHetSelected = false;
  for (std::size_t k = 0; k < tables.HetGroups.Count(); ++k) {
    tables.HetGroups.Items[k].Selected = Ticked(ticked, k);
    tables.AnyHetSelected |= Ticked(ticked, k);
  }
}

std::vector<std::string> SegmentCaptions(const TPdbChain& chain) {
  std::vector<std::string> captions;
  if (HasAtomResidueNames(chain)) {
    for (std::size_t k = 0; k < chain.AtomResidueIds.Count(); ++k)
      captions.push_back(fmt::format("{}: {} {}", k + 1, chain.AtomResidueNames.Items[k],
                                     Id(chain.AtomResidueIds.Items[k])));
    return captions;
  }
  for (std::size_t k = 0; k < chain.SeqResidues.Count(); ++k)
    captions.push_back(fmt::format("{}: {}", k + 1, chain.SeqResidues.Items[k]));
  return captions;
}

namespace {

std::string RangeCaption(const TResidueId& start, const TResidueId& end) {
  return fmt::format("{} - {}", Id(start), Id(end));
}

std::vector<std::string> RangeCaptions(const std::vector<TResidueRange>& ranges) {
  std::vector<std::string> captions;
  for (const TResidueRange& r : ranges) captions.push_back(RangeCaption(r.Start, r.End));
  return captions;
}

}  // namespace

std::vector<std::string> HelixCaptions(const TPdbChain& chain) { return RangeCaptions(chain.Helices.Items); }

std::vector<std::string> SSBondCaptions(const TPdbChain& chain) { return RangeCaptions(chain.SSBonds.Items); }

std::vector<std::string> SheetCaptions(const TPdbChain& chain) {
  std::vector<std::string> captions;
  for (const TPdbSheet& sheet : chain.ChainSheets.Items) {
    const auto& strands = sheet.Strands.Items;
    // A sheet without strands still gets an empty text, which keeps later captions in step with
    // their flags.
    captions.push_back(strands.empty() ? std::string() : RangeCaption(strands[0].Start, strands[0].End));
  }
  return captions;
}

// One text per group in table order, the order in which StoreHetChoices reads its flags.
std::vector<std::string> HetCaptions(const TPdbTables& tables) {
  std::vector<std::string> captions;
  for (const THetGroup& g : tables.HetGroups.Items)
    captions.push_back(g.Id + "      " + std::string(Trim(g.Description)));
  return captions;
}
