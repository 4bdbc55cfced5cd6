/*
 * Builds the minimisation log as HTML text in Out and writes it to File part by part. The
 * formatting methods only add lines to memory; Flush moves them to the file and empties the
 * buffer, and Close flushes what is left, commits and closes. Written and WriteFailed carry the
 * state from one flush to the next. Some methods open a block that a later one closes, so the
 * calls must follow the order of the page.
 */
#include "energy/minimiselog.h"

// A log still open is ended before the state is reset, because Close needs the old Written and
// WriteFailed to finish that file.
bool TMinimiserLog::Create(const std::string& path) {
  Close();
  WriteFailed = false;
  Written = 0;
  return File.Open(path) == 0;
}

void TMinimiserLog::Line(std::string_view text) {
  Out.Text(text);
  EndLine();
}

bool TMinimiserLog::Flush() {
  std::string& text = Out.Str();
  // Without an open file the text is dropped and counted as a failure, so Failed tells of it even
  // if the result of Create was ignored.
  if (!File.IsOpen()) WriteFailed = true;
  if (!WriteFailed && !text.empty()) {
    // The first part replaces the old log; later parts are appended to the new one.
    const bool first = Written == 0;
    if (File.Write(text) != 0 || (first && File.Commit() != 0)) {
      WriteFailed = true;
      // Cuts off what a failed write may have left after the last whole part: with 5000 bytes
      // written and a part of 300 failing, the file goes back to 5000.
      if (!first) File.Truncate(Written);
    } else {
      Written += static_cast<long long>(text.size());
    }
  }
  // Cleared after a failure too, so the buffer does not grow for the rest of the run.
  text.clear();
  return !WriteFailed;
}

void TMinimiserLog::Close() {
  // A second call does nothing, as when the destructor follows an explicit Close.
  if (!File.IsOpen()) return;
  if (!Out.Str().empty()) Flush();
  // A full disk may only show when the last parts reach it.
  if (!WriteFailed && Written > 0 && File.Commit() != 0) WriteFailed = true;
  File.Close();
}

void TMinimiserLog::Head() {
  for (const char* line :
       {"<html>", "<head>", "<title>VEXA Log File</title>", "</head>", "<body>", "<h1>VEXA Log File</h1>",
        "<h2>Atom types for Energy Minimization</h2>", "<table border=\"1\">", "<tr>", "<th>Atom</th>",
        "<th>Atomic number</th>", "<th>Type</th>", "</tr>"})
    Line(line);
}

void TMinimiserLog::AtomTypeRow(int atom, int atomicNumber, int type) {
  Line("<tr>");
  Out.Text("<td>"), Out.Int(atom, 3), Out.Text("</td>"), EndLine();
  Out.Text("<td>"), Out.Int(atomicNumber, 3), Out.Text("</td>"), EndLine();
  Out.Text("<td>"), Out.Int(type, 2), Out.Text("</td>"), EndLine();
  Line("</tr>");
}

// The pre block opened here holds the set-up report as plain lines; ProcessHead closes it, or End
// when no process table follows.
void TMinimiserLog::AtomTypesEnd() { Line("</table><pre>"); }

void TMinimiserLog::Count(int count, int width, std::string_view what) {
  Out.Int(count, width);
  Out.Text(what);
  EndLine();
}

// The default values are fixed text here, while angles and torsions print the ones passed in.
void TMinimiserLog::UnknownBond(int atom1, int atom2, int type1, int type2) {
  Out.Text("**BOND"), Out.Int(atom1, 4), Out.Int(atom2, 4);
  Out.Text(" (TYPE"), Out.Int(type1, 3), Out.Int(type2, 3);
  Out.Text(") NOT FOUND IN ENERGY.FIG**"), EndLine();
  Line("  default values: length := 1.5 force constant := 300.0");
}

void TMinimiserLog::UnknownAngle(int a, int c, int b, int typeA, int typeC, int typeB, float theta0,
                                 float k) {
  Out.Text(" *ANGLE"), Out.Int(a, 4), Out.Int(c, 4), Out.Int(b, 4);
  Out.Text(" ( TYPE"), Out.Int(typeA, 3), Out.Int(typeC, 3), Out.Int(typeB, 3);
  Out.Text(" ) NOT FOUND IN ENERGY.FIG**"), EndLine();
  Out.Text("   default values: angle := "), Out.Fixed(theta0, 1, 6);
  Out.Text(" force constant := "), Out.Fixed(k, 3, 8), EndLine();
}

void TMinimiserLog::UnknownTorsion(int a, int b, int c, int d, int typeB, int typeC, int n, float v) {
  Out.Text(" *TORS  "), Out.Int(a, 4), Out.Int(b, 4), Out.Int(c, 4), Out.Int(d, 4);
  Out.Text(" ( TYPE"), Out.Int(typeB, 3), Out.Int(typeC, 3);
  Out.Text(" ) NOT FOUND IN ENERGY.FIG**"), EndLine();
  Out.Text("   default values: multip := "), Out.Int(n, 3);
  Out.Text(" force constant := "), Out.Fixed(v, 3, 8), EndLine();
}

void TMinimiserLog::PairCutoff(float cutoff) {
  Out.Text("V der W interactions ignored for atoms >"), Out.Fixed(cutoff, 2, 5), Out.Text(" Angstroms apart");
  EndLine();
}

// The starting energy becomes row 0, so the cycles that ProcessRow adds count from 1.
void TMinimiserLog::ProcessHead(std::string_view unit, double startEnergy) {
  for (const char* line :
       {"</pre>", "<h2>Minimization process</h2>", "<table border = \"1\">", "<tr>", "<th>Iteration</th>"})
    Line(line);
  Out.Text("<th>Energy in "), Out.Text(unit), Out.Text("</th></tr>"), EndLine();
  Line("<tr><td>0</td>");
  Out.Text("<td>"), Out.Fixed(startEnergy, 3, 10), Out.Text("</td></tr>"), EndLine();
}

void TMinimiserLog::ProcessRow(int cycle, double energy) {
  Line("<tr>");
  Out.Text("<td>"), Out.Int(cycle, 5), Out.Text("</td>"), EndLine();
  Out.Text("<td>"), Out.Fixed(energy, 3, 10), Out.Text("</td>"), EndLine();
  Line("</tr>");
}

void TMinimiserLog::TableEnd() { Line("</table><pre>"); }

void TMinimiserLog::SummaryHead(std::string_view unit) {
  Line("</pre>");
  Line("<h2>Summary of Larger Bond, Angle and Torsional energies</h2>");
  Line("<table border = \"1\">");
  Out.Text("<tr><th>Type</th><th>Atoms</th><th>Energy in "), Out.Text(unit), Out.Text("</th></tr>"),
      EndLine();
}

void TMinimiserLog::SummaryRow(std::string_view kind, const int* atoms, int atomCount, double energy) {
  Out.Text("<tr><td>"), Out.Text(kind), Out.Text("</td><td>");
  for (int k = 0; k < atomCount; ++k) {
    // The separator goes before every atom but the first, so a bond of two atoms gets one and a
    // torsion of four gets three.
    if (k > 0) Out.Text(" -");
    Out.Int(atoms[k], 4);
  }
  Out.Text("</td>"), EndLine();
  Out.Text("<td>"), Out.Fixed(energy, 2, 8), Out.Text("</td></tr>"), EndLine();
}

void TMinimiserLog::End() {
  Line("</pre>");
  Line("</body>");
  Line("</html>");
}
