// What the PDB import's options dialog stores in the import tables, and the import's
// dialog path: the preference, Cancel, the output file and nucleic acids.

#include "files/pdbchoices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <tuple>

#include <fmt/core.h>

#include "base/privatedir.h"
#include "base/textreader.h"
#include "files/molfile.h"
#include "model/atoms.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

std::string Describe(const std::vector<TSegment>& segments) {
  std::string s;
  for (const TSegment& g : segments) s += fmt::format("{}{}-{}", s.empty() ? "" : " ", g.First, g.Last);
  return s;
}

std::vector<bool> Flags(const std::string& pattern) {
  std::vector<bool> flags;
  for (char c : pattern) flags.push_back(c == 'x');
  return flags;
}

TResidueId Id(int number) { return fmt::format("{:>3} ", number); }

// A chain of n alanines numbered from 1, with bonds, helices and a sheet to tick.
TPdbChain MakeChain(int n) {
  TPdbChain c;
  c.ChainId = 'A';
  for (int k = 1; k <= n; ++k) {
    c.SeqResidues.Add("ALA");
    c.AtomResidueIds.Add(Id(k));
    c.AtomResidueNames.Add("ALA");
  }
  c.SSBonds.Add({Id(22), Id(95)});
  c.SSBonds.Add({Id(1), Id(2)});
  c.Helices.Add({Id(30), Id(40)});
  c.Helices.Add({Id(30), "999 "});  // an end the chain does not have
  TPdbSheet sheet;
  sheet.Strands.Add({Id(50), Id(55)});
  sheet.Strands.Add({Id(66), Id(60)});  // an antiparallel strand, written end first
  c.ChainSheets.Add(sheet);
  return c;
}

}  // namespace

TEST(PdbChoices, TickedItemsMakeMaximalRuns) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"....xxx..x", "5-7 10-10"}, {"", ""}, {"....", ""}, {"xxxx", "1-4"}, {"x.x.", "1-1 3-3"},
      {".xx.xx", "2-3 5-6"},
  };
  for (const auto& [ticks, runs] : cases) EXPECT_EQ(Describe(TickedRuns(Flags(ticks))), runs) << ticks;
}

TEST(PdbChoices, WhatEachChoiceStores) {
  struct TCase {
    const char* Name;
    std::function<void(TChainChoices&)> Choose;
    std::string Segments;
    std::uint32_t TypeSet;
  };
  const std::vector<TCase> cases = {
      {"residues 5, 6, 7 and 10", [](TChainChoices& c) { c.Segments = Flags("....xxx..x"); }, "5-7 10-10", 0},
      {"an SS bond: two residues either side of each cysteine, taken whole",
       [](TChainChoices& c) { c.SSBonds = Flags("x."); }, "20-24 93-97", 64},
      {"an SS bond near the start keeps its bounds as computed",
       [](TChainChoices& c) { c.SSBonds = Flags(".x"); }, "-1-3 0-4", 64},
      {"a helix", [](TChainChoices& c) { c.Helices = Flags("x."); }, "30-40", 0},
      {"a helix whose end is not in the chain adds nothing",
       [](TChainChoices& c) { c.Helices = Flags(".x"); }, "", 0},
      {"a sheet: each strand", [](TChainChoices& c) { c.Sheets = Flags("x"); }, "50-55 60-66", 0},
      {"nothing ticked: the whole chain", [](TChainChoices&) {}, "1-100", 0},
      {"the chain left out, whatever is ticked",
       [](TChainChoices& c) {
         c.Include = false;
         c.Segments = Flags("xx");
         c.SSBonds = Flags("x");
       },
       "", 0},
  };
  for (const TCase& t : cases) {
    TPdbChain chain = MakeChain(100);
    TChainChoices choices = InitialChoices(chain);
    choices.Include = true;
    t.Choose(choices);
    EXPECT_EQ(StoreChainChoices(chain, choices), 0) << t.Name;
    std::sort(chain.Segments.Items.begin(), chain.Segments.Items.end(),
              [](const TSegment& a, const TSegment& b) { return a.First < b.First; });
    EXPECT_EQ(Describe(chain.Segments.Items), t.Segments) << t.Name;
    EXPECT_EQ(chain.ResidueTypeSet, t.TypeSet) << t.Name;
  }
}

