#pragma once
// vexa-cli build-peptide: a peptide from a one-letter sequence and a secondary structure.

#include <string>
#include <vector>

struct TFigData;

// Runs the command with the arguments after "build-peptide"; returns the exit code. The
// data tables must have been read.
int BuildPeptideCommand(const std::vector<std::string>& args, const TFigData& fig);
