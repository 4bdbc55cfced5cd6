// The HTML log of a minimisation: its parts in order, tags properly nested, the set-up
// report, and process and summary figures that match the run.

#include "energy/minimiselogreport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "base/host.h"
#include "energy/minimisefixtures.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// Writes logs to temporary files and compares what is read back, line by line and blank by blank.
// A log is made in a fixed order: Setup on the minimiser, WriteSetup on the report, then Run or
// Finish with the same report, which adds the rest. The helpers serve the checks: Lines cuts the
// text at CR LF, Find locates a heading from which the following lines are counted, and WellFormed
// looks at the nesting of the whole text. Other tests force failures, by a missing folder or a
// file size limit, and look at what is left on disk.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The search result is assigned inside the condition, and start then jumps over both characters
  // of the line end.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // Text left after the last CR LF is not in the result; it shows up here because start stops
  // short of the size.
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  return lines;
}

// True when every tag is closed in the reverse order of opening.
bool WellFormed(const std::string& html, std::string& why) {
  // The names of the tags still open, innermost last. For "<tr><td></tr>" it holds tr and td when
  // </tr> arrives; td is innermost, so the text is refused.
  std::vector<std::string> open;
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const bool closing = at + 1 < html.size() && html[at + 1] == '/';
    std::size_t start = at + (closing ? 2 : 1), end = start;
    // A name is lower-case letters and digits, as in h1, and ends at the first other character, so
    // attributes are ignored. The cast is needed because islower and isdigit are undefined for
    // negative char values.
    while (end < html.size() && (std::islower(static_cast<unsigned char>(html[end])) ||
                                 std::isdigit(static_cast<unsigned char>(html[end]))))
      ++end;
    if (end == start) continue;  // not a tag
    const std::string name = html.substr(start, end - start);
    if (!closing) {
      // Every opening tag must be closed, so even an element that HTML lets stand alone would
      // count as left open.
      open.push_back(name);
    } else if (open.empty() || open.back() != name) {
      why =
          "unexpected </" + name + "> after <" + (open.empty() ? std::string("nothing") : open.back()) + ">";
      return false;
    } else {
      open.pop_back();
    }
  }
  why = open.empty() ? "" : "<" + open.back() + "> left open";
  return open.empty();
}

// Matches whole lines, blanks included. A caller that adds to the result must first rule out npos,
// or the index wraps round.
std::size_t Find(const std::vector<std::string>& lines, const std::string& line, std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k] == line) return k;
  return std::string::npos;
}

// The log, keeping the energies it was told.
struct TRecordingLog : TMinimiserLogReport {
  using TMinimiserLogReport::TMinimiserLogReport;
  // Entry 0 is the starting energy and entry c that of cycle c, in the unscaled units of the
  // minimiser.
  std::vector<double> Reported;
  bool Started(TMinimiser& m) override {
    Reported.push_back(m.CycleEnergy);
    // The answer of the real report is passed on, so recording does not change whether the run
    // continues.
    return TMinimiserLogReport::Started(m);
  }
  bool CycleEnded(TMinimiser& m) override {
    Reported.push_back(m.CycleEnergy);
    return TMinimiserLogReport::CycleEnded(m);
  }
};

