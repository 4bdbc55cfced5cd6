#pragma once
// PDBx/mmCIF files, and gzipped structure files, for the PDB import.
//
// The import reads PDB text. An mmCIF file is read with gemmi and written, in memory, as
// the PDB records the import's scan and conversion read (HEADER, COMPND, SEQRES, HELIX,
// SHEET, SSBOND, HET, ATOM, HETATM, TER, END). Translating to text rather than filling the
// import tables directly keeps one scanner and one converter: every rule of the import
// (first model only, the chain and residue limits and their messages, the element and
// atom-type rules, the options dialog's choices) holds alike for both formats.

#include <cstddef>
#include <string>
#include <string_view>

class TTextReader;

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

// Reads fileName as PDB text into reader: a PDB file as it is (uncompressed when its name
// ends in ".gz"), an mmCIF file translated. False, with why (a sentence naming the file),
// when the file cannot be read or is no mmCIF file with coordinates.
bool ReadPdbText(const std::string& fileName, TTextReader& reader, std::string& why);

// The PDB text of mmCIF text held in memory; name is used in messages. A value the PDB
// records cannot carry (a coordinate beyond their columns, a residue number or charge
// beyond gemmi's integers) refuses the file, naming the atom, the column and the value,
// as does a missing column of the atom table.
bool MmcifToPdbText(std::string_view cifText, const std::string& name, std::string& pdbText,
                    std::string& why);
