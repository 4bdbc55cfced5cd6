#pragma once
// The model commands of the Edit menu and of the atom, fragment and bond pop-up menus, as
// functions over a model editor: the window, vexa-cli, scripts and tests call the same
// ones. Each change goes through the editor (one undo step per command unless the caller
// groups several in an action). An atom or bond argument of 0 means "the selection", as a
// pop-up menu opened away from an atom acts on the selected atoms. Values a dialog asks
// for (a bond length, an angle) come in as plain numbers.

class TAtoms;
class TForceFieldFile;
class THost;
class TMinimiser;
class TModelEditor;

// Edit menu.
void CopySelection(const TModelEditor& e, TAtoms& clipboard);  // replaces the clipboard
void CutSelection(TModelEditor& e, TAtoms& clipboard);
// The clipboard's atoms join the model, selected alone; nothing happens when it is empty.
void Paste(TModelEditor& e, const TAtoms& clipboard);
void DeleteSelection(TModelEditor& e);
void UndeleteLast(TModelEditor& e);
void ClearResidueInformation(TModelEditor& e);
// Selection only: no undo step (the window redraws after every command).
void SelectAllAtoms(TModelEditor& e);
void UnselectAll(TModelEditor& e);
void ToggleAtomSelection(TModelEditor& e, int atom);
void SelectFragment(TModelEditor& e, int atom);  // the atom's molecule alone

// Atom, fragment and bond pop-up menus.
void DeleteAtomOrSelection(TModelEditor& e, int atom);
void InvertChirality(TModelEditor& e, int atom);
void AddHydrogensTo(TModelEditor& e, int atom, int count);  // in the atom's free corners
// The atom's molecule, or every molecule with a selected atom; false when none was found.
bool DeleteFragment(TModelEditor& e, int atom);
void DeleteBondOf(TModelEditor& e, int bond);
// The bond's second atom and its side move; length in angstrom, at most 20.
void ChangeBondLength(TModelEditor& e, int bond, double length);
// The second atom's side turns about the bond by degrees.
void RotateAboutBondBy(TModelEditor& e, int bond, double degrees);
// Atom > Type: the atom's element and type, or every selected atom's (0). An end atom
// that becomes another element first moves to that element's bond length.
void SetAtomType(TModelEditor& e, int atom, int element, int type);

// Calculations; messages and questions go through host.
void CheckBondLengthsOf(TModelEditor& e, THost& host);
// Connectivity (automatic: bonds without questions), or Check radii (asks about each).
void FindBondsOf(TModelEditor& e, bool automatic, THost& host);
void FillValenciesOf(TModelEditor& e, THost& host);
// Bond-increment charges of the atoms marked with afMark (CalculateCharges), one undo
// step; false when the force field could not be read (host has said why).
bool CalculateMarkedCharges(TModelEditor& e, TForceFieldFile& forceField, THost& host);
// The marked molecule replaced by a minimiser's result, as one undo step. Its atoms keep
// their numbers, so monitors, calculation picks, selections and ribbons stay on them; only
// when the molecule was edited during the run do the minimiser's atoms replace it.
void ReplaceWithMinimised(TModelEditor& e, const TMinimiser& result);
