#pragma once
// The molecules (records) of a model file, its text read once: an SD file's records are
// read from their slices of the text in memory, so that reading every record costs one
// pass over the file, and records may be read on several threads at once.

#include <string>

#include "document/openfile.h"
#include "files/molfile.h"

struct TFigData;
class THost;
class TMolecule;

class TModelRecords {
 public:
  // fig: the tables of the models the records are loaded into.
  explicit TModelRecords(const TFigData& fig) : Fig(fig) {}

  // Reads file, any format OpenModelFile reads: an MDL (SD) file holds one record or
  // several, any other file one. options are those of every Load (their Record aside). A
  // file that cannot be read has been reported through host, as OpenModelFile reports it.
  // A PDB or mmCIF file is only imported by Load, which reports its failure.
  TOpenResult Open(const std::string& file, THost& host, const TOpenOptions& options,
                   TOpenOutcome* outcome = nullptr);
  // The records of the file opened; 0 before Open succeeds.
  int Count() const { return RecordCount; }
  const std::string& File() const { return FileName; }

  // Loads record k (from 1) into model as OpenModelFile with options.Record = k would,
  // messages through host; a k beyond Count reads nothing. Changes nothing shared, so that
  // several threads may load records at once, each into its own model with its own host.
  TOpenResult Load(int k, TMolecule& model, THost& host, TOpenOutcome* outcome = nullptr) const;

 private:
  const TFigData& Fig;
  std::string FileName;
  TOpenOptions Options;
  int RecordCount = 0;
  bool Mdl = false;  // the records are read from Text; otherwise through OpenModelFile
  TMdlText Text;
};
