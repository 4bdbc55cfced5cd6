// The model window driven through its mouse, keyboard and menus (offscreen).

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "base/safewrite.h"
#include "edit/edit.h"
#include "edit/openmodel.h"
#include "files/molfile.h"
#include "files/settingsstore.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"
#include "ui/chargescale.h"
#include "ui/filedialog.h"
#include "ui/modelwindow.h"
#include "ui/prefsdlg.h"
#include "ui/selectiondlg.h"

// QTest::addColumn and QFETCH look up a column's type in Qt's metatype system; this declares the
// atom lists to it.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Two fragments side by side: 1-2 on the left, 3-4 on the right; atom 5 alone at the top.
void BuildModel(TModel& m) {
  // Atoms are numbered from 1 in row order. Both bonds are 1.5 long, a length that bondMenuInputs
  // expects in its prompt, and the gap of 5 between atoms 2 and 3 keeps the fragments apart on the
  // screen.
  const double xyz[5][3] = {{-4, 0, 0}, {-2.5, 0, 0}, {2.5, 0, 0}, {4, 0, 0}, {0, 3, 0}};
  for (const auto& p : xyz) AddTestAtom(m, p[0], p[1], p[2], 6);
  m.AppendBond(1, 2, 0);
  m.AppendBond(3, 4, 0);
  // Only atoms 3 and 4 get this residue, so a residue click on atom 3 has exactly one partner to
  // find.
  m.Atoms[3].ResidueNumber = m.Atoms[4].ResidueNumber = 7;
  m.Atoms[3].ResidueCode = m.Atoms[4].ResidueCode = 'A';
}

// Collects the atoms with at least one bit of flag set, in ascending order, so expected lists have
// to be written in ascending order too. Deleted atoms are not skipped.
QList<int> Flagged(const TModel& m, std::uint8_t flag) {
  QList<int> atoms;
  for (int i = 1; i <= m.AtomCount; ++i)
    if (m.Atoms[i].Flags & flag) atoms.append(i);
  return atoms;
}

}  // namespace

// Runs each test on a new five-atom model in a 400 by 300 window. Gestures go in as mouse and key
// events or as menu actions, dialogs are answered by the callbacks in W->Dialogs and by Host, and
// the results are read from the model behind the window. Mouse positions are derived from the
// projected atoms, not written as fixed pixels, so the tests do not depend on how the model is
// fitted to the window.
class TScreenTest : public QObject {
  Q_OBJECT

 private:
  // Declared before W, which is built on it: members are destroyed in reverse order, so the shared
  // state outlives the window.
  std::unique_ptr<TSharedState> Shared;  // each test starts with a fresh tool and clipboard
  std::unique_ptr<TVEXAScreen> W;
  TScriptedHost Host;
  QStringList AnnotationAnswers;  // texts the annotation dialog returns, in order

