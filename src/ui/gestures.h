#pragma once
// The mouse tools as gestures: one object lives from a left press to its release. The 33
// tool modes fall into a few families (band selection, view drags, atom and fragment
// drags, bond drags, two-atom gestures, annotations, clicks); MakeGesture picks the
// family of a mode.

#include <QPoint>
#include <QRect>
#include <memory>
#include <optional>

#include "document/tools.h"

class TVEXAScreen;

// What a gesture under way shows over the picture: a rubber line from an atom to the
// pointer, a selection band.
struct TGestureMarks {
  int LineAtom = 0;  // 0: no rubber line
  QPoint LineEnd;
  std::optional<QRect> Band;
};

class TGesture {
 public:
  explicit TGesture(TToolMode mode) : Mode(mode) {}
  virtual ~TGesture() = default;
  // A left press at p (picture pixels); false when nothing starts.
  bool Press(TVEXAScreen& w, QPoint p) {
    Last = p;
    return Begin(w, p);
  }
  // A move with the button held. Gestures that are not drags keep hovering.
  virtual void Move(TVEXAScreen& w, QPoint p);
  virtual void End(TVEXAScreen& w, QPoint p, bool ctrl) = 0;
  // Drags change the view or the model at every move.
  virtual bool IsDrag() const { return false; }
  virtual TGestureMarks Marks() const { return {}; }

 protected:
  virtual bool Begin(TVEXAScreen& w, QPoint p) = 0;
  // The pointer's last position, where the next move's motion starts.
  QPoint Last;
  const TToolMode Mode;
};

std::unique_ptr<TGesture> MakeGesture(TToolMode mode);
