#pragma once
// The electrostatic potential of a model's charges at a point: the one costly sum of the
// potential surfaces, run with the widest vector instructions the processor has.

#include <vector>

struct TChargeSet {
  std::vector<float> X, Y, Z, Q;  // padded with zero charges to a multiple of 8
  void Add(float x, float y, float z, float q);
  void Pad();
  // Sum of q / sqrt(1e-20 + r^2) over the charges, r the distance to (x, y, z).
  float PotentialAt(float x, float y, float z) const;
};
