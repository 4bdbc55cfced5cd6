#pragma once
// A limited-memory quasi-Newton minimiser (L-BFGS) for any smooth function of many
// variables given with its gradient.
//
// The search direction comes from the two-loop recursion over the last Memory steps and
// gradient changes, scaled by s.y / y.y of the newest pair. A line search along it looks
// for a step with the strong Wolfe conditions (sufficient decrease c1 = 1e-4, curvature
// c2 = 0.9), bracketing and then narrowing the step by safeguarded cubic interpolation;
// when it runs out of trials it takes the lowest point with sufficient decrease. When the
// direction does not go downhill, or the line search finds no acceptable point, the
// memory is dropped and the steepest-descent direction is tried instead. A trial point
// where the function is not finite counts as too far and shortens the step.
//
// The first step along a direction is capped so that no variable moves by more than
// MaxMove, which keeps a first steepest-descent step from throwing atoms into each other.
//
// The minimiser runs step by step (Iterate), so that the caller can report progress, stop
// or change the function between steps (then call Restart).

#include <functional>
#include <vector>

struct TLbfgsOptions {
  int Memory = 8;
  double MaxMove = 0.3;          // largest change of any variable on a first trial step
  int MaxLineSearchTrials = 20;  // function evaluations per line search
};

class TLbfgs {
 public:
  // f(x, g) returns the function at x and writes its gradient to g (both of the size of x).
  using TFunction = std::function<double(const std::vector<double>& x, std::vector<double>& g)>;

  enum TStep {
    lsMoved,       // a step was taken
    lsNoProgress,  // no step lowered the function (a minimum within rounding, or a kink)
    lsNonFinite,   // the function is not finite at the current point
  };

  TLbfgs(TFunction f, const TLbfgsOptions& options = {});

  // Starts at x: evaluates the function there and forgets the memory. lsNonFinite when
  // the function is not finite there.
  TStep Start(const std::vector<double>& x);
  // Re-evaluates at the current point and forgets the memory (the function has changed).
  TStep Restart() { return Start(Point); }
  // One quasi-Newton step with its line search.
  TStep Iterate();

  const std::vector<double>& X() const { return Point; }
  const std::vector<double>& Gradient() const { return Grad; }
  double Value() const { return Energy; }
  // True when the last evaluation of f was at the current point, so that anything the
  // function recorded on the side belongs to it.
  bool LastEvaluationIsCurrent() const { return LastIsCurrent; }
  int Iterations = 0;   // steps taken
  int Evaluations = 0;  // calls of f

 private:
  // The direction -H g by the two-loop recursion.
  void Direction();
  // Line search along Dir from the current point; true when a point was accepted (then
  // the current point, its value and gradient are the new ones).
  bool SearchLine(double slope0);
  double Evaluate(double step);  // f at Point + step Dir, into Trial and TrialGrad
  void Accept(double value);

  TFunction F;
  TLbfgsOptions Options;
  std::vector<double> Point, Grad, Dir, Trial, TrialGrad, BestTrial, BestGrad;
  double Energy = 0;
  bool LastIsCurrent = false;
  // The memory: steps S and gradient changes Y, as a ring of Memory slots.
  std::vector<std::vector<double>> S, Y;
  std::vector<double> Rho, Alpha;
  int Stored = 0, Newest = -1;
};

// sqrt(|g|^2 / n): the root-mean-square of the entries of g.
double RmsOf(const std::vector<double>& g, std::size_t count);
