#pragma once
// MDL SD files written for other programs: one record of a model's atoms with Kekulé bond
// orders and formal charges (bondorders.h), in the V2000 connection table, or V3000 when
// the atoms or bonds are more than V2000's three-digit counts can hold. Partial charges,
// where the atoms carry any, follow as the data item PARTIAL_CHARGES (a count, then the
// atom number and charge of each atom).

#include <cstdint>
#include <string>

class TAtoms;

// The record of the atoms and bonds sharing no bit with excludeMask, ended by "$$$$". Its
// title (first line) and data items are those of the SD record the atoms were read from,
// else title and none.
std::string FormatSdText(const TAtoms& atoms, std::uint8_t excludeMask, const std::string& title);

// The same record as a single MDL molfile: up to its "M  END", without data items.
std::string FormatMolfileText(const TAtoms& atoms, std::uint8_t excludeMask, const std::string& title);

// V2000 holds at most this many atoms and bonds.
constexpr int MaxV2000Count = 999;
