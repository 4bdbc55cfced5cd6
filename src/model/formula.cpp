/*
 * Counts undeleted atoms by symbol in a sorted map, then moves each entry into the formula text.
 */
#include "model/formula.h"

#include <algorithm>
#include <map>
#include <string>

#include "model/atoms.h"
#include "model/elemdata.h"

std::string MolecularFormula(const TAtoms& atoms) {
  std::map<std::string, int> counts;
  for (int i = 1; i <= atoms.AtomCount; ++i) {
    const TAtomRec& a = atoms.Atoms[i];
    if (IsDeleted(a.Flags)) continue;
    std::string symbol =
        (a.Element >= 1 && a.Element < MaxElement) ? atoms.Fig().ElementTable[a.Element].Symbol.Str() : "X";
    ++counts[symbol];
  }
  std::string result;
  auto take = [&](const std::string& symbol) {
    auto it = counts.find(symbol);
    if (it == counts.end()) return;
    result += symbol;
    if (it->second > 1) result += std::to_string(it->second);
    // Erased last, since symbol may refer to the key inside this entry.
    counts.erase(it);
  };
  // C 2, H 6, O 1 give "C2H6O"; without carbon, H keeps its alphabetical place.
  if (counts.count("C")) {
    take("C");
    take("H");
  }
  while (!counts.empty()) take(counts.begin()->first);
  return result;
}