// Leaving a chain's page and coming back stores its choices again: the segments are
// those of the choices, never stored twice, and a chain left out loses them all.
TEST(PdbChoices, StoringAgainReplacesTheChainsChoices) {
  TPdbChain chain = MakeChain(100);
  TChainChoices choices = InitialChoices(chain);
  EXPECT_FALSE(choices.Include);
  EXPECT_EQ(choices.Segments.size(), 100u);
  choices.Include = true;
  choices.Mode = cmBackbone;
  choices.Segments = Flags("..xx");
  choices.SSBonds = Flags("x");
  StoreChainChoices(chain, choices);
  StoreChainChoices(chain, choices);
  EXPECT_EQ(Describe(chain.Segments.Items), "3-4 20-24 93-97");
  EXPECT_EQ(chain.ChainMode, cmBackbone);

  const TChainChoices again = InitialChoices(chain);  // the chain's page, opened anew
  EXPECT_TRUE(again.Include);
  EXPECT_EQ(again.Mode, cmBackbone);

  choices.Include = false;
  StoreChainChoices(chain, choices);
  EXPECT_EQ(chain.Segments.Count(), 0u);
  EXPECT_EQ(chain.ResidueTypeSet, 0u);
}

TEST(PdbChoices, SegmentsBeyondTheTableAreCountedNotStored) {
  TPdbChain chain = MakeChain(200);
  TChainChoices choices = InitialChoices(chain);
  choices.Include = true;
  for (std::size_t k = 0; k < choices.Segments.size(); k += 2) choices.Segments[k] = true;  // 100 runs
  EXPECT_EQ(StoreChainChoices(chain, choices), 100 - MaxSegments);
  EXPECT_EQ(chain.Segments.Count(), static_cast<std::size_t>(MaxSegments));
}

// Residue identifiers are looked up among as many of the chain's residues as SEQRES
// names; the strands keep the positions found.
TEST(PdbChoices, PositionsOfResidueIdentifiers) {
  TPdbChain chain = MakeChain(100);
  EXPECT_EQ(ResiduePosition(chain, Id(22)), 22);
  EXPECT_EQ(ResiduePosition(chain, "999 "), 0);
  chain.SeqResidues.Items.resize(10);
  EXPECT_EQ(ResiduePosition(chain, Id(10)), 10);
  EXPECT_EQ(ResiduePosition(chain, Id(11)), 0);

  chain = MakeChain(100);
  TChainChoices choices = InitialChoices(chain);
  choices.Include = true;
  StoreChainChoices(chain, choices);
  const TStrand& second = chain.ChainSheets.Items[0].Strands.Items[1];
  EXPECT_EQ(second.StartPosition, 66);
  EXPECT_EQ(second.EndPosition, 60);
}

TEST(PdbChoices, TickedHeteroGroupsAreSelected) {
  TPdbTables t;
  for (const char* id : {"ZN ", "HEP", "HOH"}) t.HetGroups.Add({id, "", true});
  StoreHetChoices(t, Flags(".x."));
  EXPECT_FALSE(t.HetGroups.Items[0].Selected);
  EXPECT_TRUE(t.HetGroups.Items[1].Selected);
  EXPECT_FALSE(t.HetGroups.Items[2].Selected);
  EXPECT_TRUE(t.AnyHetSelected);
  StoreHetChoices(t, {});
  EXPECT_FALSE(t.AnyHetSelected);
}

// ---------------------------------------------------------------------------------------
// On a real entry: 1a0q, an antibody fragment of two chains (L and H) with zinc ions and a
// hapten (HEP).

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The PDB records of a type (columns 1-6) that pass a test.
int CountRecords(const std::string& pdb, const std::string& type,
                 const std::function<bool(const std::string&)>& pass) {
  int n = 0;
  for (const std::string& line : Lines(pdb)) n += line.rfind(type, 0) == 0 && pass(line);
  return n;
}

std::string Column(const std::string& line, std::size_t col, std::size_t width) {
  return line.size() >= col ? line.substr(col - 1, width) : "";
}

