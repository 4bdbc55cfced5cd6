#pragma once
// The one-dimensional line search of the minimiser, shared with superposition and
// docking: bracket a minimum of f by walking downhill with doubling steps, then refine it
// twice by a parabola through the bracket. Positions are single precision; energies are
// kept in double so that the huge but finite energies of nearly coincident atoms do not
// overflow.

#include <cmath>
#include <utility>

struct TLineSearchResult {
  float Position = 0;      // where the lowest energy was found
  double Energy = 0;       // its energy
  bool NonFinite = false;  // f gave a value (or was asked for a position) that is not finite
};

// f(x) returns the energy at position x (0 = where the search starts). step is the first
// step (its sign does not matter). currentEnergy is the energy at 0 when known; with
// stale set it is evaluated. On a non-finite value the search ends at once with
// NonFinite set; Position and Energy then hold the best point met so far.
template <typename F>
TLineSearchResult LineSearch(F&& f, float step, double currentEnergy, bool stale) {
  TLineSearchResult out;
  auto bad = [&out](float x, double e, float bestX, double bestE) {
    if (std::isfinite(x) && std::isfinite(e)) return false;
    out.Position = bestX, out.Energy = bestE, out.NonFinite = true;
    return true;
  };
  float s = step;
  const double ea = f(-s);
  if (bad(-s, ea, 0.0f, currentEnergy)) return out;
  const double eb = stale ? f(0.0f) : currentEnergy;
  if (bad(0.0f, eb, 0.0f, currentEnergy)) return out;
  float x0 = 0, x1 = -s, x2 = 0;
  double e0 = 0, e1 = ea, e2 = eb;
  if (ea < eb) {
    std::swap(x1, x2);
    std::swap(e1, e2);
    s = -s;
  }
  // Bracket: walk downhill with doubling steps until the energy rises.
  do {
    s *= 2;
    x0 = x1, e0 = e1;
    x1 = x2, e1 = e2;
    x2 = x2 + s;
    e2 = std::isfinite(x2) ? f(x2) : e2;
    if (bad(x2, e2, x1, e1)) return out;
  } while (e2 < e1);
  // Refine twice; b stays the lowest point of the bracket a, b, c.
  float a = x0, b = x1, c = x2;
  double fa = e0, fb = e1, fc = e2;
  for (int pass = 0; pass < 2; ++pass) {
    if (a == b || b == c) break;  // rounding has closed the bracket: no slope to divide by
    float x;
    if (std::fabs(a - b) < 0.1f * std::fabs(b - c)) {
      x = 0.2f * c + 0.8f * b;
    } else if (std::fabs(b - c) < 0.1f * std::fabs(a - b)) {
      x = 0.2f * a + 0.8f * b;
    } else {
      const double s1 = (fa - fb) / double(a - b), s2 = (fb - fc) / double(b - c);
      x = std::fabs(s1 - s2) >= 1.0e-20
              ? float(((double(a) + b) * s2 - (double(b) + c) * s1) * 0.5 / (s2 - s1))
              : (a + c) * 0.5f;
      if (!std::isfinite(x)) x = (a + c) * 0.5f;
    }
    const double fx = f(x);
    if (bad(x, fx, b, fb)) return out;
    if (fx >= fb) {
      if (std::fabs(b - a) <= std::fabs(x - a))
        c = x, fc = fx;
      else
        a = x, fa = fx;
    } else {
      if (std::fabs(b - a) <= std::fabs(x - a))
        a = b, fa = fb;
      else
        c = b, fc = fb;
      b = x, fb = fx;
    }
  }
  out.Position = b;
  out.Energy = fb;
  return out;
}
