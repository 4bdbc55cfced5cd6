#pragma once
// TModelEditor: a model with its undo history and the one notification of its changes.
// Whatever changes the model (a window's gesture or command, a script, a test) says so
// through Changed(what). A change outside a user action is one undo step of its own; the
// changes made between BeginAction and EndAction (which nest) make one step together.
// Atoms are typed before a step is recorded (when the model types automatically), so
// every state the history holds is already typed and drawing never has to type.

#include <cstdint>
#include <functional>
#include <vector>

#include "document/model.h"
#include "model/history.h"

struct TFigData;

// What a change touched, for Changed.
enum TChange : unsigned {
  chGeometry = 1,     // coordinates of atoms
  chTopology = 2,     // atoms or bonds added, deleted or reconnected, bond orders
  chAtoms = 4,        // elements, types, charges, residues
  chAnnotations = 8,  // monitors, annotations, calculation picks
  chSelection = 16,   // selection only
  chView = 32,        // the view only: styles, colours, grids
  chModel = chGeometry | chTopology | chAtoms,
};

class TModelEditor {
 public:
  explicit TModelEditor(const TFigData& fig) : Model(fig) {}
  TModelEditor(const TModelEditor&) = delete;
  TModelEditor& operator=(const TModelEditor&) = delete;

  TModel Model;
  TAtomsHistory History{Model};
  // True while the model differs from what was opened or last saved: an undo back to that
  // state clears it. Monitors, annotations and the view are not saved and do not count.
  bool Modified = false;
  // Told of every change once it is recorded (what: TChange bits), and of undo and redo
  // (chModel | chAnnotations); a window redraws from it.
  std::vector<std::function<void(unsigned what)>> Observers;

  void Changed(unsigned what);
  void BeginAction();
  void EndAction();
  // A model just read: typed, with nothing to undo, unmodified.
  void StartHistory();
  // The model as it stands is the one in its file (just opened or saved).
  void MarkSaved();
  // Edit > Undo and Redo; false when there is nothing to undo or redo.
  bool Undo();
  bool Redo();
  // Types the atoms now when the model types automatically.
  void TypeAtoms();

 private:
  void RecordStep();
  void Notify(unsigned what);
  int ActionDepth = 0;
  std::uint64_t SavedState = 0;  // the history's state when the model was opened or saved
};
