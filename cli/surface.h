#pragma once
// vexa-cli surface: the surface area and volume of a model by Monte Carlo sampling.

#include <string>
#include <vector>

struct TFigData;

int SurfaceCommand(const std::vector<std::string>& args, const TFigData& fig);
