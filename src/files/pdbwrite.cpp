#include "files/pdbwrite.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <fmt/core.h>

// gemmi's writers are compiled once, in cifimport.cpp, which needs their inner helpers.
#define USE_STD_SNPRINTF
#include <gemmi/model.hpp>
#include <gemmi/polyheur.hpp>
#include <gemmi/to_cif.hpp>
#include <gemmi/to_mmcif.hpp>
#include <gemmi/to_pdb.hpp>

#include "base/textreader.h"
#include "model/atoms.h"
#include "model/elemdata.h"

namespace {

// A residue as the file names it: chain, residue name, number, insertion code.
using TResidueKey = std::tuple<std::string, std::string, int, char>;

struct TResidueAtoms {
  TResidueKey Key;
  bool Hetero = false;     // written as HETATM whatever its name
  std::vector<int> Atoms;  // model numbers, in model order
};

// The residues of one store in the order their first atoms come, and each atom's name.
struct TResidues {
  std::vector<TResidueAtoms> Items;
  std::vector<std::string> AtomName;  // by model number
};

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string SymbolOf(const TAtoms& atoms, int i) {
  const int e = atoms.Atoms[i].Element;
  return e >= 1 && e < MaxElement ? Upper(atoms.Fig().ElementTable[e].Symbol.View()) : "X";
}

// The first chain name from A..Z, a..z, 0..9 that no atom's label uses yet (the last one
// when all are used); taken from then on.
std::string FreshChain(std::set<std::string>& used) {
  const std::string names = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (char c : names)
    if (used.insert(std::string(1, c)).second) return std::string(1, c);
  return "9";
}

class TResidueBuilder {
 public:
  TResidueBuilder(const TAtoms& atoms, std::uint8_t excludeMask) : Atoms(atoms) {
    const std::size_t n = static_cast<std::size_t>(atoms.AtomCount) + 1;
    Written.assign(n, false);
    Residue.assign(n, -1);
    Result.AtomName.assign(n, std::string());
    Neighbours.resize(n);
    for (int i = 1; i <= atoms.AtomCount; ++i) {
      Written[Index(i)] = (atoms.Atoms[i].Flags & excludeMask) == 0;
      const TPdbLabel& label = atoms.Atoms[i].Label;
      if (Written[Index(i)] && !label.Empty()) Chains.insert(label.Chain.Str());
    }
    for (int b = 1; b <= atoms.BondCount; ++b) {
      const TBondRec& bond = atoms.Bonds[b];
      if ((bond.Flags & excludeMask) || !Written[Index(bond.Atom1)] || !Written[Index(bond.Atom2)]) continue;
      Neighbours[Index(bond.Atom1)].push_back(bond.Atom2);
      Neighbours[Index(bond.Atom2)].push_back(bond.Atom1);
    }
  }

  TResidues Build() {
    PlaceLabelledAndBuilt();
    PlaceHydrogensOfResidues();
    PlaceOtherMolecules();
    NameTheUnnamed();
    return std::move(Result);
  }

 private:
  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

  void Place(int i, const TResidueKey& key, bool hetero, std::string name) {
    // Atoms of a residue mostly follow one another: the last residue is tried first.
    std::size_t r = Result.Items.size();
    if (r > 0 && Result.Items[Last].Key == key) {
      r = Last;
    } else {
      auto [at, isNew] = ByKey.try_emplace(key, Result.Items.size());
      if (isNew) Result.Items.push_back({key, hetero, {}});
      r = at->second;
    }
    Last = r;
    Result.Items[r].Atoms.push_back(i);
    Residue[Index(i)] = static_cast<int>(r);
    Result.AtomName[Index(i)] = std::move(name);
  }

  // The element and the atom's own name after it, as a residue template names atoms ("CA"
  // of an alpha carbon; "N" of an amide nitrogen, whose own name is blank).
  std::string ResidueAtomName(int i) const {
    return SymbolOf(Atoms, i) + Upper(Trim(Atoms.Atoms[i].AtomName.View()));
  }

