/*
 * Minimises a function from its values and gradients. The caller runs Start once, then Iterate
 * repeatedly: each Iterate builds a descent direction in Dir, searches along it and, on success,
 * stores the step and gradient change as a pair for later directions. The search evaluates into
 * Trial and TrialGrad and leaves the current point alone until Accept swaps them in. Setting
 * Stored to 0 is how the stored pairs are dropped, which turns the next direction into plain
 * steepest descent.
 */
#include "energy/lbfgs.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double SufficientDecrease = 1.0e-4;  // c1 of the Wolfe conditions
// Must stay above SufficientDecrease and below 1, or a step meeting both conditions need not
// exist.
constexpr double Curvature = 0.9;              // c2
constexpr double Expansion = 2.0;              // step growth while bracketing
constexpr double MaxStep = 1.0e6;              // bracketing never goes beyond this step

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (std::size_t k = 0; k < a.size(); ++k) s += a[k] * b[k];
  return s;
}

// The minimum of the cubic through (a, fa) and (b, fb) with slopes da and db, kept at
// least a tenth of the interval away from both ends; the midpoint when the cubic has no
// usable minimum or a value is not finite.
double Interpolate(double a, double fa, double da, double b, double fb, double db) {
  const double mid = 0.5 * (a + b);
  if (!std::isfinite(fb) || !std::isfinite(db) || a == b) return mid;
  const double d1 = da + db - 3 * (fa - fb) / (a - b);
  const double disc = d1 * d1 - da * db;
  // Written as a negation so that a NaN also falls back to the midpoint.
  if (!(disc >= 0)) return mid;
  const double d2 = std::copysign(std::sqrt(disc), b - a);
  const double denominator = db - da + 2 * d2;
  if (denominator == 0) return mid;
  const double x = b - (b - a) * (db + d2 - d1) / denominator;
  const double lo = std::min(a, b), hi = std::max(a, b), margin = 0.1 * (hi - lo);
  if (!std::isfinite(x) || x < lo + margin || x > hi - margin) return mid;
  return x;
}

}  // namespace

// Sums over the whole of g; count is only the divisor.
double RmsOf(const std::vector<double>& g, std::size_t count) {
  return count == 0 ? 0.0 : std::sqrt(Dot(g, g) / double(count));
}

TLbfgs::TLbfgs(TFunction f, const TLbfgsOptions& options) : F(std::move(f)), Options(options) {
  // At least one slot, because the ring arithmetic takes remainders by Memory.
  Options.Memory = std::max(1, Options.Memory);
  S.resize(static_cast<std::size_t>(Options.Memory));
  Y.resize(static_cast<std::size_t>(Options.Memory));
  Rho.assign(static_cast<std::size_t>(Options.Memory), 0);
  Alpha.assign(static_cast<std::size_t>(Options.Memory), 0);
}

TLbfgs::TStep TLbfgs::Start(const std::vector<double>& x) {
  if (&x != &Point) Point = x;  // Restart passes Point itself
  Grad.assign(Point.size(), 0);
  Energy = F(Point, Grad);
  ++Evaluations;
  LastIsCurrent = true;
  Stored = 0, Newest = -1;
  for (auto* v : {&Dir, &Trial, &TrialGrad, &BestTrial, &BestGrad}) v->assign(Point.size(), 0);
  for (auto& v : S) v.assign(Point.size(), 0);
  for (auto& v : Y) v.assign(Point.size(), 0);
  bool finite = std::isfinite(Energy);
  for (const double v : Grad) finite = finite && std::isfinite(v);
  return finite ? lsMoved : lsNonFinite;
}

