#include "document/editor.h"

#include "energy/typing.h"

void TModelEditor::Changed(unsigned what) {
  // Outside a user action the change is a step of its own; inside one, the action's end
  // records everything it changed as one step.
  if (ActionDepth == 0) RecordStep();
  Notify(what);
}

void TModelEditor::BeginAction() { ++ActionDepth; }

void TModelEditor::EndAction() {
  if (ActionDepth > 0 && --ActionDepth == 0) RecordStep();
}

// Typing before the record keeps every state of the history typed, so that typing can
// never slip in later as a change of its own that would cut off the steps still to redo.
void TModelEditor::TypeAtoms() {
  if (Model.Autotype && Model.AtomCount > 0) AssignAtomTypes(Model);
}

void TModelEditor::RecordStep() {
  TypeAtoms();
  History.Record();
  Modified = History.State() != SavedState;
}

void TModelEditor::StartHistory() {
  TypeAtoms();
  History.Reset();
  MarkSaved();
}

void TModelEditor::MarkSaved() {
  SavedState = History.State();
  Modified = false;
}

bool TModelEditor::Undo() {
  if (!History.Undo()) return false;
  Modified = History.State() != SavedState;
  Notify(chModel | chAnnotations);
  return true;
}

bool TModelEditor::Redo() {
  if (!History.Redo()) return false;
  Modified = History.State() != SavedState;
  Notify(chModel | chAnnotations);
  return true;
}

void TModelEditor::Notify(unsigned what) {
  for (const auto& observer : Observers) observer(what);
}
