// libFuzzer target for the PDB import: any bytes are scanned and converted as if every
// chain and group were chosen; the tables must hold their limits and the .mol text that
// comes out must read back with exactly the atoms it announces.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/host.h"
#include "files/molfile.h"
#include "files/pdbimport.h"
#include "model/atoms.h"
#include "model/elemdata.h"

namespace {
TFigData Fig;  // read once before the first input
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (ReadFigFile(std::string(VEXA_DATA_DIR) + "VEXA.FIG", Fig) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TProtin import;
  if (!import.Scan(text)) return 0;
  const TPdbTables& t = import.Tables;
  for (const TPdbChain& c : t.Chains)
    if (c.SeqResidues.Count() > MaxChainResidues || c.Helices.Count() > MaxHelices ||
        c.ChainSheets.Count() > MaxSheets || c.SSBonds.Count() > MaxSSBonds)
      std::abort();
  import.SelectEverything();
  std::string mol;
  int atoms = 0;
  import.Convert(mol, atoms);
  TSilentHost host;
  TAtoms back{Fig};
  if (LoadModelText(back, mol, host) != 0 || back.AtomCount != atoms) {
    std::fprintf(stderr, "converted text does not read back: %d atoms announced, %d read\n", atoms,
                 back.AtomCount);
    std::abort();
  }
  return 0;
}