TEST(MinimiserLog, FullRunHasEveryPartWithTheRunsFigures) {
  TScriptedHost host;
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "ethane.start.mol");
  const std::string path = MakeTempFolder() + "VEXA.LOG";
  TMinimiserSettings s;
  s.EnergyUnits = "kJ/mol";
  // The factor applies to the printed figures; the recorded energies are multiplied by it below
  // before they are compared.
  s.ScaleFactor = 4.1868;
  TMinimiser m(s, host);
  m.Setup(a, false, FixtureForceField());
  ASSERT_FALSE(m.Error);
  TRecordingLog log(path);
  // The set-up part has to be in the file before Run adds the process table.
  ASSERT_TRUE(log.WriteSetup(m));
  m.Run(log);
  ASSERT_EQ(m.End, meConverged);
  const std::vector<double>& reported = log.Reported;

  const std::string text = ReadWholeFile(path);
  std::string why;
  EXPECT_TRUE(WellFormed(text, why)) << why;
  const std::vector<std::string> lines = Lines(text);
  // Makes sure the fixed indices below lie inside the vector.
  ASSERT_GT(lines.size(), 20u);
  // Head and the atom-type table: one row per atom.
  const std::vector<std::string> head = {"<html>",
                                         "<head>",
                                         "<title>VEXA Log File</title>",
                                         "</head>",
                                         "<body>",
                                         "<h1>VEXA Log File</h1>",
                                         "<h2>Atom types for Energy Minimization</h2>",
                                         "<table border=\"1\">"};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), head);
  // Index 8 is the line right after the head; starting at 9 passes over it to the first atom's
  // row.
  const std::size_t firstRow = Find(lines, "<tr>", 9);
  // Atom number, element and atom type, padded to 3, 3 and 2 characters: atom 1 is a carbon of
  // type 1.
  EXPECT_EQ(lines[firstRow + 1], "<td>  1</td>");
  EXPECT_EQ(lines[firstRow + 2], "<td>  6</td>");
  EXPECT_EQ(lines[firstRow + 3], "<td> 1</td>");
  const std::size_t typesEnd = Find(lines, "</table><pre>");
  // Eight atoms of five lines each put the end of the table 40 lines after the first row, so no
  // row is missing or extra.
  EXPECT_EQ(typesEnd, firstRow + 8 * 5);  // <tr>, three cells, </tr>
  // Set-up report.
  const std::vector<std::string> report = {
      "   8 atoms", "   7 bonds", "12 angles", "9 torsions", "   9 V der W interactions", "</pre>"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + long(typesEnd) + 1, lines.begin() + long(typesEnd) + 7),
            report);
  // Process table: row 0 and one row per cycle, the reported energies scaled.
  const std::size_t process = Find(lines, "<h2>Minimization process</h2>");
  ASSERT_NE(process, std::string::npos);
  EXPECT_EQ(lines[process + 1], "<table border = \"1\">");
  EXPECT_EQ(Find(lines, "<th>Energy in kJ/mol</th></tr>"), process + 4);
  EXPECT_EQ(lines[process + 5], "<tr><td>0</td>");
  // One entry for the start and one per cycle; the loop below indexes by cycle and relies on it.
  ASSERT_EQ(reported.size(), std::size_t(m.Cycle) + 1);
  // Formats a figure just as the log should, ten wide with three decimals, so the comparison
  // covers the padding too.
  auto cell = [](double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "<td>%10.3f</td>", value);
    return std::string(buffer);
  };
  // Row 0 takes two lines, with its end tag on the energy's line, while later rows take four.
  EXPECT_EQ(lines[process + 6], cell(reported[0] * 4.1868) + "</tr>");
  for (int c = 1; c <= m.Cycle; ++c) {
    // Cycle 1 starts at process + 7 and cycle 3 at process + 15.
    const std::size_t row = process + 7 + std::size_t(c - 1) * 4;
    EXPECT_EQ(lines[row], "<tr>");
    char number[32];
    std::snprintf(number, sizeof number, "<td>%5d</td>", c);
    EXPECT_EQ(lines[row + 1], number);
    EXPECT_EQ(lines[row + 2], cell(reported[std::size_t(c)] * 4.1868));
    EXPECT_EQ(lines[row + 3], "</tr>");
  }
  // Summary, then the end.
  const std::size_t summary = Find(lines, "<h2>Summary of Larger Bond, Angle and Torsional energies</h2>");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_GT(summary, process);
  EXPECT_EQ(lines[summary + 2], "<tr><th>Type</th><th>Atoms</th><th>Energy in kJ/mol</th></tr>");
  // Every listed term is above 0.1 kcal/mol, shown in kJ/mol.
  auto isRow = [](const std::string& line) {
    for (const char* kind : {"Bond", "Angle", "Torsion"}) {
      const std::string head = std::string("<tr><td>") + kind + "</td><td>";
      // The 5 is the length of "</td>". Testing the size first keeps the subtraction below from
      // wrapping on a short line.
      if (line.rfind(head, 0) != 0 || line.size() < head.size() + 5 ||
          line.substr(line.size() - 5) != "</td>")
        continue;
      const std::string atoms = line.substr(head.size(), line.size() - 5 - head.size());
      return !atoms.empty() && atoms.find_first_not_of(" 0123456789-") == std::string::npos;
    }
    return false;
  };
  // Starts after the heading, the table tag and the column titles, and goes by twos because each
  // term has its atoms on one line and its energy on the next.
  for (std::size_t k = summary + 3; k + 1 < lines.size() && lines[k] != "</table><pre>"; k += 2) {
    EXPECT_TRUE(isRow(lines[k])) << lines[k];
    // The 4 skips "<td>" so that atof meets the number. The limit is 0.41868 less 0.005, which
    // leaves room for the rounding of the printed figure; the absolute value admits negative
    // energies.
    EXPECT_GT(std::fabs(std::atof(lines[k + 1].c_str() + 4)), 0.1 * 4.1868 - 0.005) << lines[k + 1];
  }
  const std::vector<std::string> end = {"</pre>", "</body>", "</html>"};
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), end);
}

