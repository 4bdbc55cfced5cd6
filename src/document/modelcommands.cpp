/*
 * Carries out editing commands on the model held by a TModelEditor. A command that alters atoms or
 * bonds calls the model or an edit routine first and e.Changed afterwards, so the editor is told
 * of a finished edit; one that returns early on an unusable argument reports nothing. Commands
 * that touch only the selection skip Changed and instead derive the selected bonds anew from the
 * selected atoms. afSelected supplies the atoms when no number is given, while afMark holds whole
 * molecules between the steps of a deletion or a minimiser run.
 */
#include "document/modelcommands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/editor.h"
#include "edit/connectivity.h"
#include "edit/edit.h"
#include "energy/charges.h"
#include "energy/minimisedatoms.h"
#include "energy/minimiser.h"

void CopySelection(const TModelEditor& e, TAtoms& clipboard) {
  clipboard.Clear();
  e.Model.CopyFlaggedTo(clipboard, afSelected);
}

// The copy has to come first, while the selected atoms are still live. CopySelection empties the
// clipboard before copying, so a cut replaces the old contents even when nothing is selected.
void CutSelection(TModelEditor& e, TAtoms& clipboard) {
  CopySelection(e, clipboard);
  DeleteSelection(e);
}

void Paste(TModelEditor& e, const TAtoms& clipboard) {
  if (clipboard.AtomCount == 0) return;
  TModel& m = e.Model;
  // Deselecting after the copy would also deselect the atoms just pasted, so it comes before.
  m.DeselectAll();
  clipboard.CopyFlaggedTo(m, 0xFF & ~afAnyDeleted);
  m.SetRotationCentre(ExcludeAfterEdit);
  e.Changed(chModel);
}

void DeleteSelection(TModelEditor& e) {
  DeleteFlagged(e.Model, afSelected);
  e.Changed(chModel);
}

void UndeleteLast(TModelEditor& e) {
  e.Model.Undelete();
  e.Changed(chModel);
}

void ClearResidueInformation(TModelEditor& e) {
  e.Model.RemoveResidue();
  e.Changed(chModel);
}

void SelectAllAtoms(TModelEditor& e) {
  e.Model.SelectAll();
  e.Model.SelectBondsOfSelectedAtoms();
}

void UnselectAll(TModelEditor& e) {
  e.Model.DeselectAll();
  e.Model.SelectBondsOfSelectedAtoms();
}

// Here 0 does not stand for the selection: a number outside 1..AtomCount is ignored. The XOR flips
// afSelected alone and leaves the atom's other flags as they were.
void ToggleAtomSelection(TModelEditor& e, int atom) {
  if (atom < 1 || atom > e.Model.AtomCount) return;
  e.Model.Atoms[atom].Flags ^= afSelected;
  e.Model.SelectBondsOfSelectedAtoms();
}

void SelectFragment(TModelEditor& e, int atom) {
  if (atom < 1 || atom > e.Model.AtomCount) return;
  e.Model.DeselectAll();
  e.Model.MarkFragment(atom, afSelected);
  e.Model.SelectBondsOfSelectedAtoms();
}

void DeleteAtomOrSelection(TModelEditor& e, int atom) {
  if (atom != 0)
    DeleteAtom(e.Model, atom);
  else
    DeleteFlagged(e.Model, afSelected);
  e.Changed(chModel);
}

void InvertChirality(TModelEditor& e, int atom) {
  TModel& m = e.Model;
  if (atom != 0) {
    ChangeChirality(m, atom);
  } else {
    // Deleted atoms keep their records within 1..AtomCount until the storage is compacted, so the
    // selection flag is tested together with IsDeleted.
    for (int i = 1; i <= m.AtomCount; ++i)
      if ((m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags)) ChangeChirality(m, i);
  }
  e.Changed(chModel);
}

void AddHydrogensTo(TModelEditor& e, int atom, int count) {
  if (atom == 0) return;
  AddHydrogens(e.Model, atom, count);
  e.Changed(chModel);
}

bool DeleteFragment(TModelEditor& e, int atom) {
  TModel& m = e.Model;
  // Marks left by an earlier command would be deleted along with the fragment, so they are cleared
  // first.
  m.ClearFlags(afMark);
  if (atom != 0) {
    m.MarkFragment(atom, afMark);
  } else {
    // Testing both flags skips molecules already marked. With atoms 2 and 5 selected in one
    // molecule, atom 2 marks all of it; atom 5 then has both flags, which no longer equals
    // afSelected, and is passed over.
    for (int i = 1; i <= m.AtomCount; ++i)
      if ((m.Atoms[i].Flags & (afSelected | afMark)) == afSelected) m.MarkFragment(i, afMark);
  }
  if (m.CountFlagged(afMark) == 0) return false;
  DeleteFlagged(m, afMark);
  m.ClearFlags(afMark);
  e.Changed(chModel);
  return true;
}

