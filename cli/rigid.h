#pragma once
// vexa-cli superpose, dock and energy: rigid-body moves of a model's molecules, and the
// energy between them.

#include <string>
#include <vector>

struct TFigData;

int SuperposeCommand(const std::vector<std::string>& args, const TFigData& fig);
int DockCommand(const std::vector<std::string>& args, const TFigData& fig);
int EnergyCommand(const std::vector<std::string>& args, const TFigData& fig);
