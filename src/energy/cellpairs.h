#pragma once
// A Verlet pair list built on a grid of cells (a linked-cell list).
//
// The atoms are sorted into the cubic cells of the model's cell grid (model/cellgrid.h),
// at least half as wide as the list's reach (cut-off plus skin), so the partners of an
// atom are found within two cells of its own.
// The list holds every pair of eligible atoms closer than the reach that is not excluded;
// as long as no atom has moved by more than half the skin since the list was built, it
// still holds every pair closer than the cut-off, so it is rebuilt only then.
//
// Atoms are numbered from 1; coordinates are flat by atom number (atom i at x[3 i ..]).

#include <vector>

#include "model/cellgrid.h"
#include "model/vec3.h"

class TCellPairList {
 public:
  // atomCount atoms; eligible[i] (by atom number) false keeps atom i out of every pair;
  // excluded[i] lists the atoms that never pair with i (both ways round).
  void Prepare(int atomCount, const std::vector<char>& eligible,
               const std::vector<std::vector<int>>& excluded, double cutoff, double skin);
  // True when there is no list yet, or some atom has moved by more than half the skin
  // since it was built.
  bool NeedsRebuild(const double* x) const;
  // Writes the pairs (first < second) closer than cut-off plus skin, in no particular
  // order, and remembers x as the positions of the build.
  void Build(const double* x, std::vector<int>& first, std::vector<int>& second);

  double Cutoff() const { return Cut; }
  double Reach() const { return Cut + Skin; }
  int Builds = 0;

 private:
  bool Excluded(int i, int j) const;
  int AtomCount = 0;
  double Cut = 0, Skin = 0;
  std::vector<int> Eligible;                    // the eligible atoms
  std::vector<int> ExclusionStart, Exclusions;  // sorted partners by atom
  std::vector<double> BuiltAt;                  // empty until the first build
  std::vector<TVec3> Points;                    // of the eligible atoms, at the last build
  TCellGrid Grid;
};
