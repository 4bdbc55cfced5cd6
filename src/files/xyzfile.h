#pragma once
// XYZ files: the atom count, a title line, then one line per atom with its element (symbol
// or atomic number) and x, y, z in angstrom. They hold no bonds: whoever reads one finds
// the bonds from the coordinates.

#include <cstdint>
#include <string>

class TAtoms;
class TTextReader;

// The atoms sharing no bit with excludeMask, under title.
std::string FormatXyzText(const TAtoms& atoms, std::uint8_t excludeMask, const std::string& title);

// Appends the atoms of an XYZ text; returns the I/O error (0 on success). A file that is
// not complete or not XYZ appends nothing.
int ReadXyz(TAtoms& atoms, TTextReader& r);
