#pragma once
// The formats a model is saved in, chosen by the file name's extension: Vexa's own .mol
// (also .frg and .ami, and a name without extension), MDL SD (.sdf, .sd), PDB (.pdb),
// PDBx/mmCIF (.cif, .mmcif) and XYZ (.xyz). A further ".gz" compresses any of them. Other
// extensions are refused before anything is written, so that no file carries a format its
// name does not say.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TAtoms;

// Mdl, a single MDL molfile, is never chosen by a name: only asked for (--format mdl).
enum class TModelFormat { Unknown, Vexa, Sd, Mdl, Pdb, Mmcif, Xyz };

TModelFormat ModelFormatOf(std::string_view fileName);
// The format a file is written in: asked, unless that is Unknown; then the name's.
inline TModelFormat FormatToWrite(std::string_view fileName, TModelFormat asked) {
  return asked != TModelFormat::Unknown ? asked : ModelFormatOf(fileName);
}

// "Vexa cannot write FILE: unknown format (use ...)".
std::string UnknownFormatText(const std::string& fileName);

// The file's content: the atoms and bonds sharing no bit with excludeMask in format (not
// Unknown), compressed when the name ends in ".gz". Formats with a title take the name
// without folder and extensions. Several stores make one record each (SD), one model each
// (PDB, mmCIF) or follow one another (XYZ); Vexa's format and a single molfile take the
// first alone.
std::string ModelFileContent(const std::vector<const TAtoms*>& models, const std::string& fileName,
                             TModelFormat format, std::uint8_t excludeMask);
// Whether the format holds several molecules one after another.
bool HoldsSeveralModels(TModelFormat format);
