// libFuzzer target for the PDB import: any bytes are scanned and converted as if every
// chain and group were chosen; the tables must hold their limits and the atoms that come
// out must be written as a model file and read back whole.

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
  TAtoms model{Fig};
  const int atoms = import.Convert(model);
  TSilentHost host;
  TAtoms back{Fig};
  if (model.AtomCount != atoms || LoadModelText(back, FormatMolText(model, 0), host) != 0 ||
      back.AtomCount != atoms) {
    std::fprintf(stderr, "converted atoms do not read back: %d converted, %d in the model, %d read\n", atoms,
                 model.AtomCount, back.AtomCount);
    std::abort();
  }
  return 0;
}
