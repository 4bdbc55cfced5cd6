#include "files/openmodel.h"

#include <cstdio>

#include "files/protinfunc.h"
#include "model/molecule.h"

TOpenResult OpenModelFile(TMolecule& model, const std::string& file, THost& host, bool place, int* ioError) {
  std::string molFile = file;
  if (IsPdbFileName(file)) {
    TProtin import;
    import.PdbFileName = file;
    if (!import.ImportPdb(host)) return orImportFailed;
    molFile = import.OutputName;
  }
  int error = place ? model.LoadFromFile(molFile, host) : model.LoadAtoms(molFile, host);
  if (molFile != file) std::remove(molFile.c_str());
  if (ioError) *ioError = error;
  return error ? orReadError : orOpened;
}
