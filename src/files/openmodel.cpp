/*
 * Loads one model file into a molecule, and helps choose among the records of a file that holds
 * several. A PDB or mmCIF name is first converted to a model file, which is loaded like the rest
 * and then deleted. CountModelRecords can supply the count ChooseModelRecords offers, and a number
 * chosen there can be the record OpenModelFile loads.
 */
#include "files/openmodel.h"

#include <cstdio>

#include <fmt/core.h>

#include "files/host.h"
#include "files/molfile.h"
#include "files/protinfunc.h"
#include "files/textreader.h"
#include "model/molecule.h"

TOpenResult OpenModelFile(TMolecule& model, const std::string& file, THost& host, const TOpenOptions& options,
                          TOpenOutcome* outcome) {
  std::string molFile = file;
  if (IsPdbFileName(file)) {
    TProtin import;
    import.PdbFileName = file;
    import.WriteRemarks = options.WriteRemarks;
    // Returning here leaves outcome unwritten, so callers must check the result first.
    if (!import.ImportPdb(host)) return orImportFailed;
    molFile = import.OutputName;
  }
  TLoadDetails details;
  details.Record = options.Record;
  int error =
      options.Place ? model.LoadFromFile(molFile, host, &details) : model.LoadAtoms(molFile, host, &details);
  // Done before the error is returned, so the converted file goes even when loading fails; a model
  // file loaded directly is kept.
  if (molFile != file) std::remove(molFile.c_str());
  if (outcome) {
    outcome->IOError = error;
    outcome->ForeignFormat = molFile != file || details.ImportedMdl;
    outcome->RecordCount = details.RecordCount;
  }
  return error ? orReadError : orOpened;
}

int CountModelRecords(const std::string& file) {
  if (IsPdbFileName(file)) return 1;
  TTextReader r;
  if (r.Open(file)) return 1;
  return static_cast<int>(MdlRecords(r.Text()).size());
}

std::vector<int> ChooseModelRecords(THost& host, const std::string& file, int count) {
  constexpr int ManyWindows = 10;
  const char* const caption = "Open molecules";
  std::string answer = "1";
  if (!host.InputQuery(caption,
                       fmt::format("{} holds {} molecules. Open which one (1 to {})? Or type \"all\" to open "
                                   "each in a window of its own.",
                                   file, count, count),
                       answer))
    return {};
  std::string_view a = Trim(answer);
  std::vector<int> chosen;
  if (a == "all" || a == "All" || a == "ALL") {
    // Ten open without a second question, eleven ask.
    if (count > ManyWindows &&
        host.Ask(caption, fmt::format("Open all {} molecules, each in a window of its own?", count), false) !=
            TAnswer::Yes)
      return {};
    for (int k = 1; k <= count; ++k) chosen.push_back(k);
    return chosen;
  }
  int record = 0;
  // With a count of 12, "3" gives {3}; "0", "13" and "x" give the message and the same empty list
  // as cancelling.
  if (!ParseInt(a, record) || record < 1 || record > count) {
    host.ShowMessage(
        caption,
        fmt::format("There is no molecule \"{}\": type a number from 1 to {}, or \"all\".", answer, count),
        TMsgIcon::Information);
    return {};
  }
  return {record};
}
