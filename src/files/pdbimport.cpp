#include "files/pdbimport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <fmt/core.h>

#include "base/host.h"
#include "base/ioerror.h"
#include "base/safewrite.h"
#include "base/textbuilder.h"
#include "base/textreader.h"
#include "files/cifimport.h"
#include "files/molfile.h"

namespace {

constexpr std::size_t MaxLineLength = 80;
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

// Columns col..col+width-1 (1-based) of a line, padded with blanks where the line is short,
// so that fixed fields always have their width.
std::string Field(std::string_view line, std::size_t col, std::size_t width) {
  std::string f(width, ' ');
  if (col - 1 < line.size()) {
    std::string_view part = line.substr(col - 1, width);
    f.replace(0, part.size(), part);
  }
  return f;
}

char Column(std::string_view line, std::size_t col) { return col - 1 < line.size() ? line[col - 1] : ' '; }

bool IsRecord(std::string_view line, std::string_view type) { return Field(line, 1, 6) == type; }

// The lines of a file, each cut to 80 characters as the import reads them.
class TLines {
 public:
  explicit TLines(std::string_view text) : Text(text) {}
  bool Next(std::string_view& line) {
    if (Pos >= Text.size()) return false;
    std::size_t end = Text.find_first_of("\r\n", Pos);
    if (end == std::string_view::npos) end = Text.size();
    line = Text.substr(Pos, std::min(end - Pos, MaxLineLength));
    Pos = end;
    if (Pos < Text.size() && Text[Pos] == '\r') ++Pos;
    if (Pos < Text.size() && Text[Pos] == '\n') ++Pos;
    return true;
  }
  std::size_t Position() const { return Pos; }
  void Seek(std::size_t p) { Pos = p; }

 private:
  std::string_view Text;
  std::size_t Pos = 0;
};

// Watches for the end of the first model of an entry: its ENDMDL record, or the MODEL
// record of the second model where ENDMDL is missing.
class TFirstModel {
 public:
  bool EndsAt(std::string_view line) {
    if (IsRecord(line, "ENDMDL")) Done = true;
    if (IsRecord(line, "MODEL ")) {
      if (SeenModel) Done = true;
      SeenModel = true;
    }
    return Done;
  }
  bool Ended() const { return Done; }

