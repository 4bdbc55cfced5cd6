#pragma once
// Loading the model a command works on, with the messages a command prints on failure.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "document/openfile.h"
#include "files/modelformat.h"
#include "options.h"
#include "outputs.h"

struct TFigData;
class THost;
class TMolecule;

// What --record takes, for its message.
inline const char* const RecordOptionText = "--record takes the number of a molecule of an SD file, from 1";

// --record N or all (record 0: every record in turn), and -j N / --jobs N, the worker
// threads for all, of the commands that write a model.
struct TRecordOptions {
  int Record = 1;
  int Jobs = 0;  // 0: not given, every core

  void AddTo(TOptionReader& reader) {
    reader.Value({"--record"}, [this](const std::string& v, std::string& why) {
      if (v == "all") Record = 0;
      if (v == "all" || ParseWholeNumber(v, 1, 1000000, Record)) return true;
      why = std::string(RecordOptionText) + ", or all";
      return false;
    });
    reader.WholeNumber({"-j", "--jobs"}, 1, MaxJobs, Jobs,
                       "-j takes a number of worker threads from 1 to " + std::to_string(MaxJobs));
  }
  // False with the reason when -j is given without --record all.
  bool Check(std::string& error) const {
    if (Jobs != 0 && Record != 0)
      error = "-j spreads the records of --record all over threads: add --record all";
    return error.empty();
  }
  // The worker threads for --record all.
  int Workers() const;

  static constexpr int MaxJobs = 1024;
};

// The checks of a command's model output before anything is read: a format Vexa writes,
// one that holds several molecules when --record all asks for every record, and -j with
// --record all alone. False with the reason.
inline bool ModelOutputIsRight(const std::string& output, const TFormatOption& format,
                               const TRecordOptions& records, std::string& error) {
  if (!ModelOutputIsKnown(output, format, error) || !records.Check(error)) return false;
  if (records.Record == 0 && !HoldsSeveralModels(FormatToWrite(output, format.Format)))
    error = "--record all writes an .sdf, .sd, .pdb, .cif, .mmcif or .xyz file";
  return error.empty();
}

// Opens file into model as the desktop program would (see OpenModelFile), except that a
// PDB or mmCIF file gets no remarks file beside it: a command writes only the outputs it
// is given. False, after a message naming the file, when nothing could be read or
// options.Record is not in it.
bool LoadCommandModel(const std::string& file, TMolecule& model, THost& host, const TOpenOptions& options,
                      TOpenOutcome* outcome = nullptr);
// The message of LoadCommandModel when a load's result is a failure, into out; true when
// it is none.
bool LoadSucceeded(TOpenResult result, const TOpenOutcome& outcome, const std::string& file, int record,
                   TCommandOutput& out);
