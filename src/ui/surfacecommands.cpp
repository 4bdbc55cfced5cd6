// Surface area, volume and the slice through z = 0: the fragment menu's estimates for
// one molecule, and the frame's buttons for the selection.

#include <fmt/core.h>

#include "base/host.h"
#include "edit/surface.h"
#include "ui/commands.h"
#include "ui/mainframe.h"
#include "ui/modelwindow.h"

namespace {

// The molecule of the atom under the menu, or else of the first selected atom, marked;
// false, after telling the user, when there is neither.
bool MarkMolecule(TVEXAScreen& w) {
  TModel& m = w.Model;
  int atom = w.HoverAtom;
  for (int i = 1; i <= m.AtomCount && atom == 0; ++i)
    if ((m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags)) atom = i;
  if (atom == 0) {
    w.Host->ShowMessage("VEXA Message", "Select an atom of the molecule first", TMsgIcon::Information);
    return false;
  }
  m.ClearFlags(afMark);
  m.MarkFragment(atom, afMark);
  return true;
}

TEstimateOptions ClockSeeded() {
  TEstimateOptions options;
  options.Seed = ClockSeed();
  return options;
}

void SurfaceArea(TVEXAScreen& w) {
  if (!MarkMolecule(w)) return;
  const TEstimate e = EstimateSurface(w.Model, afMark, ClockSeeded());
  w.Model.ClearFlags(afMark);
  w.Host->ShowMessage(
      "VEXA Message",
      fmt::format("Surface area of selected molecule is {:4.2f} square angstroms\rStatistical "
                  "error is {:4.2f}%",
                  e.Value, e.ErrorPercent),
      TMsgIcon::Information);
}

void Volume(TVEXAScreen& w) {
  if (!MarkMolecule(w)) return;
  const TEstimate e = EstimateVolume(w.Model, afMark, ClockSeeded());
  w.Host->ShowMessage(
      "VEXA Message",
      fmt::format("Volume of selected molecule is {:4.2f} cubic angstroms\rStatistical error is {:4.2f}%",
                  e.Value, e.ErrorPercent),
      TMsgIcon::Information);
}

void SliceArea(TVEXAScreen& w) {
  if (w.Model.CountFlagged(afSelected) == 0) {
    w.Host->ShowMessage("VEXA Message", "Select the atoms to cut first", TMsgIcon::Information);
    return;
  }
  const TEstimate e = EstimateSlice(w.Model, afSelected, ClockSeeded());
  w.Host->ShowMessage("VEXA Message",
                      fmt::format("Area of slice through selected atoms at z=0 is {:4.2f} square "
                                  "angstroms\rStatistical error is {:4.2f}%",
                                  e.Value, e.ErrorPercent),
                      TMsgIcon::Information);
}

// A frame button acts on the active window's selection, not on an atom under a menu.
template <void (*Estimate)(TVEXAScreen&)>
void OnSelection(TVEXAFront& f) {
  if (TVEXAScreen* w = f.ActiveScreen()) {
    w->HoverAtom = 0;
    Estimate(*w);
  }
}

const TScreenCommands SurfaceCommands({
    {"fragment-menu.calculate.surface-area", SurfaceArea},
    {"fragment-menu.calculate.volume", Volume},
});

const TFrameCommands SurfaceFrameCommands({
    {"surface-area", OnSelection<SurfaceArea>, true},
    {"volume", OnSelection<Volume>, true},
    {"area-of-slice-through-z-0-plane", OnSelection<SliceArea>, true},
});

}  // namespace
