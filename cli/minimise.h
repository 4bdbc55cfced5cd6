#pragma once
// vexa-cli minimise: energy minimisation of every molecule of a model file.

#include <string>
#include <vector>

class TForceFieldFile;
struct TFigData;

// Runs the command with the arguments after "minimise"; returns the exit code. The data
// tables must have been read.
int MinimiseCommand(const std::vector<std::string>& args, const TFigData& fig, TForceFieldFile& forceField);
