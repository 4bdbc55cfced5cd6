#pragma once
// Every command checks its outputs before it reads anything: no output may be one of its
// inputs (by name, through a link or another path to the same file), nor two outputs one
// file, so that a command can never write a picture or a log over the model it reads.

#include <string>
#include <vector>

// False, with the reason in error, when an output is an input or another output. Empty
// names (an output not asked for) are skipped.
bool OutputsAreNew(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                   std::string& error);

// False, with the reason in error, when a model is to be written under a name whose
// extension names no format Vexa writes (modelformat.h): refused before anything is read.
bool ModelOutputIsKnown(const std::string& name, std::string& error);
