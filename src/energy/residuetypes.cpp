/*
 * Turns a four-character atom name and a one-letter residue code into a type number by fixed
 * rules, going from backbone names to element and then to position in the side chain. The first
 * match decides, and 0 means no type was found.
 */
#include "energy/residuetypes.h"

// The numbers are the force field's, the types typing.h gives from bonds. A nucleic acid's
// atoms are typed by element alone.
int ResidueAtomType(std::string_view name, char code, bool nucleic) {
  // Guards the fixed positions read below: " CG1" splits into element C and branch "G1".
  if (name.size() < 4) return 0;
  const char element = name[1];
  const std::string_view branch = name.substr(2, 2);
  auto in = [code](std::string_view codes) { return codes.find(code) != std::string_view::npos; };
  if (nucleic) {
    switch (element) {
      case 'C':
        return 1;
      case 'O':
        return 11;
      case 'N':
        return 9;
      case 'P':
        return 14;
      default:
        return 0;
    }
  }
  // Backbone names must come before the element rules, which would give " C  " 3 and " O  " 10.
  if (name == " N  ") return 9;
  if (name == " CA " || name == " CB ") return 1;
  if (name == " C  ") return 2;
  if (name == " O  ") return 11;
  if (element == 'C') {
    if (branch == "G ") return in("NWDH") ? 2 : in("FY") ? 3 : 1;
    if (branch == "D ") return in("QE") ? 2 : 1;
    if (branch == "D1") return in("W") ? 2 : in("FY") ? 3 : 1;
    if (branch == "D2") return in("L") ? 1 : in("H") ? 2 : 3;
    if (branch == "E1") return in("H") ? 2 : 3;
    if (branch == "Z ") return in("R") ? 2 : 3;
    if (branch == "E " || branch == "G1" || branch == "G2") return 1;
    return 3;
  }
  if (element == 'O') return (branch == "D1" || branch == "E1") ? 11 : 10;
  if (element == 'N') return ((branch == "E1" && code == 'H') || (branch == "H1" && code == 'R')) ? 8 : 9;
  if (element == 'S') return 13;
  return 0;
}
