#pragma once
// What one mouse move of a drag does to the model in each tool mode: view and atom
// motions rewrite coordinates, zoom changes the scales. The bond and annotation modes
// change a picked bond or annotation through the window's hooks.

#include <functional>

#include "document/tools.h"

class TModel;

constexpr double DragRadiansPerPixel = 0.005;

struct TDragHooks {
  std::function<void(double delta)> ChangeBondLength;        // tmBondLength, angstrom
  std::function<void(double angle)> SpinBond;                // tmSpinBond, radians
  std::function<void(double dx, double dy)> MoveAnnotation;  // tmAnnotate, angstrom
};

// Starts a drag: view drags free every atom and turn about the centroid of the visible,
// undeleted atoms. (Atom and fragment drags set their locks and centre themselves.)
void BeginViewDrag(TModel& m);
// One mouse move of dx, dy pixels (screen y grows downwards).
void ApplyDrag(TModel& m, TToolMode toolMode, int dx, int dy, const TDragHooks& hooks = {});
