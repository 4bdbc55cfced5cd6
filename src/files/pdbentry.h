#pragma once
// A structure entry in memory, as the PDB import reads it: the atom records of the first
// model and the header records it uses (sequences, helices, sheets, disulphide bonds,
// hetero groups, names and remarks). A PDB file is read into it by ReadPdbEntry, an mmCIF
// file from gemmi's structure (cifimport.h); the import's scan and conversion read only
// this, so every rule of the import holds alike for both formats.
//
// Fields keep the width of their PDB columns (atom names four characters, residue names
// three, right-aligned), which the import's naming and typing rules are written for.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Residue identifiers are the last three digits of a residue number and its insertion
// code (PDB columns 24-27 of an atom record), kept as text.
using TResidueId = std::string;

struct TResidueRange {
  TResidueId Start, End;
};

struct TStrand {
  TResidueId Start, End;
  int StartPosition = 0, EndPosition = 0;  // in AtomResidueIds, 1-based; set by the dialog
};

struct TPdbAtom {
  bool Hetero = false;  // a HETATM record
  // The run of atom records the atom lies in: a run starts at an ATOM record and ends at
  // TER, so that run k holds chain k's polymer. -1 for an atom outside every run.
  int Run = -1;
  int Serial = -1;          // -1 where the file gives no number
  std::string Name;         // four characters (columns 13-16)
  std::string ResidueName;  // three characters, right-aligned (18-20)
  TResidueId ResidueId;     // four characters (24-27)
  std::string Element;      // two characters, right-aligned (77-78)
  // The residue as the entry names it, kept for the files written from the model: the
  // chain's name (22), the whole residue number (23-26) and the insertion code (27).
  std::string ChainName;
  int SequenceNumber = 0;
  char InsertionCode = ' ';
  double X = 0, Y = 0, Z = 0;
  bool Readable = true;  // all three coordinates could be read
};

// One SEQRES record, or a whole chain's sequence: the chain, the residue count the record
// gives (-1 when unreadable) and the residue names (three characters, right-aligned).
struct TSeqRes {
  char ChainId = ' ';
  int Count = 0;
  std::vector<std::string> Names;
};

struct TChainRange {
  char ChainId = ' ';
  TResidueRange Range;
};

struct TSheetRecord {
  char ChainId = ' ';
  std::vector<TStrand> Strands;
};

struct THetGroup {
  std::string Id;           // three characters
  std::string Description;  // forty characters
  bool Selected = false;
};

struct TPdbEntry {
  std::vector<TPdbAtom> Atoms;  // in file order
  int RunCount = 0;
  std::vector<TSeqRes> SeqRes;
  std::vector<TChainRange> Helices, SSBonds;
  std::vector<TSheetRecord> Sheets;
  std::vector<THetGroup> HetGroups;  // in order of first mention, each once
  std::string Remarks;               // the header text for the remarks file, columns 11-70 a line
  std::string CompoundLine;          // the last COMPND record's text
  std::string Compound, Title;       // the COMPND and TITLE records' text, continued lines joined
};

// Assigns atom records to runs as they come: ATOM starts a run, TER ends it.
class TRunTracker {
 public:
  int Atom(bool hetero) {
    if (!hetero && Current < 0) Current = Count++;
    return Current;
  }
  void Ter() { Current = -1; }
  int Runs() const { return Count; }

 private:
  int Current = -1, Count = 0;
};

// Header records that go to the remarks and name the structure (HEADER, COMPND, TITLE,
// REMARK, SOURCE, ...); other lines are left alone.
void AddHeaderRecord(TPdbEntry& entry, std::string_view line);

// An entry's hetero groups as they are mentioned, each id once.
class THetGroupList {
 public:
  explicit THetGroupList(TPdbEntry& entry) : Entry(entry) {}
  void Add(const std::string& id, const std::string& description);
  THetGroup* Find(const std::string& id);

 private:
  TPdbEntry& Entry;
  std::unordered_map<std::string, std::size_t> Index;
};

// A HETATM record whose group has no HET record (common in files written by programs)
// still gets its group, so that importing everything takes the ligand too. Water gets
// none: it is imported only where a HET record names it.
void NoteHetGroup(THetGroupList& groups, const TPdbAtom& atom);

// An ATOM or HETATM record's fields; Run is left to the caller.
TPdbAtom PdbAtomFromRecord(std::string_view record);

// Reads PDB text (lines of at most 80 characters are read) into entry: the first model's
// atoms and the header records. False when a SHEET record has no readable strand count.
bool ReadPdbEntry(std::string_view text, TPdbEntry& entry);
