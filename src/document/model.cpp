/*
 * Maintains what a document holds around its molecule: per-atom screen records, colours,
 * annotations, monitors, calculation picks and residue labels. These refer to atoms by number,
 * counted from 1, so AtomsRenumbered has to carry every such reference over when the numbers
 * change. Annotations, monitors and picks fill slots from 1 up to a fixed maximum, with a count
 * marking the last slot in use.
 */
#include "document/model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

#include "model/elemdata.h"
#include "render/workers.h"

TModel::TModel(const TFigData& fig) : TMolecule(fig) {
  ViewSize = 10.0;
  AxisVectors = {TVec3{1, 0, 0}, TVec3{0, 1, 0}, TVec3{0, 0, 1}};
}

TModel::~TModel() {
  if (!SnapshotFile.empty()) std::remove(SnapshotFile.c_str());
}

void TModel::SetAtomCapacity(int n) {
  TMolecule::SetAtomCapacity(n);
  // Swapping with an empty vector releases the memory, which a resize to 0 would keep; otherwise
  // one extra slot lets atom numbers index directly.
  if (n <= 0)
    std::vector<TScreenAtom>().swap(ScreenAtoms);
  else
    ScreenAtoms.resize(static_cast<std::size_t>(n) + 1, TScreenAtom{});
}

// newNumber is indexed by the old atom number and gives the new one. References of 0 or beyond its
// end stay as they are.
void TModel::AtomsRenumbered(const std::vector<int>& newNumber) {
  auto renumber = [&newNumber](int& atom) {
    if (atom > 0 && atom < static_cast<int>(newNumber.size()))
      atom = newNumber[static_cast<std::size_t>(atom)];
  };
  for (int k = 1; k <= MonitorCount; ++k) {
    renumber(Monitors[static_cast<std::size_t>(k)].Atom1);
    renumber(Monitors[static_cast<std::size_t>(k)].Atom2);
  }
  for (int k = 1; k <= CalcCount; ++k) renumber(CalcAtoms[static_cast<std::size_t>(k)]);
  for (auto& annotation : Annotations)
    if (annotation) renumber(annotation->AnchorAtom);
  for (TSheet& sheet : Sheets) {
    for (int* atom : {&sheet.FirstNitrogen, &sheet.FirstNeighbour, &sheet.LastNitrogen, &sheet.LastNeighbour})
      renumber(*atom);
    for (TGuidePair& pair : sheet.GuidePairs) {
      renumber(pair.Anchor);
      renumber(pair.Partner);
    }
  }
  renumber(CentreAtom);
  // The records move into a fresh array, since moving them in place could overwrite one not yet
  // copied.
  std::vector<TScreenAtom> screen(ScreenAtoms.size());
  for (std::size_t old = 1; old < newNumber.size() && old < ScreenAtoms.size(); ++old)
    screen[static_cast<std::size_t>(newNumber[old])] = ScreenAtoms[old];
  ScreenAtoms.swap(screen);
}

// Indexes 0 to 15 also go to the buffer's colour table, higher ones are stored from 0 in
// DefaultColours, and anything outside the range is ignored.
void TModel::SetColour(int index, std::uint32_t colour) {
  if (index < 0 || index >= ModelColourCount) return;
  if (index < 16) {
    Colours[static_cast<std::size_t>(index)] = colour;
    Buffer.SetColour(index, colour);
  } else {
    DefaultColours[static_cast<std::size_t>(index - 16)] = colour;
  }
}

void TModel::BuildPalette() {
  std::uint32_t shades[226];
  Buffer.MakePaletteEntries(shades);
  std::copy(std::begin(shades), std::end(shades), Palette.begin());
  // The preference colours are kept red-low; the palette holds 0xRRGGBB.
  auto rgb = [](std::uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); };
  // For example, a stored 0x112233 becomes 0x332211 in the palette.
  Palette[226] = rgb(BackgroundColour);
  Palette[227] = rgb(MonitorColour);
  Palette[228] = rgb(LabelColour);
}

void TModel::AddAnnotation(const std::string& text, int pointX, int pointY, int atom) {
  if (AnnotationCount >= MaxAnnotations) return;
  auto& slot = Annotations[static_cast<std::size_t>(++AnnotationCount)];
  if (!slot) slot = std::make_unique<TAnnotation>();
  slot->Text = text;
  slot->AnchorAtom = atom;
  if (atom > 0) {
    const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(atom)];
    // Offsets are divided by the scale so they follow zooming: 30 pixels right of the atom at a
    // ScaleX of 15 is stored as 2.
    slot->OffsetX = (pointX - s.SX) / ScaleX;
    slot->OffsetY = (pointY - s.SY) / ScaleY;
    slot->Arrow = true;
  } else {
    slot->OffsetX = (pointX - OriginX) / ScaleX;
    slot->OffsetY = (pointY - OriginY) / ScaleY;
  }
  slot->FontName = "Arial";
  slot->FontSize = 12;
}

