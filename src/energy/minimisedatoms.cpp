/*
 * Copies a minimiser's atoms into a model, either appended as new records with their bonds or
 * written over the records they came from. Atom numbers count from 1 on both sides.
 */
#include "energy/minimisedatoms.h"

#include "energy/minimiser.h"
#include "model/atoms.h"

void AppendMinimisedAtoms(TAtoms& model, const TMinimiser& result) {
  // The count before appending turns minimiser numbers into model numbers: with 10 atoms already
  // there, a bond 1-3 is appended as 11-13.
  const int first = model.AtomCount;
  for (int i = 1; i <= result.System().AtomCount(); ++i) {
    const TMinAtom& m = result.System().Atoms[static_cast<std::size_t>(i)];
    const int k = model.AppendAtom();
    TAtomRec& a = model.Atoms[static_cast<std::size_t>(k)];
    a.X = m.X, a.Y = m.Y, a.Z = m.Z;
    a.Element = static_cast<std::uint8_t>(m.Element);
    a.AtomType = static_cast<std::int8_t>(m.Type);
    a.AtomName = m.AtomName;
    a.ResidueCode = m.ResidueCode;
    a.ResidueNumber = m.ResidueNumber;
    a.Charge = m.Charge;
    a.Flags = 0;
    a.SeqNumber = k;
  }
  for (int b = 1; b <= result.System().BondCount(); ++b) {
    const TMinBond& bond = result.System().Bonds[static_cast<std::size_t>(b)];
    model.AppendBond(first + bond.Atom1, first + bond.Atom2, 0);
  }
  for (int i = 1; i <= model.AtomCount; ++i) model.Atoms[static_cast<std::size_t>(i)].DrawIndex = i;
}

void WriteMinimisedAtoms(TAtoms& model, const TMinimiser& result) {
  for (int i = 1; i <= result.System().AtomCount(); ++i) {
    const TMinAtom& m = result.System().Atoms[static_cast<std::size_t>(i)];
    // Minimiser atoms whose model number is out of range are skipped.
    if (m.ModelAtom < 1 || m.ModelAtom > model.AtomCount) continue;
    TAtomRec& a = model.Atoms[static_cast<std::size_t>(m.ModelAtom)];
    a.X = m.X, a.Y = m.Y, a.Z = m.Z;
    a.Charge = m.Charge;
  }
}
