#pragma once
// PDBx/mmCIF files, and gzipped structure files, for the PDB import.
//
// An mmCIF file is read with gemmi and its structure turned into the import's entry
// (pdbentry.h) as a PDB file of the same structure gives it: the first model's atoms with
// a run of ATOM records per chain's polymer, the sequences, helices, sheets, disulphide
// bonds, hetero groups and the header text. Every rule of the import (the chain and
// residue limits and their messages, the element and atom-type rules, the options
// dialog's choices) holds alike for both formats.

#include <cstddef>
#include <string>
#include <string_view>

#include "files/pdbentry.h"

// ".cif" or ".mmcif", either also with ".gz" (any case).
bool IsMmcifFileName(const std::string& fileName);
// A name ending in ".gz" (any case).
bool IsGzipFileName(const std::string& fileName);

// No more text than the text reader holds for a plain file.
constexpr std::size_t MaxGzipTextSize = std::size_t(1) << 30;

// The uncompressed content of gzip data in into out (members one after another make one
// text; data that is not gzip passes as it is). False, with why naming fileName, for
// damaged data or more than maxSize bytes.
bool Gunzip(std::string_view in, const std::string& fileName, std::string& out, std::string& why,
            std::size_t maxSize = MaxGzipTextSize);

// Reads a structure file into entry: a PDB file (uncompressed when its name ends in
// ".gz") or an mmCIF file. False, with why (a sentence naming the file), when the file
// cannot be read or is no structure file with coordinates.
bool ReadStructureFile(const std::string& fileName, TPdbEntry& entry, std::string& why);

// The entry of mmCIF text held in memory; name is used in messages. A value the import
// cannot keep (a coordinate beyond -999.999 to 9999.999, a residue number or charge beyond
// gemmi's integers) refuses the file, naming the atom, the column and the value, as does
// a missing column of the atom table.
bool MmcifToEntry(std::string_view cifText, const std::string& name, TPdbEntry& entry, std::string& why);
