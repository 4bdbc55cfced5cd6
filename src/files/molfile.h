#pragma once
// Vexa's own .mol model files and the MDL molfile import, on the shared text reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/modelformat.h"

class TAtoms;
class THost;
struct TFigData;
class TTextReader;

// What a load read, beyond its error code. Record chooses the molecule of a multi-record
// MDL (SD) file; the rest is filled in by the load.
struct TLoadDetails {
  int Record = 1;            // in: which record of an SD file to read, from 1 (beyond the
                             // file's records, nothing is read)
  bool ImportedMdl = false;  // out: the file was an MDL molfile, not Vexa's own format
  int RecordCount = 1;       // out: the molecules an MDL file holds
  bool ImportedXyz = false;  // out: the file was XYZ (".xyz"), which holds no bonds
};

// Opens a model file into r, uncompressed when its name ends in ".gz"; the I/O error (a
// damaged compressed file reads past its end).
int OpenModelText(TTextReader& r, const std::string& name);

// The loaders append to atoms and return the I/O error left pending (0 on success). A
// name ending in ".xyz" is read as XYZ (xyzfile.h); any other file that is not in Vexa's
// own format is imported as an MDL molfile, with a warning
// through host that names the record read when the file holds several.
int LoadModelFile(TAtoms& atoms, const std::string& name, THost& host, TLoadDetails* details = nullptr);
int LoadModelText(TAtoms& atoms, std::string text, THost& host);
int LoadMDLFile(TAtoms& atoms, const std::string& name, THost& host);
// Writes the atoms and bonds sharing no bit with excludeMask in the format asked for, or
// by default the one the name asks for (modelformat.h); the old file is replaced only once the new one is
// complete. On failure (an unknown format included: then nothing is written) says why, naming the file, and
// returns false.
bool SaveModelFile(const TAtoms& atoms, const std::string& name, std::uint8_t excludeMask, THost& host,
                   TModelFormat format = TModelFormat::Unknown);
// The same for several stores in one file (see ModelFileContent).
bool SaveModelsFile(const std::vector<const TAtoms*>& models, const std::string& name,
                    std::uint8_t excludeMask, THost& host, TModelFormat format = TModelFormat::Unknown);
// The text SaveModelFile writes.
std::string FormatMolText(const TAtoms& atoms, std::uint8_t excludeMask);

// The text of the warning shown after every MDL import.
extern const char* const NonVexaFormatWarning;

// One pass over a .mol file, appending to atoms. False when the file is not in the
// format (the atoms completed before the failure stay).
bool ReadMolPass(TAtoms& atoms, TTextReader& r);
// The MDL import pass; errors are left pending in r, and the counts only grow when the
// whole atom and bond blocks were read.
void ReadMDLPass(TAtoms& atoms, TTextReader& r);

// The molecules of an MDL file: one, or several in an SD file, each ended by a "$$$$"
// line. Each record's offset in text, its title (first line) and the atom count its
// counts line claims (-1 when unreadable). Text of one molecule gives one record.
struct TMdlRecord {
  std::size_t Offset;
  std::string Title;
  int Atoms;
};
std::vector<TMdlRecord> MdlRecords(std::string_view text);

// An MDL file's text held in memory with its records, so that its molecules can be read
// one at a time without reading the file again.
struct TMdlText {
  std::string Text;
  std::vector<TMdlRecord> Records;  // MdlRecords(Text)
};
// Reads record details.Record of text into atoms as LoadModelFile reads it from an MDL
// file (its warning through host included); a record beyond the file's reads nothing.
// Reads only text, so that several threads may read records of one text at once.
int ReadMdlTextRecord(TAtoms& atoms, const TMdlText& text, THost& host, TLoadDetails& details);

// The element and atom type a symbol field names: a whole number is an atom type whose
// element follows from it; otherwise the first element whose symbol matches, ignoring
// case, or 100 when none of 1..99 does.
struct TElementLookup {
  explicit TElementLookup(const TFigData& fig);  // indexes fig's element symbols
  void Resolve(std::string_view symbol, std::uint8_t& element, std::int8_t& atomType) const;

 private:
  std::uint8_t ByKey[65536];  // two upper-case characters -> element, 0 when none
};

// Columns of the atom-number fields in a file of atomCount atoms: 4, or the digits of the
// count for files of 10 000 atoms and more.
int AtomNumberWidth(long long atomCount);

// The element of an atom type given as a number in a symbol field.
int ElementOfNumericType(int type);
