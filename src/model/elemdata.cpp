#include "model/elemdata.h"

#include <fmt/core.h>

#include "base/ioerror.h"
#include "base/textreader.h"

namespace {

// Element lines from this one on (counted from 1) also go to the extras list ...
constexpr int FirstExtraElementLine = 56;
// ... and so do type lines from this one on, while the list has room.
constexpr int FirstExtraTypeLine = 23;
// Width of the label text before each factor at the end of the file.
constexpr std::size_t FactorLabelWidth = 45;
// The largest values that make sense: a radius (angstrom), a factor, a valency. Beyond
// them a picture's sphere overflows the renderer's integers and bonding means nothing.
constexpr double MaxRadius = 10;
constexpr double MaxFactor = 10;
constexpr int MaxValency = 8;

// Records the first value outside its sense; the file is then refused.
void Refuse(std::string& problem, const std::string& what) {
  if (problem.empty()) problem = what;
}

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The element lines; returns how many gave an element of the table.
int ReadElements(TTextReader& r, TFigData& data, std::string& problem) {
  int elements = 0;
  for (int line = 1;; ++line) {
    std::string_view symbol = r.ReadChars(2);
    if (r.Failed() || r.Eoln()) return elements;  // a line with nothing after the symbol ends the section
    int n = r.ReadInt();
    double radius = r.ReadReal();
    int colour = r.ReadInt();
    int p2 = r.ReadInt();
    int p3 = r.ReadInt();
    r.ReadLn();
    if (r.Failed()) return elements;
    if (n < 1 || n > MaxElement) continue;
    ++elements;
    if (!(radius <= MaxRadius))
      Refuse(problem, fmt::format("the radius {} of element {} is not a radius from 0 to {} angstrom", radius,
                                  n, MaxRadius));
    TElementRec& e = data.ElementTable[n];
    // Only a blank second character is dropped: "C " becomes "C", " C" stays as it is.
    if (symbol.size() == 2 && symbol[1] == ' ') symbol.remove_suffix(1);
    e.Symbol = symbol;
    e.Radius = radius < 0.2 ? 0.2 : radius;
    e.ColourIndex = colour;
    e.ElementParam2 = p2;
    e.ElementParam3 = p3;
    if (line >= FirstExtraElementLine) data.ExtrasList.Add(n, ekElement);
  }
}

void ReadResidues(TTextReader& r, TFigData& data) {
  for (;;) {
    std::string_view first = r.ReadChars(1);
    if (r.Failed() || first.empty() || !TResidueTable::IsLetter(first[0]) || r.Eoln()) return;
    char letter = first[0];
    r.ReadChars(4);
    std::string_view name = r.ReadChars(10);
    TResidueRec rec;
    rec.Letter = letter;
    rec.ResidueName = name;
    rec.ColourIndex = r.ReadInt();
    rec.ResidueParam2 = r.ReadInt();
    rec.ResidueParam3 = r.ReadInt();
    r.ReadLn();
    if (r.Failed()) return;
    data.ResidueTable[letter] = rec;
  }
}

void ReadTypes(TTextReader& r, TFigData& data, std::string& problem) {
  for (int line = 1;; ++line) {
    std::string_view name = r.ReadChars(7);
    if (r.Failed() || r.Eoln()) return;
    int t = r.ReadInt();
    int element = r.ReadInt();
    int valency = r.ReadInt();
    r.ReadLn();
    if (r.Failed()) return;
    if (t < 1 || t > MaxAtomType) continue;
    if (element < 1 || element > MaxElement || valency < 0 || valency > MaxValency)
      Refuse(problem, fmt::format("atom type {} has element {} and valency {}: the element must be from 1 to "
                                  "{}, the valency from 0 to {}",
                                  t, element, valency, MaxElement, MaxValency));
    TAtomTypeRec& rec = data.AtomTypeTable[t];
    rec.TypeName = name;
    rec.TypeElement = static_cast<std::uint8_t>(element);
    rec.Valency = static_cast<std::uint8_t>(valency);
    if (line >= FirstExtraTypeLine) data.ExtrasList.Add(t, ekAtomType);
  }
}

double ReadFactor(TTextReader& r) {
  r.ReadChars(FactorLabelWidth);
  double value = r.ReadReal();
  r.ReadLn();
  return value;
}

}  // namespace

// Anything but a letter addresses 'X', the unknown residue.
static int ResidueSlot(char letter) {
  return TResidueTable::IsLetter(letter) ? UpperLetter(letter) - 'A' : 'X' - 'A';
}
TResidueRec& TResidueTable::operator[](char letter) { return Records[ResidueSlot(letter)]; }
const TResidueRec& TResidueTable::operator[](char letter) const { return Records[ResidueSlot(letter)]; }

int ReadFigData(TTextReader& r, TFigData& data, std::string* problem) {
  data.Reset();
  std::string refused;
  r.SkipLines(3);
  const int elements = ReadElements(r, data, refused);
  r.SkipLines(4);  // the line that ended the section and three headings
  ReadResidues(r, data);
  r.SkipLines(4);
  ReadTypes(r, data, refused);
  r.ReadLn();
  if (r.Failed()) return r.PendingError();
  for (float* factor :
       {&data.RadiusFactorA, &data.RadiusFactorB, &data.BondLengthMinFactor, &data.BondLengthMaxFactor}) {
    double value = ReadFactor(r);
    if (r.Failed()) return r.PendingError();
    if (!(value > 0 && value <= MaxFactor))
      Refuse(refused, fmt::format("the factor {} is not a factor above 0 and at most {}", value, MaxFactor));
    *factor = static_cast<float>(value);
  }
  // One more real and two integers follow; they are read and not used.
  ReadFactor(r);
  for (int i = 0; i < 2; ++i) {
    r.ReadChars(FactorLabelWidth);
    r.ReadInt();
    r.ReadLn();
  }
  if (int error = r.PendingError()) return error;
  if (data.BondLengthMinFactor >= data.BondLengthMaxFactor)
    Refuse(refused, fmt::format("the minimum bond length factor {} is not below the maximum {}",
                                data.BondLengthMinFactor, data.BondLengthMaxFactor));
  if (elements == 0)
    Refuse(refused, fmt::format("no element line has an atomic number from 1 to {}", MaxElement));
  if (refused.empty()) return ioOK;
  if (problem) *problem = refused;
  return ioInvalidNumber;
}

int ReadFigFile(const std::string& name, TFigData& data, std::string* problem) {
  TTextReader reader;
  if (int err = reader.Open(name)) {
    data.Reset();
    return err;
  }
  return ReadFigData(reader, data, problem);
}
