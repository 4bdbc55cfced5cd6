#include "files/cifimport.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <new>

#include <fmt/format.h>

// gemmi's PDB writer is compiled here, in its only user, on the C library's snprintf:
// Debian's gemmi headers come without the stb_sprintf they otherwise use.
#define GEMMI_WRITE_IMPLEMENTATION
#define USE_STD_SNPRINTF
// The writer cuts its fixed-width fields on purpose, which GCC warns of.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
#include <gemmi/assembly.hpp>  // shorten_chain_names
#include <gemmi/cif.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/to_pdb.hpp>
#pragma GCC diagnostic pop

#include "base/ioerror.h"
#include "base/textbuilder.h"
#include "base/textreader.h"

namespace {

bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

// The name without a trailing ".gz".
std::string Inner(const std::string& fileName) {
  return IsGzipFileName(fileName) ? fileName.substr(0, fileName.size() - 3) : fileName;
}

// No more text than the text reader holds for a plain file.
constexpr std::size_t MaxTextSize = std::size_t(1) << 30;

// The uncompressed content of gzip data (members one after another make one text). Data
// that is not gzip passes as it is, so a ".gz" name on plain text still reads.
bool Gunzip(std::string_view in, const std::string& fileName, std::string& out, std::string& why) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
  auto gzipAt = [&](std::size_t p) { return p + 2 <= in.size() && bytes[p] == 0x1f && bytes[p + 1] == 0x8b; };
  if (!gzipAt(0)) {
    out.assign(in);
    return true;
  }
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
    why = fmt::format("{} could not be uncompressed: zlib could not start.", fileName);
    return false;
  }
  constexpr std::size_t Chunk = std::size_t(1) << 30;  // zlib counts in 32 bits
  std::size_t inPos = 0, outPos = 0;
  out.resize(std::min(std::max<std::size_t>(in.size() * 4, 1 << 16), MaxTextSize));
  int ret = Z_OK;
  for (;;) {
    if (outPos == out.size()) {
      if (out.size() >= MaxTextSize) break;
      out.resize(std::min(out.size() * 2, MaxTextSize));
    }
    const std::size_t inChunk = std::min(in.size() - inPos, Chunk),
                      outChunk = std::min(out.size() - outPos, Chunk);
    z.next_in = const_cast<Bytef*>(bytes + inPos);
    z.avail_in = static_cast<uInt>(inChunk);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + outPos);
    z.avail_out = static_cast<uInt>(outChunk);
    ret = inflate(&z, Z_NO_FLUSH);
    inPos += inChunk - z.avail_in;
    outPos += outChunk - z.avail_out;
    if (ret == Z_STREAM_END && gzipAt(inPos)) {
      inflateReset(&z);
      continue;
    }
    if (ret == Z_OK || (ret == Z_BUF_ERROR && outPos == out.size())) continue;
    break;
  }
  const std::string message = z.msg ? z.msg : "";
  inflateEnd(&z);
  if (ret == Z_STREAM_END) {
    out.resize(outPos);
    return true;
  }
  if (outPos == out.size() && out.size() >= MaxTextSize)
    why =
        fmt::format("{} uncompresses to more than {} MB, more than Vexa reads.", fileName, MaxTextSize >> 20);
  else if (ret == Z_BUF_ERROR)
    why = fmt::format("{} could not be uncompressed: the file is cut short.", fileName);
  else
    why = fmt::format("{} could not be uncompressed: {}.", fileName,
                      message.empty() ? "damaged data" : message);
  return false;
}

