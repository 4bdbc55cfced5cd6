#include "energy/charges.h"

#include <cstdlib>

#include "base/msgconst.h"
#include "base/textreader.h"
#include "energy/forcefield.h"
#include "model/atoms.h"

bool CalculateCharges(TAtoms& atoms, const std::string& energyFile, THost& host) {
  struct TClearMarks {
    TAtoms& Atoms;
    ~TClearMarks() { Atoms.ClearFlags(afMark); }
  } clear{atoms};
  TTextReader reader;
  if (reader.Open(energyFile) != 0) {
    ShowMessageNumber(host, msgEnergyFileMissing);
    return false;
  }
  TForceField ff;
  switch (ReadEnergyFile(reader, esBonds, ff)) {
    case efOK:
      break;
    case efTooManyBonds:
      ShowMessageNumber(host, msgTooManyBondEntries);
      return false;
    default:
      ShowMessageNumber(host, msgBondSectionError);
      return false;
  }
  for (int i = 1; i <= atoms.AtomCount; ++i)
    if (atoms.Atoms[i].Flags & afMark) atoms.Atoms[i].Charge = 0;
  bool allFound = true;
  for (int b = 1; b <= atoms.BondCount; ++b) {
    const TBondRec& bond = atoms.Bonds[b];
    if (IsDeleted(bond.Flags) || !(atoms.Atoms[bond.Atom1].Flags & afMark)) continue;
    const TBondParameters p = BondParameters(ff, std::abs(int(atoms.Atoms[bond.Atom1].AtomType)),
                                             std::abs(int(atoms.Atoms[bond.Atom2].AtomType)));
    if (!p.Known) {
      allFound = false;
      continue;
    }
    atoms.Atoms[bond.Atom1].Charge += p.QAtom1;
    atoms.Atoms[bond.Atom2].Charge += p.QAtom2;
  }
  ShowMessageNumber(host, allFound ? msgChargesAssigned : msgChargesPartly);
  return true;
}
