#pragma once
// vexa-cli superpose, dock and energy: rigid-body moves of a model's molecules, and the
// energy between them.

#include <string>
#include <vector>

class TForceFieldFile;
struct TFigData;

int SuperposeCommand(const std::vector<std::string>& args, const TFigData& fig, TForceFieldFile& forceField);
int DockCommand(const std::vector<std::string>& args, const TFigData& fig, TForceFieldFile& forceField);
int EnergyCommand(const std::vector<std::string>& args, const TFigData& fig, TForceFieldFile& forceField);
