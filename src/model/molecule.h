#pragma once
// Molecule-level operations above the atom store: rigid motions of the unlocked atoms,
// fragments, marking, hiding, the two-level delete memory, compaction, and loading a
// file into a model with a merged molecule placed beside the atoms already there.

#include <array>
#include <string>
#include <vector>

#include "model/atoms.h"

class THost;

// The space along x between the boxes of a model and a molecule merged into it, angstrom.
constexpr double MergedMoleculeGap = 3.0;

// A list of atom numbers that also knows, by atom, whether an atom is in it.
struct TAtomList {
  std::vector<int> Items;
  std::vector<char> Listed;  // by atom number

  void Reset(int atomCount) {
    Items.clear();
    Listed.assign(static_cast<std::size_t>(atomCount) + 1, 0);
  }
  bool Has(int a) const { return a >= 0 && a < static_cast<int>(Listed.size()) && Listed[a]; }
  void Add(int a) {
    if (a >= static_cast<int>(Listed.size())) Listed.resize(static_cast<std::size_t>(a) + 1, 0);
    Listed[a] = 1;
    Items.push_back(a);
  }
};

// A corner of the rotating reference grid: a model point, and what the drawing last made
// of it on screen.
struct TGridCorner {
  double X = 0, Y = 0, Z = 0;
  int ScreenX = 0, ScreenY = 0, ScreenZ = 0;
  int Steps = 0;
};

class TMolecule : public TAtoms {
 public:
  using TAtoms::TAtoms;
  std::array<TVec3, 3> AxisVectors{};  // the axes display; rotated, never translated
  std::array<TGridCorner, 4> GridCorners{};
  double CentreX = 0, CentreY = 0, CentreZ = 0;  // rotation centre, angstrom
  double ViewSize = 0;                           // model size that sets the initial scale
  double ZMin = 0, ZMax = 0;                     // depth range for depth cue and buffer
  bool AutoValency = false;                      // editing adjusts hydrogens

  // Rigid motions of the atoms sharing no bit with excludeMask. Rotations turn about
  // centreAtom when it is not 0, else about the rotation centre, and also turn the grid
  // corners (about the same point) and the axis vectors (about the origin).
  void RotateX(std::uint8_t excludeMask, int centreAtom, double angle);
  void RotateY(std::uint8_t excludeMask, int centreAtom, double angle);
  void RotateZ(std::uint8_t excludeMask, int centreAtom, double angle);
  // Translations also move the rotation centre.
  void TranslateX(std::uint8_t excludeMask, double d);
  void TranslateY(std::uint8_t excludeMask, double d);
  void TranslateZ(std::uint8_t excludeMask, double d);
  void SetRotationCentre(std::uint8_t excludeMask);
  void CentreOnAtom(int i);

  // Appends atom i and everything bonded to it through bonds that are not deleted.
  void CollectFragment(int i, TAtomList& list) const;
  // True when b is reached from a, sweeping the bonds from a's first bond on; with restart
  // false the list of a previous call is extended.
  bool IsConnected(int a, int b, bool restart, TAtomList& list) const;
  void MarkFragment(int i, std::uint8_t mask);
  void UnmarkFragment(int i, std::uint8_t mask);
  void ToggleFragment(int i, std::uint8_t mask);
  void MarkResidue(int i, std::uint8_t mask);
  void UnmarkResidue(int i, std::uint8_t mask);
  void ToggleResidue(int i, std::uint8_t mask);

  void RememberDeleted();
  void Undelete();
  void HideFlagged(std::uint8_t mask);
  void HideFragment(int i);
  void HideHydrogens();
  void ShowHydrogens();
  void ShowAll();
  void ClearLocked();
  void UnlockFragment(int i);
  void DeselectAll() { ClearFlags(afSelected); }
  void SelectAll() { SetFlags(afSelected); }
  void SelectBondsOfSelectedAtoms();
  void CompactStorage();

  // After a load appended atoms s+1.. with their bounding box in MinX..MaxZ: a new model
  // is centred; a merged one goes beside the atoms that were there (inside oldBox, from
  // BoxOfAtoms before the load), MergedMoleculeGap along x from their box, and they are
  // locked.
  void PlaceMergedAtoms(int s, const std::array<float, 6>& oldBox);
  std::array<float, 6> BoxOfAtoms() const;

 private:
  template <int A, int B>
  void TurnPlane(std::uint8_t excludeMask, int centreAtom, double angle, bool axesReversed);
  template <int K>
  void Shift(std::uint8_t excludeMask, double d);
  void SetFragmentMask(int i, std::uint8_t mask, bool set);
  void SetResidueMask(int i, std::uint8_t mask, bool set);
};
