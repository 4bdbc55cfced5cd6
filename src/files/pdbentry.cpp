#include "files/pdbentry.h"

#include <algorithm>

#include "base/textreader.h"

namespace {

constexpr std::size_t MaxLineLength = 80;

// Columns col..col+width-1 (1-based) of a line, as far as the line has them.
std::string_view Columns(std::string_view line, std::size_t col, std::size_t width) {
  return col - 1 < line.size() ? line.substr(col - 1, width) : std::string_view();
}

// The same columns into text, padded with blanks where the line is short, so that fixed
// fields always have their width.
void AssignField(std::string& text, std::string_view line, std::size_t col, std::size_t width) {
  text.assign(Columns(line, col, width));
  text.resize(width, ' ');
}

std::string Field(std::string_view line, std::size_t col, std::size_t width) {
  std::string f;
  AssignField(f, line, col, width);
  return f;
}

char Column(std::string_view line, std::size_t col) { return col - 1 < line.size() ? line[col - 1] : ' '; }

// The record type: columns 1-6, padded with blanks ("TER" is "TER   ").
std::string RecordType(std::string_view line) { return Field(line, 1, 6); }

bool IsRecord(std::string_view line, std::string_view type) { return RecordType(line) == type; }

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

 private:
  bool SeenModel = false, Done = false;
};

// Text continued over several records (COMPND, TITLE): each line's columns 11-80 joined
// by a blank, or directly after a line that ends in a hyphen.
void AppendContinued(std::string& text, std::string_view line) {
  const std::string_view part = Trim(line.substr(std::min<std::size_t>(10, line.size())));
  if (part.empty()) return;
  if (!text.empty() && text.back() != '-') text += ' ';
  text += part;
}

// A coordinate field (eight columns). Exponents can make eight columns say 5E+99, which
// no structure holds and the model file could not keep: such a value is unreadable.
bool ReadCoordinate(std::string_view line, std::size_t col, double& value) {
  constexpr double Largest = 1.0e9;
  return ParseReal(Columns(line, col, 8), value) && value > -Largest && value < Largest;
}

// Most entries leave the description of a HET record blank and name the group in its
// HETNAM records (columns 12-14 the group, 16-70 the name, continued on lines numbered in
// columns 9-10): that name describes a group without a description of its own.
void NameHetGroup(THetGroupList& groups, std::string_view line, std::string& namedGroup) {
  const std::string id = Field(line, 12, 3);
  THetGroup* g = groups.Find(id);
  if (!g) return;
  const std::string text(Trim(Field(line, 16, 55)));
  const bool continued = !Trim(Field(line, 9, 2)).empty();
  if (continued && namedGroup == id) {
    if (!g->Description.empty() && g->Description.back() != '-') g->Description += ' ';
    g->Description += text;
  } else if (!continued && Trim(g->Description).empty()) {
    g->Description = text;
    namedGroup = id;
  }
}

// A SHEET record and the strands of the lines after it: the record's count says how many
// lines; a line that is no SHEET record is left for the reader rather than swallowed by a
// wrong count. False when the count cannot be read.
bool ReadSheet(std::string_view line, TLines& lines, TPdbEntry& entry) {
  int strands = 0;
  if (!ParseInt(Field(line, 15, 2), strands)) return false;
  TSheetRecord sheet{Column(line, 22), {{Field(line, 24, 4), Field(line, 35, 4)}}};
  for (int k = 1; k < strands; ++k) {
    const std::size_t at = lines.Position();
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
    sheet.Strands.push_back({Field(next, 24, 4), Field(next, 35, 4)});
  }
  entry.Sheets.push_back(std::move(sheet));
  return true;
}

void ReadSeqRes(std::string_view line, TPdbEntry& entry) {
  TSeqRes seq{Column(line, 12), -1, {}};
  seq.Count = ParseInt(Columns(line, 14, 4), seq.Count) ? std::max(seq.Count, 0) : -1;
  for (std::size_t col = 20; col <= 68; col += 4) {
    std::string name = Field(line, col, 3);
    if (name == "   ") break;
    seq.Names.push_back(std::move(name));
  }
  entry.SeqRes.push_back(std::move(seq));
}

}  // namespace

