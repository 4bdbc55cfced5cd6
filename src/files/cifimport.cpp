#include "files/cifimport.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <unordered_map>
#include <unordered_set>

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

}  // namespace

// The uncompressed content of gzip data (members one after another make one text). Data
// that is not gzip passes as it is, so a ".gz" name on plain text still reads.
bool Gunzip(std::string_view in, const std::string& fileName, std::string& out, std::string& why,
            std::size_t maxSize) {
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
  out.resize(std::min(std::max<std::size_t>(in.size() * 4, 1 << 16), maxSize));
  int ret = Z_OK;
  bool tooLarge = false;
  for (;;) {
    if (outPos == out.size()) {
      // Full at the limit with more to come, whether inside a member or after one.
      if (out.size() >= maxSize) {
        tooLarge = true;
        break;
      }
      out.resize(std::min(out.size() * 2, maxSize));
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
  if (!tooLarge && ret == Z_STREAM_END) {
    out.resize(outPos);
    return true;
  }
  if (tooLarge)
    why = fmt::format("{} uncompresses to more than {} MB, more than Vexa reads.", fileName,
                      (maxSize + (1 << 20) - 1) >> 20);
  else if (ret == Z_BUF_ERROR)
    why = fmt::format("{} could not be uncompressed: the file is cut short.", fileName);
  else
    why = fmt::format("{} could not be uncompressed: {}.", fileName,
                      message.empty() ? "damaged data" : message);
  return false;
}

namespace {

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

// Tags of the block that is read must not repeat (gemmi's rule). Checked here rather than
// by gemmi's reader, whose check clears a table sized for every block name once per block:
// a file of two million empty blocks took most of an hour.
void CheckForDuplicateTags(const gemmi::cif::Document& doc) {
  if (doc.blocks.empty()) return;
  const gemmi::cif::Block& block = doc.blocks[0];
  std::unordered_set<std::string> tags, frames;
  for (const gemmi::cif::Item& item : block.items) {
    auto unique = [&](std::unordered_set<std::string>& seen, const std::string& tag, const char* what) {
      if (!seen.insert(gemmi::to_lower(tag)).second)
        gemmi::cif::cif_fail(doc.source, block, item, std::string("duplicate ") + what + tag);
    };
    if (item.type == gemmi::cif::ItemType::Pair) unique(tags, item.pair[0], "tag ");
    if (item.type == gemmi::cif::ItemType::Loop)
      for (const std::string& tag : item.loop.tags) unique(tags, tag, "tag ");
    if (item.type == gemmi::cif::ItemType::Frame) unique(frames, item.frame.name, "save_");
  }
}

// The CIF document of text, checked as gemmi's reader checks it.
gemmi::cif::Document ReadDocument(std::string_view text, const std::string& name) {
  gemmi::cif::Document doc;
  doc.source = name;
  tao::pegtl::memory_input<> in(text.data(), text.size(), name);
  gemmi::cif::parse_input(doc, in);
  gemmi::cif::check_for_missing_values(doc);
  CheckForDuplicateTags(doc);
  return doc;
}

// The PDB columns the atoms are written into hold coordinates from -999.999 to 9999.999
// and residue numbers from -999 up to the largest four-character hybrid-36 number.
constexpr double LowestCoordinate = -999.9995, HighestCoordinate = 9999.9995;
constexpr long long LowestResidueNumber = -999, HighestResidueNumber = 1223055;

// The columns gemmi's reader needs of the atom table; a file without one of them is
// refused by name rather than as a file without atoms.
constexpr const char* RequiredAtomColumns[] = {
    "id",      "type_symbol", "label_alt_id", "label_asym_id",  "Cartn_x",
    "Cartn_y", "Cartn_z",     "occupancy",    "B_iso_or_equiv", "auth_seq_id"};

// An integer of at most nine digits, optionally signed, into n.
bool ParseSmallInt(const std::string& s, long long& n) {
  std::size_t k = s[0] == '-' || s[0] == '+' ? 1 : 0;
  if (s.size() == k || s.size() - k > 9 ||
      !std::all_of(s.begin() + static_cast<std::ptrdiff_t>(k), s.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return false;
  n = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

// Reads the first model of the atom table into model, refusing (in why) any value the PDB
// records cannot carry: a coordinate beyond the columns, a number too large for gemmi's
// integers. Residues are found through a map of the chain's residues, so that a chain
// of a million residues reads in linear time (gemmi's own reader searches the chain for
// each new residue).
bool ReadAtomTable(gemmi::cif::Block& block, const std::string& name, gemmi::Model& model, std::string& why) {
  enum {
    kId,
    kGroupPdb,
    kSymbol,
    kLabelAtomId,
    kAltId,
    kLabelCompId,
    kLabelAsymId,
    kLabelEntityId,
    kLabelSeqId,
    kInsCode,
    kX,
    kY,
    kZ,
    kOcc,
    kBiso,
    kCharge,
    kAuthSeqId,
    kAuthCompId,
    kAuthAsymId,
    kAuthAtomId,
    kModelNum
  };
  const gemmi::cif::Table any = block.find_mmcif_category("_atom_site.");
  if (!any.ok() || any.length() == 0) {
    why = fmt::format(
        "{} holds no atom coordinates (no _atom_site records): it may not be an mmCIF file of a "
        "macromolecule.",
        name);
    return false;
  }
  std::vector<std::string> missing;
  for (const char* column : RequiredAtomColumns)
    if (!block.has_tag(std::string("_atom_site.") + column)) missing.push_back(column);
  for (auto [label, auth] : {std::pair{"label_comp_id", "auth_comp_id"}, {"label_atom_id", "auth_atom_id"}})
    if (!block.has_tag(std::string("_atom_site.") + label) &&
        !block.has_tag(std::string("_atom_site.") + auth))
      missing.push_back(label);
  if (!missing.empty()) {
    why = fmt::format("{} has atom records without the column(s) _atom_site.{} that Vexa needs.", name,
                      fmt::join(missing, ", _atom_site."));
    return false;
  }
  gemmi::cif::Table table = block.find("_atom_site.", {"id",
                                                       "?group_PDB",
                                                       "type_symbol",
                                                       "?label_atom_id",
                                                       "label_alt_id",
                                                       "?label_comp_id",
                                                       "label_asym_id",
                                                       "?label_entity_id",
                                                       "?label_seq_id",
                                                       "?pdbx_PDB_ins_code",
                                                       "Cartn_x",
                                                       "Cartn_y",
                                                       "Cartn_z",
                                                       "occupancy",
                                                       "B_iso_or_equiv",
                                                       "?pdbx_formal_charge",
                                                       "auth_seq_id",
                                                       "?auth_comp_id",
                                                       "?auth_asym_id",
                                                       "?auth_atom_id",
                                                       "?pdbx_PDB_model_num"});
  const int kAsymId = table.first_of(kAuthAsymId, kLabelAsymId);
  const int kCompId = table.first_of(kAuthCompId, kLabelCompId);
  const int kAtomId = table.first_of(kAuthAtomId, kLabelAtomId);
  const std::string firstModel = table.has_column(kModelNum) ? table.at(0).str(kModelNum) : std::string();
  const char* const axes[] = {"Cartn_x", "Cartn_y", "Cartn_z"};

  gemmi::Chain* chain = nullptr;
  std::unordered_map<std::string, std::size_t> residues;  // of the current chain, by name and number
  std::string key;
  for (auto row : table) {
    auto refuse = [&](const std::string& column, const std::string& value, const char* reason) {
      why = fmt::format("{}: atom {} has _atom_site.{} {}, {}; the file is not read.", name, row.str(kId),
                        column, value.empty() ? "without a value" : "= " + value, reason);
      return false;
    };
    // Later models are not imported; a row of another model ends the current chain.
    if (row.has(kModelNum) && row.str(kModelNum) != firstModel) {
      chain = nullptr;
      continue;
    }
    gemmi::Atom atom;
    for (int axis = 0; axis < 3; ++axis) {
      const double v = gemmi::cif::as_number(row[kX + axis]);
      if (!(v > LowestCoordinate && v < HighestCoordinate))
        return refuse(axes[axis], gemmi::cif::as_string(row[kX + axis]),
                      "outside the -999.999 to 9999.999 angstrom that Vexa reads");
      atom.pos.at(axis) = v;
    }
    std::string seq = gemmi::cif::as_string(row[kAuthSeqId]);
    long long number = 0;
    if (!seq.empty() && !ParseSmallInt(seq.back() >= 'A' ? seq.substr(0, seq.size() - 1) : seq, number))
      return refuse("auth_seq_id", seq, "which is not a residue number");
    if (number < LowestResidueNumber || number > HighestResidueNumber)
      return refuse("auth_seq_id", seq, "outside the residue numbers -999 to 1223055 that Vexa reads");
    long long small = 0;
    if (row.has2(kLabelSeqId) && !ParseSmallInt(row[kLabelSeqId], small))
      return refuse("label_seq_id", row[kLabelSeqId], "which is not a residue number");
    if (row.has2(kCharge) && (!ParseSmallInt(row[kCharge], small) || small < -9 || small > 9))
      return refuse("pdbx_formal_charge", row[kCharge], "which is not a charge from -9 to 9");

    const std::string asym = gemmi::cif::as_string(row[kAsymId]);
    if (!chain || asym != chain->name) {
      chain = &model.chains.emplace_back(asym);
      residues.clear();
    }
    const gemmi::ResidueId rid = gemmi::impl::make_resid(gemmi::cif::as_string(row[kCompId]), seq,
                                                         row.has(kInsCode) ? &row[kInsCode] : nullptr);
    key.assign(rid.name).append(1, '\t').append(std::to_string(*rid.seqid.num));
    key += static_cast<char>(rid.seqid.icode | 0x20);
    auto [at, added] = residues.try_emplace(key, chain->residues.size());
    if (added) {
      gemmi::Residue& res = chain->residues.emplace_back(rid);
      if (row.has2(kLabelSeqId)) res.label_seq = gemmi::cif::as_int(row[kLabelSeqId]);
      res.subchain = row.str(kLabelAsymId);
      if (row.has2(kLabelEntityId)) res.entity_id = row.str(kLabelEntityId);
      if (row.has2(kGroupPdb))
        for (int i = 0; i < 2; ++i) {  // the first character may be a quote
          const char c = gemmi::alpha_up(row[kGroupPdb][i]);
          if (c == 'A' || c == 'H' || c == '\0') res.het_flag = c;
        }
    }
    atom.name = gemmi::cif::as_string(row[kAtomId]);
    atom.altloc = gemmi::cif::as_char(row[kAltId], '\0');
    atom.charge = row.has2(kCharge) ? static_cast<signed char>(gemmi::cif::as_int(row[kCharge])) : 0;
    atom.element = gemmi::Element(gemmi::cif::as_string(row[kSymbol]));
    // Occupancy and temperature factor are not imported; they only need to fit their columns.
    atom.occ = static_cast<float>(std::clamp(gemmi::cif::as_number(row[kOcc], 1.0), -99.0, 999.0));
    atom.b_iso = static_cast<float>(std::clamp(gemmi::cif::as_number(row[kBiso], 50.0), -99.0, 999.0));
    if (!std::isfinite(atom.occ)) atom.occ = 1;
    if (!std::isfinite(atom.b_iso)) atom.b_iso = 50;
    chain->residues[at->second].atoms.push_back(std::move(atom));
  }
  // gemmi reads the rest of the entry (entities, helices, sheets, links) with the first
  // atom only, which spares its slow residue search; the model read here replaces it. The
  // atom's id, not used, is one that gemmi's integer reading cannot overflow.
  table.at(0)[kId] = "1";
  if (table.loop_item) {
    auto& loop = table.loop_item->loop;
    loop.values.resize(loop.tags.size());
  }
  return true;
}

// The structure of an entry, its first model read by ReadAtomTable.
bool ReadStructure(gemmi::cif::Document& doc, const std::string& name, gemmi::Structure& st,
                   std::string& why) {
  gemmi::Model model("1");
  if (!ReadAtomTable(doc.blocks[0], name, model, why)) return false;
  st = gemmi::make_structure(doc);
  if (st.models.empty()) st.models.emplace_back("1");
  st.models.erase(st.models.begin() + 1, st.models.end());
  st.models[0].chains = std::move(model.chains);
  // What gemmi derives from the model, derived again from the whole one.
  if (!doc.blocks[0].find("_struct_asym.", {"id", "entity_id"}).ok())
    for (gemmi::Entity& ent : st.entities) {
      ent.subchains.clear();
      for (const gemmi::Chain& chain : st.models[0].chains)
        for (const gemmi::ConstResidueSpan& sub : chain.subchains())
          if (sub.front().entity_id == ent.name && !gemmi::in_vector(sub.front().subchain, ent.subchains))
            ent.subchains.push_back(sub.front().subchain);
    }
  gemmi::impl::fill_residue_entity_type(st);
  return true;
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
    gemmi::cif::Document doc = ReadDocument(cifText, name);
    if (doc.blocks.empty()) {
      why = fmt::format("{} holds no data block: it is not an mmCIF file.", name);
      return false;
    }
    gemmi::Structure st;
    if (!ReadStructure(doc, name, st, why)) return false;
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
    if (IsGzipFileName(fileName) && !Gunzip(reader.Text(), fileName, text, why, MaxGzipTextSize))
      return false;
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