  void PlaceLabelledAndBuilt() {
    for (int i = 1; i <= Atoms.AtomCount; ++i) {
      const TAtomRec& a = Atoms.Atoms[i];
      if (!Written[Index(i)]) continue;
      if (!a.Label.Empty()) {
        const char insertion =
            std::isalnum(static_cast<unsigned char>(a.Label.InsertionCode)) ? a.Label.InsertionCode : ' ';
        Place(i, {a.Label.Chain.Str(), a.Label.ResidueName.Str(), a.Label.ResidueNumber, insertion},
              a.Label.Hetero, a.Label.Name.Str());
      } else if (a.ResidueCode != ' ' && a.ResidueNumber > 0) {
        if (BuiltChain.empty()) BuiltChain = FreshChain(Chains);
        std::string name =
            Upper(Trim(Atoms.Fig().ResidueTable[a.ResidueCode].ResidueName.View())).substr(0, 3);
        Place(i, {BuiltChain, name.empty() ? "UNK" : name, a.ResidueNumber, ' '}, false, ResidueAtomName(i));
      }
    }
  }

  void PlaceHydrogensOfResidues() {
    for (int i = 1; i <= Atoms.AtomCount; ++i) {
      if (!Written[Index(i)] || Residue[Index(i)] >= 0 || Atoms.Atoms[i].Element != 1) continue;
      for (int j : Neighbours[Index(i)])
        if (Residue[Index(j)] >= 0) {
          Place(i, Result.Items[static_cast<std::size_t>(Residue[Index(j)])].Key, false, ResidueAtomName(i));
          break;
        }
    }
  }

  // Each remaining molecule (atoms joined by bonds) is a hetero residue of its own. Its
  // atoms' names (element and count) must fit four columns: a molecule with more atoms of
  // one element than that allows goes on in the next residue.
  void PlaceOtherMolecules() {
    std::string chain;
    int number = 0;
    std::map<std::string, int> counts;
    auto place = [&](int i) {
      const std::string symbol = SymbolOf(Atoms, i);
      if (++counts[symbol] > (symbol.size() == 1 ? 999 : 99)) {
        ++number;
        counts = {{symbol, 1}};
      }
      Place(i, {chain, "UNL", number, ' '}, true, std::string());
    };
    for (int i = 1; i <= Atoms.AtomCount; ++i) {
      if (!Written[Index(i)] || Residue[Index(i)] >= 0) continue;
      if (chain.empty()) chain = FreshChain(Chains);
      ++number;
      counts.clear();
      std::vector<int> todo{i};
      place(i);
      while (!todo.empty()) {
        const int k = todo.back();
        todo.pop_back();
        for (int j : Neighbours[Index(k)])
          if (Residue[Index(j)] < 0) {
            place(j);
            todo.push_back(j);
          }
      }
    }
  }

  // Atoms without a name, or whose name another atom of the residue has, are named by
  // element and count ("C1", "C2", "H1"...), skipping names the residue holds.
  void NameTheUnnamed() {
    for (TResidueAtoms& r : Result.Items) {
      std::sort(r.Atoms.begin(), r.Atoms.end());
      std::set<std::string> names;
      std::vector<int> unnamed;
      for (int i : r.Atoms) {
        const std::string& name = Result.AtomName[Index(i)];
        if (name.empty() || !names.insert(name).second) unnamed.push_back(i);
      }
      std::map<std::string, int> counts;
      for (int i : unnamed) {
        const std::string symbol = SymbolOf(Atoms, i);
        std::string name;
        do name = symbol + std::to_string(++counts[symbol]);
        while (!names.insert(name).second);
        Result.AtomName[Index(i)] = name;
      }
    }
  }