void TModel::DeleteAnnotation(int slot) {
  // Only the slot is emptied; the count and the other slots' numbers stay, so loops over the slots
  // must expect null entries.
  if (slot >= 1 && slot <= MaxAnnotations) Annotations[static_cast<std::size_t>(slot)].reset();
}

void TModel::AddMonitor(int atom1, int atom2) {
  if (MonitorCount >= MaxMonitors) return;
  Monitors[static_cast<std::size_t>(++MonitorCount)] = {atom1, atom2};
  // Once one monitor spans two fragments the flag stays set until ClearMonitors, so the marking
  // below can be skipped.
  if (InterFragmentMonitor) return;
  ClearFlags(afMark);
  // Marks the fragment of atom1; if atom2 is left unmarked, the two lie in different fragments.
  // afMark is scratch here, cleared before and after.
  MarkFragment(atom1, afMark);
  if (!(Atoms[atom2].Flags & afMark)) InterFragmentMonitor = true;
  ClearFlags(afMark);
}

void TModel::ClearMonitors() {
  MonitorCount = 0;
  InterFragmentMonitor = false;
}

void TModel::PushCalcAtom(int atom) {
  if (CalcCount == 0) {
    CalcAtoms[1] = atom;
    CalcCount = 1;
  } else if (atom == CalcAtoms[static_cast<std::size_t>(CalcCount)]) {
    --CalcCount;  // picking the last atom again takes it back
  } else if (CalcCount < MaxCalcAtoms) {
    CalcAtoms[static_cast<std::size_t>(++CalcCount)] = atom;
  } else {
    // When the list is full the oldest pick drops out and the rest move down one slot, making room
    // for the new one at the end.
    for (int k = 1; k < MaxCalcAtoms; ++k)
      CalcAtoms[static_cast<std::size_t>(k)] = CalcAtoms[static_cast<std::size_t>(k + 1)];
    CalcAtoms[MaxCalcAtoms] = atom;
  }
}

void TModel::ResetDocument() {
  DeselectAll();
  AnnotationCount = 0;
  MonitorCount = 0;
  for (TSheet& s : Sheets) s.Clear();
  RibbonCount = 0;
  ShowRibbons = false;
  Clear();
}

void TModel::CompactStorage() {
  TMolecule::CompactStorage();
  ClearMonitors();
}

bool TModel::DefineResidue(char code) {
  // With nothing selected the counter must not advance, so no residue number is used up.
  if (CountFlagged(afSelected) == 0) return false;
  ++ResidueCounter;
  for (int i = 1; i <= AtomCount; ++i)
    if (Atoms[i].Flags & afSelected) {
      Atoms[i].ResidueNumber = ResidueCounter;
      Atoms[i].ResidueCode = code;
    }
  return true;
}

void TModel::RemoveResidue() {
  for (int i = 1; i <= AtomCount; ++i)
    if (Atoms[i].Flags & afSelected) {
      // Number 0 with a blank code stands for no residue; ResidueCounter is not turned back, so
      // later residues still get fresh numbers.
      Atoms[i].ResidueNumber = 0;
      Atoms[i].ResidueCode = ' ';
    }
}

std::string TModel::AtomText(int i, char separator) const {
  const TAtomRec& a = Atoms[i];
  // An element number outside the table falls back to its last entry, keeping the lookup in range.
  const int element = (a.Element >= 1 && a.Element <= MaxElement) ? a.Element : MaxElement;
  // Type 0 prints as two blanks to hold the column width, and a negative type prints without its
  // sign, so -3 gives " 3".
  const std::string type = a.AtomType == 0 ? "  " : fmt::format("{:2d}", std::abs(int(a.AtomType)));
  return fmt::format("Atom {:4d}{}{}{}{}{}{}{}{:4.1f}", i, separator,
                     Fig().ElementTable[element].Symbol.View(), separator, a.AtomName.View(), separator, type,
                     separator, a.Charge);
}

std::string TModel::ResidueText(int i, char separator) const {
  return fmt::format("Residue {:4d}{}{}", Atoms[i].ResidueNumber, separator, Atoms[i].ResidueCode);
}