// The atoms of a converted model: the PDB name (element symbol and the model's name) and
// the residue code.
struct TMolAtom {
  std::string Name;
  char Code;
};
std::vector<TMolAtom> MolAtoms(const TAtoms& model) {
  std::vector<TMolAtom> atoms;
  for (int i = 1; i <= model.AtomCount; ++i) {
    const TAtomRec& a = model.Atoms[i];
    atoms.push_back({fmt::format("{:>2}{}", model.Fig().ElementTable[a.Element].Symbol.View(),
                                 a.AtomName.View().substr(0, 2)),
                     a.ResidueCode});
  }
  return atoms;
}

class PdbChoicesOn1a0q : public ::testing::Test {
 protected:
  void SetUp() override {
    Pdb = ReadWholeFile(TestDataFile("pdb/1a0q.pdb"));
    ASSERT_FALSE(Pdb.empty());
    ASSERT_TRUE(Import.Scan(Pdb));
    ASSERT_EQ(Import.Tables.SeqChainCount, 2);
    for (int k = 0; k < 2; ++k) Choices.push_back(InitialChoices(Import.Tables.Chains[k]));
  }
  // Stores the choices, selects the ticked hetero groups and converts.
  std::vector<TMolAtom> Convert(const std::vector<bool>& hets) {
    for (int k = 0; k < 2; ++k) StoreChainChoices(Import.Tables.Chains[k], Choices[k]);
    StoreHetChoices(Import.Tables, hets);
    TAtoms model{ShippedFig()};
    const int count = Import.Convert(model);
    std::vector<TMolAtom> atoms = MolAtoms(model);
    EXPECT_EQ(static_cast<int>(atoms.size()), count);
    return atoms;
  }
  int HetIndex(const std::string& id) const {
    const auto& g = Import.Tables.HetGroups.Items;
    for (std::size_t k = 0; k < g.size(); ++k)
      if (g[k].Id == id) return static_cast<int>(k);
    return -1;
  }
  std::string Pdb;
  TProtin Import;
  std::vector<TChainChoices> Choices;
};

}  // namespace

TEST_F(PdbChoicesOn1a0q, ListsShowTheFilesRecords) {
  const TPdbChain& light = Import.Tables.Chains[0];
  EXPECT_EQ(light.ChainId, 'L');
  // Residue 1 of the light chain has no coordinates: the segment list starts with the
  // first residue that has, as the conversion counts residues.
  std::string firstAtom;
  for (const std::string& line : Lines(Pdb))
    if (line.rfind("ATOM  ", 0) == 0) {
      firstAtom = line;
      break;
    }
  const std::vector<std::string> segments = SegmentCaptions(light);
  ASSERT_EQ(segments.size(), light.AtomResidueIds.Count());
  EXPECT_EQ(segments[0], fmt::format("1: {} {}", Column(firstAtom, 18, 3), Trim(Column(firstAtom, 23, 4))));
  EXPECT_EQ(HelixCaptions(light)[0], "80 - 82");
  EXPECT_EQ(SheetCaptions(light)[0], "4 - 7");
  EXPECT_EQ(SSBondCaptions(light), (std::vector<std::string>{"23 - 88", "134 - 194"}));
  // The hetero groups are named by their HETNAM records.
  const int hep = HetIndex("HEP");
  ASSERT_GE(hep, 0);
  EXPECT_EQ(HetCaptions(Import.Tables)[static_cast<std::size_t>(hep)],
            "HEP      PHENYL[1-(N-SUCCINYLAMINO)PENTYL]PHOSPHONATE");
}

TEST_F(PdbChoicesOn1a0q, OneChainAndTheHapten) {
  Choices[0].Include = true;  // the light chain, nothing ticked: all of it
  std::vector<bool> hets(Import.Tables.HetGroups.Count(), false);
  hets[static_cast<std::size_t>(HetIndex("HEP"))] = true;
  const std::vector<TMolAtom> atoms = Convert(hets);
  const int light = CountRecords(Pdb, "ATOM  ", [](const std::string& l) { return l[21] == 'L'; });
  const int hapten =
      CountRecords(Pdb, "HETATM", [](const std::string& l) { return Column(l, 18, 3) == "HEP"; });
  EXPECT_EQ(static_cast<int>(atoms.size()), light + hapten);
}