void AddHeaderRecord(TPdbEntry& entry, std::string_view line) {
  static constexpr std::string_view RemarkTypes[] = {"HEADER", "COMPND", "REMARK", "OBSLTE", "JRNL  ",
                                                     "SOURCE", "AUTHOR", "REVDAT", "SPRSDE"};
  const std::string type = RecordType(line);
  if (std::find(std::begin(RemarkTypes), std::end(RemarkTypes), type) != std::end(RemarkTypes)) {
    std::string remark(line.substr(std::min<std::size_t>(10, line.size()), 60));
    entry.Remarks += remark + "\n";
    if (type == "COMPND") {
      entry.CompoundLine = remark;
      AppendContinued(entry.Compound, line);
    }
  } else if (type == "TITLE ") {
    AppendContinued(entry.Title, line);
  }
}

void THetGroupList::Add(const std::string& id, const std::string& description) {
  if (Index.try_emplace(id, Entry.HetGroups.size()).second)
    Entry.HetGroups.push_back({id, description, false});
}

THetGroup* THetGroupList::Find(const std::string& id) {
  auto at = Index.find(id);
  return at == Index.end() ? nullptr : &Entry.HetGroups[at->second];
}

void NoteHetGroup(THetGroupList& groups, const TPdbAtom& atom) {
  if (atom.Hetero && atom.ResidueName != "HOH" && atom.ResidueName != "DOD")
    groups.Add(atom.ResidueName, "(no HET record)");
}

TPdbAtom PdbAtomFromRecord(std::string_view record) {
  TPdbAtom a;
  a.Hetero = IsRecord(record, "HETATM");
  if (!ParseInt(Columns(record, 7, 5), a.Serial)) a.Serial = -1;
  AssignField(a.Name, record, 13, 4);
  AssignField(a.ResidueName, record, 18, 3);
  AssignField(a.ResidueId, record, 24, 4);
  AssignField(a.Element, record, 77, 2);
  a.ChainName = Trim(Columns(record, 22, 1));
  if (!ParseInt(Columns(record, 23, 4), a.SequenceNumber)) a.SequenceNumber = 0;
  a.InsertionCode = Column(record, 27);
  a.Readable =
      ReadCoordinate(record, 31, a.X) && ReadCoordinate(record, 39, a.Y) && ReadCoordinate(record, 47, a.Z);
  return a;
}

bool ReadPdbEntry(std::string_view text, TPdbEntry& entry) {
  entry = TPdbEntry{};
  entry.Atoms.reserve(text.size() / 81 + 1);  // atom records fill about 81 characters
  THetGroupList groups(entry);
  TLines lines(text);
  std::string_view line;
  TFirstModel model;
  TRunTracker runs;
  bool firstModelDone = false;  // only the first model of a multi-model entry is imported
  std::string namedGroup;       // the hetero group the last HETNAM record named
  while (lines.Next(line)) {
    if (model.EndsAt(line)) firstModelDone = true;
    const std::string type = RecordType(line);
    if (type == "ATOM  " || type == "HETATM") {
      if (firstModelDone) continue;
      TPdbAtom& a = entry.Atoms.emplace_back(PdbAtomFromRecord(line));
      a.Run = runs.Atom(a.Hetero);
      NoteHetGroup(groups, a);
    } else if (type == "TER   ") {
      runs.Ter();
    } else if (type == "SEQRES") {
      ReadSeqRes(line, entry);
    } else if (type == "SSBOND") {
      entry.SSBonds.push_back({Column(line, 16), {Field(line, 19, 4), Field(line, 33, 4)}});
    } else if (type == "HELIX ") {
      entry.Helices.push_back({Column(line, 20), {Field(line, 23, 4), Field(line, 35, 4)}});
    } else if (type == "SHEET ") {
      if (!ReadSheet(line, lines, entry)) return false;
    } else if (type == "HET   ") {
      groups.Add(Field(line, 8, 3), Field(line, 31, 40));
    } else if (type == "HETNAM") {
      NameHetGroup(groups, line, namedGroup);
    } else {
      AddHeaderRecord(entry, line);
    }
  }
  entry.RunCount = runs.Runs();
  return true;
}