  const TAtoms& Atoms;
  std::vector<bool> Written;
  std::vector<int> Residue;  // by model number: index into Result.Items, -1 not yet placed
  std::vector<std::vector<int>> Neighbours;
  std::set<std::string> Chains;  // chain names in use
  std::string BuiltChain;
  std::map<TResidueKey, std::size_t> ByKey;
  std::size_t Last = 0;  // the residue placed last
  TResidues Result;
};

// The model's residues as gemmi's, chains formed by residues that follow one another with
// the same chain name. Each gemmi atom's serial is its model number.
gemmi::Model ModelOf(const TAtoms& atoms, const TResidues& residues, int number) {
  gemmi::Model model(std::to_string(number));
  for (const TResidueAtoms& r : residues.Items) {
    const auto& [chainName, residueName, residueNumber, insertion] = r.Key;
    if (model.chains.empty() || model.chains.back().name != chainName) model.chains.emplace_back(chainName);
    gemmi::Residue& res = model.chains.back().residues.emplace_back();
    res.name = residueName;
    res.seqid = gemmi::SeqId(residueNumber, insertion);
    if (r.Hetero) res.het_flag = 'H';
    for (int i : r.Atoms) {
      const TAtomRec& a = atoms.Atoms[i];
      gemmi::Atom& atom = res.atoms.emplace_back();
      atom.name = residues.AtomName[static_cast<std::size_t>(i)];
      atom.element = a.Element >= 1 && a.Element < MaxElement ? gemmi::Element(int(a.Element))
                                                              : gemmi::Element(gemmi::El::X);
      atom.pos = gemmi::Position(a.X, a.Y, a.Z);
      atom.occ = 1.0f;
      atom.b_iso = 0.0f;
      atom.serial = i;
    }
  }
  return model;
}

// CONECT records for the bonds of the first model's hetero residues, by the serials the
// PDB writer gives (atoms counted in order; TER records are written without serials).
std::string ConectRecords(const TAtoms& atoms, const gemmi::Model& model, std::uint8_t excludeMask) {
  std::vector<int> serial(static_cast<std::size_t>(atoms.AtomCount) + 1, 0);
  std::vector<bool> hetero(serial.size(), false);
  int next = 0;
  for (const gemmi::Chain& chain : model.chains)
    for (const gemmi::Residue& res : chain.residues)
      for (const gemmi::Atom& atom : res.atoms) {
        serial[static_cast<std::size_t>(atom.serial)] = ++next;
        hetero[static_cast<std::size_t>(atom.serial)] = res.het_flag == 'H';
      }
  std::vector<std::vector<int>> partners(serial.size());
  for (int b = 1; b <= atoms.BondCount; ++b) {
    const TBondRec& bond = atoms.Bonds[b];
    const auto a1 = static_cast<std::size_t>(bond.Atom1), a2 = static_cast<std::size_t>(bond.Atom2);
    if ((bond.Flags & excludeMask) || !serial[a1] || !serial[a2] || !(hetero[a1] || hetero[a2])) continue;
    partners[a1].push_back(serial[a2]);
    partners[a2].push_back(serial[a1]);
  }
  std::string out;
  for (std::size_t i = 1; i < serial.size(); ++i) {
    std::sort(partners[i].begin(), partners[i].end());
    for (std::size_t k = 0; k < partners[i].size(); k += 4) {
      std::string line = fmt::format("CONECT{:5}", serial[i]);
      for (std::size_t j = k; j < std::min(k + 4, partners[i].size()); ++j)
        line += fmt::format("{:5}", partners[i][j]);
      out += fmt::format("{:<80}\n", line);
    }
  }
  return out;
}

}  // namespace

std::string FormatStructureText(const std::vector<const TAtoms*>& models, std::uint8_t excludeMask,
                                TStructureFormat format, const std::string& title) {
  gemmi::Structure st;
  std::string name;
  for (char c : title) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  st.name = name.empty() ? "vexa" : name;
  int number = 0;
  for (const TAtoms* atoms : models)
    st.models.push_back(ModelOf(*atoms, TResidueBuilder(*atoms, excludeMask).Build(), ++number));
  gemmi::setup_entities(st);
  // Residues of no polymer are hetero groups (HETATM in both formats).
  for (gemmi::Model& model : st.models)
    for (gemmi::Chain& chain : model.chains)
      for (gemmi::Residue& res : chain.residues)
        if (res.het_flag != 'H') res.het_flag = res.entity_type == gemmi::EntityType::Polymer ? 'A' : 'H';

  std::ostringstream os;
  if (format == TStructureFormat::Mmcif) {
    gemmi::cif::write_cif_to_stream(os, gemmi::make_mmcif_document(st), gemmi::cif::Style::Pdbx);
    return os.str();
  }
  gemmi::PdbWriteOptions options;
  options.cryst1_record = false;  // a model has no crystal cell
  options.numbered_ter = false;   // so that serials count atoms alone (see ConectRecords)
  gemmi::write_pdb(st, os, options);
  std::string text = os.str();
  // The bonds go before the closing END record.
  const std::size_t end = text.rfind("END");
  const std::string conect =
      st.models.empty() ? std::string() : ConectRecords(*models[0], st.models[0], excludeMask);
  if (end != std::string::npos && (end == 0 || text[end - 1] == '\n')) text.insert(end, conect);
  return text;
}
