#include "document/modelcommands.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/editor.h"
#include "edit/edit.h"

void CopySelection(const TModelEditor& e, TAtoms& clipboard) {
  clipboard.Clear();
  e.Model.CopyFlaggedTo(clipboard, afSelected);
}

void CutSelection(TModelEditor& e, TAtoms& clipboard) {
  CopySelection(e, clipboard);
  DeleteSelection(e);
}

void Paste(TModelEditor& e, const TAtoms& clipboard) {
  if (clipboard.AtomCount == 0) return;
  TModel& m = e.Model;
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
    for (int i = 1; i <= m.AtomCount; ++i)
      if ((m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags)) ChangeChirality(m, i);
  }
  e.Changed(chModel);
}

void AddHydrogensTo(TModelEditor& e, int atom, int count) {
  if (atom == 0) return;
  count == 2 ? Add2Hydrogens(e.Model, atom) : Add3Hydrogens(e.Model, atom);
  e.Changed(chModel);
}

bool DeleteFragment(TModelEditor& e, int atom) {
  TModel& m = e.Model;
  m.ClearFlags(afMark);
  if (atom != 0) {
    m.MarkFragment(atom, afMark);
  } else {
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
  if (bond == 0 || !(length > 0)) return;
  SetBondLength(e.Model, bond, static_cast<float>(std::min(length, 20.0)));
  e.Changed(chModel);
}

void RotateAboutBondBy(TModelEditor& e, int bond, double degrees) {
  if (bond == 0 || !std::isfinite(degrees)) return;
  RotateAboutBond(e.Model, bond, false, static_cast<float>(degrees * std::numbers::pi / 180));
  e.Changed(chModel);
}