// Text from an mmCIF value for a fixed-column record: one line, no quotes.
std::string OneLine(std::string s) {
  std::replace_if(
      s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return s;
}

// PDB lines are at most 80 characters; the scan reads no further.
void AddLine(std::string& out, std::string line) {
  line.resize(std::min<std::size_t>(line.size(), 80));
  out += line;
  out += '\n';
}

// COMPND records for the polymer entities (molecule name and chains), as a PDB entry
// has them: the import keeps them in its remarks and shows the last in its dialog.
void AddCompound(gemmi::cif::Block& block, const gemmi::Structure& st, std::string& out) {
  std::map<std::string, std::string> descriptions;
  for (auto row : block.find("_entity.", {"id", "?pdbx_description"}))
    if (row.has2(1)) descriptions[row.str(0)] = OneLine(row.str(1));
  int line = 0, molecule = 0;
  auto add = [&](const std::string& text) {
    ++line;
    AddLine(out, line == 1 ? fmt::format("COMPND    {}", text) : fmt::format("COMPND {:>3} {}", line, text));
  };
  for (const gemmi::Entity& entity : st.entities) {
    if (entity.entity_type != gemmi::EntityType::Polymer) continue;
    std::vector<std::string> chains;
    for (const gemmi::Chain& chain : st.models[0].chains)
      if (!chain.residues.empty() &&
          std::find(entity.subchains.begin(), entity.subchains.end(), chain.residues[0].subchain) !=
              entity.subchains.end() &&
          std::find(chains.begin(), chains.end(), chain.name) == chains.end())
        chains.push_back(chain.name);
    add(fmt::format("MOL_ID: {};", ++molecule));
    auto d = descriptions.find(entity.name);
    if (d != descriptions.end()) add(fmt::format("MOLECULE: {};", d->second));
    if (!chains.empty()) add(fmt::format("CHAIN: {};", fmt::join(chains, ", ")));
  }
}

// HET records for the hetero groups (HETATM residues other than water), with the
// chemical component's name as the description the options dialog lists.
void AddHetGroups(gemmi::cif::Block& block, const gemmi::Model& model, std::string& out) {
  std::map<std::string, std::string> names;
  for (auto row : block.find("_chem_comp.", {"id", "?name"}))
    if (row.has2(1)) names[row.str(0)] = OneLine(row.str(1));
  char number[8];
  for (const gemmi::Chain& chain : model.chains)
    for (const gemmi::Residue& res : chain.residues) {
      if (!gemmi::impl::use_hetatm(res) || res.is_water()) continue;
      auto n = names.find(res.name);
      AddLine(out, fmt::format("HET    {:>3}  {}{}  {:>5}     {}", res.name.substr(0, 3),
                               chain.name.empty() ? ' ' : chain.name.back(),
                               gemmi::impl::write_seq_id(number, res.seqid), res.atoms.size() % 100000,
                               n != names.end() ? n->second : ""));
    }
}

// Chain names longer than the two PDB columns are renamed (uniquely, by gemmi), so that
// no record loses its columns.
void ShortenChainNames(gemmi::Structure& st) {
  const auto& chains = st.models[0].chains;
  if (std::any_of(chains.begin(), chains.end(), [](const gemmi::Chain& c) { return c.name.size() > 2; }))
    gemmi::shorten_chain_names(st);
}

// Residue names longer than the three PDB columns (new chemical components have five
// characters) are cut to three, everywhere they are written, so that the columns after
// them stay in place. Done after the HET records, which look the full names up.
void CutResidueNames(gemmi::Structure& st) {
  auto cut = [](std::string& name) {
    if (name.size() > 3) name.resize(3);
  };
  for (gemmi::Chain& chain : st.models[0].chains)
    for (gemmi::Residue& res : chain.residues) cut(res.name);
  for (gemmi::Entity& entity : st.entities)
    for (std::string& names : entity.full_sequence) {
      names = gemmi::Entity::first_mon(names);
      cut(names);
    }
  for (gemmi::Helix& h : st.helices) {
    cut(h.start.res_id.name);
    cut(h.end.res_id.name);
  }
  for (gemmi::Sheet& sheet : st.sheets)
    for (gemmi::Sheet::Strand& s : sheet.strands)
      for (gemmi::AtomAddress* a : {&s.start, &s.end, &s.hbond_atom1, &s.hbond_atom2}) cut(a->res_id.name);
  for (gemmi::Connection& c : st.connections) {
    cut(c.partner1.res_id.name);
    cut(c.partner2.res_id.name);
  }
}

// The ATOM, HETATM and TER records of a model in the columns of gemmi's PDB writer, by
// its rules for HETATM, TER and the hybrid-36 numbers of large entries, written with the
// text builder: the C library's printf, which gemmi's writer runs on here, took a third
// of the whole translation of a large entry. No ANISOU records: the import reads none.
void WriteAtoms(const gemmi::Model& model, TTextBuilder& out) {
  char number[8];
  int serial = 0;
  auto writeSerial = [&] {
    if (++serial < 100000)
      out.Int(serial, 5);
    else
      out.Text(gemmi::impl::encode_serial_in_hybrid36(number, serial));
  };
  for (const gemmi::Chain& chain : model.chains) {
    for (const gemmi::Residue& res : chain.residues) {
      const bool het = gemmi::impl::use_hetatm(res);
      std::string residue;  // columns 18-27: name, chain, number and insertion code
      residue.reserve(10);
      residue.append(3 - std::min<std::size_t>(res.name.size(), 3), ' ').append(res.name, 0, 3);
      residue.append(2 - std::min<std::size_t>(chain.name.size(), 2), ' ').append(chain.name, 0, 2);
      residue += gemmi::impl::write_seq_id(number, res.seqid);
      for (const gemmi::Atom& a : res.atoms) {
        out.Text(het ? "HETATM" : "ATOM  ");
        writeSerial();
        out.Char(' ');
        const std::string name = a.padded_name();
        out.Text(std::string_view(name).substr(0, 4));
        out.Blanks(4 - static_cast<int>(std::min<std::size_t>(name.size(), 4)));
        out.Char(a.altloc ? static_cast<char>(std::toupper(static_cast<unsigned char>(a.altloc))) : ' ');
        out.Text(residue);
        out.Blanks(3);
        for (double v : {a.pos.x, a.pos.y, a.pos.z}) out.Fixed(v, 3, 8);
        out.Fixed(a.occ, 2, 6);
        out.Fixed(std::min(a.b_iso, 999.99f), 2, 6);
        out.Blanks(6);
        out.Text(std::string_view(res.segment).substr(0, 4));
        out.Blanks(4 - static_cast<int>(std::min<std::size_t>(res.segment.size(), 4)));
        out.Right(a.element.uname(), 2);
        if (a.charge) {
          out.Char(static_cast<char>('0' + std::abs(a.charge)));
          out.Char(a.charge > 0 ? '+' : '-');
        }
        out.Char('\n');
      }
      // TER ends a chain's polymer, before its ligands and water.
      if (!res.atoms.empty() && res.entity_type == gemmi::EntityType::Polymer &&
          (&res == &chain.residues.back() || (&res + 1)->entity_type != gemmi::EntityType::Polymer)) {
        out.Text("TER   ");
        writeSerial();
        out.Blanks(6);
        out.Text(residue);
        out.Char('\n');
      }
    }
  }
}

// The header gemmi writes (HEADER, SEQRES, HELIX, SHEET, SSBOND, ...) with the COMPND and
// HET records after its HEADER line.
std::string HeaderText(gemmi::cif::Block& block, gemmi::Structure& st) {
  std::string extra;
  AddCompound(block, st, extra);
  AddHetGroups(block, st.models[0], extra);
  CutResidueNames(st);
  std::string header = gemmi::make_pdb_headers(st);
  const std::size_t pos = header.compare(0, 6, "HEADER") == 0 ? header.find('\n') + 1 : 0;
  return header.insert(pos, extra);
}

}  // namespace

