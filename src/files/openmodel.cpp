#include "files/openmodel.h"

#include <cstdio>

#include "files/protinfunc.h"
#include "model/molecule.h"

TOpenResult OpenModelFile(TMolecule& model, const std::string& file, THost& host, bool place, int* ioError,
                          bool* foreignFormat) {
  std::string molFile = file;
  if (IsPdbFileName(file)) {
    TProtin import;
    import.PdbFileName = file;
    if (!import.ImportPdb(host)) return orImportFailed;
    molFile = import.OutputName;
  }
  bool importedMdl = false;
  int error = place ? model.LoadFromFile(molFile, host, &importedMdl) : model.LoadAtoms(molFile, host, &importedMdl);
  if (molFile != file) std::remove(molFile.c_str());
  if (ioError) *ioError = error;
  if (foreignFormat) *foreignFormat = molFile != file || importedMdl;
  return error ? orReadError : orOpened;
}
