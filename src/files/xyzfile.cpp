/*
 * Converts between the atom store and XYZ text. Writing sweeps the atoms twice with the same mask
 * test, first to count and then to print, so the count on the first line agrees with the lines
 * that follow. Reading appends behind the atoms already present and, at the first error, sets the
 * atom count back to where it began. A successful read ends by setting the loaded box.
 */
#include "files/xyzfile.h"

#include <algorithm>
#include <cmath>

#include "base/ioerror.h"
#include "base/textbuilder.h"
#include "base/textreader.h"
#include "files/molfile.h"
#include "model/atoms.h"
#include "model/elemdata.h"

std::string FormatXyzText(const TAtoms& atoms, std::uint8_t excludeMask, const std::string& title) {
  int n = 0;
  for (int i = 1; i <= atoms.AtomCount; ++i) n += (atoms.Atoms[i].Flags & excludeMask) == 0;
  TTextBuilder out;
  out.Reserve(static_cast<std::size_t>(n) * 42 + title.size() + 16);
  out.Int(n, 0);
  out.Char('\n');
  // Cut at the first line break, because a second title line would be read as an atom.
  out.Text(std::string_view(title).substr(0, title.find_first_of("\r\n")));
  out.Char('\n');
  for (int i = 1; i <= atoms.AtomCount; ++i) {
    const TAtomRec& a = atoms.Atoms[i];
    if (a.Flags & excludeMask) continue;
    const std::string_view symbol =
        a.Element >= 1 && a.Element < MaxElement ? atoms.Fig().ElementTable[a.Element].Symbol.View() : "X";
    out.Text(symbol);
    out.Blanks(3 - static_cast<int>(symbol.size()));
    for (double v : {a.X, a.Y, a.Z}) out.Fixed(v, 5, 12, true);
    out.Char('\n');
  }
  return std::move(out.Str());
}

namespace {

// The element a token names: an atomic number or a symbol (in any case); 100 when none.
std::uint8_t ElementOf(std::string_view token, const TElementLookup& lookup) {
  // Numbers are tried first: "6" gives 6, while "0" gives 100.
  int number = 0;
  if (ParseInt(token, number))
    return static_cast<std::uint8_t>(number >= 1 && number < MaxElement ? number : 100);
  std::uint8_t element = 100;
  std::int8_t type = 0;
  // Longer tokens are not looked up and stay 100; so does a token for which the lookup reports an
  // atom type.
  if (token.size() <= 2) lookup.Resolve(token, element, type);
  return type != 0 ? 100 : element;
}

}  // namespace

int ReadXyz(TAtoms& atoms, TTextReader& r) {
  const int s = atoms.AtomCount;
  int n = 0;
  if (!ParseInt(Trim(r.ReadLine()), n) || n < 0) return ioInvalidNumber;
  r.ReadLine();  // the title
  // Every atom takes a line: room is made for no more atoms than the text has lines.
  const std::string_view rest = std::string_view(r.Text()).substr(r.Position());
  // The last line may lack its line break, hence the 1. A count of 1000000 with three line breaks
  // left makes room for four atoms.
  const auto lines = std::count(rest.begin(), rest.end(), '\n') + 1;
  atoms.EnsureAtomCapacity(s + static_cast<int>(std::min<std::ptrdiff_t>(n, lines)));
  const TElementLookup lookup(atoms.Fig());
  auto fail = [&](int error) {
    atoms.AtomCount = s;
    return error;
  };
  for (int k = 1; k <= n; ++k) {
    if (r.Eof()) return fail(ioReadPastEnd);
    const std::string_view line = r.ReadLine();
    std::string_view fields[4];
    std::size_t pos = 0;
    // Once the line runs out, pos stays npos and the remaining fields are empty. Columns after the
    // fourth are ignored.
    for (std::string_view& f : fields) {
      pos = line.find_first_not_of(" \t", pos);
      const std::size_t end = pos == std::string_view::npos ? pos : line.find_first_of(" \t", pos);
      f = pos == std::string_view::npos ? std::string_view() : line.substr(pos, end - pos);
      pos = end;
    }
    double xyz[3];
    // The negated comparison also turns away NaN. The checks come before AppendAtom, so no
    // half-filled atom is added.
    for (int c = 0; c < 3; ++c)
      if (!ParseReal(fields[c + 1], xyz[c]) || !(std::fabs(xyz[c]) < 1.0e9)) return fail(ioInvalidNumber);
    const int i = atoms.AppendAtom();
    // Taken after the append, which may move the array.
    TAtomRec& a = atoms.Atoms[i];
    a.Element = ElementOf(fields[0], lookup);
    a.X = static_cast<float>(xyz[0]), a.Y = static_cast<float>(xyz[1]), a.Z = static_cast<float>(xyz[2]);
  }
  atoms.SetLoadedBox(s + 1);
  return ioOK;
}
