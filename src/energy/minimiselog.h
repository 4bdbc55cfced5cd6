#pragma once
// The minimisation log, "VEXA.LOG": an HTML file written while a run goes on, in this
// order: head with the atom-type table, set-up report, process table, summary of the
// larger terms, end. Lines end with CR LF like every other text file of the program.
// Energies arrive already scaled to the shown unit.
//
// Lines are collected in memory and written out at the end of each part, so that a copy
// taken during a run holds whole parts. An old log is replaced only once the first part
// of the new one is safely on disk; a part that cannot be written whole is cut off again.
// The first failed write is remembered; later writes are skipped, and the caller says the
// log was cut short.

#include <string>
#include <string_view>

#include "base/safewrite.h"
#include "base/textbuilder.h"

class TMinimiserLog {
 public:
  TMinimiserLog() = default;
  ~TMinimiserLog() { Close(); }
  TMinimiserLog(const TMinimiserLog&) = delete;
  TMinimiserLog& operator=(const TMinimiserLog&) = delete;

  // Prepares the file beside the old one; false when it cannot be.
  bool Create(const std::string& path);
  bool IsOpen() const { return File.IsOpen(); }
  // True once any write has failed (also the last one, made by Close).
  bool Failed() const { return WriteFailed; }

  // Head: the title and the atom-type table header.
  void Head();
  void AtomTypeRow(int atom, int atomicNumber, int type);
  void AtomTypesEnd();

  // Set-up report.
  void Count(int count, int width, std::string_view what);  // "  12 atoms"
  void UnknownBond(int atom1, int atom2, int type1, int type2);
  void UnknownAngle(int a, int c, int b, int typeA, int typeC, int typeB, float theta0, float k);
  void UnknownTorsion(int a, int b, int c, int d, int typeB, int typeC, int n, float v);
  // The distance beyond which pairs give no energy.
  void PairCutoff(float cutoff);

  // Process table.
  void ProcessHead(std::string_view unit, double startEnergy);
  void ProcessRow(int cycle, double energy);
  void TableEnd();

  // Summary of the larger terms; atoms joined by " -".
  void SummaryHead(std::string_view unit);
  void SummaryRow(std::string_view kind, const int* atoms, int atomCount, double energy);

  void End();
  // Writes what is collected; false on failure.
  bool Flush();
  void Close();

 private:
  void Line(std::string_view text);
  void EndLine() { Out.Text("\r\n"); }

  TSafeFile File;
  long long Written = 0;  // bytes of whole parts in the file
  TTextBuilder Out;
  bool WriteFailed = false;
};