TEST_F(PdbChoicesOn1a0q, FirstSegmentItemIsTheFirstResidueWithCoordinates) {
  Choices[1].Include = true;
  Choices[1].Segments[0] = true;
  const std::vector<TMolAtom> atoms = Convert({});
  // The heavy chain's first residue in its atom records: every atom of it, and no other.
  std::string first;
  for (const std::string& line : Lines(Pdb))
    if (line.rfind("ATOM  ", 0) == 0 && line[21] == 'H') {
      first = Column(line, 23, 5);
      break;
    }
  const int expected = CountRecords(
      Pdb, "ATOM  ", [&](const std::string& l) { return l[21] == 'H' && Column(l, 23, 5) == first; });
  EXPECT_EQ(static_cast<int>(atoms.size()), expected);
}

// In backbone mode an SS bond brings its residues' backbone and its cysteines whole.
TEST_F(PdbChoicesOn1a0q, BackboneWithAnSSBond) {
  Choices[0].Include = true;
  Choices[0].Mode = cmBackbone;
  Choices[0].SSBonds[0] = true;
  const std::vector<TMolAtom> atoms = Convert({});
  ASSERT_FALSE(atoms.empty());
  int sulphurs = 0;
  for (const TMolAtom& a : atoms) {
    sulphurs += a.Name == " SG ";
    EXPECT_TRUE(a.Code == 'C' || a.Name == " N  " || a.Name == " CA " || a.Name == " C  ")
        << a.Name << " of " << a.Code;
  }
  EXPECT_EQ(sulphurs, 2);
}

// ---------------------------------------------------------------------------------------
// The import's dialog path

namespace {

std::string WaterlessPdb() { return ReadWholeFile(TestDataFile("pdb/1a0q-noseqres.pdb")); }

// A dialog that takes every chain whole and every hetero group, and notes what it saw.
struct TTakeAll {
  std::string Output;
  std::size_t MessagesBefore = 0;
  TScriptedHost* Host = nullptr;
  bool Ok = true;
  std::string ChooseOutput;  // a name the user chose; "" keeps the default
  bool operator()(TProtin& import) {
    Output = import.OutputName;
    if (Host) MessagesBefore = Host->Messages.size();
    if (!ChooseOutput.empty()) import.OutputName = ChooseOutput;
    import.SelectEverything();
    return Ok;
  }
};

}  // namespace

// The model is built in memory: the import writes no model file of its own, only the
// remarks beside the PDB file.
TEST(PdbImportDialog, NoModelFileIsWrittenUnlessOneIsChosen) {
  const std::string pdb = WriteTempFile("x.pdb", WaterlessPdb());
  const std::string folder = std::filesystem::path(pdb).parent_path();
  const auto privateBefore = FileNamesIn(PrivateFolder());
  TScriptedHost host;
  TTakeAll dialog;
  TProtin p;
  p.PdbFileName = pdb;
  TAtoms model{ShippedFig()};
  ASSERT_TRUE(p.ImportPdb(model, host, std::ref(dialog)));
  EXPECT_EQ(dialog.Output, "");
  EXPECT_EQ(p.OutputName, "");
  EXPECT_GT(model.AtomCount, 0);
  EXPECT_EQ(FileNamesIn(folder), (std::set<std::string>{"x.pdb", "x.rem"}));
  EXPECT_EQ(FileNamesIn(PrivateFolder()), privateBefore);
  EXPECT_FALSE(std::filesystem::exists("$temp.mol"));
}

TEST(PdbImportDialog, CancelWritesNothingAndSaysNothing) {
  const std::string pdb = WriteTempFile("x.pdb", WaterlessPdb());
  TScriptedHost host;
  TTakeAll dialog;
  dialog.Ok = false;
  TProtin p;
  p.PdbFileName = pdb;
  TAtoms model{ShippedFig()};
  EXPECT_FALSE(p.ImportPdb(model, host, std::ref(dialog)));
  EXPECT_TRUE(p.Cancelled);
  EXPECT_FALSE(p.Failed);
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_EQ(model.AtomCount, 0);
  EXPECT_FALSE(std::filesystem::exists(RemarksFileName(pdb)));
}