void TLbfgs::Direction() {
  const std::size_t n = Point.size();
  for (std::size_t k = 0; k < n; ++k) Dir[k] = -Grad[k];
  if (Stored == 0) return;
  const int m = Options.Memory;
  // Newest to oldest.
  for (int q = 0, slot = Newest; q < Stored; ++q, slot = (slot + m - 1) % m) {
    const auto s = static_cast<std::size_t>(slot);
    // Kept by slot, since the second loop needs the same factor again.
    Alpha[s] = Rho[s] * Dot(S[s], Dir);
    for (std::size_t k = 0; k < n; ++k) Dir[k] -= Alpha[s] * Y[s][k];
  }
  const auto newest = static_cast<std::size_t>(Newest);
  // Iterate stores a pair only when s.y and y.y are positive, so this divides by a nonzero number
  // and gamma is positive.
  const double gamma = Dot(S[newest], Y[newest]) / Dot(Y[newest], Y[newest]);
  for (std::size_t k = 0; k < n; ++k) Dir[k] *= gamma;
  // Oldest to newest.
  for (int q = 0, slot = (Newest + m - Stored + 1) % m; q < Stored; ++q, slot = (slot + 1) % m) {
    // With Memory 8 and Newest 2, three stored pairs are visited as slots 0, 1, 2, and eight as 3
    // to 7, then 0 to 2.
    const auto s = static_cast<std::size_t>(slot);
    const double beta = Rho[s] * Dot(Y[s], Dir);
    for (std::size_t k = 0; k < n; ++k) Dir[k] += (Alpha[s] - beta) * S[s][k];
  }
}

double TLbfgs::Evaluate(double step) {
  for (std::size_t k = 0; k < Point.size(); ++k) Trial[k] = Point[k] + step * Dir[k];
  // Cleared first, so F may add its terms into the gradient.
  std::fill(TrialGrad.begin(), TrialGrad.end(), 0.0);
  ++Evaluations;
  LastIsCurrent = false;
  const double f = F(Trial, TrialGrad);
  for (const double v : TrialGrad)
    if (!std::isfinite(v)) return HUGE_VAL;
  return std::isfinite(f) ? f : HUGE_VAL;
}

void TLbfgs::Accept(double value) {
  std::swap(Point, Trial);
  std::swap(Grad, TrialGrad);
  Energy = value;
  LastIsCurrent = true;
}

