/*
 * Works out partial charges for the marked atoms from the bond increments of the force field and
 * reports the outcome to the user through the host. TypeAndCharge types and marks the whole model,
 * then hands over to CalculateCharges. ChargeInputsKey stands apart: it hashes what the charges
 * depend on, so that a caller can tell whether they still hold.
 */
#include "energy/charges.h"

#include <fmt/core.h>

#include <cstdlib>

#include "base/host.h"
#include "base/msgconst.h"
#include "base/textreader.h"
#include "energy/forcefield.h"
#include "energy/typing.h"
#include "model/atoms.h"
#include "model/elemdata.h"

namespace {

// At most this many bonds are named; a model typed badly throughout would fill the box.
constexpr std::size_t NamedBondsMax = 5;

// The sign of the type is dropped before the lookup. A type outside the table, or one whose name
// is blank, falls through to the element symbol.
std::string AtomText(const TAtoms& atoms, int i) {
  const TAtomRec& a = atoms.Atoms[i];
  const int type = std::abs(a.AtomType);
  if (type >= 1 && type <= MaxAtomType) {
    const std::string_view name =
        Trim(atoms.Fig().AtomTypeTable[static_cast<std::size_t>(type)].TypeName.View());
    if (!name.empty()) return fmt::format("atom {} ({})", i, name);
  }
  return fmt::format("atom {} ({}, {})", i, Trim(atoms.Fig().ElementTable[a.Element].Symbol.View()),
                     type == 0 ? "untyped" : "untypable");
}

// The first bonds of the list, each with its atoms' numbers and types.
std::string UnknownBondsText(const TAtoms& atoms, const std::vector<int>& bonds) {
  std::string text;
  for (std::size_t k = 0; k < bonds.size() && k < NamedBondsMax; ++k) {
    const TBondRec& bond = atoms.Bonds[bonds[k]];
    text += fmt::format("{}Bond {}-{} between {} and {}.", k == 0 ? "" : "\r", bond.Atom1, bond.Atom2,
                        AtomText(atoms, bond.Atom1), AtomText(atoms, bond.Atom2));
  }
  // With seven unknown bonds, five are named and the text ends with "And 2 more."
  if (bonds.size() > NamedBondsMax) text += fmt::format("\rAnd {} more.", bonds.size() - NamedBondsMax);
  return text;
}

}  // namespace

bool CalculateCharges(TAtoms& atoms, TForceFieldFile& forceField, THost& host) {
  // The destructor clears the marks on whichever return is taken, the failure below included.
  struct TClearMarks {
    TAtoms& Atoms;
    ~TClearMarks() { Atoms.ClearFlags(afMark); }
  } clear{atoms};
  const TForceField* ff = forceField.Parameters(esBonds);
  if (!ff) {
    const TEnergyFileResult why = forceField.Failure();
    ShowMessageNumber(host, why == efOpenError      ? msgEnergyFileMissing
                            : why == efTooManyBonds ? msgTooManyBondEntries
                                                    : msgBondSectionError);
    return false;
  }
  std::vector<int> unknown;
  // Reached only once the bond section is loaded, so a failed read leaves the charges as they
  // were.
  AssignIncrementCharges(atoms, *ff, true, &unknown);
  if (unknown.empty()) {
    ShowMessageNumber(host, msgChargesAssigned);
    return true;
  }
  // The numbered message, then the bonds it speaks of, so that the user can find them.
  std::string text;
  int ioError = 0;
  if (!FindMessage(MessageFileOf(host), msgChargesPartly, text, ioError))
    text = "Some bonds found no parameters and added nothing to their atoms' charges.\r";
  host.ShowMessage("VEXA Message", text + UnknownBondsText(atoms, unknown), TMsgIcon::Information);
  // Bonds without parameters still count as success; only a file failure gives false.
  return true;
}

std::uint64_t ChargeInputsKey(const TAtoms& atoms) {
  std::uint64_t key = 14695981039346656037ull;  // FNV-1a
  auto add = [&key](long long value) {
    key ^= static_cast<std::uint64_t>(value);
    key *= 1099511628211ull;
  };
  add(atoms.AtomCount);
  for (int i = 1; i <= atoms.AtomCount; ++i) {
    const TAtomRec& a = atoms.Atoms[i];
    // A deleted atom adds -1 to hold its place; a carbon of type 3 adds 6003.
    add(IsDeleted(a.Flags) ? -1 : a.Element * 1000 + a.AtomType);
  }
  for (int b = 1; b <= atoms.BondCount; ++b) {
    const TBondRec& bond = atoms.Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
    add(bond.Atom1);
    add(bond.Atom2);
    add(bond.Order);
  }
  return key;
}

bool TypeAndCharge(TAtoms& atoms, TForceFieldFile& forceField, THost& host) {
  // Typing comes first because the increments are looked up by atom type.
  AssignAtomTypes(atoms);
  atoms.SetFlags(afMark);
  return CalculateCharges(atoms, forceField, host);
}
