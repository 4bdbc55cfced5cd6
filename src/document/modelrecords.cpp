/*
 * Opens a model file once and then loads its records one at a time. Open settles the format and
 * keeps either the text of an MDL file with its record slices or just the name and options; Load,
 * which needs a successful Open before it, reads from those slices or hands the name to
 * OpenModelFile.
 */
#include "document/modelrecords.h"

#include "base/msgconst.h"
#include "base/textreader.h"
#include "edit/openmodel.h"
#include "files/modelformat.h"
#include "files/pdbimport.h"
#include "model/atoms.h"
#include "model/molecule.h"

TOpenResult TModelRecords::Open(const std::string& file, THost& host, const TOpenOptions& options,
                                TOpenOutcome* outcome) {
  FileName = file;
  Options = options;
  // Reset before anything can fail, so a failed Open leaves no records from the previous file.
  RecordCount = 0;
  Mdl = false;
  Text = TMdlText{};
  TOpenOutcome local;
  TOpenOutcome& o = outcome ? *outcome : local;
  o = TOpenOutcome{};
  if (IsPdbFileName(file)) {
    RecordCount = 1;
    return orOpened;
  }
  TTextReader r;
  if (const int error = OpenModelText(r, file)) {
    ReportFileError(host, error, file, faRead);
    o.IOError = error;
    return orReadError;
  }
  // As LoadModelFile decides: XYZ by the name, then Vexa's own format when a pass reads it,
  // else MDL.
  TAtoms scratch(Fig);
  // The name is tested first, so an XYZ file never reaches the trial read, whose atoms go into
  // scratch and are dropped.
  Mdl = ModelFormatOf(file) != TModelFormat::Xyz && !ReadMolPass(scratch, r);
  if (Mdl) {
    Text.Text = r.Text();
    // The records are found in the member's own copy of the text, which must therefore be stored
    // first and outlive them.
    Text.Records = MdlRecords(Text.Text);
  }
  RecordCount = Mdl ? static_cast<int>(Text.Records.size()) : 1;
  o.ForeignFormat = Mdl || ModelFormatOf(file) == TModelFormat::Xyz;
  o.RecordCount = RecordCount;
  return orOpened;
}

TOpenResult TModelRecords::Load(int k, TMolecule& model, THost& host, TOpenOutcome* outcome) const {
  if (!Mdl) {
    TOpenOptions how = Options;
    how.Record = k;
    return OpenModelFile(model, FileName, host, how, outcome);
  }
  TLoadDetails details;
  details.Record = k;
  const int error = LoadMdlRecord(model, FileName, Text, host, Options.Place, details);
  if (outcome) {
    *outcome = TOpenOutcome{};
    outcome->IOError = error;
    outcome->ForeignFormat = true;
    outcome->RecordCount = details.RecordCount;
  }
  return error ? orReadError : orOpened;
}
