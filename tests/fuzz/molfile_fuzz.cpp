// libFuzzer target for model-file loading: any bytes go through the molecule loader as a
// file (the .mol pass, the MDL fall-back, hydrogen requests and placement). Whatever the
// input, the store must stay consistent and what it holds must save and read back.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/host.h"
#include "edit/openmodel.h"
#include "files/molfile.h"
#include "model/elemdata.h"
#include "model/molecule.h"

namespace {

std::string InputFile() {
  static std::string name = [] {
    char pattern[] = "/tmp/vexa-fuzz-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(pattern);
  }();
  return name;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

namespace {
TFigData Fig;  // read once before the first input
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (ReadFigFile(std::string(VEXA_DATA_DIR) + "VEXA.FIG", Fig) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = InputFile();
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  TSilentHost host;
  TMolecule model{Fig};
  model.AutoValency = true;
  LoadMolecule(model, name, host);
  // The second molecule of an SD file, merged beside the first.
  if (MdlRecords(std::string_view(reinterpret_cast<const char*>(data), size)).size() > 1) {
    TLoadDetails second;
    second.Record = 2;
    LoadMolecule(model, name, host, &second);
  }

  Check(model.AtomCount >= 0 && model.AtomCount <= model.AtomCapacity, "atom count within capacity");
  Check(model.BondCount >= 0 && model.BondCount <= model.BondCapacity, "bond count within capacity");
  for (int b = 1; b <= model.BondCount; ++b) {
    const TBondRec& bond = model.Bonds[b];
    Check(bond.Atom1 >= 1 && bond.Atom1 <= model.AtomCount, "bond atom 1 exists");
    Check(bond.Atom2 >= 1 && bond.Atom2 <= model.AtomCount, "bond atom 2 exists");
    Check(bond.Order >= 0 && bond.Order <= 3, "bond order 0..3");
  }
  for (int i = 1; i <= model.AtomCount; ++i) {
    const TAtomRec& a = model.Atoms[i];
    Check(std::isfinite(a.X) && std::isfinite(a.Y) && std::isfinite(a.Z), "finite coordinates");
    Check(std::isfinite(a.Charge), "finite charge");
    Check(a.Element >= 1 && a.Element <= MaxElement, "element 1..100");
  }
  // What was loaded saves, and reads back as Vexa's own format with every atom.
  TAtoms back{Fig};
  Check(LoadModelText(back, FormatMolText(model, 0), host) == 0, "saved text reads back");
  Check(back.AtomCount == model.AtomCount, "same atoms after a round trip");
  return 0;
}