 private:
  bool SeenModel = false, Done = false;
};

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

void AddHetGroup(TPdbTables& t, const std::string& id, const std::string& description) {
  auto& groups = t.HetGroups.Items;
  if (std::none_of(groups.begin(), groups.end(), [&](const THetGroup& g) { return g.Id == id; }))
    AddCounted(t.HetGroups, THetGroup{id, description, false}, t.Overflow.HetGroups);
}

// A HETATM record whose group has no HET record (common in files written by programs)
// still gets its group, so that importing everything takes the ligand too. Water gets
// none: it is imported only where a HET record names it.
void NoteHetGroup(TPdbTables& t, std::string_view line) {
  std::string name = Field(line, 18, 3);
  if (name != "HOH" && name != "DOD") AddHetGroup(t, name, "(no HET record)");
}

// Most entries leave the description of a HET record blank and name the group in its
// HETNAM records (columns 12-14 the group, 16-70 the name, continued on lines numbered in
// columns 9-10): that name describes a group without a description of its own.
void NameHetGroup(TPdbTables& t, std::string_view line, std::string& namedGroup) {
  const std::string id = Field(line, 12, 3);
  const std::string text(Trim(Field(line, 16, 55)));
  const bool continued = !Trim(Field(line, 9, 2)).empty();
  for (THetGroup& g : t.HetGroups.Items) {
    if (g.Id != id) continue;
    if (continued && namedGroup == id) {
      if (!g.Description.empty() && g.Description.back() != '-') g.Description += ' ';
      g.Description += text;
    } else if (!continued && Trim(g.Description).empty()) {
      g.Description = text;
      namedGroup = id;
    }
    return;
  }
}

// Text continued over several records (COMPND, TITLE): each line's columns 11-80 joined
// by a blank, or directly after a line that ends in a hyphen.
void AppendContinued(std::string& text, std::string_view line) {
  const std::string_view part = Trim(line.substr(std::min<std::size_t>(10, line.size())));
  if (part.empty()) return;
  if (!text.empty() && text.back() != '-') text += ' ';
  text += part;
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

// The element symbol of the element column (77-78), "" when it is blank or not letters.
std::string ElementColumn(std::string_view record) {
  std::string e(Trim(Field(record, 77, 2)));
  if (e.empty() ||
      !std::all_of(e.begin(), e.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return {};
  for (std::size_t i = 1; i < e.size(); ++i) e[i] = static_cast<char>(std::tolower(e[i]));
  e[0] = static_cast<char>(std::toupper(e[0]));
  return e;
}

// The first letter of the atom name (13-16) after blanks and digits, "" when none.
std::string FirstLetterOfName(std::string_view record) {
  for (char c : Field(record, 13, 4)) {
    if (c == ' ' || std::isdigit(static_cast<unsigned char>(c))) continue;
    if (std::isalpha(static_cast<unsigned char>(c)))
      return std::string(1, static_cast<char>(std::toupper(c)));
    break;
  }
  return {};
}

}  // namespace

TPdbAtomName SplitAtomName(std::string_view record) {
  std::string part = Field(record, 13, 2), rest = Field(record, 15, 2);
  const bool letterSecond = std::isalpha(static_cast<unsigned char>(part[1]));
  if (std::isdigit(static_cast<unsigned char>(part[0])))
    part[0] = ' ';
  else if (part[0] != ' ' && part[1] >= 'A' && part[1] <= 'Z')
    part[1] = static_cast<char>(part[1] + 32);
  // The element column, where present, names the element. Without it, the names of
  // standard residues give it by their first letter (simulation packages write "CA  " for
  // an alpha carbon and "HG11" for a hydrogen, which the column rule reads as calcium and
  // mercury); and a letter followed by a digit ("C1" of a ligand) is a one-letter element.
  // Hetero groups otherwise keep the column rule, so that "ZN" and "CA" ions stay metals.
  std::string symbol = ElementColumn(record);
  if (symbol.empty() && IsStandardResidue(Field(record, 18, 3))) symbol = FirstLetterOfName(record);
  if (symbol.empty() && part[0] != ' ' && !letterSecond && part[1] != ' ') symbol = part.substr(0, 1);
  if (symbol.empty()) return {part, rest};
  std::string_view current = std::string_view(part).substr(part[0] == ' ' ? 1 : 0);
  if (current.size() == symbol.size() &&
      std::equal(current.begin(), current.end(), symbol.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      }))
    return {part, rest};
  if (symbol.size() == 1) {
    // A one-letter element in column 13 starts a four-character name.
    if (Column(record, 13) == symbol[0]) rest = Field(record, 14, 2);
    return {" " + symbol, rest};
  }
  return {symbol, rest};
}

std::string AtomTypeRecord(std::string_view name, char code, bool nucleic) {
  if (name.size() < 4) return {};
  const char element = name[1];
  const std::string_view branch = name.substr(2, 2);
  auto in = [code](std::string_view codes) { return codes.find(code) != std::string_view::npos; };
  if (nucleic) {
    switch (element) {
      case 'C':
        return "T 1;";
      case 'O':
        return "T 11;";
      case 'N':
        return "T 9;";
      case 'P':
        return "T 14;";
      default:
        return {};
    }
  }
  if (name == " N  ") return "T 9;";
  if (name == " CA " || name == " CB ") return "T 1;";
  if (name == " C  ") return "T 2;";
  if (name == " O  ") return "T 11;";
  if (element == 'C') {
    if (branch == "G ") return in("NWDH") ? "T 2;" : in("FY") ? "T 3;" : "T 1;";
    if (branch == "D ") return in("QE") ? "T 2;" : "T 1;";
    if (branch == "D1") return in("W") ? "T 2;" : in("FY") ? "T 3;" : "T 1;";
    if (branch == "D2") return in("L") ? "T 1;" : in("H") ? "T 2;" : "T 3;";
    if (branch == "E1") return in("H") ? "T 2;" : "T 3;";
    if (branch == "Z ") return in("R") ? "T 2;" : "T 3;";
    if (branch == "E " || branch == "G1" || branch == "G2") return "T 1;";
    return "T 3;";
  }
  if (element == 'O') return (branch == "D1" || branch == "E1") ? "T 11;" : "T 10;";
  if (element == 'N')
    return ((branch == "E1" && code == 'H') || (branch == "H1" && code == 'R')) ? "T 8;" : "T 9;";
  if (element == 'S') return "T 13;";
  return {};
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

bool TProtin::Scan(std::string_view text) {
  Tables = TPdbTables{};
  RemarksText.clear();
  TPdbTables& t = Tables;
  TLines lines(text);
  std::string_view line;
  int atomChain = 1;            // chains of ATOM records, delimited by TER
  int previousSeqId = -1;       // chain identifier of the previous SEQRES line; -1 before any
  bool firstModelDone = false;  // only the first model of a multi-model entry is imported
  std::string namedGroup;       // the hetero group the last HETNAM record named
  std::string compound, title;  // the text of the COMPND and TITLE records

  TFirstModel model;
  while (lines.Next(line)) {
    const std::string type = Field(line, 1, 6);
    if (model.EndsAt(line)) firstModelDone = true;
    if (firstModelDone && (type == "ATOM  " || type == "HETATM" || type == "TER   ")) continue;

    if (type == "ATOM  ") {
      // Chains past the table keep no residue list; their atoms are converted all the same
      // when there are no SEQRES chains, and belong to no SEQRES chain otherwise.
      TPdbChain* chain = atomChain <= MaxPdbChains ? &t.Chains[atomChain - 1] : nullptr;
      std::string previousId;
      bool first = true;
      for (bool more = true; more;) {
        if (IsRecord(line, "HETATM")) NoteHetGroup(t, line);
        if (IsRecord(line, "ATOM  ")) {
          std::string id = Field(line, 24, 4);
          if (chain) {
            ++chain->ChainAtomCount;
            if (first || id != previousId) {
              AddCounted(chain->AtomResidueIds, id, t.Overflow.AtomResidueIds);
              chain->AtomResidueNames.Add(Field(line, 18, 3));
            }
          }
          if (IsNucleicResidue(Field(line, 18, 3))) t.IsNucleic = true;
          previousId = id;
          first = false;
        }
        more = lines.Next(line) && !IsRecord(line, "TER   ") && !model.EndsAt(line);
      }
      ++atomChain;
      if (model.Ended()) firstModelDone = true;
      continue;
    }
    if (type == "HEADER" || type == "COMPND" || type == "REMARK" || type == "OBSLTE" || type == "JRNL  " ||
        type == "SOURCE" || type == "AUTHOR" || type == "REVDAT" || type == "SPRSDE") {
      std::string remark(line.substr(std::min<std::size_t>(10, line.size()), 60));
      RemarksText += remark + "\n";
      if (type == "COMPND") {
        t.CompoundLine = remark;
        AppendContinued(compound, line);
      }
    } else if (type == "TITLE ") {
      AppendContinued(title, line);
    } else if (type == "SEQRES") {
      char id = Column(line, 12);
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
      for (std::size_t col = 20; col <= 68; col += 4) {
        std::string name = Field(line, col, 3);
        if (name == "   ") break;
        AddCounted(chain.SeqResidues, name, t.Overflow.SeqResidues);
      }
      if (chain.SeqResidues.Count() == 1) {
        int count = 0;
        if (!ParseInt(Field(line, 14, 4), count)) return false;
        const std::string name = chain.SeqResidues.Items[0];
        for (int k = 1; k < count; ++k) AddCounted(chain.SeqResidues, name, t.Overflow.SeqResidues);
      }
    } else if (type == "SSBOND") {
      TResidueRange pair{Field(line, 19, 4), Field(line, 33, 4)};
      ForMatchingChains(t, Column(line, 16),
                        [&](TPdbChain& c) { AddCounted(c.SSBonds, pair, t.Overflow.SSBonds); });
    } else if (type == "HELIX ") {
      TResidueRange helix{Field(line, 23, 4), Field(line, 35, 4)};
      ForMatchingChains(t, Column(line, 20),
                        [&](TPdbChain& c) { AddCounted(c.Helices, helix, t.Overflow.Helices); });
    } else if (type == "SHEET ") {
      int strands = 0;
      if (!ParseInt(Field(line, 15, 2), strands)) return false;
      TPdbSheet sheet;
      sheet.Strands.Add({Field(line, 24, 4), Field(line, 35, 4)});
      // The further strands are the next non-empty lines; a line that is no SHEET record
      // is left for the scan rather than swallowed by a wrong count.
      for (int k = 1; k < strands; ++k) {
        std::size_t at = lines.Position();
        std::string_view next;
        bool found = false;
        while (lines.Next(next))
          if (!Trim(next).empty()) {
            found = true;
            break;
          }
        if (!found || !IsRecord(next, "SHEET ")) {
          lines.Seek(at);
          break;
        }
        AddCounted(sheet.Strands, TStrand{Field(next, 24, 4), Field(next, 35, 4)}, t.Overflow.Strands);
      }
      ForMatchingChains(t, Column(line, 22),
                        [&](TPdbChain& c) { AddCounted(c.ChainSheets, sheet, t.Overflow.Sheets); });
    } else if (type == "HET   ") {
      AddHetGroup(t, Field(line, 8, 3), Field(line, 31, 40));
    } else if (type == "HETNAM") {
      NameHetGroup(t, line, namedGroup);
    } else if (type == "HETATM") {
      if (!IsWaterOrCap(Field(line, 18, 3))) ++t.HetAtomCount;
      NoteHetGroup(t, line);
    }
  }
  t.StructureName = NameOfStructure(compound, title);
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

// An accepted record and the residue number it gets.
struct TAcceptedAtom {
  std::string_view Line;
  int ResidueNumber;
  double X = 0, Y = 0, Z = 0;
};

// Counts residues by changes of the residue identifier (columns 24-27).
struct TResidueCounter {
  int Counter = 0;
  std::string Previous;
  bool Started = false;
  int Next(std::string_view line) {
    std::string id = Field(line, 24, 4);
    if (!Started || id != Previous) ++Counter;
    Previous = id;
    Started = true;
    return Counter;
  }
};

// The blocks of ATOM records, each from an ATOM line to its TER line, in the first model.
std::vector<std::vector<std::string_view>> AtomBlocks(std::string_view text) {
  std::vector<std::vector<std::string_view>> blocks;
  TLines lines(text);
  std::string_view line;
  bool inBlock = false;
  TFirstModel model;
  while (lines.Next(line)) {
    if (model.EndsAt(line)) break;
    if (IsRecord(line, "TER   ")) {
      inBlock = false;
    } else if (IsRecord(line, "ATOM  ")) {
      if (!inBlock) blocks.emplace_back();
      inBlock = true;
      blocks.back().push_back(line);
    }
  }
  return blocks;
}

// A coordinate field (eight columns). Exponents can make eight columns say 5E+99, which
// no structure holds and the model file could not keep: such a value is unreadable.
bool ReadCoordinate(std::string_view line, std::size_t col, double& value) {
  constexpr double Largest = 1.0e9;
  return ParseReal(Field(line, col, 8), value) && value > -Largest && value < Largest;
}

bool InSegments(const TPdbChain& chain, int residue) {
  return std::any_of(chain.Segments.Items.begin(), chain.Segments.Items.end(),
                     [residue](const TSegment& s) { return residue >= s.First && residue <= s.Last; });
}

bool AcceptedByMode(const TPdbChain& chain, std::string_view line, bool nucleic) {
  if (chain.ChainMode != cmBackbone || nucleic) return true;
  TPdbAtomName n = SplitAtomName(line);
  if ((n.NameRest[0] == 'A' || n.NameRest[0] == ' ') && n.ElementPart[1] != 'O') return true;
  int position = ResidueCodePosition(Field(line, 18, 3));
  return position >= 0 && (chain.ResidueTypeSet >> position & 1u);
}

}  // namespace

void TProtin::Convert(std::string_view text, std::string& molText, int& atomCount) {
  std::vector<TAcceptedAtom> accepted;
  TResidueCounter residues;
  const auto blocks = AtomBlocks(text);
  if (Tables.SeqChainCount == 0) {
    for (const auto& block : blocks)
      for (std::string_view line : block) accepted.push_back({line, residues.Next(line)});
  } else {
    for (int k = 1; k <= std::min(Tables.SeqChainCount, MaxPdbChains); ++k) {
      TPdbChain& chain = Tables.Chains[k - 1];
      std::sort(chain.Segments.Items.begin(), chain.Segments.Items.end(),
                [](const TSegment& a, const TSegment& b) { return a.First < b.First; });
      residues.Counter = 0;
      residues.Started = false;
      if (static_cast<std::size_t>(k) > blocks.size() || chain.Segments.Count() == 0) continue;
      for (std::string_view line : blocks[k - 1]) {
        int number = residues.Next(line);
        if (InSegments(chain, number) && AcceptedByMode(chain, line, Tables.IsNucleic))
          accepted.push_back({line, number});
      }
    }
  }
  // Hetero atoms of the selected groups, in file order, from the first model.
  TLines lines(text);
  std::string_view line;
  TFirstModel model;
  while (lines.Next(line) && !model.EndsAt(line)) {
    if (!IsRecord(line, "HETATM")) continue;
    std::string name = Field(line, 18, 3);
    const auto& groups = Tables.HetGroups.Items;
    if (std::any_of(groups.begin(), groups.end(),
                    [&](const THetGroup& g) { return g.Selected && g.Id == name; }))
      accepted.push_back({line, residues.Next(line)});
  }

  // A record with an unreadable coordinate is left out and counted; the rest of the entry
  // still comes in.
  SkippedRecords = 0;
  std::erase_if(accepted, [&](TAcceptedAtom& a) {
    const bool readable =
        ReadCoordinate(a.Line, 31, a.X) && ReadCoordinate(a.Line, 39, a.Y) && ReadCoordinate(a.Line, 47, a.Z);
    if (!readable) ++SkippedRecords;
    return !readable;
  });

  atomCount = static_cast<int>(accepted.size());
  const int width = AtomNumberWidth(atomCount);
  TTextBuilder out;
  out.Reserve(accepted.size() * 72 + 128);
  out.Blanks(38);
  for (int k = 0; k < 3; ++k) out.Fixed(1.0, 3, 8);
  out.Text("\r\n");
  out.Blanks(21);
  for (int k = 0; k < 3; ++k) out.Fixed(90.0, 3, 8);
  out.Text("\r\n");
  out.Int(atomCount, 4);
  out.Text("\r\n\r\n");
  long long limit = 1;
  for (int k = 0; k < width; ++k) limit *= 10;
  int sequence = 0;
  for (const TAcceptedAtom& a : accepted) {
    ++sequence;
    // The serial where it is a number that fits its field; else the atom's place in the
    // file (serials in base 36 or beyond the field would break the columns).
    int serial = 0;
    if (!ParseInt(Field(a.Line, 7, 5), serial) || serial < 0 || serial >= limit) serial = sequence;
    const TPdbAtomName name = SplitAtomName(a.Line);
    const std::string residueName = Field(a.Line, 18, 3);
    const char code = ResidueCode(residueName);
    out.Int(serial, width);
    out.Text(name.ElementPart);
    out.Text(name.NameRest);
    out.Text("  ");
    out.Fixed(a.X, 5, 10);
    out.Fixed(a.Y, 5, 10, true);
    out.Fixed(a.Z, 5, 10, true);
    out.Text(" ;P ");
    if (code != '#') {
      out.Char(code);
      out.Char(' ');
      out.Int(a.ResidueNumber, 4);
      out.Char(';');
    } else {
      out.Text(residueName);
      out.Char(' ');
      out.Int(a.ResidueNumber, 4);
      out.Text("; ");
    }
    out.Text(AtomTypeRecord(name.ElementPart + name.NameRest, code, Tables.IsNucleic));
    out.Text("\r\n");
  }
  molText = std::move(out.Str());
}

// ---------------------------------------------------------------------------------------
// The whole import

namespace {

bool HasAtomRecords(std::string_view text) {
  TLines lines(text);
  std::string_view line;
  while (lines.Next(line))
    if (IsRecord(line, "ATOM  ") || IsRecord(line, "HETATM")) return true;
  return false;
}

}  // namespace

bool PdbDialogWanted(int brookhavenFiles, THost& host) {
  if (brookhavenFiles == 2) return true;
  return brookhavenFiles == 3 &&
         host.Ask(ImportCaption, "Load entire contents of PDB file?", false) == TAnswer::No;
}

bool TProtin::ImportPdb(THost& host, const TPdbOptionsDialog& dialog) {
  Failed = Cancelled = false;
  MolText.clear();
  if (Import(host, dialog)) return true;
  MolText.clear();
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

bool TProtin::Import(THost& host, const TPdbOptionsDialog& dialog) {
  auto fail = [&](const std::string& why) {
    Failed = true;
    host.ShowMessage(ImportCaption, fmt::format("{}\r{}", ConvertError, why), TMsgIcon::Error);
    return false;
  };
  TTextReader reader;
  std::string why;
  if (!ReadPdbText(PdbFileName, reader, why)) return fail(why);  // PDB text, also of mmCIF files
  const std::string_view text = reader.Text();
  if (!Scan(text))
    return fail(fmt::format("{}: a SEQRES or SHEET record has no readable count.", PdbFileName));

  if (!dialog)
    SelectEverything();
  else if (!Choose(host, dialog))
    return false;
  int atoms = 0;
  Convert(text, MolText, atoms);
  if (atoms == 0) {
    Failed = true;
    std::string why =
        SkippedRecords > 0 ? fmt::format("None of the atom records of {} could be read.", PdbFileName)
        : HasAtomRecords(text)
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
    if (int error = WriteFileSafely(OutputName, MolText))
      return fail(fmt::format("{} could not be written: {}.", OutputName, IOErrorText(error)));
  }

  // The remarks go beside the PDB file, never through a link planted there.
  if (WriteRemarks) {
    const std::string remarks = RemarksFileName(PdbFileName);
    if (int error = WriteFileSafely(remarks, RemarksText, TLinkRule::Refuse))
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
