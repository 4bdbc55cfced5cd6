#pragma once
// Energies and analytic gradients of the minimiser's five terms, for the gradient-based
// (L-BFGS) minimisation.
//
// The formulas and parameters are exactly those of minimiseterms.h (the same batches are
// read), so that at the same coordinates and on the same pairs the energy here equals the
// search's energy up to rounding; only the arithmetic is in double precision throughout
// (the pair loop's exponential is good to about 1e-15). Where the energy is flat by a clamp (an
// angle closer than 0.9999 in cosine to 0 or 180 degrees, a repulsion beyond rho = 2) the
// gradient is zero, as the derivative of the clamped function is.
//
// Coordinates and gradients are flat arrays indexed by atom number: atom i is at
// x[3 i], x[3 i + 1], x[3 i + 2] (slot 0 unused). Every function adds its gradient to g
// (kcal/mol/angstrom) and returns its energy (kcal/mol).

#include "energy/minimiseterms.h"

// S at distance squared r2 and dS/dr divided by r (so that the gradient needs no square
// root); 1 and 0 below On, 0 and 0 beyond Off.
void SwitchAt(const TPairSwitch& s, double r2, double& value, double& slopeOverR);

double BondBatchGradient(const TBondBatch& b, const double* x, double* g);
double AngleBatchGradient(const TAngleBatch& b, const double* x, double* g);
double TorsionBatchGradient(const TTorsionBatch& b, const double* x, double* g);
// Van der Waals and, when withCharges, charge energy over the pairs, each multiplied by
// the switch; pairs at or beyond its Off distance give nothing.
void PairBatchGradient(const TPairBatch& b, const double* x, double* g, bool withCharges,
                       const TPairSwitch& sw, double& vdw, double& charge);

// VdwTermEnergy of minimiseterms.h in double precision throughout.
double VdwTermEnergyDouble(double r, double rStar, double eps);
// dE/dr of the single pair terms of minimiseterms.h (without the switch).
double VdwTermSlope(double r, double rStar, double eps);
double ChargeTermSlope(double r, double e);
