#include "energy/charges.h"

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
  const bool allFound = AssignIncrementCharges(atoms, ff, true) == 0;
  ShowMessageNumber(host, allFound ? msgChargesAssigned : msgChargesPartly);
  return true;
}