bool IsMmcifFileName(const std::string& fileName) {
  const std::string inner = Inner(fileName);
  return EndsWithNoCase(inner, ".cif") || EndsWithNoCase(inner, ".mmcif");
}

bool IsGzipFileName(const std::string& fileName) { return EndsWithNoCase(fileName, ".gz"); }

bool MmcifToPdbText(std::string_view cifText, const std::string& name, std::string& pdbText,
                    std::string& why) {
  try {
    gemmi::cif::Document doc = gemmi::cif::read_memory(cifText.data(), cifText.size(), name.c_str());
    if (doc.blocks.empty()) {
      why = fmt::format("{} holds no data block: it is not an mmCIF file.", name);
      return false;
    }
    gemmi::Structure st = gemmi::make_structure(doc);
    if (st.models.empty() || st.models[0].chains.empty()) {
      why = fmt::format(
          "{} holds no atom coordinates (no _atom_site records): it may not be an mmCIF file of a "
          "macromolecule.",
          name);
      return false;
    }
    // The import takes the first model only; the others need not be written.
    st.models.erase(st.models.begin() + 1, st.models.end());
    ShortenChainNames(st);
    // One buffer, made large enough for the atom records up front.
    TTextBuilder out;
    std::size_t records = 16;
    for (const gemmi::Chain& chain : st.models[0].chains) {
      records += chain.residues.size();  // room for TER records
      for (const gemmi::Residue& res : chain.residues) records += res.atoms.size();
    }
    const std::string header = HeaderText(doc.blocks[0], st);
    out.Reserve(header.size() + 81 * records);
    out.Text(header);
    WriteAtoms(st.models[0], out);
    out.Text("END\n");
    pdbText = std::move(out.Str());
    return true;
  } catch (const std::bad_alloc&) {
    why = fmt::format("{} is too large to read into memory.", name);
  } catch (const std::exception& e) {
    // gemmi's messages name the file and the line of a syntax error.
    why = fmt::format("{} could not be read as mmCIF: {}", name, OneLine(e.what()));
  }
  return false;
}

bool ReadPdbText(const std::string& fileName, TTextReader& reader, std::string& why) {
  if (int error = reader.Open(fileName)) {
    why = fmt::format("{} could not be read: {}.", fileName, IOErrorText(error));
    return false;
  }
  std::string text;
  try {
    if (IsGzipFileName(fileName) && !Gunzip(reader.Text(), fileName, text, why)) return false;
    if (IsMmcifFileName(fileName)) {
      std::string pdb;
      if (!MmcifToPdbText(IsGzipFileName(fileName) ? text : reader.Text(), fileName, pdb, why)) return false;
      text = std::move(pdb);
    } else if (!IsGzipFileName(fileName)) {
      return true;  // PDB text as it is
    }
  } catch (const std::bad_alloc&) {
    why = fmt::format("{} is too large to read into memory.", fileName);
    return false;
  }
  reader = TTextReader(std::move(text));
  return true;
}
