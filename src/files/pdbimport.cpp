#include "files/pdbimport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <fmt/core.h>

#include "base/host.h"
#include "base/ioerror.h"
#include "base/safewrite.h"
#include "base/textreader.h"
#include "files/cifimport.h"
#include "files/molfile.h"
#include "model/atoms.h"

namespace {

const char* const ConvertError = "Error converting pdb file";
const char* const ImportCaption = "PDB import";
const char* const NoUsableData = "Sorry, this file contains no data which is useable by VEXA.";
const char* const NucleicNote =
    "This file contains data for a nucleic acid. With the exception of heteroatoms, the following dialog is "
    "presented for information only. All atoms will be loaded.";

constexpr std::array<const char*, 21> ResidueNames = {"ASP", "GLU", "LYS", "ARG", "HIS", "MET", "CYS",
                                                      "PHE", "TRP", "TYR", "ALA", "VAL", "LEU", "ILE",
                                                      "GLY", "PRO", "SER", "THR", "ASN", "GLN", "UNK"};
constexpr std::array<char, 21> ResidueCodes = {'D', 'E', 'K', 'R', 'H', 'M', 'C', 'F', 'W', 'Y', 'A',
                                               'V', 'L', 'I', 'G', 'P', 'S', 'T', 'N', 'Q', 'U'};
constexpr std::array<const char*, 10> NucleicNames = {"  U", "  C", "  A", "  T", "  G",
                                                      "PSU", "1MG", "H2U", "5MC", "5MU"};

// The chains that a SEQRES-keyed record (SSBOND, HELIX, SHEET) with this chain identifier
// belongs to: every SEQRES chain with that identifier, or chain 1 when there is only one.
template <typename F>
void ForMatchingChains(TPdbTables& t, char id, F f) {
  int chains = std::min(t.SeqChainCount, MaxPdbChains);
  for (int k = 1; k <= chains; ++k)
    if (t.SeqChainCount == 1 || t.Chains[k - 1].ChainId == id) f(t.Chains[k - 1]);
}

template <typename T, std::size_t N>
void AddCounted(TBoundedList<T, N>& list, const T& item, int& overflow) {
  if (!list.Add(item)) ++overflow;
}

bool IsWaterOrCap(std::string_view residueName) {
  return residueName == "HOH" || residueName == "ACE" || residueName == "FOR" || residueName == "DOD";
}

// What the structure is called: the first MOLECULE of the COMPND records (up to its
// semicolon), else the title, else the COMPND text of an entry written before those
// records had tokens.
std::string NameOfStructure(const std::string& compound, const std::string& title) {
  const std::string token = "MOLECULE:";
  if (const std::size_t at = compound.find(token); at != std::string::npos) {
    const std::size_t start = at + token.size();
    const std::string_view name =
        Trim(std::string_view(compound).substr(start, compound.find(';', start) - start));
    if (!name.empty()) return std::string(name);
  }
  if (!title.empty()) return title;
  return compound.find("MOL_ID:") == std::string::npos ? compound : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Names and codes

int ResidueCodePosition(std::string_view residueName) {
  for (std::size_t i = 0; i < ResidueNames.size(); ++i)
    if (residueName == ResidueNames[i]) return static_cast<int>(i);
  return -1;
}

char ResidueCode(std::string_view residueName) {
  int p = ResidueCodePosition(residueName);
  return p < 0 ? '#' : ResidueCodes[static_cast<std::size_t>(p)];
}

bool IsNucleicResidue(std::string_view residueName) {
  return std::find(NucleicNames.begin(), NucleicNames.end(), residueName) != NucleicNames.end();
}

namespace {

// Residues whose atom names follow the standard naming, where an atom's element is the
// first letter of its name after any leading digit: amino acids (with the protonation
// and cap names of simulation packages), nucleotides and water.
bool IsStandardResidue(std::string_view field) {
  static constexpr std::array<std::string_view, 44> Others = {
      "HID", "HIE", "HIP", "HSD", "HSE", "HSP", "CYX", "CYM", "ASH", "GLH", "LYN", "ACE", "NME", "NH2", " DA",
      " DC", " DG", " DT", " DU", " RA", " RC", " RG", " RU", "DA5", "DA3", "DC5", "DC3", "DG5", "DG3", "DT5",
      "DT3", "RA5", "RA3", "RC5", "RC3", "RG5", "RG3", "RU5", "RU3", "HOH", "WAT", "DOD", "H2O", "SOL"};
  return ResidueCodePosition(field) >= 0 || IsNucleicResidue(field) ||
         std::find(Others.begin(), Others.end(), field) != Others.end();
}

// The element symbol of the element field, "" when it is blank or not letters.
std::string ElementSymbol(std::string_view field) {
  std::string e(Trim(field));
  if (e.empty() ||
      !std::all_of(e.begin(), e.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return {};
  for (std::size_t i = 1; i < e.size(); ++i) e[i] = static_cast<char>(std::tolower(e[i]));
  e[0] = static_cast<char>(std::toupper(e[0]));
  return e;
}

// The first letter of the atom name after blanks and digits, "" when none.
std::string FirstLetterOfName(std::string_view name) {
  for (char c : name) {
    if (c == ' ' || std::isdigit(static_cast<unsigned char>(c))) continue;
    if (std::isalpha(static_cast<unsigned char>(c)))
      return std::string(1, static_cast<char>(std::toupper(c)));
    break;
  }
  return {};
}

}  // namespace

TPdbAtomName SplitAtomName(const TPdbAtom& atom) {
  std::string name = atom.Name;
  name.resize(4, ' ');
  std::string part = name.substr(0, 2), rest = name.substr(2, 2);
  const bool letterSecond = std::isalpha(static_cast<unsigned char>(part[1]));
  if (std::isdigit(static_cast<unsigned char>(part[0])))
    part[0] = ' ';
  else if (part[0] != ' ' && part[1] >= 'A' && part[1] <= 'Z')
    part[1] = static_cast<char>(part[1] + 32);
  // The element field, where present, names the element. Without it, the names of
  // standard residues give it by their first letter (simulation packages write "CA  " for
  // an alpha carbon and "HG11" for a hydrogen, which the column rule reads as calcium and
  // mercury); and a letter followed by a digit ("C1" of a ligand) is a one-letter element.
  // Hetero groups otherwise keep the column rule, so that "ZN" and "CA" ions stay metals.
  std::string symbol = ElementSymbol(atom.Element);
  if (symbol.empty() && IsStandardResidue(atom.ResidueName)) symbol = FirstLetterOfName(name);
  if (symbol.empty() && part[0] != ' ' && !letterSecond && part[1] != ' ') symbol = part.substr(0, 1);
  if (symbol.empty()) return {part, rest};
  std::string_view current = std::string_view(part).substr(part[0] == ' ' ? 1 : 0);
  if (current.size() == symbol.size() &&
      std::equal(current.begin(), current.end(), symbol.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      }))
    return {part, rest};
  if (symbol.size() == 1) {
    // A one-letter element first in the name starts a four-character name.
    if (name[0] == symbol[0]) rest = name.substr(1, 2);
    return {" " + symbol, rest};
  }
  return {symbol, rest};
}

bool IsPdbFileName(const std::string& fileName) {
  const std::string name = IsGzipFileName(fileName) ? fileName.substr(0, fileName.size() - 3) : fileName;
  if (IsMmcifFileName(name)) return true;
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".pdb";
}

std::string RemarksFileName(const std::string& fileName) {
  // "1abc.cif.gz" has its remarks in "1abc.rem", as "1abc.pdb" has.
  const std::string pdbFileName =
      IsGzipFileName(fileName) ? fileName.substr(0, fileName.size() - 3) : fileName;
  std::size_t slash = pdbFileName.find_last_of('/');
  std::size_t dot = pdbFileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return pdbFileName + ".rem";
  return pdbFileName.substr(0, dot) + ".rem";
}

std::string TPdbOverflow::Describe() const {
  std::string s = "Vexa's import tables could not hold all of this file, so some of it was left out:";
  auto item = [&s](int n, const char* what) {
    if (n > 0) s += fmt::format("\r- {} {}", n, what);
  };
  item(Chains, "chain(s) beyond the first 7 (their atoms are not imported)");
  item(SeqResidues, "SEQRES residue(s) beyond 800 in a chain (atoms past them are not imported)");
  item(AtomResidueIds, "residue(s) beyond 800 in a chain's list for the options dialog");
  item(Helices, "helix record(s) beyond 24 in a chain");
  item(Sheets, "sheet(s) beyond 15 in a chain");
  item(Strands, "strand(s) beyond 5 in a sheet");
  item(SSBonds, "disulphide bond record(s) beyond 15 in a chain");
  item(HetGroups, "hetero group(s) beyond the first 20 (their atoms are not imported)");
  return s;
}

// ---------------------------------------------------------------------------------------
// Scan

bool TProtin::Scan(std::string_view pdbText) { return ReadPdbEntry(pdbText, Entry) && Scan(); }

bool TProtin::Scan() {
  Tables = TPdbTables{};
  TPdbTables& t = Tables;
  int previousSeqId = -1;  // chain identifier of the previous SEQRES record; -1 before any
  for (const TSeqRes& seq : Entry.SeqRes) {
    const char id = seq.ChainId;
    if (id == ' ') {
      t.SeqChainCount = std::max(t.SeqChainCount, 1);
    } else if (id != previousSeqId || t.SeqChainCount == 0) {
      ++t.SeqChainCount;
      if (t.SeqChainCount <= MaxPdbChains)
        t.Chains[t.SeqChainCount - 1].ChainId = id;
      else
        ++t.Overflow.Chains;
    }
    previousSeqId = id;
    if (t.SeqChainCount > MaxPdbChains) continue;
    TPdbChain& chain = t.Chains[t.SeqChainCount - 1];
    for (const std::string& name : seq.Names) AddCounted(chain.SeqResidues, name, t.Overflow.SeqResidues);
    // A record naming one residue stands for a chain of that many of it.
    if (chain.SeqResidues.Count() == 1) {
      if (seq.Count < 0) return false;
      const std::string name = chain.SeqResidues.Items[0];
      const int fits = static_cast<int>(std::min<std::size_t>(seq.Count, MaxChainResidues));
      for (int k = 1; k < fits; ++k) chain.SeqResidues.Add(name);
      t.Overflow.SeqResidues += std::max(seq.Count - fits, 0);
    }
  }

  // The residues of each run of ATOM records, for the options dialog. Chains past the
  // table keep no residue list; their atoms are converted all the same when there are no
  // SEQRES chains, and belong to no SEQRES chain otherwise.
  TPdbChain* chain = nullptr;
  int run = -1;
  const std::string* previousId = nullptr;
  for (const TPdbAtom& a : Entry.Atoms) {
    if (a.Hetero) {
      if (a.Run < 0 && !IsWaterOrCap(a.ResidueName)) ++t.HetAtomCount;
      continue;
    }
    if (a.Run != run) {
      run = a.Run;
      chain = run < MaxPdbChains ? &t.Chains[static_cast<std::size_t>(run)] : nullptr;
      previousId = nullptr;
    }
    if (chain) {
      ++chain->ChainAtomCount;
      if (!previousId || a.ResidueId != *previousId) {
        AddCounted(chain->AtomResidueIds, a.ResidueId, t.Overflow.AtomResidueIds);
        chain->AtomResidueNames.Add(a.ResidueName);
      }
    }
    if (IsNucleicResidue(a.ResidueName)) t.IsNucleic = true;
    previousId = &a.ResidueId;
  }

  for (const TChainRange& bond : Entry.SSBonds)
    ForMatchingChains(t, bond.ChainId,
                      [&](TPdbChain& c) { AddCounted(c.SSBonds, bond.Range, t.Overflow.SSBonds); });
  for (const TChainRange& helix : Entry.Helices)
    ForMatchingChains(t, helix.ChainId,
                      [&](TPdbChain& c) { AddCounted(c.Helices, helix.Range, t.Overflow.Helices); });
  for (const TSheetRecord& record : Entry.Sheets) {
    TPdbSheet sheet;
    for (const TStrand& strand : record.Strands) AddCounted(sheet.Strands, strand, t.Overflow.Strands);
    ForMatchingChains(t, record.ChainId,
                      [&](TPdbChain& c) { AddCounted(c.ChainSheets, sheet, t.Overflow.Sheets); });
  }
  for (const THetGroup& group : Entry.HetGroups) AddCounted(t.HetGroups, group, t.Overflow.HetGroups);
  t.CompoundLine = Entry.CompoundLine;
  t.StructureName = NameOfStructure(Entry.Compound, Entry.Title);
  return true;
}

void TProtin::SelectAllChains() {
  for (int k = 1; k <= std::min(Tables.SeqChainCount, MaxPdbChains); ++k) {
    TPdbChain& c = Tables.Chains[k - 1];
    c.ChainMode = cmAllAtoms;
    c.Segments = {};
    c.Segments.Add({1, static_cast<int>(c.SeqResidues.Count())});
  }
}

void TProtin::SelectEverything() {
  SelectAllChains();
  for (THetGroup& g : Tables.HetGroups.Items) g.Selected = true;
  Tables.AnyHetSelected = Tables.HetGroups.Count() > 0;
}

// ---------------------------------------------------------------------------------------
// Convert

namespace {

// An accepted atom and the residue number it gets.
struct TAcceptedAtom {
  const TPdbAtom* Atom;
  int ResidueNumber;
};

// Counts residues by changes of the residue identifier.
struct TResidueCounter {
  int Counter = 0;
  const std::string* Previous = nullptr;
  int Next(const TPdbAtom& a) {
    if (!Previous || a.ResidueId != *Previous) ++Counter;
    Previous = &a.ResidueId;
    return Counter;
  }
};

bool InSegments(const TPdbChain& chain, int residue) {
  return std::any_of(chain.Segments.Items.begin(), chain.Segments.Items.end(),
                     [residue](const TSegment& s) { return residue >= s.First && residue <= s.Last; });
}

bool AcceptedByMode(const TPdbChain& chain, const TPdbAtom& atom, bool nucleic) {
  if (chain.ChainMode != cmBackbone || nucleic) return true;
  TPdbAtomName n = SplitAtomName(atom);
  if ((n.NameRest[0] == 'A' || n.NameRest[0] == ' ') && n.ElementPart[1] != 'O') return true;
  int position = ResidueCodePosition(atom.ResidueName);
  return position >= 0 && (chain.ResidueTypeSet >> position & 1u);
}

// The model-file text of atoms from..AtomCount alone (an import into a model that already
// holds atoms writes only its own).
std::string MolTextFrom(const TAtoms& atoms, int from) {
  TAtoms part(atoms.Fig());
  part.SetAtomCapacity(atoms.AtomCount - from + 1);
  std::copy(atoms.Atoms.begin() + from, atoms.Atoms.begin() + atoms.AtomCount + 1, part.Atoms.begin() + 1);
  part.AtomCount = atoms.AtomCount - from + 1;
  return FormatMolText(part, 0);
}

}  // namespace

int TProtin::Convert(TAtoms& atoms) {
  std::vector<TAcceptedAtom> accepted;
  TResidueCounter residues;
  if (Tables.SeqChainCount == 0) {
    for (const TPdbAtom& a : Entry.Atoms)
      if (!a.Hetero) accepted.push_back({&a, residues.Next(a)});
  } else {
    // Chain k is the k-th run of ATOM records.
    for (int k = 1; k <= std::min(Tables.SeqChainCount, MaxPdbChains); ++k) {
      TPdbChain& chain = Tables.Chains[k - 1];
      std::sort(chain.Segments.Items.begin(), chain.Segments.Items.end(),
                [](const TSegment& a, const TSegment& b) { return a.First < b.First; });
      residues = {};
      if (k > Entry.RunCount || chain.Segments.Count() == 0) continue;
      for (const TPdbAtom& a : Entry.Atoms) {
        if (a.Hetero || a.Run != k - 1) continue;
        int number = residues.Next(a);
        if (InSegments(chain, number) && AcceptedByMode(chain, a, Tables.IsNucleic))
          accepted.push_back({&a, number});
      }
    }
  }
  // Hetero atoms of the selected groups, in file order.
  const auto& groups = Tables.HetGroups.Items;
  for (const TPdbAtom& a : Entry.Atoms)
    if (a.Hetero && std::any_of(groups.begin(), groups.end(),
                                [&](const THetGroup& g) { return g.Selected && g.Id == a.ResidueName; }))
      accepted.push_back({&a, residues.Next(a)});

  // An atom with an unreadable coordinate is left out and counted; the rest of the entry
  // still comes in.
  SkippedRecords =
      static_cast<int>(std::erase_if(accepted, [](const TAcceptedAtom& a) { return !a.Atom->Readable; }));

  const int s = atoms.AtomCount;
  const int count = static_cast<int>(accepted.size());
  atoms.EnsureAtomCapacity(s + count);
  const TElementLookup lookup(atoms.Fig());
  // Serials are kept where they fit the model file's atom-number field; base-36 serials
  // and those beyond the field become the atom's place among the imported ones.
  long long limit = 1;
  for (int k = AtomNumberWidth(count); k > 0; --k) limit *= 10;
  for (int k = 0; k < count; ++k) {
    const TPdbAtom& a = *accepted[static_cast<std::size_t>(k)].Atom;
    const int i = s + k + 1;
    TAtomRec& atom = atoms.Atoms[i];
    atom = TAtomRec{};
    atom.DrawIndex = i;
    atom.SeqNumber = a.Serial < 0 || a.Serial >= limit ? k + 1 : a.Serial;
    const TPdbAtomName name = SplitAtomName(a);
    std::string_view symbol = name.ElementPart;
    if (symbol[0] == ' ') symbol.remove_prefix(1);
    lookup.Resolve(symbol, atom.Element, atom.AtomType);
    // The model keeps the last two characters of the name, as its files do.
    atom.AtomName = name.NameRest + "  ";
    atom.X = static_cast<float>(a.X);  // coordinates are kept in single precision
    atom.Y = static_cast<float>(a.Y);
    atom.Z = static_cast<float>(a.Z);
    // A residue without a one-letter code (ligands, water, nucleotides) is no residue of
    // the model's; its atoms still get the type the rules give them.
    const char code = ResidueCode(a.ResidueName);
    atom.ResidueCode = code != '#' ? code : ' ';
    atom.ResidueNumber = code != '#' ? accepted[static_cast<std::size_t>(k)].ResidueNumber : 0;
    atom.Label = TPdbLabel{Trim(a.Name), Trim(a.ResidueName), std::string_view(a.ChainName), a.InsertionCode,
                           a.Hetero,     a.SequenceNumber};
    if (const int type = TypeOf ? TypeOf(name.ElementPart + name.NameRest, code, Tables.IsNucleic) : 0)
      atom.AtomType = static_cast<std::int8_t>(type);
  }
  atoms.AtomCount = s + count;
  atoms.SetLoadedBox(s + 1);
  return count;
}

// ---------------------------------------------------------------------------------------
// The whole import

bool PdbDialogWanted(int brookhavenFiles, THost& host) {
  if (brookhavenFiles == 2) return true;
  return brookhavenFiles == 3 &&
         host.Ask(ImportCaption, "Load entire contents of PDB file?", false) == TAnswer::No;
}

bool TProtin::ImportPdb(TAtoms& atoms, THost& host, const TPdbOptionsDialog& dialog) {
  Failed = Cancelled = false;
  const int s = atoms.AtomCount;
  if (Import(atoms, host, dialog)) return true;
  atoms.AtomCount = s;
  return false;
}

bool TProtin::Choose(THost& host, const TPdbOptionsDialog& dialog) {
  if (Tables.IsNucleic) host.ShowMessage(ImportCaption, NucleicNote, TMsgIcon::Information);
  if (!dialog(*this)) {
    Cancelled = true;
    return false;
  }
  // A nucleic acid comes in whole; the dialog chose its hetero groups and output only.
  if (Tables.IsNucleic) SelectAllChains();
  return true;
}

bool TProtin::Import(TAtoms& atoms, THost& host, const TPdbOptionsDialog& dialog) {
  auto fail = [&](const std::string& why) {
    Failed = true;
    host.ShowMessage(ImportCaption, fmt::format("{}\r{}", ConvertError, why), TMsgIcon::Error);
    return false;
  };
  std::string why;
  if (!ReadStructureFile(PdbFileName, Entry, why)) return fail(why);
  if (!Scan()) return fail(fmt::format("{}: a SEQRES record has no readable residue count.", PdbFileName));

  if (!dialog)
    SelectEverything();
  else if (!Choose(host, dialog))
    return false;
  const int s = atoms.AtomCount;
  if (Convert(atoms) == 0) {
    Failed = true;
    std::string why =
        SkippedRecords > 0 ? fmt::format("None of the atom records of {} could be read.", PdbFileName)
        : !Entry.Atoms.empty()
            ? std::string(NoUsableData)
            : fmt::format("No atom records (ATOM or HETATM) were found in {}: it may not be a PDB file.",
                          PdbFileName);
    host.ShowMessage(ImportCaption, why, TMsgIcon::Error);
    return false;
  }
  if (!OutputName.empty()) {
    // A name chosen in the dialog must not put the model over the PDB file it came from.
    std::error_code same;
    if (std::filesystem::equivalent(OutputName, PdbFileName, same))
      return fail(fmt::format("{} is the PDB file itself: the model needs a file of its own.", OutputName));
    if (int error = WriteFileSafely(OutputName, MolTextFrom(atoms, s + 1)))
      return fail(fmt::format("{} could not be written: {}.", OutputName, IOErrorText(error)));
  }

  // The remarks go beside the PDB file, never through a link planted there.
  if (WriteRemarks) {
    const std::string remarks = RemarksFileName(PdbFileName);
    if (int error = WriteFileSafely(remarks, Entry.Remarks, TLinkRule::Refuse))
      host.SetStatusText(
          fmt::format("The remarks were not written to {} ({}).", remarks, IOErrorText(error)));
  }
  if (SkippedRecords > 0)
    host.ShowMessage(ImportCaption,
                     fmt::format("{} atom record(s) of {} had unreadable coordinates and were left out.",
                                 SkippedRecords, PdbFileName),
                     TMsgIcon::Warning);
  if (Tables.Overflow.Any()) host.ShowMessage(ImportCaption, Tables.Overflow.Describe(), TMsgIcon::Warning);
  return true;
}