void DeleteBondOf(TModelEditor& e, int bond) {
  if (bond == 0) return;
  DeleteBond(e.Model, bond);
  e.Changed(chModel);
}

void ChangeBondLength(TModelEditor& e, int bond, double length) {
  // Written as !(length > 0) so that NaN is refused along with zero and negative lengths. A larger
  // value is cut down, so 25 becomes 20.
  if (bond == 0 || !(length > 0)) return;
  SetBondLength(e.Model, bond, static_cast<float>(std::min(length, 20.0)));
  e.Changed(chModel);
}

void RotateAboutBondBy(TModelEditor& e, int bond, double degrees) {
  // An infinite or NaN angle would spoil the coordinates of every atom it turned. Degrees become
  // radians here: 90 gives about 1.571.
  if (bond == 0 || !std::isfinite(degrees)) return;
  RotateAboutBond(e.Model, bond, false, static_cast<float>(degrees * std::numbers::pi / 180));
  e.Changed(chModel);
}

namespace {

// Sets the element and type of atom i. An end atom that becomes another element (a hydrogen
// turned into a carbon) first moves to that element's bond length from its neighbour, so
// that the hydrogens it then gets have room.
void Retype(TModel& m, int i, int element, int type) {
  const std::vector<int> n = Neighbours(m, i);
  if (n.size() == 1 && m.Atoms[i].Element != element) {
    // The sign picks the end that moves: a positive bond number moves Atom2's side, a negative one
    // Atom1's. If atom i is Atom1 of bond 7, -7 is passed, so i moves and its neighbour stays.
    const int bond = FindLiveBond(m, i, n[0]);
    SetBondLength(m, m.Bonds[bond].Atom2 == i ? bond : -bond, NewBondLength(m, n[0], element));
  }
  SetElementAndType(m, i, element, type);
}

}  // namespace

void SetAtomType(TModelEditor& e, int atom, int element, int type) {
  TModel& m = e.Model;
  if (atom != 0) {
    Retype(m, atom, element, type);
  } else {
    const int count = m.AtomCount;  // hydrogens added on the way are not retyped
    for (int i = 1; i <= count; ++i)
      if ((m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags)) Retype(m, i, element, type);
  }
  e.Changed(chModel);
}

void CheckBondLengthsOf(TModelEditor& e, THost& host) {
  CheckBondLengths(e.Model, host);
  e.Changed(chModel);
}

void FindBondsOf(TModelEditor& e, bool automatic, THost& host) {
  FindBonds(e.Model, automatic, host);
  e.Changed(chModel);
}

void FillValenciesOf(TModelEditor& e, THost& host) {
  FillValencies(e.Model, host);
  e.Changed(chModel);
}

bool CalculateMarkedCharges(TModelEditor& e, TForceFieldFile& forceField, THost& host) {
  const bool read = CalculateCharges(e.Model, forceField, host);
  e.Changed(chAtoms);
  return read;
}

namespace {

// True when the minimiser's atoms are still the marked atoms of the model, one for one and
// of the same elements: the window stays usable during a run, and an edit may have changed them.
bool StillTheMarkedAtoms(const TModel& m, const TMinimiser& result) {
  // Equal counts show that no marked atom is missing from the result; the loop then checks each
  // result atom against its record. If a marked hydrogen became fluorine during the run, the
  // counts still agree but the element test fails.
  int marked = 0;
  for (int i = 1; i <= m.AtomCount; ++i)
    if ((m.Atoms[i].Flags & afMark) && !IsDeleted(m.Atoms[i].Flags)) ++marked;
  if (marked != result.System().AtomCount()) return false;
  for (int k = 1; k <= result.System().AtomCount(); ++k) {
    const TMinAtom& a = result.System().Atoms[static_cast<std::size_t>(k)];
    // The model may have shrunk since the run began, so the number is checked before it is used as
    // an index.
    if (a.ModelAtom < 1 || a.ModelAtom > m.AtomCount) return false;
    const TAtomRec& r = m.Atoms[a.ModelAtom];
    if (!(r.Flags & afMark) || IsDeleted(r.Flags) || r.Element != a.Element) return false;
  }
  return true;
}

}  // namespace

void ReplaceWithMinimised(TModelEditor& e, const TMinimiser& result) {
  TModel& m = e.Model;
  e.BeginAction();
  if (StillTheMarkedAtoms(m, result)) {
    WriteMinimisedAtoms(m, result);
  } else {
    // The next call deletes whatever carries afMark, so the appended atoms survive only if they
    // are unmarked. Compacting comes last because it removes the deleted records and renumbers the
    // atoms that remain.
    AppendMinimisedAtoms(m, result);
    DeleteFlagged(m, afMark);
    m.CompactStorage();
  }
  m.ClearFlags(afMark);
  m.SetRotationCentre(ExcludeAfterEdit);
  e.Changed(chModel);
  e.EndAction();
}
