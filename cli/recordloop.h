#pragma once
// --record all: a command's step run on every record of an SD file, on worker threads,
// the results written in the input's order to one file.

#include <functional>
#include <string>

#include "commandoutput.h"
#include "document/openfile.h"
#include "files/modelformat.h"

struct TFigData;
class THost;
class TMolecule;

// What --record all works on and writes.
struct TRecordJob {
  std::string Input, Output;
  TModelFormat Format = TModelFormat::Unknown;
  TOpenOptions Open;  // how each record is loaded
  int Workers = 1;    // threads; 1: one record after another on the calling thread
};

// A command's work on one record: changes model, printing through out and host (which
// writes into out); false when the record is to be left out. keptExit: the exit code it
// asks for a record it keeps. Runs on a worker thread: it must change nothing shared.
using TRecordStep = std::function<bool(TMolecule& model, TCommandOutput& out, THost& host, int& keptExit)>;

// Each record of job.Input loaded (the import's warning told once) and handed to step. A
// record that cannot be read or processed is reported by number on stderr and left out.
// What each record prints comes out whole and in the input's order, as with one worker.
// The models that succeeded are then written to job.Output, in order, in one file
// (SaveModelsAs: an SD record, PDB model or XYZ frame each), and the count is reported.
// Exit code 0, or 1 when a record failed or the output could not be written; worse is a
// step's own code for a record it kept.
int ForEveryRecord(const TRecordJob& job, const TFigData& fig, const TRecordStep& step);
