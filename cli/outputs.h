#pragma once
// Every command checks its outputs before it reads anything: no output may be one of its
// inputs (by name, through a link or another path to the same file), nor two outputs one
// file, so that a command can never write a picture or a log over the model it reads.

#include <string>
#include <vector>

#include "files/modelformat.h"
#include "options.h"

// False, with the reason in error, when an output is an input or another output. Empty
// names (an output not asked for) are skipped.
bool OutputsAreNew(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                   std::string& error);

// --format mdl: a model is written as a single MDL molfile, whatever its name.
struct TFormatOption {
  TModelFormat Format = TModelFormat::Unknown;  // the name's
  void AddTo(TOptionReader& reader) {
    reader.Value({"--format"}, [this](const std::string& value, std::string& error) {
      if (value != "mdl") {
        error = "--format takes mdl";
        return false;
      }
      Format = TModelFormat::Mdl;
      return true;
    });
  }
};

// False, with the reason in error, when a model is to be written under a name whose
// extension names no format Vexa writes (modelformat.h) and --format names none either:
// refused before anything is read.
bool ModelOutputIsKnown(const std::string& name, const TFormatOption& format, std::string& error);
