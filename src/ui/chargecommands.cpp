// Charges from bond increments: the Calculate menu's for the whole model, the fragment
// menu's and the frame's for molecules.

#include <QAction>

#include "base/host.h"
#include "document/modelcommands.h"
#include "energy/charges.h"
#include "ui/commands.h"
#include "ui/mainframe.h"
#include "ui/modelwindow.h"

namespace {

void Calculate(TVEXAScreen& w) {
  w.Host->SetBusy(true);
  CalculateMarkedCharges(w.Editor, w.Shared->ForceField, *w.Host);
  w.Host->SetBusy(false);
}

// Calculate > Charges: every atom, typed first when the user turns automatic typing on.
void AllCharges(TVEXAScreen& w) {
  if (!w.Model.Autotype) {
    switch (w.Host->Ask("Charge calculation",
                        "Charges will not be calculated for unknown types\rTurn autotyping ON?", true)) {
      case TAnswer::Cancel:
        return;
      case TAnswer::Yes:
        w.Model.Autotype = true;
        w.Editor.TypeAtoms();
        break;
      case TAnswer::No:
        break;
    }
  }
  w.Model.SetFlags(afMark);
  Calculate(w);
  w.ChargesAnsweredFor = ChargeInputsKey(w.Model);
}

// Fragment > Calculate > Charges: the molecule under the menu, or those of the selected atoms.
void MoleculeCharges(TVEXAScreen& w) {
  TModel& m = w.Model;
  m.ClearFlags(afMark);
  if (w.HoverAtom != 0) {
    m.MarkFragment(w.HoverAtom, afMark);
  } else {
    for (int i = 1; i <= m.AtomCount; ++i)
      if ((m.Atoms[i].Flags & afSelected) && !(m.Atoms[i].Flags & afMark)) m.MarkFragment(i, afMark);
  }
  Calculate(w);
}

// The potential styles colour by charge: charges are offered first, then the scale.
template <int Style>
void PotentialStyle(TVEXAScreen& w) {
  w.OfferAllCharges();
  w.ApplyStyle(Style);
  if (QAction* scale = w.CommandAction("view.charge-distribution-scale")) scale->trigger();
}

const TScreenCommands ChargeCommands({
    {"style.charge-distribution", PotentialStyle<5>},
    {"style.electrostatic", PotentialStyle<6>},
    {"calculate.charges", AllCharges},
    {"fragment-menu.calculate.charges", MoleculeCharges},
});

const TFrameCommands ChargeFrameCommands({
    {"calculate-charges",
     [](TVEXAFront& f) {
       if (TVEXAScreen* w = f.ActiveScreen()) {
         w->HoverAtom = 0;  // the button takes the selection
         w->BeginAction();
         MoleculeCharges(*w);
         w->EndAction();
       }
     },
     true},
});

}  // namespace

void TVEXAScreen::OfferAllCharges() {
  // The types the action's step will hold anyway: typing them now keeps the key of these
  // atoms from changing when the step is recorded.
  Editor.TypeAtoms();
  if (ChargesAnsweredFor == ChargeInputsKey(Model)) return;  // asked, or calculated, for these atoms
  if (Host->Ask("Charge distribution", "Calculate all charges?", false) == TAnswer::Yes) {
    if (!Model.Autotype && Host->Ask("Charge calculation",
                                     "Charges will not be calculated for unknown types\rTurn autotyping ON?",
                                     false) == TAnswer::Yes) {
      Model.Autotype = true;
      Editor.TypeAtoms();
    }
    Model.SetFlags(afMark);
    Calculate(*this);
  }
  ChargesAnsweredFor = ChargeInputsKey(Model);
}
