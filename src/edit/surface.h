#pragma once
// Monte Carlo estimates on the atoms of a model, each atom a sphere of its element's
// radius: the volume of a molecule, its surface area, and the area of the slice that the
// plane z = 0 cuts through the atoms. Random points are thrown into a box around the
// atoms (each coordinate one of 1000 steps across the box); an estimate is the box's size
// times the fraction of points that hit, with the statistical error 100 / sqrt(hits) per
// cent.
//
// A point hits the surface when it lies within 0.1 A of the surface of the union of the
// spheres: outside every sphere shrunk by 0.1 A and inside one grown by 0.1 A. The shell
// is 0.2 A thick, so the area is its volume over 0.2.

#include <cstdint>

#include "model/atoms.h"

struct TEstimate {
  double Value = 0;         // cubic or square angstroms
  double ErrorPercent = 0;  // 100 / sqrt(Hits), 0 without a hit
  int Hits = 0;
};

// How a sample finds the spheres near it: through a grid of cells, each listing the
// spheres that reach into it, or by trying every sphere. Both give the same hits.
enum class TSphereLookup { Cells, EveryAtom };

struct TEstimateOptions {
  std::uint32_t Seed = 1;
  int Samples = 10000;
  // Added to every radius for the surface area: 1.4 A (a water molecule) gives the
  // solvent-accessible surface.
  double Probe = 0;
  TSphereLookup Lookup = TSphereLookup::Cells;
};

// A seed from the clock, as each estimate of the program's commands takes.
std::uint32_t ClockSeed();

// The atoms taken are those whose flags share a bit with mask (deleted atoms never).
TEstimate EstimateVolume(const TAtoms& m, std::uint8_t mask, const TEstimateOptions& options = {});
TEstimate EstimateSurface(const TAtoms& m, std::uint8_t mask, const TEstimateOptions& options = {});
TEstimate EstimateSlice(const TAtoms& m, std::uint8_t mask, const TEstimateOptions& options = {});
