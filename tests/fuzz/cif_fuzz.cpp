// libFuzzer target for mmCIF files: any bytes are read as mmCIF and, when that succeeds,
// the entry made of them goes through the import as the PDB target's does. gemmi's
// parser may refuse the bytes with a message, never crash; the converted atoms must be
// written as a model file and read back whole.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/host.h"
#include "files/cifimport.h"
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
  const std::string cif(reinterpret_cast<const char*>(data), size);
  std::string why;
  TProtin import;
  if (!MmcifToEntry(cif, "fuzz.cif", import.Entry, why)) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (!import.Scan()) return 0;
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
