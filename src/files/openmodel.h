#pragma once
// Opening any model file the program reads: Vexa's .mol, MDL molfiles, and PDB files,
// which are imported into a private .mol file first.

#include <string>

class THost;
class TMolecule;

enum TOpenResult { orOpened, orReadError, orImportFailed };

// Loads file into model. With place, a new model is centred and a merged one set beside
// the atoms already there (TMolecule::LoadFromFile); without, the file's coordinates are
// kept. Errors have been reported through host when this returns; a read error's I/O
// code is also left in ioError when given. foreignFormat, when given, tells whether the
// file was imported from another format (PDB, MDL), which saving must not overwrite.
TOpenResult OpenModelFile(TMolecule& model, const std::string& file, THost& host, bool place,
                          int* ioError = nullptr, bool* foreignFormat = nullptr);
