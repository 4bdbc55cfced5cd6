#pragma once
// PDB ("Brookhaven") import: a PDB or mmCIF file is read into an entry in memory
// (pdbentry.h), a scan collects its chains, secondary structure and hetero groups into the
// import tables, and a conversion appends the chosen atoms to a model's atom store, with
// one-letter residue codes and force-field atom types. A model file is written only where
// the user names one. The PDB header text goes to a remarks file beside the PDB file.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/pdbentry.h"

class TAtoms;
class THost;

// A list with a fixed capacity, as the import tables have; Add refuses what does not fit.
template <typename T, std::size_t Capacity>
struct TBoundedList {
  std::vector<T> Items;
  bool Add(const T& item) {
    if (Items.size() >= Capacity) return false;
    Items.push_back(item);
    return true;
  }
  std::size_t Count() const { return Items.size(); }
  static constexpr std::size_t Limit = Capacity;
};

constexpr int MaxPdbChains = 7;
constexpr int MaxChainResidues = 800;
constexpr int MaxHelices = 24;
constexpr int MaxSheets = 15;
constexpr int MaxStrands = 5;
constexpr int MaxSSBonds = 15;
constexpr int MaxSegments = 60;
constexpr int MaxHetGroups = 20;

struct TPdbSheet {
  TBoundedList<TStrand, MaxStrands> Strands;
};

struct TSegment {
  int First, Last;  // residue numbers, inclusive
};

enum TChainMode { cmAllAtoms = 1, cmBackbone = 2 };

struct TPdbChain {
  char ChainId = ' ';
  int ChainAtomCount = 0;
  TBoundedList<std::string, MaxChainResidues> SeqResidues;  // three-letter names from SEQRES
  TBoundedList<TResidueId, MaxChainResidues> AtomResidueIds;
  TBoundedList<std::string, MaxChainResidues> AtomResidueNames;  // the name of each of those
  TBoundedList<TResidueRange, MaxHelices> Helices;
  TBoundedList<TPdbSheet, MaxSheets> ChainSheets;
  TBoundedList<TResidueRange, MaxSSBonds> SSBonds;
  TBoundedList<TSegment, MaxSegments> Segments;
  int ChainMode = cmAllAtoms;
  std::uint32_t ResidueTypeSet = 0;  // bit i: residue code position i is taken whole
};

// What did not fit the tables, counted so the user can be told once.
struct TPdbOverflow {
  int Chains = 0, SeqResidues = 0, AtomResidueIds = 0, Helices = 0, Sheets = 0, Strands = 0, SSBonds = 0,
      HetGroups = 0;
  bool Any() const {
    return Chains + SeqResidues + AtomResidueIds + Helices + Sheets + Strands + SSBonds + HetGroups > 0;
  }
  std::string Describe() const;
};

struct TPdbTables {
  std::array<TPdbChain, MaxPdbChains> Chains;  // chain k is Chains[k - 1]
  int SeqChainCount = 0;
  TBoundedList<THetGroup, MaxHetGroups> HetGroups;
  int HetAtomCount = 0;
  bool AnyHetSelected = false;
  bool IsNucleic = false;
  std::string CompoundLine;   // the last COMPND record's text
  std::string StructureName;  // the first molecule's name from COMPND, else the TITLE
  TPdbOverflow Overflow;
};

// The 21 residues with a one-letter code; position -1 and code '#' for any other name.
int ResidueCodePosition(std::string_view residueName);
char ResidueCode(std::string_view residueName);
bool IsNucleicResidue(std::string_view residueName);

// The first two characters of an atom name as the .mol symbol field: a leading digit
// becomes a blank, a leading blank stays, otherwise the second letter goes to lower case
// ("FE" -> "Fe"). When the atom's element names a different element, that element wins,
// and a four-character name ("HG21") gives its next two characters.
struct TPdbAtomName {
  std::string ElementPart;  // two characters
  std::string NameRest;     // two characters
};
TPdbAtomName SplitAtomName(const TPdbAtom& atom);

// The force-field type of a protein or nucleic-acid atom from its name (four characters,
// " CA "), its residue's one-letter code ('#' for others) and whether the entry holds
// nucleic acids; 0 when no rule fits. The rules are the energy layer's.
using TResidueTyping = int (*)(std::string_view atomName4, char code, bool nucleic);

class TProtin;

// The import's options dialog: shown over the scanned tables, it stores the user's choices
// in them (chains, hetero groups) and may name OutputName; false when the user cancels.
using TPdbOptionsDialog = std::function<bool(TProtin& import)>;

// Whether the options dialog is shown, by the "Brookhaven files" preference: 1 never,
// 2 always, 3 when the user answers No to "Load entire contents of PDB file?".
bool PdbDialogWanted(int brookhavenFiles, THost& host);

class TProtin {
 public:
  std::string PdbFileName;
  // The .mol file the imported atoms are also written to; empty (the default) writes none.
  std::string OutputName;
  bool Failed = false;
  bool Cancelled = false;  // the options dialog was cancelled: nothing was written
  // Whether the header text goes to the remarks file; commands that only report leave
  // the folder of the PDB file alone.
  bool WriteRemarks = true;
  // Atom records left out of the last conversion because a coordinate was unreadable.
  int SkippedRecords = 0;
  // Gives the converted atoms their types; without it they have none.
  TResidueTyping TypeOf = nullptr;
  TPdbEntry Entry;
  TPdbTables Tables;

  // Scans, takes everything (or what the user chooses in dialog, when one is given), and
  // appends the converted atoms to atoms (no bonds: the caller finds them). Failures end with "Error
  // converting pdb file" and the reason (or a message that the file holds no atoms) through host; the remarks
  // file is written only after a conversion that succeeded. Cancel in the dialog ends the import without a
  // message. Returns success; on failure atoms are as they were.
  bool ImportPdb(TAtoms& atoms, THost& host, const TPdbOptionsDialog& dialog = {});

  // The steps, for tests and the options dialog. Scan fills the tables from Entry; false
  // on a SEQRES record without a readable residue count. Scan(text) first reads PDB text
  // into Entry (false also on a SHEET record without a readable strand count).
  bool Scan();
  bool Scan(std::string_view pdbText);
  void SelectEverything();
  void SelectAllChains();  // every chain whole, all atoms
  // Appends the chosen atoms to atoms, with their bounding box in atoms' MinX..MaxZ, and
  // returns their count; records with an unreadable coordinate are left out and counted in
  // SkippedRecords. A residue outside the one-letter table gives its atoms no residue.
  int Convert(TAtoms& atoms);
  // The header text collected for the remarks file.
  const std::string& Remarks() const { return Entry.Remarks; }

 private:
  bool Import(TAtoms& atoms, THost& host, const TPdbOptionsDialog& dialog);
  bool Choose(THost& host, const TPdbOptionsDialog& dialog);
};

// True for a name ending in ".pdb", ".cif" or ".mmcif", each also with ".gz" (in any
// case): such files go through the import (mmCIF files by way of cifimport.h).
bool IsPdbFileName(const std::string& fileName);
// The caption of a model window showing a fresh import.
inline const char* const PdbTempCaption = "$temp.mol";

// The remarks file of a PDB file: its path with the extension (after any ".gz")
// replaced by ".rem".
std::string RemarksFileName(const std::string& pdbFileName);
