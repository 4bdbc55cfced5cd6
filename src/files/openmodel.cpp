#include "files/openmodel.h"

#include <cstdio>

#include "files/host.h"
#include "files/molfile.h"
#include "files/protinfunc.h"
#include "model/molecule.h"

namespace {

// Passes everything on to the caller's host and notes whether the reader fell back to
// the MDL import, which it says with its format warning.
class TImportWatch : public THost {
 public:
  explicit TImportWatch(THost& host) : Host(host) {}
  bool MdlImported = false;
  void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    if (text == NonVexaFormatWarning) MdlImported = true;
    Host.ShowMessage(caption, text, icon);
  }
  TAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) override {
    return Host.Ask(caption, text, withCancel);
  }
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override {
    return Host.InputQuery(caption, prompt, value);
  }
  void SetStatusText(const std::string& text) override { Host.SetStatusText(text); }
  void SetBusy(bool busy) override { Host.SetBusy(busy); }
  void ProcessEvents() override { Host.ProcessEvents(); }

 private:
  THost& Host;
};

}  // namespace

TOpenResult OpenModelFile(TMolecule& model, const std::string& file, THost& callerHost, bool place,
                          int* ioError, bool* foreignFormat) {
  TImportWatch host(callerHost);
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
  if (foreignFormat) *foreignFormat = molFile != file || host.MdlImported;
  return error ? orReadError : orOpened;
}
