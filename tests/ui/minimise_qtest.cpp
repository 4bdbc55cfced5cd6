// The minimiser in the model window (offscreen): the "Minimizer Toggles" dialog, and runs
// on the worker thread with their results.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <functional>

#include "base/safewrite.h"
#include "edit/openmodel.h"
#include "files/settingsstore.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"
#include "ui/minimisewnd.h"
#include "ui/modelwindow.h"

// Drives the minimiser through a real window as a user would: a test picks a menu action, lets the
// event loop run, and then checks the window, the model, the preferences and the scripted host.
// The window, shared state, host and settings store are rebuilt before each test, so nothing set
// in one leaks into the next. Dialog tests queue their callback before the menu action blocks in
// the dialog. Most tests of a run load a molecule, script the host's answers, trigger the action
// and then wait on a visible effect, because the work goes on after the trigger returns.
class TMinimiseTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TSharedState> Shared;
  // The window is built on *Shared and is given pointers to Host and Store, so it has to go before
  // all three. Member order alone would destroy Host and Store first, which is why cleanup()
  // resets it explicitly.
  std::unique_ptr<TVEXAScreen> W;
  TScriptedHost Host;
  TMemorySettings Store;

  // Opens the dialog from the menu and lets act look at it and close it.
  void WithDialog(const std::function<void(QDialog&)>& act) {
    // Queued before the action is triggered, because trigger() does not return while the modal
    // dialog is open; the timer fires inside the dialog's own event loop. act must close the
    // dialog, or the test hangs in trigger().
    QTimer::singleShot(0, [act] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      act(*dialog);
    });
    W->UpdateActions();
    QAction* a = W->FindAction("&Calculate", "Minimizer toggles");
    QVERIFY(a && a->isEnabled());
    a->trigger();
  }
  // Matches the whole caption exactly and returns nullptr when there is none. Radio buttons, check
  // boxes and push buttons are all searched.
  static QAbstractButton* Button(QDialog& d, const QString& text) {
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
      if (b->text() == text) return b;
    return nullptr;
  }
  // Lists the captions of the selected radio buttons only, in the order findChildren returns them.
  // The expected lists in the test data must keep that same order.
  static QStringList Checked(QDialog& d) {
    QStringList list;
    for (QRadioButton* r : d.findChildren<QRadioButton*>())
      if (r->isChecked()) list.append(r->text());
    return list;
  }

 private slots:
  // Qt Test calls this before each test function and each data row. The old window goes first
  // because it still refers to the shared state replaced on the next line.
  void init() {
    W.reset();
    Shared = std::make_unique<TSharedState>(ShippedFig());
    W = std::make_unique<TVEXAScreen>(*Shared);
    Host = TScriptedHost();
    W->Host = &Host;
    Store = TMemorySettings();
    W->Settings = &Store;
  }
  void cleanup() {
    // Result windows opened beside a window outside a frame are top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == "minimised molecule") delete w;
    W.reset();
  }

  void opensWithTheCurrentSettings_data() {
    QTest::addColumn<bool>("everyChange");
    QTest::addColumn<bool>("everyIteration");
    QTest::addColumn<QString>("units");
    QTest::addColumn<double>("criterion");
    QTest::addColumn<bool>("importCharges");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("methodShown");
    QTest::newRow("defaults") << false << true << "kcal/mol" << 0.01 << false
                              << QStringList{"Show every iteration", "kcal/mol", "Normal convergence",
                                             "Calculate charges"}
                              << 0 << "Automatic";
    // Method numbers follow the combo box: 0 shows Automatic, 1 Search and 2 L-BFGS.
    QTest::newRow("quiet, kJ, lax, imported, search")
        << false << false << "kJ/mol" << 0.05 << true
        << QStringList{"No screen output", "kJ/mol", "Lax convergence", "Import charges"} << 1 << "Search";
    // Covers the less obvious mappings: with both update flags set, "Show every change" wins; the
    // short unit "kcal" selects "kcal/mol"; and 0.0005 still shows as tight, although choosing
    // that button stores 0.001.
    QTest::newRow("every change, tight, L-BFGS")
        << true << true << "kcal" << 0.0005 << false
        << QStringList{"Show every change", "kcal/mol", "Tight convergence", "Calculate charges"} << 2
        << "L-BFGS";
  }
  void opensWithTheCurrentSettings() {
    QFETCH(bool, everyChange);
    QFETCH(bool, everyIteration);
    QFETCH(QString, units);
    QFETCH(double, criterion);
    QFETCH(bool, importCharges);
    QFETCH(QStringList, checked);
    QFETCH(int, method);
    QFETCH(QString, methodShown);
    TAppPreferences& app = Shared->Preferences;
    app.MinimiserMethod = method;
    app.UpdateEveryChange = everyChange;
    app.UpdateEveryIteration = everyIteration;
    app.EnergyUnits = units.toStdString();
    app.ConvergenceCriterion = criterion;
    app.DielectricConstant = 4;
    W->Model.ImportCharges = importCharges;
    QStringList seen;
    double dielectric = 0;
    QString methodSeen;
    // The values are copied out and compared after the dialog has closed. A failing check inside
    // the callback would return from it before reject(), leaving the dialog open.
    WithDialog([&](QDialog& d) {
      seen = Checked(d);
      dielectric = d.findChild<QDoubleSpinBox*>()->value();
      methodSeen = d.findChild<QComboBox*>()->currentText();
      d.reject();
    });
    QCOMPARE(seen, checked);
    QCOMPARE(dielectric, 4.0);
    QCOMPARE(methodSeen, methodShown);
  }

  // A molecule to minimise, loaded as the window's model (atoms 1..n).
  void LoadMolecule(const char* name) {
    // Loading gets its own host, so that anything asked here cannot land in Host.Questions, which
    // the tests watch to learn that a run has ended.
    TScriptedHost quiet;
    QCOMPARE(LoadMoleculeAtoms(W->Model, TestDataFile(std::string("mol/") + name), quiet), 0);
    W->Model.BuildPalette();
    W->StartHistory();
  }
  // Returns as soon as the run has been started, not when it is finished, so callers set
  // Host.Answers beforehand and wait afterwards.
  void RunFromTheMenu(const char* caption, int hover = 1) {
    W->HoverAtom = hover;
    W->UpdateActions();
    QAction* a = W->FindAction("@Fragment", caption);
    QVERIFY(a && a->isEnabled());
    a->trigger();
  }

  void minimiseAndReplaceTheOriginal() {
    LoadMolecule("ethane.start.mol");
    const int atoms = W->Model.AtomCount;
    const TVec3 before = W->Model.Position(1);
    W->Model.AddMonitor(1, 2);
    W->Model.PushCalcAtom(2);
    Host.Answers = {TAnswer::Yes};
    RunFromTheMenu("Minimise");
    // The wait keeps the event loop turning, which the window needs in order to receive the end of
    // the run and ask its question.
    QTRY_VERIFY_WITH_TIMEOUT(!Host.Questions.empty(), 30000);
    QCOMPARE(Host.Questions.back(), std::string("Replace original?"));
    QCOMPARE(W->Model.AtomCount, atoms);
    // The atoms keep their numbers: the monitor and the calculation pick stay on them.
    QCOMPARE(W->Model.MonitorCount, 1);
    QCOMPARE(W->Model.Monitors[1].Atom1, 1);
    QCOMPARE(W->Model.CalcCount, 1);
    QCOMPARE(W->Model.CalcAtoms[1], 2);
    QVERIFY(W->Model.Position(1).X != before.X || W->Model.Position(1).Y != before.Y);
    QCOMPARE(W->Model.CountFlagged(afMark), 0);
    QVERIFY(W->Modified);
    // One step takes the whole result back; the clipboard holds the molecule as it was.
    W->UndoStep();
    QCOMPARE(W->Model.Position(1).X, before.X);
    QCOMPARE(Shared->ClipboardAtoms.AtomCount, atoms);
  }

  // The search, and L-BFGS (its cycles are groups of steps), report to the same window.
  void theLiveWindowFollowsTheRun_data() {
    QTest::addColumn<int>("method");
    QTest::newRow("search") << 1;
    QTest::newRow("L-BFGS") << 2;
  }
  void theLiveWindowFollowsTheRun() {
    QFETCH(int, method);
    Shared->Preferences.MinimiserMethod = method;
    LoadMolecule("caffeine.start.mol");
    Host.Answers = {TAnswer::Yes};
    RunFromTheMenu("Minimise");
    auto* live = W->findChild<TMinimiseWindow*>();
    QVERIFY(live);
    // The event loop has not been run by the test since the trigger, so the window still shows its
    // initial text.
    QCOMPARE(live->Iteration->text(), QString("Working..."));
    QCOMPARE(live->Picture->Model.AtomCount, W->Model.AtomCount);
    live->Terms[0]->click();  // the bond term off from the next cycle on
    QTRY_VERIFY_WITH_TIMEOUT(!Host.Questions.empty(), 60000);
    const auto& records = live->Records;
    QVERIFY(records.size() >= 3);
    // The first record was made with the bond term on and the last with it off, which shows that
    // the click reached the run in progress.
    QCOMPARE(records.back()[0], 0.0);
    QVERIFY(records.front()[0] > 0.0);
    // The graph's range must cover every energy of every record, including the high ones from the
    // start of the run.
    for (const auto& r : records)
      for (double e : r) QVERIFY(e <= live->GraphTop && e >= live->GraphBottom);
    QCOMPARE(live->FirstLabel, QString("0"));
    // Records start at cycle 0, so the last iteration is one less than their number: 12 records
    // end at "Iteration 11".
    QCOMPARE(live->Iteration->text(), QString("Iteration %1").arg(records.size() - 1));
    QCOMPARE(live->Boxes[6]->text(), live->Boxes[5]->text());
    QCOMPARE(live->Boxes[7]->text(), QString("kcal/mol"));
    QVERIFY(live->isVisible());  // it stays after the run, showing its last state
    QCOMPARE(live->StopButton->text(), QString("Close"));
    live->StopButton->click();
    // The window is not gone as soon as the click returns, so its removal is waited for too.
    QTRY_VERIFY(W->findChild<TMinimiseWindow*>() == nullptr);
  }

  // A run of more records than the graph is wide still spreads its curves over the width
  // (a whole-pixel step per record would stack them all on the vertical axis).
  void aLongRunSpreadsOverTheGraph() {
    LoadMolecule("caffeine.start.mol");
    // No run is started here; the reports are handed straight to the window, so the curve is the
    // same each time.
    TMinimiseWindow live(*W, W->Model, nullptr);
    live.resize(700, 420);
    live.show();
    for (int cycle = 0; cycle <= 600; ++cycle) {
      TMinimiseProgress p;
      p.Cycle = cycle;
      // The total starts at 500, is 250 at cycle 1 and about 0.83 at cycle 600.
      p.Total = 500.0 / (1 + cycle);  // falling, purple
      live.Report(p);
    }
    const QImage picture = live.Graph->grab().toImage();
    const QColor sum(128, 0, 128);
    // Stays at -1 if no pixel has exactly the curve's colour, so a missing curve fails the check
    // as well.
    int rightmost = -1;
    for (int x = 0; x < picture.width(); ++x)
      for (int y = 0; y < picture.height(); ++y)
        if (picture.pixelColor(x, y) == sum) rightmost = std::max(rightmost, x);
    QVERIFY2(rightmost > picture.width() / 2,
             qPrintable(QString("sum curve ends at x = %1 of %2").arg(rightmost).arg(picture.width())));
  }

  // Cyclohexane takes some 60 cycles (its ring atoms move one at a time), so a Stop
  // clicked as the run starts lands long before it would converge, however the threads
  // are scheduled.
  void stopEndsTheRunWithTheQuestion() {
    LoadMolecule("cyclohexane.start.mol");
    Host.Answers = {TAnswer::No};
    RunFromTheMenu("Minimise");
    auto* live = W->findChild<TMinimiseWindow*>();
    QVERIFY(live);
    live->StopButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Host.Questions.empty(), 60000);
    QCOMPARE(Host.Questions.back(), std::string("Replace original?"));
    // Fewer than 30 records is about half of a full run, so reaching convergence would fail here.
    QVERIFY2(live->Records.size() < 30, qPrintable(QString("%1 reports").arg(live->Records.size())));
  }

  void minimiseIntoANewWindow() {
    LoadMolecule("ethane.start.mol");
    const TVec3 before = W->Model.Position(1);
    Host.Answers = {TAnswer::No};
    RunFromTheMenu("Minimise");
    QTRY_VERIFY_WITH_TIMEOUT(!Host.Questions.empty(), 30000);
    TVEXAScreen* result = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == "minimised molecule") result = qobject_cast<TVEXAScreen*>(w);
    QVERIFY(result);
    QCOMPARE(result->Model.AtomCount, W->Model.AtomCount);
    QCOMPARE(W->Model.Position(1).X, before.X);  // the original stays, unmodified
    QVERIFY(!W->Modified);
    result->close();
  }

  void theLogIsOfferedAtTheEnd() {
    LoadMolecule("ethane.start.mol");
    Shared->Preferences.Logging = true;
    const std::string folder = MakeTempFolder();
    const QString saved = QString::fromStdString(folder + "/run.htm");
    QVERIFY(WriteFileSafely(saved.toStdString(), "an older log") == 0);  // replaced whole
    QString caption;
    // Takes the place of the file dialog and returns the prepared path. It refers to locals of
    // this test, so it must not be called after the test returns.
    W->Dialogs.FileName = [&](QWidget*, const QString& text, const QString&, bool) {
      caption = text;
      return saved;
    };
    Host.Answers = {TAnswer::Yes};
    RunFromTheMenu("Minimise");
    QTRY_VERIFY_WITH_TIMEOUT(!Host.Questions.empty(), 30000);
    QCOMPARE(caption, QString("Save log file as"));
    QVERIFY(ReadWholeFile(saved.toStdString()).find("<h1>VEXA Log File</h1>") != std::string::npos);
    std::filesystem::remove_all(folder);
  }

  void quickMinimiseReplacesWithoutAsking() {
    LoadMolecule("caffeine.start.mol");
    // Long enough for a first cycle however busy the machine: a stop before it leaves the
    // atoms where they were.
    W->QuickMinimiseMs = 200;
    const TVec3 before = W->Model.Position(1);
    RunFromTheMenu("Quick Minimise");
    // No question marks the end of a quick run, so the wait is on the model being modified.
    QTRY_VERIFY_WITH_TIMEOUT(W->Modified, 30000);
    QVERIFY(Host.Questions.empty());
    QVERIFY(W->Model.Position(1).X != before.X || W->Model.Position(1).Y != before.Y);
  }

  void closingDuringARunEndsIt() {
    LoadMolecule("caffeine.start.mol");
    RunFromTheMenu("Minimise");
    W.reset();  // the worker is told to end and waited for; nothing reaches the window
    // An event that should not come cannot be waited for, so the loop runs briefly to let any late
    // one arrive.
    QTest::qWait(50);
    QVERIFY(Host.Questions.empty());
  }

  void nothingToMinimiseStartsNothing() {
    AddTestAtom(W->Model, 0, 0, 0, 6);
    RunFromTheMenu("Minimise");
    QTest::qWait(50);
    QVERIFY(Host.Questions.empty());
    QCOMPARE(W->Model.CountFlagged(afMark), 0);
  }

  void okAppliesAndSavesCancelDoesNot() {
    TAppPreferences& app = Shared->Preferences;
    // The last two captions are toggles, which flip Van der Waals off and logging on. Using this
    // twice gives the same result only because the cancelled dialog changed nothing.
    auto change = [](QDialog& d) {
      for (const char* text :
           {"kJ/mol", "Tight convergence", "No screen output", "Import charges", "Van der Waals", "VEXA.LOG"})
        Button(d, text)->click();
      d.findChild<QDoubleSpinBox*>()->setValue(2.5);
      d.findChild<QComboBox*>()->setCurrentText("L-BFGS");
    };
    WithDialog([&](QDialog& d) {
      change(d);
      d.reject();
    });
    QCOMPARE(app.EnergyUnits, std::string("kcal/mol"));
    QVERIFY(app.VdwCalc);
    QVERIFY(!W->Model.ImportCharges);
    std::string stored;
    // Read returns false here, as cancelling has written nothing to the store.
    QVERIFY(!Store.Read("Minimiser", "Energy units", stored));
    QCOMPARE(app.MinimiserMethod, 0);

    WithDialog([&](QDialog& d) {
      change(d);
      d.accept();
    });
    QCOMPARE(app.EnergyUnits, std::string("kJ/mol"));
    // The scale factor is set along with the unit: 4.1868 kJ to the kcal.
    QCOMPARE(app.ScaleFactor, 4.1868);
    QCOMPARE(app.ConvergenceCriterion, 0.001);
    QVERIFY(!app.UpdateEveryIteration && !app.UpdateEveryChange);
    QVERIFY(W->Model.ImportCharges);
    QVERIFY(!app.VdwCalc);
    QVERIFY(app.Logging);
    QCOMPARE(app.DielectricConstant, 2.5);
    QCOMPARE(app.MinimiserMethod, int(2));
    QVERIFY(Store.Read("Minimiser", "Energy units", stored));
    QCOMPARE(stored, std::string("kJ/mol"));
    QVERIFY(Store.Read("Minimiser", "Method", stored));
    QCOMPARE(stored, std::string("2"));
  }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TMinimiseTest)
#include "minimise_qtest.moc"
