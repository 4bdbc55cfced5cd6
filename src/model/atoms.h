#pragma once
// The atom and bond store: two growable arrays of fixed-size records, numbered from 1.
// Deleted items keep their slots; every sweep that ignores them tests Flags < 64.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/shortstr.h"
#include "model/vec3.h"

class THost;
struct TFigData;

// Flag bits shared by atom and bond records.
enum TAtomFlags : std::uint8_t {
  afMark = 1,             // transient work mark; users clear it on all atoms first
  afLocked = 2,           // not moved by the atom and fragment move tools
  afExcluded = 4,         // left out of saved files and of picking
  afHidden = 8,           // hidden from view; a bond is hidden with either of its atoms
  afSelected = 16,        // selected
  afRibbon = 32,          // part of a residue drawn as a ribbon
  afDeletedEarlier = 64,  // deleted before the latest editing step
  afDeleted = 128,        // deleted in the latest editing step
};

// Items whose flags reach this value carry a deleted bit.
constexpr std::uint8_t afAnyDeleted = afDeletedEarlier | afDeleted;
// Exclude masks: skipped after edits (deleted, hidden, locked) ...
constexpr std::uint8_t ExcludeAfterEdit = afDeleted | afDeletedEarlier | afHidden | afLocked;  // 202
// ... and for saving, picking and calculations (deleted, hidden, excluded).
constexpr std::uint8_t ExcludeForSave = afDeleted | afDeletedEarlier | afHidden | afExcluded;  // 204

inline bool IsDeleted(std::uint8_t flags) { return flags >= afDeletedEarlier; }

// Where an atom stands in a PDB or mmCIF entry it was imported from, so that a PDB or mmCIF
// file written from the model names it as the entry did. An empty residue name: no label.
struct TPdbLabel {
  TShortStr<4> Name;         // the atom's whole name, "CA", "HG21"
  TShortStr<5> ResidueName;  // "ALA", "HOH"
  TShortStr<4> Chain;        // the chain's name (the author's)
  char InsertionCode;        // ' ' or 0 when none
  bool Hetero;               // a hetero group's atom (HETATM)
  int ResidueNumber;         // the residue's number in the entry

  bool Empty() const { return ResidueName.Empty(); }
  friend bool operator==(const TPdbLabel& a, const TPdbLabel& b) {
    return a.Name == b.Name && a.ResidueName == b.ResidueName && a.Chain == b.Chain &&
           a.InsertionCode == b.InsertionCode && a.Hetero == b.Hetero && a.ResidueNumber == b.ResidueNumber;
  }
};

struct TAtomRec {
  double X, Y, Z;         // angstrom
  double Charge;          // electrons; 0 when unknown
  int SeqNumber;          // number as read from a file, or the atom's own index
  int DrawIndex;          // slot k: the atom drawn k-th after SortDrawOrder
  std::uint8_t Element;   // atomic number 1..100; 100 = unknown element
  std::uint8_t Flags;     // TAtomFlags
  std::int8_t AtomType;   // force-field type; 0 untyped, 99 untypable; sign = double-bond pattern
  TShortStr<4> AtomName;  // for example a protein atom name; new atoms get four blanks
  char ResidueCode;       // 'A'..'Z', or ' ' outside any residue
  int ResidueNumber;      // 0 outside any residue
  TPdbLabel Label;
};

struct TBondRec {
  int Atom1, Atom2;    // atom numbers, in no particular order
  std::uint8_t Flags;  // TAtomFlags
  int Order;           // 0 automatic, 1 forced single, 2 forced double, 3 triple
};

class TAtoms {
 public:
  // fig: the element, residue and type tables the atoms' numbers refer to; the program's
  // own, which outlive every model.
  explicit TAtoms(const TFigData& fig) : FigTables(&fig) {}
  virtual ~TAtoms() = default;
  TAtoms(const TAtoms&) = delete;
  TAtoms& operator=(const TAtoms&) = delete;

  const TFigData& Fig() const { return *FigTables; }

  // The title and data items (name, value) of the SD record the atoms were read from,
  // which an SD file written from them carries again; empty otherwise.
  std::string Title;
  std::vector<std::pair<std::string, std::string>> DataItems;

  // Bounding box of the atoms added by the most recent file load.
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, MinZ = 0, MaxZ = 0;
  // Sets that box to the atoms from..AtomCount (empty, from +1e20 to -1e20, when none).
  void SetLoadedBox(int from);
  // Records 1..AtomCapacity and 1..BondCapacity; slot 0 is unused.
  std::vector<TAtomRec> Atoms;
  std::vector<TBondRec> Bonds;
  int AtomCount = 0;
  int BondCount = 0;
  int AtomCapacity = 0;
  int BondCapacity = 0;

  // Every capacity change goes through these, so that derived documents can resize
  // their own per-atom records alongside. Records below n are kept, new ones are zeroed.
  virtual void SetAtomCapacity(int n);
  virtual void SetBondCapacity(int n);
  // Grow to at least n records (never shrinks).
  void EnsureAtomCapacity(int n) {
    if (n > AtomCapacity) SetAtomCapacity(n);
  }
  void EnsureBondCapacity(int n) {
    if (n > BondCapacity) SetBondCapacity(n);
  }

  void Clear();
  // Appends every atom sharing a bit with mask, and the bonds between them, to dest.
  void CopyFlaggedTo(TAtoms& dest, int mask) const;
  void SetFlags(std::uint8_t mask);
  void ClearFlags(std::uint8_t mask);
  int CountFlagged(std::uint8_t mask) const;
  // Sorts DrawIndex slots lo..hi by the Z of the atom each names, smallest Z first.
  void SortDrawOrder(int lo, int hi);

  // Appends a zeroed atom record (name four blanks, DrawIndex and SeqNumber its own
  // number) and returns its number.
  int AppendAtom();
  // Appends a bond with flags 0 and returns its number.
  int AppendBond(int atom1, int atom2, int order);
  // Puts the atoms in a new order: order[k] (k from 1; order[0] unused) is the number of
  // the atom that becomes atom k, each atom once. Bonds keep their atoms, and the draw
  // order starts afresh.
  void ReorderAtoms(const std::vector<int>& order);

  TVec3 Position(int i) const { return {Atoms[i].X, Atoms[i].Y, Atoms[i].Z}; }
  void SetPosition(int i, const TVec3& p) {
    Atoms[i].X = p.X;
    Atoms[i].Y = p.Y;
    Atoms[i].Z = p.Z;
  }

  // Geometry; the atom numbers are not checked.
  double Distance(int i, int j) const;
  double BondLength(int b) const;
  double Angle(int i, int j, int k) const;           // degrees, 0..180
  double Torsion(int a, int b, int c, int d) const;  // degrees, -180..180
  int EffectiveBondOrder(int b) const;               // 1, 2 or 3
 protected:
  // After ReorderAtoms: newNumber[old] is each atom's new number. Derived documents
  // renumber what they keep by atom number.
  virtual void AtomsRenumbered(const std::vector<int>& newNumber) { (void)newNumber; }

 private:
  const TFigData* FigTables;
};
