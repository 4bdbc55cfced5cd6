#pragma once
// vexa-cli build-smiles: a molecule from a SMILES string, with hydrogens, 3-D coordinates,
// Vexa's atom types and charges, minimised with Vexa's force field.

#include <string>
#include <vector>

class TForceFieldFile;
struct TFigData;

// Runs the command with the arguments after "build-smiles"; returns the exit code. The
// data tables must have been read.
int BuildSmilesCommand(const std::vector<std::string>& args, const TFigData& fig,
                       TForceFieldFile& forceField);