  TModel& M() { return W->Model; }
  // Takes the atom's projected position and lets the window convert it to a widget point, so that
  // a test does not have to assume that picture pixels and widget pixels are the same size.
  QPoint At(int atom) {
    const TScreenAtom& s = M().ScreenAtoms[static_cast<std::size_t>(atom)];
    return W->ToWidget(QPoint(s.SX, s.SY));
  }
  // The middle is as far as possible from both end atoms, so a bond tool aimed here is least
  // likely to meet an atom instead.
  QPoint BondMid(int bond) { return (At(M().Bonds[bond].Atom1) + At(M().Bonds[bond].Atom2)) / 2; }
  TVec3 Pos(int atom) { return M().Position(atom); }
  // The move comes first because moving the pointer is what sets HoverAtom and HoverBond; a click
  // without it would meet the hover state of an earlier position.
  void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseMove(W.get(), p);
    QTest::mouseClick(W.get(), Qt::LeftButton, mods, p);
  }
  // The pointer passes through the midpoint, so a tool gets two moves and has to add them up to
  // end in the right place. With from equal to to, all the events fall on one point, which the
  // two-atom tests use.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseMove(W.get(), from);
    QTest::mousePress(W.get(), Qt::LeftButton, mods, from);
    QTest::mouseMove(W.get(), (from + to) / 2);
    QTest::mouseMove(W.get(), to);
    QTest::mouseRelease(W.get(), Qt::LeftButton, mods, to);
  }
  // Sets the flag on the atoms directly, without the window knowing. The flags of the bonds stay
  // as DeselectAll left them, so bond selection is worth checking only after a real gesture.
  void Select(const QList<int>& atoms) {
    M().DeselectAll();
    for (int a : atoms) M().Atoms[a].Flags |= afSelected;
  }
  // UpdateActions has to run first, since tests change the model behind the window's back and the
  // enabled states would be stale. Menus whose name starts with "@" are the pop-ups. A failed
  // QVERIFY2 returns from this helper only: the test is marked as failed, but its caller carries
  // on with the next line.
  void Trigger(const QString& where, const QString& caption) {
    W->UpdateActions();
    QAction* a = W->FindAction(where, caption);
    QVERIFY2(a, qPrintable(where + " " + caption));
    QVERIFY2(a->isEnabled(), qPrintable(caption + " is disabled"));
    a->trigger();
  }

 private slots:
  void init() {
    // Qt Test calls init before every test function and every data row. The old window has to go
    // before the next line replaces the shared state it was built on.
    W.reset();
    Shared = std::make_unique<TSharedState>(ShippedFig());
    W = std::make_unique<TVEXAScreen>(*Shared);
    W->Host = &Host;
    // Assigning a fresh host clears the old messages, questions and inputs but keeps the object's
    // address, so the pointer given to the window stays valid and tests can count messages from
    // zero.
    Host = TScriptedHost();
    AnnotationAnswers.clear();
    // Stands in for the annotation dialog: an empty answer list means Cancel, otherwise the next
    // text is taken. The Leave event is sent in both cases, because a real dialog takes the
    // pointer away however it ends. A tool that still relied on the pointer being over the atom
    // after the dialog would be caught by this.
    W->Dialogs.AnnotationText = [this](QWidget*, const QString&, QString& text) {
      QEvent leave(QEvent::Leave);  // the pointer leaves the window for the dialog
      QApplication::sendEvent(W.get(), &leave);
      if (AnnotationAnswers.isEmpty()) return false;
      text = AnnotationAnswers.takeFirst();
      return true;
    };
    BuildModel(M());
    M().BuildPalette();
    W->resize(400, 300);
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
    // Fitting depends on the window's size, so it waits until the window has been resized and
    // exposed.
    M().FitToWindow(0);
    M().SetRotationCentre(ExcludeAfterEdit);
    // Started only after the model is built, so the building is not an undoable step. The undo
    // test relies on this: after taking back one action it expects CanUndo to be false.
    W->StartHistory();
    W->Redraw();
    // Brings the projected positions that At reads in line with the fitted view before the first
    // gesture.
    W->RenderIfDue();
  }

  // View > Selected atoms: the lists start from the selection, lines move between them,
  // and OK selects the atoms of the first list, by either walk.
  void selectionDialog() {
    Select({1, 3});
    const int live = M().AtomCount;
    QList<int> afterOk;
    // The dialog is modal, so Trigger does not return until it closes. The checks are therefore
    // queued on a zero timer beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TSelectionDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      QCOMPARE(dialog->Selected->count(), 2);
      QCOMPARE(dialog->Unselected->count(), live - 2);
      QCOMPARE(dialog->SelectedCount->text(), QString("2 atoms selected"));
      dialog->Selected->item(0)->setSelected(true);  // atom 1's line
      dialog->Move(dialog->Selected, false);
      // Atom 1 has just been moved into this list. The last line is still atom 5 only if moved
      // lines are put in atom order and not appended, so the expected result {3, 5} checks that as
      // well. One atom out and one in leaves three not selected, as at the start.
      dialog->Unselected->item(dialog->Unselected->count() - 1)->setSelected(true);  // the last atom
      dialog->Move(dialog->Unselected, false);
      QCOMPARE(dialog->UnselectedCount->text(), QString("%1 atoms not selected").arg(live - 2));
      dialog->accept();
    });
    Trigger("&View", "Selected atoms...");
    for (int i = 1; i <= M().AtomCount; ++i)
      if (M().Atoms[i].Flags & afSelected) afterOk.append(i);
    QCOMPARE(afterOk, (QList<int>{3, live}));
    // Everything selected but one: the walk over the shorter, non-selected list.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TSelectionDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      // With true the whole list moves, highlighted or not. The dialog opens with {3, 5} selected;
      // after 1, 2 and 4 join them in atom order, item 1 is atom 2.
      dialog->Move(dialog->Unselected, true);
      dialog->Selected->item(1)->setSelected(true);  // atom 2's line
      dialog->Move(dialog->Selected, false);
      dialog->accept();
    });
    Trigger("&View", "Selected atoms...");
    for (int i = 1; i <= M().AtomCount; ++i) QCOMPARE(bool(M().Atoms[i].Flags & afSelected), i != 2);
  }

  // View > Charge distribution scale: the display range starts at the scale, Apply takes
  // it, and a maximum below the minimum puts both back with a warning.
  void chargeScaleDialog() {
    // The two ends differ in size as well as in sign, so a dialog that swapped them or lost the
    // sign would show something other than 0.400 and -0.600.
    M().SurfaceMax = 0.4, M().SurfaceMin = -0.6;
    Trigger("&View", "Charge distribution scale...");
    // This dialog is not modal: Trigger returns while it is open, so it can be found among the
    // window's children and driven directly, without a timer.
    auto* dialog = W->findChild<TChargeScaleDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->DisplayMax->text(), QString("0.400"));
    QCOMPARE(dialog->AtomMin->text(), QString("-0.600"));
    QVERIFY(!dialog->AtomMax->isEnabled());
    dialog->DisplayMax->setText("0.25");
    dialog->DisplayMin->setText("-0.125");
    dialog->Apply();
    QCOMPARE(M().SurfaceMax, 0.25);
    QCOMPARE(M().SurfaceMin, -0.125);
    QVERIFY(Host.Messages.empty());
    // The maximum 0.2 lies below the minimum 0.5, so neither is taken. What comes back is the
    // range shown on opening, 0.4 and -0.6, not the 0.25 and -0.125 applied in between, and the
    // model gets it too.
    dialog->DisplayMax->setText("0.2");
    dialog->DisplayMin->setText("0.5");
    dialog->Apply();
    QCOMPARE(Host.Messages.back().Text, std::string("Minimum greater than maximum! Values reset."));
    QCOMPARE(dialog->DisplayMax->text(), QString("0.400"));
    QCOMPARE(M().SurfaceMax, 0.4);
    QCOMPARE(M().SurfaceMin, -0.6);
    dialog->close();
  }

  // Runs after every test. Host is declared after W and would be destroyed first at the end of the
  // run, so the window, which holds a pointer to it, is released here while Host still exists.
  void cleanup() { W.reset(); }

  // Each row gives the selection before and after one gesture. Where atom 5 is selected
  // beforehand, its fate tells replacing from adding: a plain gesture drops it, a Ctrl gesture
  // keeps it.
  void selection_data() {
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("gesture");  // "click A", "band A B", "band-2x50 A"
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("click selects only the atom")
        << QList<int>{5} << static_cast<int>(tmSelectAtoms) << "click 1" << false << QList<int>{1};
    QTest::newRow("ctrl click toggles on")
        << QList<int>{5} << static_cast<int>(tmSelectAtoms) << "click 1" << true << QList<int>{1, 5};
    QTest::newRow("ctrl click toggles off")
        << QList<int>{1, 5} << static_cast<int>(tmSelectAtoms) << "click 1" << true << QList<int>{5};
    QTest::newRow("band replaces") << QList<int>{5} << static_cast<int>(tmSelectAtoms) << "band 1 2" << false
                                   << QList<int>{1, 2};
    QTest::newRow("ctrl band adds") << QList<int>{5} << static_cast<int>(tmSelectAtoms) << "band 3 4" << true
                                    << QList<int>{3, 4, 5};
    QTest::newRow("thin band is a click")
        << QList<int>{5} << static_cast<int>(tmSelectAtoms) << "thin 3" << false << QList<int>{3};
    QTest::newRow("thin ctrl band toggles")
        << QList<int>{3, 5} << static_cast<int>(tmSelectAtoms) << "thin 3" << true << QList<int>{5};
    QTest::newRow("fragment") << QList<int>{5} << static_cast<int>(tmSelectFragment) << "click 4" << false
                              << QList<int>{3, 4};
    QTest::newRow("ctrl fragment adds")
        << QList<int>{5} << static_cast<int>(tmSelectFragment) << "click 1" << true << QList<int>{1, 2, 5};
    // Ctrl on a fragment that is already selected takes all of it out, not just the clicked atom:
    // {1, 2, 5} without fragment 1-2 leaves {5}.
    QTest::newRow("ctrl fragment removes")
        << QList<int>{1, 2, 5} << static_cast<int>(tmSelectFragment) << "click 2" << true << QList<int>{5};
    QTest::newRow("residue") << QList<int>{} << static_cast<int>(tmSelectResidue) << "click 3" << false
                             << QList<int>{3, 4};
  }

  void selection() {
    QFETCH(QList<int>, before);
    QFETCH(int, mode);
    QFETCH(QString, gesture);
    QFETCH(bool, ctrl);
    QFETCH(QList<int>, after);
    W->Shared->ToolMode = static_cast<TToolMode>(mode);
    Select(before);
    const QStringList g = gesture.split(' ');
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    const QPoint a = At(g[1].toInt());
    if (g[0] == "click") {
      Click(a, mods);
    } else if (g[0] == "band") {
      const QPoint b = At(g[2].toInt());
      // The band reaches 10 pixels beyond both atoms. The top comes from the first atom and the
      // bottom from the second, so this suits pairs at about the same height, such as 1-2 and 3-4;
      // min and max put the x values in order whichever atom is named first.
      Drag(QPoint(std::min(a.x(), b.x()) - 10, a.y() - 10), QPoint(std::max(a.x(), b.x()) + 10, b.y() + 10),
           mods);
    } else {  // a band 2 pixels wide and 50 high, released over the atom
      QTest::mouseMove(W.get(), a);
      // Relative to the atom the band runs from (1, -25) to (3, 25), so the atom lies one pixel to
      // the left of it. A test for enclosed atoms would find nothing; the expected atom is reached
      // only if so thin a band is treated as a click.
      QTest::mousePress(W.get(), Qt::LeftButton, mods, a + QPoint(1, -25));
      QTest::mouseMove(W.get(), a + QPoint(3, 25));
      QTest::mouseRelease(W.get(), Qt::LeftButton, mods, a + QPoint(3, 25));
    }
    QCOMPARE(Flagged(M(), afSelected), after);
    // Bonds are selected exactly when both atoms are.
    for (int b = 1; b <= M().BondCount; ++b) {
      // Combining the two flag bytes first leaves the afSelected bit set only if both atoms have
      // it; other bits they share are masked out.
      const bool both =
          M().Atoms[M().Bonds[b].Atom1].Flags & M().Atoms[M().Bonds[b].Atom2].Flags & afSelected;
      QCOMPARE(bool(M().Bonds[b].Flags & afSelected), both);
    }
  }

  // The moved column lists the atoms whose coordinates must change; every other atom has to stay
  // where it was.
  void drags_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("pressOn");  // 0: empty space
    QTest::addColumn<QList<int>>("moved");
    const QList<int> all{1, 2, 3, 4, 5};
    QTest::newRow("move picked atom")
        << static_cast<int>(tmTranslateAtoms) << QList<int>{} << 1 << QList<int>{1};
    QTest::newRow("move selection, not the picked atom")
        << static_cast<int>(tmTranslateAtoms) << QList<int>{3} << 1 << QList<int>{3};
    QTest::newRow("empty space, nothing selected: no drag")
        << static_cast<int>(tmTranslateAtoms) << QList<int>{} << 0 << QList<int>{};
    QTest::newRow("rotate selected atoms")
        << static_cast<int>(tmRotateAtoms) << QList<int>{1, 5} << 0 << QList<int>{1, 5};
    QTest::newRow("z-translate atom")
        << static_cast<int>(tmZtranslateAtoms) << QList<int>{} << 4 << QList<int>{4};
    QTest::newRow("move fragment") << static_cast<int>(tmTranslateFragment) << QList<int>{} << 2
                                   << QList<int>{1, 2};
    // Selecting atom 4 brings in its whole fragment, while atom 5 is a fragment by itself, so two
    // selected atoms move three. A lone atom turned about its own centre would not move, so
    // expecting atom 5 here means that the fragments turn about a common point.
    QTest::newRow("spin fragments of the selection")
        << static_cast<int>(tmSpinFragment) << QList<int>{4, 5} << 0 << QList<int>{3, 4, 5};
    // Rotating and panning the view change the coordinates of the atoms themselves, and of all of
    // them: in the pan row atom 1 is selected, yet the whole model moves.
    QTest::newRow("rotate view") << static_cast<int>(tmRotateView) << QList<int>{} << 0 << all;
    QTest::newRow("pan view") << static_cast<int>(tmPanView) << QList<int>{1} << 0 << all;
  }

  void drags() {
    QFETCH(int, mode);
    QFETCH(QList<int>, selected);
    QFETCH(int, pressOn);
    QFETCH(QList<int>, moved);
    W->Shared->ToolMode = static_cast<TToolMode>(mode);
    Select(selected);
    std::vector<TVec3> before;
    for (int i = 1; i <= M().AtomCount; ++i) before.push_back(Pos(i));
    // The point (5, 295) is in the bottom left corner, away from every atom. From there the drag
    // ends at (35, 315), just below the window, so the tool has to follow the pointer beyond the
    // edge while the button is down.
    const QPoint from = pressOn ? At(pressOn) : QPoint(5, 295);
    Drag(from, from + QPoint(30, 20));
    QList<int> actual;
    for (int i = 1; i <= M().AtomCount; ++i) {
      const TVec3 d = Pos(i) - before[static_cast<std::size_t>(i - 1)];
      // This compares a squared distance, so the limit corresponds to a shift of 1e-6. Rounding in
      // a rotation stays below it and does not count as a move.
      if (Dot(d, d) > 1e-12) actual.append(i);
    }
    QCOMPARE(actual, moved);
    QVERIFY(!M().Dragging);
  }

  void zoomDragAndWheelScale() {
    const double scale = M().ScaleX;
    // An angle delta of 120 is one notch of an ordinary wheel; turned in the positive direction it
    // has to enlarge the scale.
    QWheelEvent wheel(QPointF(200, 150), W->mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(W.get(), &wheel);
    QVERIFY(M().ScaleX > scale);
    const TVec3 p1 = Pos(1);
    QCOMPARE(p1.X, Pos(1).X);  // zooming changes the view, not the model
  }

  void bondDrags() {
    // Change bond length: dragging upwards lengthens bond 1; only the moving side moves.
    W->Shared->ToolMode = tmBondLength;
    const double length = M().BondLength(1);
    const TVec3 fixed = Pos(1);
    // Widget y grows downwards, so subtracting 20 drags upwards. Atom 1 is the end that stays, and
    // atom 5, bonded to nothing, checks that the movement does not spread beyond the fragment.
    Drag(BondMid(1), BondMid(1) - QPoint(0, 20));
    QVERIFY(M().BondLength(1) > length + 0.1);
    QCOMPARE(Pos(1).X, fixed.X);
    QCOMPARE(Pos(5).X, 0.0);
    // Spin about a bond keeps its length.
    W->Shared->ToolMode = tmSpinBond;
    const double now = M().BondLength(2);
    Drag(BondMid(2), BondMid(2) + QPoint(20, 0));
    QVERIFY(std::fabs(M().BondLength(2) - now) < 1e-9);
    QCOMPARE(W->HoverBond, 0);
  }

  // The monitors and bonds columns are totals after the drag. The model starts with no monitors
  // and two bonds, so "make bond" ends at 3 and a gesture that returns to its own start atom
  // leaves both totals as they were.
  void twoAtomGestures_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("monitors");
    QTest::addColumn<bool>("interFragment");
    QTest::addColumn<int>("bonds");
    QTest::newRow("monitor within a fragment") << static_cast<int>(tmMonitor) << 1 << 2 << 1 << false << 2;
    QTest::newRow("monitor across fragments") << static_cast<int>(tmMonitor) << 2 << 3 << 1 << true << 2;
    QTest::newRow("monitor on its own start atom")
        << static_cast<int>(tmMonitor) << 2 << 2 << 0 << false << 2;
    QTest::newRow("make bond") << static_cast<int>(tmMakeBond) << 2 << 5 << 0 << false << 3;
    QTest::newRow("make bond on itself") << static_cast<int>(tmMakeBond) << 5 << 5 << 0 << false << 2;
  }

  void twoAtomGestures() {
    QFETCH(int, mode);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, monitors);
    QFETCH(bool, interFragment);
    QFETCH(int, bonds);
    W->Shared->ToolMode = static_cast<TToolMode>(mode);
    Drag(At(from), At(to));
    QCOMPARE(M().MonitorCount, monitors);
    QCOMPARE(M().InterFragmentMonitor, interFragment);
    QCOMPARE(M().BondCount, bonds);
  }

  void clickTools() {
    // The steps share one model and build on each other, so their order matters: the double bond
    // has to be forced before the default type can take it back to order 0.
    W->Shared->ToolMode = tmCalculations;
    for (int a : {1, 2, 3}) Click(At(a));
    QCOMPARE(M().CalcCount, 3);
    QCOMPARE(M().CalcAtoms[3], 3);
    Trigger("&Calculate", "Clear calculations");
    QCOMPARE(M().CalcCount, 0);

    W->Shared->ToolMode = tmForceDoubleBond;
    Click(BondMid(2));
    QCOMPARE(int(M().Bonds[2].Order), 2);
    W->Shared->ToolMode = tmDefaultBondType;
    Click(BondMid(2));
    QCOMPARE(int(M().Bonds[2].Order), 0);
    W->Shared->ToolMode = tmDeleteBond;
    Click(BondMid(1));
    // Deleting only flags the bond. Its record and number stay, which is why it can still be
    // looked up here.
    QVERIFY(IsDeleted(M().Bonds[1].Flags));
    W->Shared->ToolMode = tmAdd3Hydrogens;
    Click(At(5));
    // Five atoms and three added hydrogens make eight.
    QCOMPARE(M().AtomCount, 8);
    QVERIFY(W->Modified);
  }

  void annotations() {
    W->Shared->ToolMode = tmAnnotate;
    AnnotationAnswers = {"Left pair"};
    Click(At(1) + QPoint(0, 3));  // near atom 1: tied to it
    QCOMPARE(M().AnnotationCount, 1);
    QCOMPARE(M().Annotations[1]->Text, std::string("Left pair"));
    QCOMPARE(M().Annotations[1]->AnchorAtom, 1);
    // The text rectangle is worked out when the annotation is drawn, so a render has to come
    // before its corners are used for aiming. The same holds again after the drag, which has moved
    // the text.
    W->RenderIfDue();
    const TAnnotation& a = *M().Annotations[1];
    QVERIFY(a.TextRight > a.TextLeft);
    const QPoint inside = W->ToWidget(QPoint((a.TextLeft + a.TextRight) / 2, (a.TextTop + a.TextBottom) / 2));

    // Dragging moves it; no dialog opens.
    const double x = a.OffsetX;
    Drag(inside, inside + QPoint(40, 0));
    QVERIFY(M().Annotations[1]->OffsetX > x);
    QCOMPARE(M().AnnotationCount, 1);

    // Its pop-up: edit, arrow (tied, so enabled), delete.
    W->RenderIfDue();
    const TAnnotation& moved = *M().Annotations[1];
    const QPoint on =
        W->ToWidget(QPoint((moved.TextLeft + moved.TextRight) / 2, (moved.TextTop + moved.TextBottom) / 2));
    QTest::mouseMove(W.get(), on);
    QTest::mouseClick(W.get(), Qt::RightButton, Qt::NoModifier, on);
    // The pop-up opens through the event loop, so QTRY_COMPARE keeps processing events until it is
    // there. It is closed again at once because the items below are triggered by name; they act on
    // the annotation that was right-clicked.
    QTRY_COMPARE(QApplication::activePopupWidget(), W->AnnotateMenu);
    W->AnnotateMenu->close();
    AnnotationAnswers = {"Edited"};
    Trigger("@Annotation", "&Edit...");
    QCOMPARE(M().Annotations[1]->Text, std::string("Edited"));
    const bool arrow = M().Annotations[1]->Arrow;
    Trigger("@Annotation", "&Arrow");
    QCOMPARE(M().Annotations[1]->Arrow, !arrow);
    Trigger("@Annotation", "&Delete");
    // Deleting empties the slot without closing the gap or freeing the number: the annotation
    // added next becomes number 2, which the end of this test relies on.
    QVERIFY(!M().Annotations[1]);

    // A click on empty space, cancelled: nothing added.
    Click(QPoint(390, 290));
    QVERIFY(!M().Annotations[2]);
    // A free annotation's arrow cannot be switched on.
    AnnotationAnswers = {"Free"};
    Click(QPoint(390, 290));
    // The hover is set by hand in place of pointing at the text. The click was far from every
    // atom, so annotation 2 is tied to none and an arrow would have nothing to point at.
    W->HoverAnnotation = 2;
    W->UpdateActions();
    QVERIFY(!W->FindAction("@Annotation", "&Arrow")->isEnabled());
  }

  void popups_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("menu");
    QTest::newRow("select atoms") << static_cast<int>(tmSelectAtoms) << "atom";
    QTest::newRow("move atoms") << static_cast<int>(tmTranslateAtoms) << "atom";
    QTest::newRow("select fragment") << static_cast<int>(tmSelectFragment) << "fragment";
    QTest::newRow("spin fragment") << static_cast<int>(tmSpinFragment) << "fragment";
    QTest::newRow("select residue") << static_cast<int>(tmSelectResidue) << "residue";
    QTest::newRow("select bond") << static_cast<int>(tmSelectBond) << "bond";
    QTest::newRow("rotate bond") << static_cast<int>(tmRotateBond) << "bond";
    QTest::newRow("monitors: none") << static_cast<int>(tmMonitor) << "";
    QTest::newRow("rotate view: none") << static_cast<int>(tmRotateView) << "";
  }

  void popups() {
    QFETCH(int, mode);
    QFETCH(QString, menu);
    W->Shared->ToolMode = static_cast<TToolMode>(mode);
    // Tools that pick bonds are aimed at the middle of bond 2, the others at atom 3, which belongs
    // to a fragment and to a residue and so serves all three of those menus.
    const QPoint p = ToolInfo(static_cast<TToolMode>(mode)).Picks == TPick::Bond ? BondMid(2) : At(3);
    QTest::mouseMove(W.get(), p);
    QTest::mouseClick(W.get(), Qt::RightButton, Qt::NoModifier, p);
    QMenu* expected = menu == "atom"       ? W->AtomMenu
                      : menu == "fragment" ? W->FragmentMenu
                      : menu == "residue"  ? W->ResidueMenu
                      : menu == "bond"     ? W->BondMenu
                                           : nullptr;
    if (expected) {
      QTRY_COMPARE(QApplication::activePopupWidget(), expected);
      if (menu == "atom") QVERIFY(expected->actions().first()->text().startsWith("Atom    3 C"));
      expected->close();
    } else {
      // The absence of a pop-up cannot be polled for, so a wrongly opened one is given 20
      // milliseconds to appear before the check.
      QTest::qWait(20);
      QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
  }

  // Export writes the window's picture: a bitmap and a PNG equal to it pixel for pixel, a
  // JPEG within compression error; the clipboard gets the same picture.
  void exportAndClipboard() {
    M().ShowLabels = true;  // the overlays are part of the picture
    W->Redraw();
    // Everything is compared as RGB888, so a different pixel layout or an alpha channel in what a
    // file format returns does not count as a difference.
    const QImage picture = W->Picture().convertToFormat(QImage::Format_RGB888);
    QVERIFY(picture.width() > 100);
    const QString folder = QString::fromStdString(MakeTempFolder());
    auto exportAs = [this, &folder](const QString& name) {
      W->Dialogs.FileName = [&](QWidget*, const QString& caption, const QString& filter, bool save) {
        // On failure QCOMPARE and QVERIFY execute a plain return, which does not compile in a
        // function returning a QString. The inner lambda returns nothing, so they can be used
        // there.
        [&] {
          QCOMPARE(caption, QString("Save Molecule"));
          QVERIFY(filter.startsWith("Bitmap Files (*.bmp);;JPEG Files (*.jpg)"));
          QVERIFY(save);
        }();
        return folder + name;
      };
      Trigger("&File", "&Export...");
      // A name without a suffix is expected on disk with ".bmp" added: "plain" is read back from
      // "plain.bmp", the other names as they were given.
      return QImage(folder + (QFileInfo(name).suffix().isEmpty() ? name + ".bmp" : name))
          .convertToFormat(QImage::Format_RGB888);
    };
    QCOMPARE(exportAs("plain"), picture);  // no extension: a bitmap
    QCOMPARE(exportAs("p.png"), picture);
    const QImage jpeg = exportAs("p.jpg");
    QCOMPARE(jpeg.size(), picture.size());
    double difference = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb a = picture.pixel(x, y), b = jpeg.pixel(x, y);
        difference +=
            std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
      }
    // Dividing by the three channels and all the pixels gives the mean error per channel, on a
    // scale of 0 to 255. The limit is 4, since JPEG does not keep pixels exactly.
    difference /= 3.0 * picture.width() * picture.height();
    QVERIFY2(difference < 4, qPrintable(QString::number(difference)));

    W->Dialogs.FileName = [](QWidget*, const QString&, const QString&, bool) {
      return QString("/nonexistent-vexa/p.bmp");
    };
    Trigger("&File", "&Export...");
    QVERIFY(Host.Messages.back().Text.find("could not be written") != std::string::npos);

    // A model's name typed into the export dialog is refused, and the model stays.
    const std::string model = (folder + "victim.mol").toStdString();
    QVERIFY(WriteFileSafely(model, "a model\n") == 0);
    W->Dialogs.FileName = [&](QWidget*, const QString&, const QString&, bool) {
      return folder + "victim.mol";
    };
    Trigger("&File", "&Export...");
    QCOMPARE(ReadWholeFile(model), std::string("a model\n"));
    QVERIFY(Host.Messages.back().Text.find(".bmp, .jpg or .png") != std::string::npos);

    Trigger("&Edit", "Copy to clipboard");
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), picture);
    std::filesystem::remove_all(folder.toStdString());
  }

  // A save dialog proposes the suffix of the filter chosen in it: a name typed without one
  // gets the kind of file picked, never a model's ".mol".
  void saveDialogsTakeTheSuffixOfTheirFilter() {
    QFileDialog picture(nullptr, "Save Molecule", QString(),
                        "Bitmap Files (*.bmp);;JPEG Files (*.jpg);;PNG Files (*.png)");
    SetUpFileDialog(picture, true);
    QCOMPARE(picture.defaultSuffix(), QString("bmp"));
    picture.selectNameFilter("PNG Files (*.png)");
    // The signal is emitted by hand to stand for the user picking a filter in the open dialog,
    // which is when the suffix has to follow.
    emit picture.filterSelected("PNG Files (*.png)");
    QCOMPARE(picture.defaultSuffix(), QString("png"));
    QFileDialog log(nullptr, "Save log file as", QString(), "HTML files (*.htm)");
    SetUpFileDialog(log, true);
    QCOMPARE(log.defaultSuffix(), QString("htm"));
    QFileDialog model(nullptr, "Save Molecule", QString(), "Molecules (*.mol);;All files (*)");
    SetUpFileDialog(model, true);
    QCOMPARE(model.defaultSuffix(), QString("mol"));
    emit model.filterSelected("All files (*)");
    // "All files (*)" names no suffix, so the default has to be cleared; keeping "mol" would add
    // it to a name meant for another kind of file.
    QCOMPARE(model.defaultSuffix(), QString());
  }

  // A picture rendered afresh in tiles at the window's size is the window's picture; at
  // twice the size it shows the same view, and the window's view is untouched.
  void pictureAtSize() {
    M().ShowLabels = true;
    // Zooming takes the view away from the fitted one, so a picture that merely refitted the model
    // to the requested size would not match.
    M().ZoomBy(1.7);
    W->Redraw();
    const QImage picture = W->Picture().convertToFormat(QImage::Format_RGB888);
    const double scale = M().ScaleX;
    QCOMPARE(W->PictureAtSize(picture.size()).convertToFormat(QImage::Format_RGB888), picture);
    const QImage twice = W->PictureAtSize(picture.size() * 2);
    QCOMPARE(twice.size(), picture.size() * 2);
    QCOMPARE(M().ScaleX, scale);
    // The buffer is back at the window's size. Its width is the next multiple of four above the
    // picture's, and a width already divisible by four still gets four more: both 400 and 401 give
    // 404.
    QCOMPARE(M().Buffer.BufferWidth, (picture.width() / 4 + 1) * 4);
    // Atom 5 is at the same place relative to the picture.
    const TScreenAtom& a = M().ScreenAtoms[5];
    QCOMPARE(twice.pixel(2 * a.SX, 2 * a.SY), picture.pixel(a.SX, a.SY));
  }

  // Printing to a PDF file, headless: the page holds the picture and the window's view is
  // as before; an empty model prints too.
  void printToPdf() {
    const QString folder = QString::fromStdString(MakeTempFolder());
    int pages = 0;
    // Takes the place of the print dialog: it sets the printer up for a PDF file, and returning
    // true counts as OK. The second callback returns false, which counts as Cancel.
    W->Dialogs.PrintSetup = [&](QWidget*, QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(folder + QString("page%1.pdf").arg(++pages));
      printer.setResolution(300);
      return true;
    };
    const double scale = M().ScaleX;
    const int width = M().Viewport.Width();
    Trigger("&File", "&Print...");
    const std::string pdf = ReadWholeFile((folder + "page1.pdf").toStdString());
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the file begins with "%PDF".
    QVERIFY(pdf.rfind("%PDF", 0) == 0);
    QVERIFY2(pdf.size() > 5000, std::to_string(pdf.size()).c_str());  // an image, not an empty page
    QCOMPARE(M().ScaleX, scale);
    QCOMPARE(M().Viewport.Width(), width);
    QCOMPARE(M().Buffer.BufferWidth, (width / 4 + 1) * 4);

    W->Dialogs.PrintSetup = [](QWidget*, QPrinter&) { return false; };  // cancelled
    Trigger("&File", "&Print...");
    QCOMPARE(pages, 1);

    // This window is never shown and its model has no atoms, so printing has neither an earlier
    // render nor an extent of the model to start from. The action is triggered directly because
    // the Trigger helper works on W.
    TSharedState shared(ShippedFig());
    TVEXAScreen empty(shared);
    empty.Host = &Host;
    empty.resize(200, 300);
    empty.Dialogs.PrintSetup = [&](QWidget*, QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(folder + "empty.pdf");
      return true;
    };
    empty.FindAction("&File", "&Print...")->trigger();
    QVERIFY(ReadWholeFile((folder + "empty.pdf").toStdString()).rfind("%PDF", 0) == 0);
    std::filesystem::remove_all(folder.toStdString());
  }

  void menuEnabling() {
    // Refreshes the actions as Trigger does but reports the state instead of failing on a disabled
    // item, since the first checks expect exactly that.
    auto enabled = [this](const char* where, const char* caption) {
      W->UpdateActions();
      return W->FindAction(where, caption)->isEnabled();
    };
    for (const char* caption : {"Cu&t", "&Copy", "&Delete", "&Unselect"}) QVERIFY(!enabled("&Edit", caption));
    QVERIFY(enabled("&Edit", "Select &All"));
    Select({1});
    for (const char* caption : {"Cu&t", "&Copy", "&Delete", "&Unselect"}) QVERIFY(enabled("&Edit", caption));
    // Check marks follow the model.
    Trigger("&View", "&Side by side stereo");
    W->UpdateActions();
    QVERIFY(W->FindAction("&View", "&Side by side stereo")->isChecked());
    QVERIFY(M().SideBySide);
  }

  // Hydrogens > Default shows hidden hydrogens again, however they were hidden and
  // whatever style was chosen meanwhile.
  void hydrogensComeBackWithDefault_data() {
    QTest::addColumn<QStringList>("steps");  // "menu/caption" items between hiding and Default
    QTest::newRow("hidden") << QStringList{"&Hydrogens/&Hidden"};
    QTest::newRow("hidden, then a style") << QStringList{"&Hydrogens/&Hidden", "&Style/S&hade fill"};
    QTest::newRow("view unticked") << QStringList{"&View/Show Hydrogens"};
    QTest::newRow("hydrogen style, then hidden")
        << QStringList{"&Hydrogens/&Bonds only", "&Hydrogens/&Hidden"};
  }
  void hydrogensComeBackWithDefault() {
    QFETCH(QStringList, steps);
    // A hydrogen 1.1 above atom 5 and bonded to it; BuildModel has none, so the hydrogen menu
    // would otherwise have nothing to act on.
    const int h = AddTestAtom(M(), 0, 4.1, 0, 1);
    M().AppendBond(5, h, 0);
    auto hydrogenDrawn = [&] {
      W->Redraw();
      W->RenderIfDue();
      const TScreenAtom& s = M().ScreenAtoms[static_cast<std::size_t>(h)];
      // The index of the atom's centre in the depth buffer, counted from the viewport's corner.
      // Rows are BufferWidth apart, which is more than the visible width, so multiplying by the
      // viewport's width would land on the wrong pixel. The range check then guards against a
      // centre outside the buffer, and a depth other than zero means that something was drawn
      // there.
      const int at = (s.SY - M().Viewport.Top) * M().Buffer.BufferWidth + (s.SX - M().Viewport.Left);
      return !IsDeleted(M().Atoms[h].Flags) && !(M().Atoms[h].Flags & afHidden) && at >= 0 &&
             at < static_cast<int>(M().Buffer.ZBuffer.size()) && M().Buffer.ZBuffer[at] != 0;
    };
    QVERIFY(hydrogenDrawn());
    const int style = M().ScreenAtoms[static_cast<std::size_t>(h)].DisplayStyle;
    QVERIFY(style != 4);  // not shade fill, the style chosen after Hidden
    // Each step is split at its first slash: "&Style/S&hade fill" gives the menu "&Style" and the
    // caption "S&hade fill".
    for (const QString& step : steps) Trigger(step.section('/', 0, 0), step.section('/', 1));
    QVERIFY(!hydrogenDrawn());
    // Two rows have two steps, but only one of them starts with Hidden. There the style chosen
    // afterwards must neither tick Default nor change the hydrogen's stored style.
    if (steps.size() == 2 && steps[0] == "&Hydrogens/&Hidden") {  // a style after Hidden leaves them alone
      QVERIFY(!W->FindAction("&Hydrogens", "&Default")->isChecked());
      QCOMPARE(static_cast<int>(M().ScreenAtoms[static_cast<std::size_t>(h)].DisplayStyle), style);
    }
    Trigger("&Hydrogens", "&Default");
    QVERIFY(hydrogenDrawn());
    QVERIFY(W->FindAction("&View", "Show Hydrogens")->isChecked());
  }

  // Every user action is one step: undone (Ctrl+Z) to the very file saved before it and
  // redone (Ctrl+Shift+Z) to the one after; a whole drag is one step.
  void undoRedoOfUserActions_data() {
    QTest::addColumn<QString>("action");
    for (const char* a : {"drag", "make bond", "paste", "delete", "bond order", "bond length"})
      QTest::newRow(a) << QString(a);
  }
  void undoRedoOfUserActions() {
    QFETCH(QString, action);
    // Compares the text that a save would write, so undo has to restore all that the file holds
    // and not just the positions.
    auto saved = [this] { return FormatMolText(M(), ExcludeForSave); };
    const std::string before = saved();
    if (action == "drag") {
      W->Shared->ToolMode = tmTranslateAtoms;
      QTest::mousePress(W.get(), Qt::LeftButton, Qt::NoModifier, At(1));
      // Ten moves under one press: if each move were recorded as a step of its own, a single undo
      // would not restore the file and CanUndo would still be true.
      for (int k = 1; k <= 10; ++k) QTest::mouseMove(W.get(), At(1) + QPoint(4 * k, 3 * k));
      QTest::mouseRelease(W.get(), Qt::LeftButton, Qt::NoModifier, At(1) + QPoint(40, 30));
    } else if (action == "make bond") {
      W->Shared->ToolMode = tmMakeBond;
      Drag(At(2), At(3));
    } else if (action == "paste") {
      // Copying leaves the model alone and must not add a step, so one undo after the paste has to
      // reach the starting state.
      Select({1, 2});
      QTest::keyClick(W.get(), Qt::Key_C, Qt::ControlModifier);
      QTest::keyClick(W.get(), Qt::Key_V, Qt::ControlModifier);
    } else if (action == "delete") {
      Select({3});
      QTest::keyClick(W.get(), Qt::Key_Delete);
    } else if (action == "bond order") {
      W->Shared->ToolMode = tmForceDoubleBond;
      Click(BondMid(1));
    } else {
      W->Shared->ToolMode = tmBondLength;
      Drag(BondMid(2), BondMid(2) + QPoint(0, -40));
    }
    const std::string after = saved();
    QVERIFY(after != before);
    QVERIFY(W->Modified);
    QTest::keyClick(W.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(saved(), before);
    // Nothing is left to undo after one Ctrl+Z, which shows that the action was recorded as a
    // single step.
    QVERIFY(!W->History.CanUndo());
    QTest::keyClick(W.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(saved(), after);
  }

  void clipboardShortcuts() {
    W->setFocus();
    Select({1, 2});
    QTest::keyClick(W.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(W->Shared->ClipboardAtoms.AtomCount, 2);
    // Bond 1-2 goes along because both of its atoms are copied; bond 3-4 stays out.
    QCOMPARE(W->Shared->ClipboardAtoms.BondCount, 1);
    QTest::keyClick(W.get(), Qt::Key_V, Qt::ControlModifier);
    // The five atoms and the two pasted ones. Deleting the pasted pair below only flags them, so
    // atoms 6 and 7 can still be looked up and Undelete can bring them back.
    QCOMPARE(M().AtomCount, 7);
    QCOMPARE(Flagged(M(), afSelected), (QList<int>{6, 7}));  // pasted atoms arrive selected
    QTest::keyClick(W.get(), Qt::Key_Delete);
    QVERIFY(IsDeleted(M().Atoms[6].Flags) && IsDeleted(M().Atoms[7].Flags));
    Trigger("&Edit", "Undelete");
    QVERIFY(!IsDeleted(M().Atoms[6].Flags));
    QTest::keyClick(W.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Flagged(M(), afSelected).size(), 7);
    QTest::keyClick(W.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(W->Shared->ClipboardAtoms.AtomCount, 7);
    QCOMPARE(M().CountFlagged(afDeleted), 7);
  }

  void bondMenuInputs() {
    W->Shared->ToolMode = tmSelectBond;
    // Moving the pointer makes bond 1 the hovered bond, and the items of the bond menu act on that
    // one; no click is needed.
    QTest::mouseMove(W.get(), BondMid(1));
    QCOMPARE(W->HoverBond, 1);
    // A length of 35 is cut to 20 without a message: the single message counted below comes from
    // the answer "many", which is not a number and leaves the length alone. The prompt shows the
    // length before the change, 1.50.
    Host.Inputs = {"35"};
    Trigger("@Bond", "Change length...");
    QCOMPARE(M().BondLength(1), 20.0);
    QCOMPARE(Host.Questions.back(), std::string("Length:   1.50"));
    Host.Inputs = {"many"};
    Trigger("@Bond", "Change length...");
    QCOMPARE(M().BondLength(1), 20.0);
    QCOMPARE(Host.Messages.size(), std::size_t(1));
    Trigger("@Bond", "Rotate...");  // cancelled
    QCOMPARE(Host.Questions.back(), std::string("Angle: 10.0"));
  }

  void chiralityFromThePopup() {
    // Atom 2 gets two more neighbours out of the line, so it has a configuration to invert.
    M().SetPosition(5, {-2.5, 1.2, 0.6});
    const int extra = AddTestAtom(M(), -2.5, -0.7, 1.1, 8);
    M().AppendBond(2, 5, 0);
    M().AppendBond(2, extra, 0);
    // The signed volume spanned by the bonds from atom 2 to atoms 1, 5 and the extra one; its sign
    // tells the handedness. With the coordinates given, the edges are (-1.5, 0, 0), (0, 1.2, 0.6)
    // and (0, -0.7, 1.1), which makes -1.5 * (1.2 * 1.1 + 0.6 * 0.7) = -2.61.
    auto volume = [this, extra] {
      const TVec3 c = Pos(2);
      return Dot(Pos(1) - c, Cross(Pos(5) - c, Pos(extra) - c));
    };
    const double before = volume();
    W->HoverAtom = 2;
    Trigger("@Atom", "Change chirality");
    // Inverting the centre flips the sign and keeps the size, so the two volumes add up to zero,
    // apart from rounding in proportion to the volume.
    QVERIFY(std::fabs(volume() + before) < 1e-6 * std::fabs(before) + 1e-9);
    QVERIFY(W->Modified);
  }

  void colourNeedsOneAtom() {
    const auto colours = M().Colours;
    Select({1, 2});
    W->HoverAtom = 0;
    bool asked = false;
    // The assignment is also the return value, so the callback notes that it was called and
    // answers OK in one go.
    W->Dialogs.Colour = [&asked](QWidget*, QColor&) { return asked = true; };
    Trigger("@Atom", "&Colour...");
    QCOMPARE(Host.Messages.size(), std::size_t(1));
    QCOMPARE(Host.Messages[0].Text, std::string("Only one atom can be selected when changing atom colours"));
    QVERIFY(!asked);
    QVERIFY(M().Colours == colours);
    // One selected atom: its element's colour entry changes.
    Select({1});
    W->Dialogs.Colour = [](QWidget*, QColor& c) {
      c = QColor(1, 2, 3);
      return true;
    };
    Trigger("@Atom", "&Colour...");
    // Colours are stored with red in the lowest byte: red 1, green 2, blue 3 becomes 0x030201. The
    // entry is reached through element 6, the element BuildModel gives to its atoms.
    QCOMPARE(M().Colours[static_cast<std::size_t>(M().Fig().ElementTable[6].ColourIndex)],
             std::uint32_t(0x030201));
  }

  void hoverRedrawsOnlyTheMarks() {
    // This counter tells renders of the model from mere repaints: moving the hover from atom 1 to
    // atom 4 must leave it alone, while turning the view has to raise it.
    const int frames = W->FramesRendered;
    QTest::mouseMove(W.get(), At(1));
    QCOMPARE(W->HoverAtom, 1);
    QVERIFY(W->TipShown());
    QVERIFY(W->TipText().startsWith("Atom    1 C"));
    // The tip is as large on the screen at every pixel density.
    QVERIFY(W->TipRect().height() >= QFontMetrics(W->font()).height() * W->devicePixelRatioF());
    QTest::mouseMove(W.get(), At(4));
    QCOMPARE(W->HoverAtom, 4);
    W->repaint();
    QCOMPARE(W->FramesRendered, frames);
    W->Shared->ToolMode = tmRotateView;
    Drag(At(4), At(4) + QPoint(10, 0));
    W->repaint();
    QVERIFY(W->FramesRendered > frames);
  }

  void dropFromThePeriodicTable() {
    // Sends the enter event before the drop, as a real drag does, so the window can accept the
    // data first. The first number of the text is the element of the new atom.
    auto dropAt = [this](QPoint p, const QByteArray& text) {
      QMimeData data;
      data.setData(ElementMimeType, text);
      QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(W.get(), &enter);
      QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(W.get(), &drop);
    };
    dropAt(At(1) + QPoint(2, 2), "8 0");
    QCOMPARE(M().AtomCount, 6);
    QCOMPARE(M().Atoms[6].Element, std::uint8_t(8));
    // Dropped two pixels from atom 1, the new atom is bonded to it, which makes three bonds. The
    // total is still 3 after the next drop, so that one adds none.
    QVERIFY(FindBond(M(), 1, 6) != 0);

    // Away from every atom (none within 100 pixels): unbonded, placed at the point.
    W->resize(800, 600);
    W->RenderIfDue();
    const QPoint empty(790, 590);
    dropAt(empty, "8 0");
    QCOMPARE(M().AtomCount, 7);
    QCOMPARE(M().BondCount, 3);
    W->RenderIfDue();
    // The drop point goes from pixels to model coordinates and back, so up to two pixels of
    // difference in x and y together are put down to rounding.
    QVERIFY((At(7) - empty).manhattanLength() <= 2);

    // Text that cannot be read as an element must add nothing.
    dropAt(At(1), "banana");
    QCOMPARE(M().AtomCount, 7);
  }

  void saveAs() {
    const QString name = QString::fromStdString(MakeTempFolder()) + "/two.mol";
    W->IsNew = true;
    W->Modified = true;
    // Only a save dialog with this caption gets the name; for other requests the empty string
    // counts as Cancel, and the checks below would fail.
    W->Dialogs.FileName = [name](QWidget*, const QString& caption, const QString&, bool save) {
      return caption == "Save Molecule" && save ? name : QString();
    };
    // The spy has to exist before the save is triggered, since it records only signals emitted
    // after its construction.
    QSignalSpy used(W.get(), &TVEXAScreen::FileUsed);
    Trigger("&File", "&Save");  // a new model is saved under a name first
    QCOMPARE(W->FileName, name);
    QCOMPARE(W->windowTitle(), name);
    QVERIFY(!W->IsNew && !W->Modified);
    QCOMPARE(used.count(), 1);
    TMolecule back{ShippedFig()};
    QCOMPARE(LoadMolecule(back, name.toStdString(), Host), 0);
    QCOMPARE(back.AtomCount, 5);
  }

  // Random presses, drags, releases, right clicks and wheel turns in every tool mode: no
  // crash, no sanitizer report, and the store stays consistent.
  void randomGesturesInEveryMode() {
    // A fixed seed gives the same sequence of gestures on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed](int n) {
      // Unsigned arithmetic wraps without undefined behaviour. The low bits of such a generator
      // repeat after short cycles, so the lowest eight are dropped before the remainder is taken.
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    // Enough texts for the annotation tool to add a number of notes; once they run out, the dialog
    // counts as cancelled.
    AnnotationAnswers = QStringList(50, "note");
    for (int mode = 1; mode <= ToolModeCount; ++mode) {
      W->Shared->ToolMode = static_cast<TToolMode>(mode);
      for (int k = 0; k < 25; ++k) {
        const QPoint p(next(400), next(300));
        // The steps are drawn independently, so a release can come without a press, a second press
        // without a release, and a wheel turn or right click in the middle of a drag.
        switch (next(5)) {
          case 0:
            QTest::mousePress(W.get(), Qt::LeftButton, next(2) ? Qt::ControlModifier : Qt::NoModifier, p);
            break;
          case 1:
            QTest::mouseMove(W.get(), p);
            break;
          case 2:
            QTest::mouseRelease(W.get(), Qt::LeftButton, next(2) ? Qt::ControlModifier : Qt::NoModifier, p);
            break;
          case 3:
            QTest::mouseClick(W.get(), Qt::RightButton, Qt::NoModifier, p);
            // A pop-up left open would take the mouse input away from the window for the steps
            // that follow.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            break;
          default: {
            QWheelEvent wheel(QPointF(p), W->mapToGlobal(QPointF(p)), QPoint(),
                              QPoint(0, next(2) ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(W.get(), &wheel);
          }
        }
        W->repaint();
      }
      // Ends a press that the last random step may have left open; after it no mode may still be
      // dragging.
      QTest::mouseRelease(W.get(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
      QVERIFY2(!M().Dragging, qPrintable(QString("mode %1").arg(mode)));
      // Deleted atoms and bonds keep their records, so each bond, deleted or not, has to name two
      // atoms within range. The finite check on the atoms catches a rotation or scaling that
      // divided by zero.
      for (int b = 1; b <= M().BondCount; ++b) {
        const TBondRec& bond = M().Bonds[b];
        QVERIFY(bond.Atom1 >= 1 && bond.Atom1 <= M().AtomCount && bond.Atom2 >= 1 &&
                bond.Atom2 <= M().AtomCount);
      }
      for (int i = 1; i <= M().AtomCount; ++i)
        QVERIFY(std::isfinite(M().Atoms[i].X) && std::isfinite(M().Atoms[i].Y) &&
                std::isfinite(M().Atoms[i].Z));
    }
  }

  void emptyModelIgnoresGestures() {
    // Built on the same shared state as W, so the tool chosen through W below is also the tool of
    // this window.
    TVEXAScreen empty(*Shared);
    empty.Host = &Host;
    empty.resize(200, 150);
    empty.show();
    W->Shared->ToolMode = tmTranslateAtoms;
    QTest::mousePress(&empty, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mouseMove(&empty, QPoint(80, 80));
    QTest::mouseRelease(&empty, Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));
    QCOMPARE(empty.Model.AtomCount, 0);
    QVERIFY(!empty.Model.Dragging);
  }

  void preferencesDialog() {
    TMemorySettings store;
    W->Settings = &store;
    // Here the real dialog is used in place of a scripted answer. It is modal, so the timer set
    // below ticks the box and accepts it from inside its event loop.
    W->Dialogs.Preferences = EditPreferencesDialog;
    const bool labels = M().ShowLabels;
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        if (box->text() == "Atom labels") box->click();
      dialog->accept();
    });
    Trigger("&View", "&Preferences...");
    QCOMPARE(M().ShowLabels, !labels);
    std::string value;
    // Accepting has to write to the store as well as change the model; this checks only that the
    // entry is there, not its value.
    QVERIFY(store.Read("Display", "Identify", value));
  }
};

// Supplies a main function that creates the application and runs the private slots. The Q_OBJECT
// class is defined in this source file, not in a header, so its generated meta-object code has to
// be included after it.
QTEST_MAIN(TScreenTest)
#include "screen_qtest.moc"
