// Building commands: the Calculate menu's checks and repairs of bonds and hydrogens, the
// atom type from the element chooser, the periodic table and ring fusion.

#include <QStringList>

#include "base/host.h"
#include "document/modelcommands.h"
#include "edit/fuserings.h"
#include "ui/commands.h"
#include "ui/mainframe.h"
#include "ui/modelwindow.h"
#include "ui/periodictable.h"

namespace {

// Passes everything to the window's host, showing the model as it now is before each box:
// the bonds made so far are on screen while the next question, or the closing message, is.
class TShowingHost : public TForwardingHost {
 public:
  explicit TShowingHost(TVEXAScreen& w) : TForwardingHost(*w.Host), W(w) {}
  void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    Show();
    Host.ShowMessage(caption, text, icon);
  }
  TAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) override {
    Show();
    return Host.Ask(caption, text, withCancel);
  }
  bool Confirm(const std::string& caption, const std::string& text) override {
    Show();
    return Host.Confirm(caption, text);
  }

 private:
  void Show() {
    W.Redraw();
    W.repaint();
  }
  TVEXAScreen& W;
};

// Runs a model-wide check under the busy cursor.
template <typename F>
void RunCheck(TVEXAScreen& w, F check) {
  TShowingHost host(w);
  host.SetBusy(true);
  check(host);
  host.SetBusy(false);
}

// Atom > Type...: the hovered atom, or every selected atom without one.
void ChangeAtomType(TVEXAScreen& w) {
  TModel& m = w.Model;
  const bool one = w.HoverAtom != 0;
  const int first = one ? w.HoverAtom : 0;
  int element = one ? m.Atoms[first].Element : w.Shared->CurrentElement.Element;
  int type = one ? std::abs(m.Atoms[first].AtomType) : w.Shared->CurrentElement.AtomType;
  if (!w.Dialogs.Element ||
      !w.Dialogs.Element(&w, m.Fig(), one ? "Change atom type" : "Change type of all selected atoms", element,
                         type))
    return;
  SetAtomType(w.Editor, first, element, type);
}

const TScreenCommands BuildingCommands({
    {"calculate.check-bond-lengths",
     [](TVEXAScreen& w) { RunCheck(w, [&](THost& host) { CheckBondLengthsOf(w.Editor, host); }); }},
    {"calculate.check-radii",
     [](TVEXAScreen& w) { RunCheck(w, [&](THost& host) { FindBondsOf(w.Editor, false, host); }); }},
    {"calculate.connectivity",
     [](TVEXAScreen& w) { RunCheck(w, [&](THost& host) { FindBondsOf(w.Editor, true, host); }); }},
    {"calculate.fill-valencies",
     [](TVEXAScreen& w) { RunCheck(w, [&](THost& host) { FillValenciesOf(w.Editor, host); }); }},
    {"atom-menu.type", ChangeAtomType},
});

// The frame's "Fuse rings": two rings joined along a bond, from four selected atoms.
void FuseSelectedRings(TVEXAFront& f) {
  TVEXAScreen* w = f.ActiveScreen();
  if (!w) return;
  TModel& m = w->Model;
  const TRingFusionPlan plan = PlanRingFusion(m);
  if (!plan.Error.empty()) {
    w->Host->ShowMessage("VEXA Message", plan.Error, TMsgIcon::Information);
    return;
  }
  int keepA = plan.P1, keepB = plan.P2;
  if (!plan.SameTypes) {
    auto line = [&m](int a) { return QString::fromStdString(m.AtomText(a, ' ')); };
    int first = 0, second = 0;
    if (!w->Dialogs.FuseRing || !w->Dialogs.FuseRing(w, {line(plan.P1), line(plan.Q1)},
                                                     {line(plan.P2), line(plan.Q2)}, first, second))
      return;
    keepA = first == 0 ? plan.P1 : plan.Q1;
    keepB = second == 0 ? plan.P2 : plan.Q2;
  }
  w->BeginAction();
  FuseRings(m, plan.P1, plan.Q1, plan.P2, plan.Q2, keepA, keepB);
  w->Changed(chModel);
  w->EndAction();
}

// The frame's "Add atoms": the periodic table, over a model window (a new one if none).
void ShowPeriodicTable(TVEXAFront& f) {
  if (!f.ActiveScreen()) f.NewModelWindow("New Model");
  auto* table = f.findChild<TPeriodicTable*>();
  if (!table) table = new TPeriodicTable(f.Shared.Fig, &f.Shared.CurrentElement, &f);
  table->show();
  table->raise();
}

const TFrameCommands BuildingFrameCommands({
    {"fuse-rings", FuseSelectedRings, true},
    {"add-atoms", ShowPeriodicTable, false},
    {"type",
     [](TVEXAFront& f) {
       if (TVEXAScreen* w = f.ActiveScreen()) {
         w->HoverAtom = 0;  // the frame's button types the selection
         w->BeginAction();
         ChangeAtomType(*w);
         w->EndAction();
       }
     },
     true},
});

}  // namespace
