/*
 * Turns a file name into a model format, and models into the finished bytes of a file in that
 * format. Both paths first strip the folder and a closing ".gz", so compression never affects
 * which format or title is found. The content is built as plain text by the format's own writer
 * and compressed last, as one gzip stream. Nothing here touches the disk; the caller gets a string
 * to write.
 */
#include "files/modelformat.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <fmt/core.h>

#include "files/cifimport.h"
#include "files/molfile.h"
#include "files/pdbwrite.h"
#include "files/sdfile.h"
#include "files/xyzfile.h"

namespace {

// The name without its folder and without any ".gz".
std::string BareName(std::string_view fileName) {
  std::string name = std::filesystem::path(fileName).filename().string();
  // The test ignores case, so the ending is cut by length: "A.PDB.GZ" leaves "A.PDB".
  if (IsGzipFileName(name)) name.resize(name.size() - 3);
  return name;
}

std::string Gzip(const std::string& text) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound depends on the stream's settings, so it follows the init; with that much room one
  // deflate call can finish.
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

TModelFormat ModelFormatOf(std::string_view fileName) {
  std::string extension = std::filesystem::path(BareName(fileName)).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  // A name that is only a dot and letters, such as ".sdf", has no extension for std::filesystem
  // and lands here too.
  if (extension.empty() || extension == ".mol" || extension == ".frg" || extension == ".ami")
    return TModelFormat::Vexa;
  if (extension == ".sdf" || extension == ".sd") return TModelFormat::Sd;
  if (extension == ".pdb") return TModelFormat::Pdb;
  if (extension == ".cif" || extension == ".mmcif") return TModelFormat::Mmcif;
  if (extension == ".xyz") return TModelFormat::Xyz;
  return TModelFormat::Unknown;
}

std::string UnknownFormatText(const std::string& fileName) {
  return fmt::format("Vexa cannot write {}: unknown format (use .mol, .sdf, .pdb, .cif, .xyz or --format)",
                     fileName);
}

bool HoldsSeveralModels(TModelFormat format) {
  return format == TModelFormat::Sd || format == TModelFormat::Pdb || format == TModelFormat::Mmcif ||
         format == TModelFormat::Xyz;
}

std::string ModelFileContent(const std::vector<const TAtoms*>& models, const std::string& fileName,
                             TModelFormat format, std::uint8_t excludeMask) {
  // Only the last extension goes: "a.b.pdb.gz" gives the title "a.b".
  const std::string title = std::filesystem::path(BareName(fileName)).stem().string();
  std::string text;
  if (format == TModelFormat::Pdb || format == TModelFormat::Mmcif) {
    text = FormatStructureText(models, excludeMask,
                               format == TModelFormat::Pdb ? TStructureFormat::Pdb : TStructureFormat::Mmcif,
                               title);
  } else {
    for (const TAtoms* atoms : models) {
      if (format == TModelFormat::Sd)
        text += FormatSdText(*atoms, excludeMask, title);
      else if (format == TModelFormat::Xyz)
        text += FormatXyzText(*atoms, excludeMask, title);
      else if (format == TModelFormat::Mdl)
        text = FormatMolfileText(*atoms, excludeMask, title);
      else
        text = FormatMolText(*atoms, excludeMask);
      // With no models the loop never runs and the text stays empty.
      if (!HoldsSeveralModels(format)) break;
    }
  }
  return IsGzipFileName(fileName) ? Gzip(text) : text;
}
