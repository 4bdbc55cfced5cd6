/*
 * Turns the difference between the store and a base copy of it into steps, and writes either side
 * of a step back. Record compares up to the shorter count and keeps the surplus records as tails;
 * Undo and Redo pass the newest step of one deque through Apply and on to the other. Each of these
 * ends with a new base copy when it did something, so edits must be recorded before an Undo:
 * afterwards they belong to the base and no step holds them.
 */
#include "model/history.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {

// Flags that are view state, not part of the model.
constexpr std::uint8_t ViewFlags = afSelected | afMark | afLocked | afHidden | afRibbon;

// Reals are compared as stored, so that one that is not a number still equals itself.
bool Same(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool SamePosition(const TAtomRec& a, const TAtomRec& b) {
  return Same(a.X, b.X) && Same(a.Y, b.Y) && Same(a.Z, b.Z);
}

// Position is left out because Record tests it apart. Deletion is not among the ViewFlags, so
// deleting an atom makes a step.
bool SameContent(const TAtomRec& a, const TAtomRec& b) {
  return Same(a.Charge, b.Charge) && a.SeqNumber == b.SeqNumber && a.Element == b.Element &&
         (a.Flags & ~ViewFlags) == (b.Flags & ~ViewFlags) && a.AtomType == b.AtomType &&
         a.AtomName == b.AtomName && a.ResidueCode == b.ResidueCode && a.ResidueNumber == b.ResidueNumber &&
         a.Label == b.Label;
}

bool SameBond(const TBondRec& a, const TBondRec& b) {
  return a.Atom1 == b.Atom1 && a.Atom2 == b.Atom2 && a.Order == b.Order &&
         (a.Flags & ~ViewFlags) == (b.Flags & ~ViewFlags);
}

// Capacity, not size, is the memory held. StepBytes stays right only while a step gives the same
// figure when subtracted as when added, so its vectors must not change once it is recorded.
template <typename T>
std::size_t VectorBytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

}  // namespace

std::size_t TAtomsHistory::TStep::Bytes() const {
  return sizeof(TStep) + VectorBytes(Positions) + VectorBytes(AtomChanges) + VectorBytes(BondChanges) +
         VectorBytes(AtomTailBefore) + VectorBytes(AtomTailAfter) + VectorBytes(BondTailBefore) +
         VectorBytes(BondTailAfter);
}

TAtomsHistory::TAtomsHistory(TAtoms& atoms, std::size_t maxBytes) : Atoms(atoms), MaxBytes(maxBytes) {
  TakeBaseline();
}

void TAtomsHistory::TakeBaseline() {
  // Store record i goes to base index i - 1. Without records both ends are begin(), so nothing is
  // stepped over in a vector that may be empty.
  BaseAtoms.assign(Atoms.Atoms.begin() + (Atoms.AtomCount > 0 ? 1 : 0),
                   Atoms.Atoms.begin() + (Atoms.AtomCount > 0 ? Atoms.AtomCount + 1 : 0));
  BaseBonds.assign(Atoms.Bonds.begin() + (Atoms.BondCount > 0 ? 1 : 0),
                   Atoms.Bonds.begin() + (Atoms.BondCount > 0 ? Atoms.BondCount + 1 : 0));
}

void TAtomsHistory::Reset() {
  Done.clear();
  Undone.clear();
  StepBytes = 0;
  // LastState is not set back, so a state name saved before the Reset cannot match a later one.
  BaseState = ++LastState;
  TakeBaseline();
}

