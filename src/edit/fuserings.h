#pragma once
// Ring fusion: a second ring laid onto a bond of a first one, the shared atoms merged.

#include <string>

#include "model/molecule.h"

// Joins the ring of bond a2-b2 onto the bond a1-b1 of another fragment: the second
// fragment turns and moves so that a2 lands on a1 and b2 along a1-b1, turns about that
// bond into the plane of the first ring on its far side, and each pair merges into keepA
// (a1 or a2) and keepB (b1 or b2). Atoms that end up on top of each other merge too.
void FuseRings(TMolecule& m, int a1, int a2, int b1, int b2, int keepA, int keepB);

// What the ring-fusion command makes of the selection: the first four selected atoms,
// paired by fragment, p1 and p2 in one and q1 and q2 in the other, p1 matched with the
// nearer of q1 and q2.
struct TRingFusionPlan {
  std::string Error;  // why the selection cannot be fused; empty when it can
  int P1 = 0, P2 = 0, Q1 = 0, Q2 = 0;
  // Both pairs match in atom type, so the first fragment's atoms are kept without asking.
  bool SameTypes = false;
};
TRingFusionPlan PlanRingFusion(TMolecule& m);