TEST(PdbImportDialog, AChosenOutputIsWritten) {
  const std::string pdb = WriteTempFile("x.pdb", WaterlessPdb());
  TScriptedHost host;
  TTakeAll dialog;
  dialog.ChooseOutput = std::filesystem::path(pdb).replace_filename("chosen.mol").string();
  TProtin p;
  p.PdbFileName = pdb;
  // An import into a model that holds atoms writes only its own.
  TAtoms model{ShippedFig()};
  model.AppendAtom();
  ASSERT_TRUE(p.ImportPdb(model, host, std::ref(dialog)));
  EXPECT_EQ(p.OutputName, dialog.ChooseOutput);
  ASSERT_GT(model.AtomCount, 1);
  TAtoms written{ShippedFig()};
  ASSERT_EQ(LoadModelFile(written, dialog.ChooseOutput, host), 0);
  ASSERT_EQ(written.AtomCount, model.AtomCount - 1);
  for (int i = 1; i <= written.AtomCount; ++i) {
    const TAtomRec &a = written.Atoms[i], &b = model.Atoms[i + 1];
    EXPECT_EQ(std::tie(a.Element, a.AtomName, a.ResidueCode, a.ResidueNumber, a.AtomType, a.X, a.Y, a.Z),
              std::tie(b.Element, b.AtomName, b.ResidueCode, b.ResidueNumber, b.AtomType, b.X, b.Y, b.Z))
        << i;
  }

  // Never over the PDB file itself; a failed import leaves the model as it was.
  const std::string before = ReadWholeFile(pdb);
  dialog.ChooseOutput = pdb;
  TProtin q;
  q.PdbFileName = pdb;
  const int count = model.AtomCount;
  EXPECT_FALSE(q.ImportPdb(model, host, std::ref(dialog)));
  EXPECT_TRUE(q.Failed);
  EXPECT_EQ(ReadWholeFile(pdb), before);
  EXPECT_EQ(model.AtomCount, count);
}

TEST(PdbImportDialog, NothingChosenIsNoUsableData) {
  const std::string pdb = WriteTempFile("x.pdb", ReadWholeFile(TestDataFile("pdb/1a0q.pdb")));
  TScriptedHost host;
  TProtin p;
  p.PdbFileName = pdb;
  TAtoms model{ShippedFig()};
  EXPECT_FALSE(p.ImportPdb(model, host, [&](TProtin&) { return true; }));
  EXPECT_TRUE(p.Failed);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Text, "Sorry, this file contains no data which is useable by VEXA.");
  EXPECT_EQ(model.AtomCount, 0);
}

// A nucleic acid is said to be so before the dialog, and comes in whole whatever the
// chain pages say.
TEST(PdbImportDialog, NucleicAcidComesInWhole) {
  std::string pdb = "SEQRES   1 A    2    A   C\n";
  for (const auto& [serial, residue, number] :
       {std::tuple{1, "  A", 1}, std::tuple{2, "  A", 1}, std::tuple{3, "  C", 2}})
    pdb += fmt::format("ATOM  {:>5}  P   {} A{:>4}       1.000   2.000   3.000  1.00  0.00           P\n",
                       serial, residue, number);
  pdb += "TER\n";
  TScriptedHost host;
  TTakeAll dialog;
  dialog.Host = &host;
  TProtin p;
  p.PdbFileName = WriteTempFile("na.pdb", pdb);
  TAtoms model{ShippedFig()};
  ASSERT_TRUE(p.ImportPdb(model, host, [&](TProtin& import) {
    dialog(import);
    import.Tables.Chains[0].Segments = {};  // what the chain page would store: nothing
    return true;
  }));
  EXPECT_EQ(dialog.MessagesBefore, 1u);
  EXPECT_NE(host.Messages[0].Text.find("nucleic acid"), std::string::npos);
  EXPECT_EQ(model.AtomCount, 3);
}

TEST(PdbImportDialog, ThePreferenceDecidesWhetherTheDialogShows) {
  struct TCase {
    int Choice;
    TAnswer Answer;
    bool Shown;
    std::size_t Questions;
  };
  for (const TCase& t : {TCase{1, TAnswer::No, false, 0}, TCase{2, TAnswer::Yes, true, 0},
                         TCase{3, TAnswer::Yes, false, 1}, TCase{3, TAnswer::No, true, 1}}) {
    TScriptedHost host;
    host.Answers = {t.Answer};
    EXPECT_EQ(PdbDialogWanted(t.Choice, host), t.Shown) << t.Choice;
    ASSERT_EQ(host.Questions.size(), t.Questions) << t.Choice;
    if (t.Questions) {
      EXPECT_EQ(host.Questions[0], "Load entire contents of PDB file?");
    }
  }
}
