/*
 * Turns the events of a minimiser run into calls on the log, in the order the page needs.
 * WriteSetup comes first, after the minimiser's Setup; then Started opens the process table,
 * CycleEnded adds a row and Ended completes the page. The first three flush their part at once, so
 * the file grows with the run. ProcessTableOpen tells Ended whether there is a table to close.
 */
#include "energy/minimiselogreport.h"

#include <cmath>

namespace {

// Compared with the energy before scaling, so the shown unit does not change which terms are
// listed: with a scale factor of 4, a term of 0.2 is listed as 0.80.
constexpr double SummaryThreshold = 0.1;  // kcal/mol

}  // namespace

bool TMinimiserLogReport::WriteSetup(const TMinimiser& m) {
  if (!Created) return false;
  Log.Head();
  // Atoms, bonds, angles and torsions are numbered from 1, so the loops include the count itself.
  for (int i = 1; i <= m.System().AtomCount(); ++i) {
    const TMinAtom& a = m.System().Atoms[static_cast<std::size_t>(i)];
    Log.AtomTypeRow(i, a.Element, a.Type);
  }
  Log.AtomTypesEnd();

  // The counts, and each term without parameters with its atoms' types.
  auto type = [&m](int atom) { return int(m.System().Atoms[static_cast<std::size_t>(atom)].Type); };
  Log.Count(m.System().AtomCount(), 4, " atoms");
  for (int b = 1; b <= m.System().BondCount(); ++b)
    if (const TMinBond& bond = m.System().Bonds[static_cast<std::size_t>(b)]; !bond.Known)
      Log.UnknownBond(bond.Atom1, bond.Atom2, type(bond.Atom1), type(bond.Atom2));
  Log.Count(m.System().BondCount(), 4, " bonds");
  for (int k = 1; k <= m.System().AngleCount(); ++k)
    if (const TMinAngle& a = m.System().Angles[static_cast<std::size_t>(k)]; !a.Known)
      Log.UnknownAngle(a.AtomA, a.Centre, a.AtomB, type(a.AtomA), type(a.Centre), type(a.AtomB), a.Theta0,
                       a.K);
  Log.Count(m.System().AngleCount(), 0, " angles");
  for (int k = 1; k <= m.System().TorsionCount(); ++k)
    if (const TMinTorsion& t = m.System().Torsions[static_cast<std::size_t>(k)]; !t.Known)
      Log.UnknownTorsion(t.A, t.B, t.C, t.D, type(t.B), type(t.C), t.N, t.V);
  Log.Count(m.System().TorsionCount(), 0, " torsions");
  if (m.EnergyEvaluator().PairsCut()) Log.PairCutoff(float(m.Settings.PairCutoff));
  Log.Count(m.EnergyEvaluator().PairCount(), 4, " V der W interactions");
  return Log.Flush();
}

bool TMinimiserLogReport::Started(TMinimiser& m) {
  Log.ProcessHead(m.Settings.EnergyUnits, m.CycleEnergy * m.Settings.ScaleFactor);
  Log.Flush();
  ProcessTableOpen = true;
  // Never asks for a stop: a log that cannot be written does not end the run, and Failed tells of
  // it later.
  return false;
}

bool TMinimiserLogReport::CycleEnded(TMinimiser& m) {
  Log.ProcessRow(m.Cycle, m.CycleEnergy * m.Settings.ScaleFactor);
  Log.Flush();
  return false;
}

// Run skips this after a terminate request; the log's destructor then closes the file with the
// parts collected so far.
void TMinimiserLogReport::Ended(TMinimiser& m) {
  if (!Log.IsOpen()) return;
  // False for a bond optimisation and for a run whose starting energy was not finite, since
  // neither calls Started.
  if (ProcessTableOpen) {
    Log.TableEnd();
    ProcessTableOpen = false;
    // The run ends at the last coordinates with a finite energy; only those are summed up.
    if (m.End != meNonFinite && std::isfinite(m.TotalEnergy)) WriteSummary(m);
  }
  Log.End();
  Log.Close();
}

void TMinimiserLogReport::WriteSummary(const TMinimiser& m) {
  const TMinimiserSettings& s = m.Settings;
  Log.SummaryHead(s.EnergyUnits);
  if (s.BondsCalc)
    for (int k = 1; k <= m.System().BondCount(); ++k) {
      const double e = m.System().BondEnergyOf(k);
      const TMinBond& b = m.System().Bonds[static_cast<std::size_t>(k)];
      const int atoms[] = {b.Atom1, b.Atom2};
      if (e > SummaryThreshold) Log.SummaryRow("Bond", atoms, 2, e * s.ScaleFactor);
    }
  if (s.AtomsCalc)
    for (int k = 1; k <= m.System().AngleCount(); ++k) {
      const double e = m.System().AngleEnergyOf(k);
      const TMinAngle& g = m.System().Angles[static_cast<std::size_t>(k)];
      const int atoms[] = {g.AtomA, g.Centre, g.AtomB};
      if (e > SummaryThreshold) Log.SummaryRow("Angle", atoms, 3, e * s.ScaleFactor);
    }
  if (s.TorsionCalc)
    for (int k = 1; k <= m.System().TorsionCount(); ++k) {
      const double e = m.System().TorsionEnergyOf(k);
      const TMinTorsion& t = m.System().Torsions[static_cast<std::size_t>(k)];
      const int atoms[] = {t.A, t.B, t.C, t.D};
      // A torsion energy can be negative, so its size is compared: -0.5 is listed, with its sign.
      if (std::fabs(e) > SummaryThreshold) Log.SummaryRow("Torsion", atoms, 4, e * s.ScaleFactor);
    }
  Log.TableEnd();
}
