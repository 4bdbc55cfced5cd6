#pragma once
// Element, residue-letter and atom-type data, read once at start-up from "VEXA.FIG" and
// shared read-only by every model afterwards. The program owns one TFigData and hands it
// to each model it makes (TAtoms::Fig); tests read a fresh one.

#include <array>
#include <cstdint>
#include <string>

#include "model/shortstr.h"

class TTextReader;

constexpr int MaxElement = 100;  // 100 is the catch-all "unknown element"
constexpr int MaxAtomType = 29;
constexpr int MaxExtras = 10;

struct TElementRec {
  TShortStr<2> Symbol{"--"};
  int ColourIndex = 1;    // into the model's colour table
  int ElementParam2 = 0;  // stored, not used
  int ElementParam3 = 3;  // stored, not used
  double Radius = 0.2;    // angstrom, never below 0.2
};

struct TResidueRec {
  char Letter = ' ';  // as read: may be lower case
  TShortStr<10> ResidueName;
  int ColourIndex = 1;
  int ResidueParam2 = 0;
  int ResidueParam3 = 3;
};

struct TAtomTypeRec {
  TShortStr<7> TypeName;
  std::uint8_t TypeElement = 1;
  std::uint8_t Valency = 1;
};

enum TExtraKind { ekElement = 1, ekAtomType = 2 };

struct TExtraEntry {
  int Number;
  int Kind;  // TExtraKind
};

// What the periodic table offers besides its grid, in file order.
struct TExtrasList {
  std::array<TExtraEntry, MaxExtras> Items{};
  int Count = 0;
  void Add(int number, int kind) {
    if (Count < MaxExtras) Items[Count++] = {number, kind};
  }
};

// Residue records addressed by their letter, upper or lower case.
struct TResidueTable {
  std::array<TResidueRec, 26> Records;
  TResidueRec& operator[](char letter);
  const TResidueRec& operator[](char letter) const;
  static bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
};

// Everything "VEXA.FIG" holds.
struct TFigData {
  std::array<TElementRec, MaxElement + 1> ElementTable;     // 1..100; 0 unused
  TResidueTable ResidueTable;                               // 'A'..'Z'
  std::array<TAtomTypeRec, MaxAtomType + 1> AtomTypeTable;  // 1..29; 0 unused
  TExtrasList ExtrasList;
  // Drawing radius factors (styles 4 to 6 use B, the others A) and the bond-perception
  // window: a distance d bonds two atoms when Min * (ri + rj) <= d < Max * (ri + rj).
  float RadiusFactorA = 0.25f;
  float RadiusFactorB = 1.0f;
  float BondLengthMinFactor = 0.26f;
  float BondLengthMaxFactor = 0.59f;

  void Reset() { *this = TFigData{}; }
};

// Fills data from the reader following the file's section rules. Returns the first I/O
// error (0 when the whole file was read); what was read until then stays, the rest keeps
// its defaults. Atomic and type numbers outside the tables are skipped. A file whose values
// are outside their sense (a radius beyond 10 angstrom, no element at all, a factor that
// is not positive, ...) gives ioInvalidNumber, and problem says which value.
int ReadFigData(TTextReader& reader, TFigData& data, std::string* problem = nullptr);
// Reads the named file into data; on failure data holds what was read before it.
int ReadFigFile(const std::string& name, TFigData& data, std::string* problem = nullptr);
