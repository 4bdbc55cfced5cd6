#pragma once
// The force-field parameters of "ENERGY.FIG" (bonds with their charge increments, angles,
// torsions, the van der Waals table) and the rules that find the parameters of a bond,
// angle, torsion or atom pair, with the defaults used when nothing is found.
//
// Units: kcal/mol; angstrom; kcal/mol/angstrom^2 for bonds, kcal/mol/degree^2 for angles;
// charge increments in electrons.

#include <array>
#include <mutex>
#include <string>
#include <vector>

class TAtoms;
class TTextReader;

constexpr int MaxBondEntries = 200, MaxAngleEntries = 400, MaxTorsionEntries = 400;
constexpr int VdwClassCount = 10, NoVdwClass = 99;

// Bond and torsion entries may name, after their numbers, the order of the bond they are
// for: "single", "double" or "triple" (Order 1, 2, 3); 0 = any order. Readers that know no
// orders ignore the word, as they ignore any text after an entry's numbers.
struct TBondEntry {
  int T1, T2;
  float K, R0, Q1, Q2;
  int Order = 0;
};
struct TAngleEntry {
  int TA, TC, TB;
  float K, Theta0;
};
struct TTorsionEntry {
  int TB, TC;
  float V;
  int N;  // positive: V (1 + cos n phi); negative: V (1 - cos |n| phi)
  int Order = 0;
};

struct TForceField {
  std::vector<TBondEntry> Bonds;
  std::vector<TAngleEntry> Angles;
  std::vector<TTorsionEntry> Torsions;
  std::array<float, VdwClassCount + 1> VdwRadius{};                               // 1..10
  std::array<std::array<float, VdwClassCount + 1>, VdwClassCount + 1> VdwWell{};  // symmetric
  int CompleteSections = 0;  // the TEnergySections read whole
};

// What reading the file can end with.
enum TEnergyFileResult {
  efOK = 0,
  efTooManyBonds,     // a bond count above 200
  efTooManyAngles,    // above 400
  efTooManyTorsions,  // above 400
  efReadError,        // a missing number, text where a number belongs, the end of the file
  efOpenError,        // the file cannot be opened
};

// Which sections a client needs; the others are skipped line by line, and a client that
// wants the bonds alone (the charges) stops reading after them.
enum TEnergySections { esBonds = 1, esAngles = 2, esTorsions = 4, esVdw = 8, esAll = 15 };

// Reads the sections asked for; the sections read whole before a failure stay in ff
// (ff.CompleteSections).
TEnergyFileResult ReadEnergyFile(TTextReader& reader, int sections, TForceField& ff);
TEnergyFileResult ReadEnergyFile(const std::string& name, int sections, TForceField& ff);

// The force-field file of a program (or a test): read whole the first time a calculation
// asks for it and then kept, so that a process reads it once however many models it
// calculates. Safe to share between threads.
class TForceFieldFile {
 public:
  explicit TForceFieldFile(std::string fileName) : FileName(std::move(fileName)) {}
  const std::string FileName;
  // The parameters when the sections asked for were read whole, else null: Failure()
  // then says why.
  const TForceField* Parameters(int sections);
  TEnergyFileResult Failure();

 private:
  void Load();
  std::once_flag Loaded;
  TForceField Field;
  TEnergyFileResult Outcome = efOK;
};

struct TBondParameters {
  float K, R0;
  float QAtom1, QAtom2;  // increments for the bond's first and second atom
  bool Known;
};
struct TAngleParameters {
  float K, Theta0;
  bool Known;
};
struct TTorsionParameters {
  float V;
  int N;
  bool Known;
};

// An atom as the look-up sees it: its absolute atom type, and a finer parameter type that
// its surroundings give it (0 for none; see finetypes.h). Entries for the finer type come
// first; without them the atom is looked up by its atom type.
struct TParamKey {
  int Type = 0, Fine = 0;
};

// An angle entry whose end type is 0 stands for any end, after the entries that name the
// ends.
// a, b and c are absolute atom types; order is the bond's effective order (0: unknown).
// Without finer types and order words in the file these are the plain rules: the first
// entry for the types, else the defaults.
TBondParameters BondParameters(const TForceField& ff, TParamKey a, TParamKey b, int order = 0);
TAngleParameters AngleParameters(const TForceField& ff, TParamKey a, TParamKey centre, TParamKey b);
TTorsionParameters TorsionParameters(const TForceField& ff, TParamKey b, TParamKey c, int order = 0);
inline TBondParameters BondParameters(const TForceField& ff, int a, int b) {
  return BondParameters(ff, TParamKey{a}, TParamKey{b});
}
inline TAngleParameters AngleParameters(const TForceField& ff, int a, int centre, int b) {
  return AngleParameters(ff, TParamKey{a}, TParamKey{centre}, TParamKey{b});
}
inline TTorsionParameters TorsionParameters(const TForceField& ff, int b, int c) {
  return TorsionParameters(ff, TParamKey{b}, TParamKey{c});
}
// The ideal angle of a centre type 1..14 when nothing better is known.
float DefaultAngle(int centreType);

// Charges from the bond charge increments: every atom starts at 0 and receives, from each
// live bond with parameters, the increment listed with its type (looked up with the finer
// types and the bond's order). With markedOnly, only the
// atoms carrying afMark start at 0, and only bonds whose first atom carries it count.
// Returns the number of bonds that found no parameters (they add nothing), and lists them in
// unknownBonds when given.
int AssignIncrementCharges(TAtoms& atoms, const TForceField& ff, bool markedOnly = false,
                           std::vector<int>* unknownBonds = nullptr);

// Van der Waals classes of every atom (index 0 unused): by element, and 10 for a hydrogen
// bonded to nitrogen or oxygen; 99 for none.
std::vector<int> VdwClasses(const TAtoms& atoms);
int VdwClassOfElement(int element);
