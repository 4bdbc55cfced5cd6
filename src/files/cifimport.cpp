#include "files/cifimport.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

// gemmi's PDB and mmCIF writers are compiled here (the PDB header writer serves the
// remarks; pdbwrite.cpp writes whole files), on the C library's snprintf: Debian's gemmi
// headers come without the stb_sprintf they otherwise use.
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
#include <gemmi/to_mmcif.hpp>
#include <gemmi/to_pdb.hpp>
#pragma GCC diagnostic pop

#include "base/ioerror.h"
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

// COMPND records for the polymer entities (molecule name and chains), as a PDB entry
// has them: the import keeps them in its remarks and shows the last in its dialog.
std::vector<std::string> CompoundLines(gemmi::cif::Block& block, const gemmi::Structure& st) {
  std::map<std::string, std::string> descriptions;
  for (auto row : block.find("_entity.", {"id", "?pdbx_description"}))
    if (row.has2(1)) descriptions[row.str(0)] = OneLine(row.str(1));
  std::vector<std::string> lines;
  int molecule = 0;
  auto add = [&](const std::string& text) {
    const std::size_t line = lines.size() + 1;
    lines.push_back(line == 1 ? fmt::format("COMPND    {}", text)
                              : fmt::format("COMPND {:>3} {}", line, text));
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
  return lines;
}

// Chain names longer than two characters are renamed (uniquely, by gemmi), as a PDB file
// of the entry has them: the import knows a chain's sequence, helices, sheets and bonds by
// the last character of such a name.
void ShortenChainNames(gemmi::Structure& st) {
  const auto& chains = st.models[0].chains;
  if (std::any_of(chains.begin(), chains.end(), [](const gemmi::Chain& c) { return c.name.size() > 2; }))
    gemmi::shorten_chain_names(st);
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

// What a PDB file of the entry could hold, and so what the import keeps: coordinates from
// -999.999 to 9999.999, and residue numbers from -999 up to the largest four-character
// hybrid-36 number (residue identifiers are four characters).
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

// The one column of the PDB records that keys sequences, helices, sheets and bonds by
// chain: the last character of the chain's name.
char ChainColumn(const std::string& name) { return name.empty() ? ' ' : name.back(); }

// A residue name in its three columns, right-aligned, cut after three characters (new
// chemical components have five).
std::string ResidueField(const std::string& name) {
  const std::string cut = name.substr(0, 3);
  return std::string(3 - cut.size(), ' ') + cut;
}

// A residue number and insertion code as the import's residue identifier: numbers from
// -999 to 9999 in four columns, larger ones in hybrid-36 as PDB files write them; a number
// that no atom can have (see ReadAtomTable) as one that matches none.
TResidueId ResidueIdOf(const gemmi::SeqId& seqid) {
  if (!seqid.num || *seqid.num < LowestResidueNumber || *seqid.num > HighestResidueNumber) return "****";
  char number[8];
  gemmi::impl::write_seq_id(number, seqid);
  number[4] = seqid.icode ? seqid.icode : ' ';
  return std::string(number + 1, 4);
}

// The atoms of the model, chain by chain, with a run of ATOM records ending after each
// chain's polymer, before its ligands and water.
void AddAtoms(const gemmi::Model& model, TPdbEntry& entry, THetGroupList& groups) {
  TRunTracker runs;
  int serial = 0;
  for (const gemmi::Chain& chain : model.chains)
    for (const gemmi::Residue& res : chain.residues) {
      const bool het = gemmi::impl::use_hetatm(res);
      const std::string residueName = ResidueField(res.name);
      const TResidueId residueId = ResidueIdOf(res.seqid);
      for (const gemmi::Atom& atom : res.atoms) {
        TPdbAtom& a = entry.Atoms.emplace_back();
        a.Hetero = het;
        a.Run = runs.Atom(het);
        a.Serial = ++serial;
        a.Name = atom.padded_name();
        a.Name.resize(4, ' ');
        a.ResidueName = residueName;
        a.ResidueId = residueId;
        a.ChainName = chain.name;
        a.SequenceNumber = res.seqid.num ? *res.seqid.num : 0;
        a.InsertionCode = res.seqid.icode ? res.seqid.icode : ' ';
        const std::string element = atom.element.uname();
        a.Element = std::string(2 - std::min<std::size_t>(element.size(), 2), ' ') + element.substr(0, 2);
        a.X = atom.pos.x;
        a.Y = atom.pos.y;
        a.Z = atom.pos.z;
        NoteHetGroup(groups, a);
      }
      if (!res.atoms.empty() && res.entity_type == gemmi::EntityType::Polymer &&
          (&res == &chain.residues.back() || (&res + 1)->entity_type != gemmi::EntityType::Polymer)) {
        runs.Ter();
        ++serial;  // a TER record takes a serial of its own
      }
    }
  entry.RunCount = runs.Runs();
}

// The sequence of each polymer chain, its helices, sheets and disulphide bonds.
void AddSecondaryStructure(const gemmi::Structure& st, TPdbEntry& entry) {
  const gemmi::Model& model = st.models[0];
  for (const gemmi::Chain& chain : model.chains) {
    const gemmi::Entity* entity = st.get_entity_of(chain.get_polymer());
    if (!entity || entity->full_sequence.empty()) continue;
    TSeqRes& seq = entry.SeqRes.emplace_back();
    seq.ChainId = ChainColumn(chain.name);
    seq.Count = static_cast<int>(entity->full_sequence.size());
    for (const std::string& names : entity->full_sequence)
      seq.Names.push_back(ResidueField(gemmi::Entity::first_mon(names)));
  }
  for (const gemmi::Helix& h : st.helices)
    entry.Helices.push_back({ChainColumn(h.start.chain_name),
                             {ResidueIdOf(h.start.res_id.seqid), ResidueIdOf(h.end.res_id.seqid)}});
  for (const gemmi::Sheet& sheet : st.sheets) {
    if (sheet.strands.empty()) continue;
    TSheetRecord& record = entry.Sheets.emplace_back();
    record.ChainId = ChainColumn(sheet.strands[0].start.chain_name);
    for (const gemmi::Sheet::Strand& s : sheet.strands)
      record.Strands.push_back({ResidueIdOf(s.start.res_id.seqid), ResidueIdOf(s.end.res_id.seqid)});
  }
  for (const gemmi::Connection& con : st.connections) {
    if (con.type != gemmi::Connection::Disulf) continue;
    const gemmi::const_CRA a = model.find_cra(con.partner1, true), b = model.find_cra(con.partner2, true);
    if (a.atom && b.atom)
      entry.SSBonds.push_back(
          {ChainColumn(a.chain->name), {ResidueIdOf(a.residue->seqid), ResidueIdOf(b.residue->seqid)}});
  }
}

// The hetero groups (HETATM residues other than water), described by their chemical
// component's name, as the options dialog lists them.
void AddHetGroups(gemmi::cif::Block& block, const gemmi::Model& model, THetGroupList& groups) {
  std::map<std::string, std::string> names;
  for (auto row : block.find("_chem_comp.", {"id", "?name"}))
    if (row.has2(1)) names[row.str(0)] = OneLine(row.str(1));
  for (const gemmi::Chain& chain : model.chains)
    for (const gemmi::Residue& res : chain.residues) {
      if (!gemmi::impl::use_hetatm(res) || res.is_water()) continue;
      auto n = names.find(res.name);
      groups.Add(ResidueField(res.name), fmt::format("{:<40.40}", n != names.end() ? n->second : ""));
    }
}

// The header text, as a PDB entry has it, for the remarks and the structure's name: gemmi's
// header (HEADER, TITLE, REMARK ...) with COMPND records for the polymer entities after its
// HEADER line. The records the entry already holds from the structure are left out.
void AddHeader(gemmi::cif::Block& block, gemmi::Structure& st, TPdbEntry& entry) {
  const std::vector<std::string> compound = CompoundLines(block, st);
  st.helices.clear();
  st.sheets.clear();
  gemmi::PdbWriteOptions options;
  options.seqres_records = options.ssbond_records = options.link_records = options.cispep_records = false;
  std::ostringstream os;
  gemmi::impl::write_header(st, os, options);
  const std::string header = os.str();
  bool compoundAdded = false;
  auto addCompound = [&] {
    for (const std::string& line : compound) AddHeaderRecord(entry, std::string_view(line).substr(0, 80));
    compoundAdded = true;
  };
  for (std::size_t at = 0; at < header.size();) {
    const std::size_t end = std::min(header.find('\n', at), header.size());
    const std::string_view line = std::string_view(header).substr(at, std::min<std::size_t>(end - at, 80));
    if (!compoundAdded && line.substr(0, 6) != "HEADER") addCompound();
    AddHeaderRecord(entry, line);
    at = end + 1;
  }
  if (!compoundAdded) addCompound();
}

}  // namespace

bool IsMmcifFileName(const std::string& fileName) {
  const std::string inner = Inner(fileName);
  return EndsWithNoCase(inner, ".cif") || EndsWithNoCase(inner, ".mmcif");
}

bool IsGzipFileName(const std::string& fileName) { return EndsWithNoCase(fileName, ".gz"); }

bool MmcifToEntry(std::string_view cifText, const std::string& name, TPdbEntry& entry, std::string& why) {
  entry = TPdbEntry{};
  try {
    gemmi::cif::Document doc = ReadDocument(cifText, name);
    if (doc.blocks.empty()) {
      why = fmt::format("{} holds no data block: it is not an mmCIF file.", name);
      return false;
    }
    gemmi::Structure st;
    if (!ReadStructure(doc, name, st, why)) return false;
    ShortenChainNames(st);
    THetGroupList groups(entry);
    AddHetGroups(doc.blocks[0], st.models[0], groups);
    AddAtoms(st.models[0], entry, groups);
    AddSecondaryStructure(st, entry);
    AddHeader(doc.blocks[0], st, entry);
    return true;
  } catch (const std::bad_alloc&) {
    why = fmt::format("{} is too large to read into memory.", name);
  } catch (const std::exception& e) {
    // gemmi's messages name the file and the line of a syntax error.
    why = fmt::format("{} could not be read as mmCIF: {}", name, OneLine(e.what()));
  }
  entry = TPdbEntry{};
  return false;
}

bool ReadStructureFile(const std::string& fileName, TPdbEntry& entry, std::string& why) {
  TTextReader reader;
  if (int error = reader.Open(fileName)) {
    why = fmt::format("{} could not be read: {}.", fileName, IOErrorText(error));
    return false;
  }
  try {
    std::string text;
    if (IsGzipFileName(fileName) && !Gunzip(reader.Text(), fileName, text, why, MaxGzipTextSize))
      return false;
    const std::string_view content = IsGzipFileName(fileName) ? std::string_view(text) : reader.Text();
    if (IsMmcifFileName(fileName)) return MmcifToEntry(content, fileName, entry, why);
    if (ReadPdbEntry(content, entry)) return true;
    why = fmt::format("{}: a SHEET record has no readable strand count.", fileName);
  } catch (const std::bad_alloc&) {
    why = fmt::format("{} is too large to read into memory.", fileName);
  }
  return false;
}