bool TAtomsHistory::Record() {
  TStep step;
  step.AtomsBefore = static_cast<int>(BaseAtoms.size());
  step.AtomsAfter = Atoms.AtomCount;
  step.BondsBefore = static_cast<int>(BaseBonds.size());
  step.BondsAfter = Atoms.BondCount;

  // With 5 atoms before and 7 after, 1 to 5 are compared and 6 and 7 become AtomTailAfter. An atom
  // with changed content is kept whole, position included, so it enters one list only.
  const int commonAtoms = std::min(step.AtomsBefore, step.AtomsAfter);
  for (int i = 1; i <= commonAtoms; ++i) {
    const TAtomRec &before = BaseAtoms[static_cast<std::size_t>(i - 1)], &after = Atoms.Atoms[i];
    if (!SameContent(before, after))
      step.AtomChanges.push_back({i, before, after});
    else if (!SamePosition(before, after))
      step.Positions.push_back({i, {before.X, before.Y, before.Z}, {after.X, after.Y, after.Z}});
  }
  step.AtomTailBefore.assign(BaseAtoms.begin() + commonAtoms, BaseAtoms.end());
  if (step.AtomsAfter > commonAtoms)
    step.AtomTailAfter.assign(Atoms.Atoms.begin() + commonAtoms + 1,
                              Atoms.Atoms.begin() + step.AtomsAfter + 1);

  const int commonBonds = std::min(step.BondsBefore, step.BondsAfter);
  for (int b = 1; b <= commonBonds; ++b)
    if (!SameBond(BaseBonds[static_cast<std::size_t>(b - 1)], Atoms.Bonds[b]))
      step.BondChanges.push_back({b, BaseBonds[static_cast<std::size_t>(b - 1)], Atoms.Bonds[b]});
  step.BondTailBefore.assign(BaseBonds.begin() + commonBonds, BaseBonds.end());
  if (step.BondsAfter > commonBonds)
    step.BondTailAfter.assign(Atoms.Bonds.begin() + commonBonds + 1,
                              Atoms.Bonds.begin() + step.BondsAfter + 1);

  if (step.Positions.empty() && step.AtomChanges.empty() && step.BondChanges.empty() &&
      step.AtomTailBefore.empty() && step.AtomTailAfter.empty() && step.BondTailBefore.empty() &&
      step.BondTailAfter.empty())
    return false;

  for (const TStep& s : Undone) StepBytes -= s.Bytes();
  Undone.clear();
  step.Positions.shrink_to_fit();
  step.AtomChanges.shrink_to_fit();
  step.BondChanges.shrink_to_fit();
  step.State = ++LastState;
  StepBytes += step.Bytes();
  Done.push_back(std::move(step));
  Trim();
  TakeBaseline();
  return true;
}

// The newest step stays even when it alone exceeds MaxBytes. Undoing everything left ends where
// the last dropped step ended, hence its name goes to BaseState.
void TAtomsHistory::Trim() {
  while (Done.size() > 1 && (Done.size() > MaxSteps || StepBytes > MaxBytes)) {
    StepBytes -= Done.front().Bytes();
    BaseState = Done.front().State;
    Done.pop_front();
  }
}

// Undoing a step from 5 to 7 atoms writes no atom tail and just lowers the count; redoing it
// writes 6 and 7 again, so capacity is secured first.
void TAtomsHistory::Apply(const TStep& step, bool forward) {
  const int atoms = forward ? step.AtomsAfter : step.AtomsBefore;
  const int bonds = forward ? step.BondsAfter : step.BondsBefore;
  Atoms.EnsureAtomCapacity(atoms);
  Atoms.EnsureBondCapacity(bonds);
  for (const TPositionChange& c : step.Positions) {
    const double* p = forward ? c.After : c.Before;
    TAtomRec& a = Atoms.Atoms[c.Index];
    a.X = p[0];
    a.Y = p[1];
    a.Z = p[2];
  }
  // Whole records come back as they were, but for where they stand in the draw order.
  auto put = [this](int i, const TAtomRec& rec) {
    const int drawIndex = Atoms.Atoms[i].DrawIndex;
    Atoms.Atoms[i] = rec;
    Atoms.Atoms[i].DrawIndex = drawIndex;
  };
  for (const auto& c : step.AtomChanges) put(c.Index, forward ? c.After : c.Before);
  const std::vector<TAtomRec>& atomTail = forward ? step.AtomTailAfter : step.AtomTailBefore;
  const int commonAtoms = std::min(step.AtomsBefore, step.AtomsAfter);
  for (std::size_t k = 0; k < atomTail.size(); ++k) put(commonAtoms + 1 + static_cast<int>(k), atomTail[k]);
  for (const auto& c : step.BondChanges) Atoms.Bonds[c.Index] = forward ? c.After : c.Before;
  const std::vector<TBondRec>& bondTail = forward ? step.BondTailAfter : step.BondTailBefore;
  const int commonBonds = std::min(step.BondsBefore, step.BondsAfter);
  for (std::size_t k = 0; k < bondTail.size(); ++k)
    Atoms.Bonds[commonBonds + 1 + static_cast<int>(k)] = bondTail[k];

  // With another number of atoms the draw order is started afresh (the next sort fixes it).
  if (atoms != Atoms.AtomCount)
    for (int i = 1; i <= atoms; ++i) Atoms.Atoms[i].DrawIndex = i;
  // Set last, because the test above needs the old count.
  Atoms.AtomCount = atoms;
  Atoms.BondCount = bonds;
}

bool TAtomsHistory::Move(std::deque<TStep>& from, std::deque<TStep>& to, bool forward) {
  if (from.empty()) return false;
  Apply(from.back(), forward);
  to.push_back(std::move(from.back()));
  from.pop_back();
  // Without this the next Record would take the undo itself for an edit and drop the redo steps.
  TakeBaseline();
  return true;
}

// State() follows the move: with three steps done, Undo leaves the second at the back of Done and
// its name is returned.
bool TAtomsHistory::Undo() { return Move(Done, Undone, false); }

bool TAtomsHistory::Redo() { return Move(Undone, Done, true); }