// Needs slope0 < 0. The first loop lengthens the step until an interval holds a suitable point,
// the second narrows that interval; both draw on one trial budget. On false, Point, Grad and
// Energy are unchanged, so Iterate can try another direction.
bool TLbfgs::SearchLine(double slope0) {
  const double f0 = Energy;
  double largest = 0;
  for (const double d : Dir) largest = std::max(largest, std::fabs(d));
  if (largest == 0) return false;
  // The full step 1 suits a quasi-Newton direction. With MaxMove 0.3, a largest component of 6
  // starts at 0.05.
  double step = std::min(1.0, Options.MaxMove / largest);
  auto sufficient = [&](double a, double f) { return f <= f0 + SufficientDecrease * a * slope0; };
  auto flatEnough = [&](double slope) { return std::fabs(slope) <= -Curvature * slope0; };

  // The lowest point with sufficient decrease met so far, the fallback.
  double bestF = f0;
  bool haveBest = false;
  auto remember = [&](double f) {
    if (f < bestF) {
      bestF = f, haveBest = true;
      BestTrial = Trial, BestGrad = TrialGrad;
    }
  };

  int trials = 0;
  double prevStep = 0, prevF = f0, prevSlope = slope0;
  double lo = 0, flo = f0, slo = slope0, hi = 0, fhi = 0, shi = 0;
  bool bracketed = false;
  while (trials < Options.MaxLineSearchTrials) {
    const double f = Evaluate(step);
    ++trials;
    const double slope = std::isfinite(f) ? Dot(TrialGrad, Dir) : HUGE_VAL;
    // At MaxStep the step stops growing, so a repeated value ends the loop here with an interval
    // of zero width, and the remembered point is used.
    if (!sufficient(step, f) || (trials > 1 && f >= prevF)) {
      lo = prevStep, flo = prevF, slo = prevSlope, hi = step, fhi = f, shi = slope;
      bracketed = true;
      break;
    }
    remember(f);
    if (flatEnough(slope)) {
      Accept(f);
      return true;
    }
    // Uphill again, so the minimum lies behind. This point is the lower end, which makes lo
    // greater than hi; the narrowing works with either order.
    if (slope >= 0) {
      lo = step, flo = f, slo = slope, hi = prevStep, fhi = prevF, shi = prevSlope;
      bracketed = true;
      break;
    }
    prevStep = step, prevF = f, prevSlope = slope;
    step = std::min(step * Expansion, MaxStep);
  }
  // Zoom: lo always has sufficient decrease and the lowest value of the two ends.
  while (bracketed && trials < Options.MaxLineSearchTrials) {
    if (std::fabs(hi - lo) <= 1.0e-14 * std::max(1.0, std::fabs(lo))) break;
    const double a = Interpolate(lo, flo, slo, hi, fhi, shi);
    const double f = Evaluate(a);
    ++trials;
    const double slope = std::isfinite(f) ? Dot(TrialGrad, Dir) : HUGE_VAL;
    if (!sufficient(a, f) || f >= flo) {
      hi = a, fhi = f, shi = slope;
      continue;
    }
    remember(f);
    if (flatEnough(slope)) {
      Accept(f);
      return true;
    }
    // Keeps the minimum between the ends: with lo = 1, hi = 2 and a rising slope at 1.4, it lies
    // back towards 1, so the old lo becomes hi.
    if (slope * (hi - lo) >= 0) hi = lo, fhi = flo, shi = slo;
    lo = a, flo = f, slo = slope;
  }
  if (!haveBest) return false;
  std::swap(Trial, BestTrial);
  std::swap(TrialGrad, BestGrad);
  Accept(bestF);
  LastIsCurrent = false;  // the best point need not be the last one evaluated
  return true;
}

TLbfgs::TStep TLbfgs::Iterate() {
  if (!std::isfinite(Energy)) return lsNonFinite;
  // Copies, because Accept swaps the vectors' contents away.
  const std::vector<double> previous = Point, previousGrad = Grad;
  Direction();
  double slope = Dot(Grad, Dir);
  bool steepest = Stored == 0;
  if (!(slope < 0)) {  // not downhill (or not a number): forget the memory
    Stored = 0;
    Direction();
    slope = Dot(Grad, Dir);
    steepest = true;
  }
  if (!(slope < 0)) return lsNoProgress;  // a zero gradient
  if (!SearchLine(slope)) {
    // Steepest descent has already failed, and a retry would repeat the same search.
    if (steepest) return lsNoProgress;
    Stored = 0;
    Direction();
    slope = Dot(Grad, Dir);
    if (!(slope < 0) || !SearchLine(slope)) return lsNoProgress;
  }
  ++Iterations;
  // Remember the step and the change of gradient when the curvature is positive.
  const int m = Options.Memory;
  double sy = 0, yy = 0;
  for (std::size_t k = 0; k < Point.size(); ++k) {
    const double dy = Grad[k] - previousGrad[k];
    sy += (Point[k] - previous[k]) * dy, yy += dy * dy;
  }
  // Positive curvature keeps later directions downhill. A pair that fails is skipped and the older
  // ones stay in use.
  if (sy > 1.0e-12 * yy && yy > 0) {
    const auto slot = static_cast<std::size_t>((Newest + 1) % m);
    for (std::size_t k = 0; k < Point.size(); ++k)
      S[slot][k] = Point[k] - previous[k], Y[slot][k] = Grad[k] - previousGrad[k];
    Rho[slot] = 1.0 / sy;
    Newest = static_cast<int>(slot);
    // Once the ring is full, the new pair has overwritten the oldest.
    Stored = std::min(Stored + 1, m);
  }
  return lsMoved;
}
