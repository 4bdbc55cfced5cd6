#pragma once
// The mouse tools as gestures: one object lives from a left press to its release. The 33
// tool modes fall into a few families (band selection, view drags, atom and fragment
// drags, bond drags, two-atom gestures, annotations, clicks); MakeGesture picks the
// family of a mode.

#include <QPoint>
#include <memory>

#include "document/tools.h"

class TVEXAScreen;

class TGesture {
 public:
  explicit TGesture(TToolMode mode) : Mode(mode) {}
  virtual ~TGesture() = default;
  // A left press at p (picture pixels); false when nothing starts.
  virtual bool Begin(TVEXAScreen& w, QPoint p) = 0;
  // A move with the button held. Gestures that are not drags keep hovering.
  virtual void Move(TVEXAScreen& w, QPoint p);
  virtual void End(TVEXAScreen& w, QPoint p, bool ctrl) = 0;
  // Drags change the view or the model at every move.
  virtual bool IsDrag() const { return false; }

 protected:
  const TToolMode Mode;
};

std::unique_ptr<TGesture> MakeGesture(TToolMode mode);
