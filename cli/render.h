#pragma once
// vexa-cli render: pictures of a model file, as the window would show them.

#include <string>
#include <vector>

struct TFigData;

// Runs the command with the arguments after "render"; returns the exit code.
int RenderCommand(const std::vector<std::string>& args, const TFigData& fig);
