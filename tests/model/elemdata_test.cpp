/*
 * Checks the reader of the VEXA.FIG data file, which fills tables of elements, residues and atom
 * types, a list of extras and a few numeric factors. Most tests assemble a small file text in
 * memory, read it and compare the tables with the lines given. They also fix what happens to bad
 * input: some lines are skipped, while others end the read with an error code and, on request, a
 * message. The last tests use the file system, first with a missing path and then with the shipped
 * file.
 */
#include "model/elemdata.h"

#include <gtest/gtest.h>

#include <fmt/core.h>

#include "base/textreader.h"
#include "support/testdata.h"

namespace {

// Builds a VEXA.FIG text with the given element, residue and type lines.
std::string FigText(const std::vector<std::string>& elements, const std::vector<std::string>& residues,
                    const std::vector<std::string>& types, bool withFactors = true) {
  // Each section has three heading lines that carry no data and ends at a blank line, so an empty
  // list still yields a well-formed section.
  std::string s = "head 1\nhead 2\nhead 3\n";
  for (const auto& e : elements) s += e + "\n";
  s += "\nres 1\nres 2\nres 3\n";
  for (const auto& r : residues) s += r + "\n";
  s += "\ntype 1\ntype 2\ntype 3\n";
  for (const auto& t : types) s += t + "\n";
  s += "\n";
  // Without the factors the text stops after the type section, which lets a test provoke an early
  // end or append its own values.
  if (withFactors) {
    // The label is padded to 45 characters, so each value starts in column 46.
    for (double f : {0.3, 0.9, 0.4, 0.6, 1.0}) s += fmt::format("{:<45}{}\n", "factor", f);
    s += fmt::format("{:<45}1\n{:<45}2\n", "int", "int");
  }
  return s;
}

// Returns the reader's error code and asks for no message; what was read stays in data for the
// caller to inspect.
int Read(const std::string& text, TFigData& data) {
  TTextReader r(text);
  return ReadFigData(r, data);
}

TEST(FigFile, ElementLinesFollowTheColumnRules) {
  TFigData d;
  ASSERT_EQ(
      Read(FigText({"C    6 1.70 8 5 7", " N   7 0.1 9 0 3", "O    8 0.20 12 0 3", "S   16 0.25 14 0 3"}, {},
                   {}),
           d),
      ioOK);
  EXPECT_EQ(d.ElementTable[6].Symbol, "C");  // blank second character dropped
  EXPECT_DOUBLE_EQ(d.ElementTable[6].Radius, 1.70);
  EXPECT_EQ(d.ElementTable[6].ColourIndex, 8);
  EXPECT_EQ(d.ElementTable[6].ElementParam2, 5);
  EXPECT_EQ(d.ElementTable[6].ElementParam3, 7);
  EXPECT_EQ(d.ElementTable[7].Symbol, " N");  // a leading blank stays
  // The file gives 0.1, which is raised to the smallest radius, 0.2. The values 0.2 and 0.25 pass
  // unchanged.
  EXPECT_DOUBLE_EQ(d.ElementTable[7].Radius, 0.2);
  EXPECT_DOUBLE_EQ(d.ElementTable[8].Radius, 0.2);
  EXPECT_DOUBLE_EQ(d.ElementTable[16].Radius, 0.25);
  // Elements the file does not list keep their defaults.
  EXPECT_EQ(d.ElementTable[1].Symbol, "--");
  EXPECT_EQ(d.ElementTable[1].ColourIndex, 1);
  EXPECT_DOUBLE_EQ(d.ElementTable[1].Radius, 0.2);
  // The factors are taken by position: the first four lines that FigText writes are 0.3, 0.9, 0.4
  // and 0.6.
  EXPECT_FLOAT_EQ(d.RadiusFactorA, 0.3f);
  EXPECT_FLOAT_EQ(d.RadiusFactorB, 0.9f);
  EXPECT_FLOAT_EQ(d.BondLengthMinFactor, 0.4f);
  EXPECT_FLOAT_EQ(d.BondLengthMaxFactor, 0.6f);
}

TEST(FigFile, ResidueAndTypeSections) {
  TFigData d;
  ASSERT_EQ(Read(FigText({"H    1 1.1 15 0 3"}, {"A    Ala        8 0 3", "g    Glycine   15 1 2"},
                         {"C sp3    1   6  4", "H       15   1  1"}),
                 d),
            ioOK);
  // Residue records are indexed by their upper-case letter.
  EXPECT_EQ(d.ResidueTable['A'].Letter, 'A');
  // The name is a fixed field of ten characters and keeps its trailing blanks, so comparisons must
  // include them.
  EXPECT_EQ(d.ResidueTable['A'].ResidueName, "Ala       ");
  EXPECT_EQ(d.ResidueTable['A'].ColourIndex, 8);
  // A lower-case letter fills the upper-case record and keeps its own case.
  EXPECT_EQ(d.ResidueTable['G'].Letter, 'g');
  EXPECT_EQ(d.ResidueTable['G'].ResidueName, "Glycine   ");
  EXPECT_EQ(d.ResidueTable['G'].ResidueParam2, 1);
  EXPECT_EQ(d.ResidueTable['G'].ResidueParam3, 2);
  // A letter the file does not list has a blank in its record.
  EXPECT_EQ(d.ResidueTable['B'].Letter, ' ');
  EXPECT_EQ(d.AtomTypeTable[1].TypeName, "C sp3  ");  // seven characters, blanks included
  EXPECT_EQ(d.AtomTypeTable[1].TypeElement, 6);
  EXPECT_EQ(d.AtomTypeTable[1].Valency, 4);
  EXPECT_EQ(d.AtomTypeTable[15].TypeName, "H      ");
  EXPECT_TRUE(d.AtomTypeTable[2].TypeName.Empty());
}

TEST(FigFile, ExtrasComeFromLate_ElementAndTypeLines) {
  std::vector<std::string> elements, types;
  // Taking n modulo 10 keeps every symbol two characters long, so the numbers after it do not
  // shift at 10 and above.
  for (int n = 1; n <= 60; ++n) elements.push_back(fmt::format("X{} {} 1.5 1 0 3", n % 10, n));
  for (int t = 1; t <= 29; ++t) types.push_back(fmt::format("{:<7} {} 6 4", "T", t));
  TFigData d;
  ASSERT_EQ(Read(FigText(elements, {}, types), d), ioOK);
  // The 60 elements and 29 types yield just ten extras, elements first.
  ASSERT_EQ(d.ExtrasList.Count, 10);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(d.ExtrasList.Items[k].Number, 56 + k) << k;
  for (int k = 0; k < 5; ++k) EXPECT_EQ(d.ExtrasList.Items[k].Kind, ekElement);
  // Entries 5 to 9 are types 23 to 27; types 28 and 29 are read but do not appear in the list.
  for (int k = 5; k < 10; ++k) EXPECT_EQ(d.ExtrasList.Items[k].Number, 23 + k - 5) << k;
  for (int k = 5; k < 10; ++k) EXPECT_EQ(d.ExtrasList.Items[k].Kind, ekAtomType);
}

// Element numbers run from 1 to 100 and type numbers from 1 to 29. A line numbered outside its
// range is passed over without an error, and the valid line after it is still read.
TEST(FigFile, NumbersOutsideTheTablesAreSkipped) {
  TFigData d;
  ASSERT_EQ(Read(FigText({"Xx 0 1.5 1 0 3", "Yy 101 1.5 1 0 3", "Zz -5 1.5 1 0 3", "C  6 1.7 8 0 3"}, {},
                         {"Bad     0 6 4", "Bad    30 6 4", "Good    3 6 3"}),
                 d),
            ioOK);
  EXPECT_EQ(d.ElementTable[6].Symbol, "C");
  // Number 101 must not be clamped into the last record.
  EXPECT_EQ(d.ElementTable[100].Symbol, "--");
  EXPECT_EQ(d.AtomTypeTable[3].TypeName, "Good   ");
}

TEST(FigFile, ReadErrorKeepsWhatWasReadAndDefaultsTheRest) {
  TFigData d;
  std::string text = FigText({"C  6 1.7 8 0 3", "N  7 oops 9 0 3", "O  8 1.5 12 0 3"}, {}, {});
  EXPECT_EQ(Read(text, d), ioInvalidNumber);
  EXPECT_EQ(d.ElementTable[6].Symbol, "C");
  // The line that fails leaves no partial record: its symbol was readable, but the default stays.
  // Oxygen, after the failure, is never reached.
  EXPECT_EQ(d.ElementTable[7].Symbol, "--");
  EXPECT_EQ(d.ElementTable[8].Symbol, "--");

  // The text ends where the factors should begin, which gives a different error but keeps the
  // elements already read.
  EXPECT_EQ(Read(FigText({"C  6 1.7 8 0 3"}, {}, {}, false), d), ioReadPastEnd);
  EXPECT_EQ(d.ElementTable[6].Symbol, "C");
}

// Values outside their sense refuse the file, naming the value: a huge radius overflowed
// the renderer, a file without elements left every atom unknown.
TEST(FigFile, ValuesOutsideTheirSenseAreRefusedByName) {
  // Builds the closing block with four chosen factors, to follow a text made without one.
  auto factors = [](double a, double b, double lo, double hi) {
    std::string s;
    for (double f : {a, b, lo, hi, 1.0}) s += fmt::format("{:<45}{}\n", "factor", f);
    return s + fmt::format("{:<45}1\n{:<45}2\n", "int", "int");
  };
  // Valid lines for the parts a case does not test, so the refusal can come only from the value in
  // question.
  const std::string carbon = "C    6 1.70 8 5 7", type = "C sp3   1 6 4";
  struct TCase {
    // The second string is a part of the message that names the offending value.
    std::string text, said;
  };
  // An out-of-range line number is merely skipped, but if that leaves no element at all the file
  // is refused. The last case fails as a pair: a minimum of 0.6 lies above the maximum of 0.5.
  const TCase cases[] = {
      {FigText({"C    6 3e38 8 5 7"}, {}, {type}), "the radius 3e+38 of element 6"},
      {FigText({"C    6 10.5 8 5 7"}, {}, {type}), "the radius 10.5 of element 6"},
      {FigText({"Xx 0 1.5 1 0 3", "Yy 101 1.5 1 0 3"}, {}, {type}), "no element line"},
      {FigText({carbon}, {}, {"C sp3   1 6 4000"}), "atom type 1 has element 6 and valency 4000"},
      {FigText({carbon}, {}, {"C sp3   1 0 4"}), "atom type 1 has element 0"},
      {FigText({carbon}, {}, {type}, false) + factors(0.25, -1, 0.26, 0.59), "the factor -1"},
      {FigText({carbon}, {}, {type}, false) + factors(1e30, 1, 0.26, 0.59), "the factor 1e+30"},
      {FigText({carbon}, {}, {type}, false) + factors(0.25, 1, 0.6, 0.5), "minimum bond length factor 0.6"},
  };
  for (const TCase& c : cases) {
    TFigData d;
    TTextReader r(c.text);
    std::string problem;
    EXPECT_EQ(ReadFigData(r, d, &problem), ioInvalidNumber) << c.said;
    EXPECT_NE(problem.find(c.said), std::string::npos) << problem;
  }
  // The same valid lines with ordinary factors must pass, so the refusals above are not caused by
  // the shared parts.
  TFigData d;
  TTextReader r(FigText({carbon}, {}, {type}));
  std::string problem;
  EXPECT_EQ(ReadFigData(r, d, &problem), ioOK) << problem;
}

TEST(FigFile, MissingFileIsReportedAndLeavesDefaults) {
  TFigData fig;
  // Set beforehand so that the default found afterwards proves the tables are reset even when the
  // file cannot be opened.
  fig.ElementTable[6].Symbol = "C";
  EXPECT_EQ(ReadFigFile("/nonexistent-vexa/VEXA.FIG", fig), ioFileNotFound);
  EXPECT_EQ(fig.ElementTable[6].Symbol, "--");
}

// The shipped data file: read completely, with the values the program relies on.
TEST(FigFile, ShippedDataFile) {
  TFigData fig;
  ASSERT_EQ(ReadFigFile(HomeDataFile("VEXA.FIG"), fig), ioOK);
  const auto& ElementTable = fig.ElementTable;
  const auto& ResidueTable = fig.ResidueTable;
  const auto& AtomTypeTable = fig.AtomTypeTable;
  const auto& ExtrasList = fig.ExtrasList;
  for (int n = 1; n <= 99; ++n) {
    EXPECT_NE(ElementTable[n].Symbol, "--") << n;
    EXPECT_GE(ElementTable[n].Radius, 1.0) << n;
    EXPECT_GE(ElementTable[n].ColourIndex, 0) << n;
    EXPECT_LE(ElementTable[n].ColourIndex, 15) << n;
  }
  // The shipped file stops at element 99, so the last record keeps its default.
  EXPECT_EQ(ElementTable[100].Symbol, "--");
  EXPECT_EQ(ElementTable[6].Symbol, "C");
  EXPECT_EQ(ElementTable[17].Symbol, "Cl");
  EXPECT_DOUBLE_EQ(ElementTable[6].Radius, 1.70);
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(ResidueTable[c].Letter, c);
  for (int t = 1; t <= MaxAtomType; ++t) EXPECT_FALSE(AtomTypeTable[t].TypeName.Empty()) << t;
  EXPECT_EQ(AtomTypeTable[1].TypeElement, 6);
  EXPECT_EQ(AtomTypeTable[1].Valency, 4);
  EXPECT_EQ(AtomTypeTable[15].TypeElement, 1);
  EXPECT_EQ(ExtrasList.Count, 10);
  for (int k = 0; k < ExtrasList.Count; ++k) {
    EXPECT_EQ(ExtrasList.Items[k].Kind, ekElement);
    EXPECT_GT(ExtrasList.Items[k].Number, 54);  // beyond the periodic table's grid
  }
  // The bond-perception window takes H-H in H2 (0.74 A) and C-I (2.14 A) as bonds, and a
  // short O...H hydrogen bond (1.6 A) as none.
  auto ratio = [&](double d, int e1, int e2) {
    // Distance as a fraction of the summed radii, the quantity the two bond length factors limit.
    return d / (ElementTable[e1].Radius + ElementTable[e2].Radius);
  };
  // The lower limit is inclusive and the upper one exclusive. With radii of at least 1.0, H-H at
  // 0.74 gives at most 0.37, so a minimum factor above that would lose the bond.
  EXPECT_GE(ratio(0.74, 1, 1), fig.BondLengthMinFactor);
  EXPECT_LT(ratio(2.14, 6, 53), fig.BondLengthMaxFactor);
  EXPECT_GE(ratio(1.60, 8, 1), fig.BondLengthMaxFactor);
}

}  // namespace