TEST(MinimiserLog, ALogThatCannotBeCreatedSaysSo) {
  TScriptedHost host;
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "ethane.start.mol");
  TMinimiser m({}, host);
  m.Setup(a, false, FixtureForceField());
  ASSERT_FALSE(m.Error);
  TMinimiserLogReport log("/nonexistent-folder/VEXA.LOG");
  // The failure shows in the return value and also stays readable in Failed afterwards.
  EXPECT_FALSE(log.WriteSetup(m));
  EXPECT_TRUE(log.Failed());
}

// With the disk full, the old log stays whole; once the new log has replaced it, a part
// that cannot be written is cut off again, leaving whole parts.
TEST(MinimiserLog, AFullDiskKeepsWholeLogs) {
  const std::string path = WriteTempFile("VEXA.LOG", "old log");
  // Gives 2 if the log cannot be created, 1 if a flush fails and 0 if all is written, so the
  // expected 1 also proves that creation worked.
  auto run = [&](int rows) {
    TMinimiserLog log;
    if (!log.Create(path)) return 2;
    log.Head();
    // Writes the head as a part of its own; the rows that follow form the next part.
    if (!log.Flush()) return 1;
    for (int k = 1; k <= rows; ++k) log.AtomTypeRow(k, 6, 1);
    return log.Flush() ? 0 : 1;
  };
  // The lines up to <body> already take 63 bytes with their line ends, so the heading after them
  // passes 64 and the first flush fails.
  EXPECT_EQ(RunWithFileSizeLimit(64, [&] { return run(0); }), 1);
  EXPECT_EQ(ReadWholeFile(path), "old log");
  // A row takes at least 54 bytes, so 200 rows need over 10,000: the head fits into 2048 and the
  // rows do not.
  EXPECT_EQ(RunWithFileSizeLimit(2048, [&] { return run(200); }), 1);
  const std::string text = ReadWholeFile(path);
  EXPECT_EQ(text.find("old log"), std::string::npos);
  ASSERT_GT(text.size(), 7u);
  // The last seven characters are the end of the column titles' row, which belongs to the head;
  // all the rows were one part and went together.
  EXPECT_EQ(text.substr(text.size() - 7), "</tr>\r\n");
  EXPECT_EQ(text.find("<td>"), std::string::npos) << "no part-written row";
}

