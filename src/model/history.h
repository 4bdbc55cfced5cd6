#pragma once
// Undo and redo for an atom store. The history keeps a copy of the store as it was after
// the last recorded step; recording compares the store with it and keeps only what
// changed, each record before and after (coordinates alone where only they moved, as
// drags move them). Undo writes the before values back, redo the after values.
//
// What counts as a change: anything a saved model keeps, and deletion. Selection and
// work marks (afSelected, afMark, afLocked), hiding, ribbon marks and the draw order are view state:
// they neither make a step nor are taken back on their own.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "model/atoms.h"

class TAtomsHistory {
 public:
  // At least this many steps are kept while they fit in MaxBytes; older steps go first.
  static constexpr std::size_t MaxSteps = 1000;
  static constexpr std::size_t DefaultMaxBytes = 64u << 20;

  explicit TAtomsHistory(TAtoms& atoms, std::size_t maxBytes = DefaultMaxBytes);

  // Records what changed since the last step as one step; false when nothing did. Any
  // redo steps are dropped.
  bool Record();
  // Forgets every step and takes the store as it is now (after a file was loaded).
  void Reset();

  bool CanUndo() const { return !Done.empty(); }
  bool CanRedo() const { return !Undone.empty(); }
  // Take back or re-apply one step; false when there is none.
  bool Undo();
  bool Redo();

  std::size_t UndoSteps() const { return Done.size(); }
  // Names the state the store is in: each recorded step makes a new one, and undo and
  // redo return to the names the states had. A window compares it with the state it
  // saved to tell whether its model differs from the file.
  std::uint64_t State() const { return Done.empty() ? BaseState : Done.back().State; }
  std::size_t Bytes() const { return StepBytes; }

 private:
  struct TPositionChange {
    int Index;
    double Before[3], After[3];
  };
  template <typename Rec>
  struct TRecordChange {
    int Index;
    Rec Before, After;
  };
  // The changes of the records both states hold, and the records only one of them holds.
  struct TStep {
    int AtomsBefore = 0, AtomsAfter = 0, BondsBefore = 0, BondsAfter = 0;
    std::uint64_t State = 0;  // of the store after the step
    std::vector<TPositionChange> Positions;
    std::vector<TRecordChange<TAtomRec>> AtomChanges;
    std::vector<TRecordChange<TBondRec>> BondChanges;
    std::vector<TAtomRec> AtomTailBefore, AtomTailAfter;  // records past the shorter count
    std::vector<TBondRec> BondTailBefore, BondTailAfter;
    std::size_t Bytes() const;
  };

  void Apply(const TStep& step, bool forward);
  // Applies the latest step of from (forward: its after values) and moves it to to.
  bool Move(std::deque<TStep>& from, std::deque<TStep>& to, bool forward);
  void TakeBaseline();
  void Trim();

  TAtoms& Atoms;
  std::size_t MaxBytes;
  std::vector<TAtomRec> BaseAtoms;  // the store after the last step, from record 1
  std::vector<TBondRec> BaseBonds;
  std::deque<TStep> Done, Undone;
  std::size_t StepBytes = 0;    // of Done and Undone
  std::uint64_t BaseState = 0;  // of the store before the oldest step kept
  std::uint64_t LastState = 0;  // the last name given
};