TEST(MinimiserLog, ThreeAtomsAndUnknownParameters) {
  // C-C-Cl: neither the C-Cl bond nor the C-C-Cl angle is in the file, and a three-atom
  // molecule has no torsions or pairs.
  TAtoms a{ShippedFig()};
  // With the middle atom raised by 0.4 below, the three atoms do not lie on one line.
  const double x[3] = {-1.53, 0, 1.7};
  const int elements[3] = {6, 6, 17}, types[3] = {1, 1, 17};
  for (int k = 0; k < 3; ++k) {
    const int i = AddTestAtom(a, x[k], k == 1 ? 0.4 : 0, 0, elements[k]);
    a.Atoms[i].AtomType = static_cast<std::int8_t>(types[k]);
    a.Atoms[i].Flags = afMark;
  }
  a.AppendBond(1, 2, 0);
  a.AppendBond(2, 3, 0);
  const std::string path = MakeTempFolder() + "VEXA.LOG";
  TScriptedHost host;
  TMinimiser m({}, host);
  // Set before Setup; bond 2 is the C-Cl bond, the one without parameters.
  m.BondToOptimise = 2;
  m.Setup(a, false, FixtureForceField());
  ASSERT_FALSE(m.Error);
  // The bond and the angle are counted as unknown, yet the set-up succeeds, because default values
  // stand in for them.
  EXPECT_EQ(m.System().UnknownBonds, 1);
  EXPECT_EQ(m.System().UnknownAngles, 1);
  TMinimiserLogReport log(path);
  ASSERT_TRUE(log.WriteSetup(m));
  m.Run(log);
  const std::string text = ReadWholeFile(path);
  std::string why;
  EXPECT_TRUE(WellFormed(text, why)) << why;
  // Each notice comes before the count of its kind, and the closing tags follow the pairs
  // directly.
  const std::string report =
      "   3 atoms\r\n"
      "**BOND   2   3 (TYPE  1 17) NOT FOUND IN ENERGY.FIG**\r\n"
      "  default values: length := 1.5 force constant := 300.0\r\n"
      "   2 bonds\r\n"
      " *ANGLE   1   2   3 ( TYPE  1  1 17 ) NOT FOUND IN ENERGY.FIG**\r\n"
      "   default values: angle :=  109.5 force constant :=    0.020\r\n"
      "1 angles\r\n"
      "0 torsions\r\n"
      "   0 V der W interactions\r\n"
      "</pre>\r\n</body>\r\n</html>\r\n";
  // A bond optimisation logs the head, the set-up report and the end only.
  EXPECT_EQ(text.find("Minimization process"), std::string::npos);
  // Compares the tail of the file, so nothing may follow the set-up report but the end tags.
  EXPECT_EQ(text.substr(text.size() - report.size()), report);
}

TEST(MinimiserLog, UnknownTorsionsAreListedOneByOne) {
  // C-N-N-C with nitrogens of type 8 (not in the file): four atoms, one torsion.
  TAtoms a{ShippedFig()};
  // The two carbons lie on opposite sides of the N-N axis, one at y = 1 and one at y = -1.
  const double xyz[4][3] = {{-0.5, 1, 0}, {0, 0, 0}, {1.3, 0, 0}, {1.8, -1, 0}};
  const int types[4] = {1, 8, 8, 1};
  for (int k = 0; k < 4; ++k) {
    const int i = AddTestAtom(a, xyz[k][0], xyz[k][1], xyz[k][2], k == 0 || k == 3 ? 6 : 7);
    a.Atoms[i].AtomType = static_cast<std::int8_t>(types[k]);
    a.Atoms[i].Flags = afMark;
  }
  // Bonds 1-2, 2-3 and 3-4 make a plain chain, whose only torsion is 1-2-3-4.
  for (int k = 1; k < 4; ++k) a.AppendBond(k, k + 1, 0);
  const std::string path = MakeTempFolder() + "VEXA.LOG";
  TScriptedHost host;
  TMinimiser m({}, host);
  m.Setup(a, false, FixtureForceField());
  TMinimiserLogReport log(path);
  ASSERT_TRUE(log.WriteSetup(m));
  // Ends the log without a run, so the file is complete before it is read.
  m.Finish(log);
  EXPECT_EQ(m.System().UnknownTorsions, 1);
  const std::string text = ReadWholeFile(path);
  // The notice names all four atoms but only the types of the middle two, 8 and 8.
  EXPECT_NE(text.find(" *TORS     1   2   3   4 ( TYPE  8  8 ) NOT FOUND IN ENERGY.FIG**\r\n"
                      "   default values: multip :=   3 force constant :=    0.100\r\n"
                      "1 torsions\r\n"),
            std::string::npos);
}

}  // namespace
