// Building in the model window (offscreen): the periodic table, its drops, the Calculate
// menu's bond, hydrogen and charge commands, atom types and saving hidden atoms.

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMimeData>
#include <QtTest>

#include <filesystem>

#include "edit/connectivity.h"
#include "edit/edit.h"
#include "edit/openmodel.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"
#include "ui/modelwindow.h"
#include "ui/periodictable.h"

namespace {

// Each comparison adds 1 for a neighbour that is hydrogen (element 1) and 0 for any other.
int HydrogensOn(const TModel& m, int atom) {
  int n = 0;
  for (int other : Neighbours(m, atom)) n += m.Atoms[other].Element == 1;
  return n;
}

// The first atom type of the shipped table with this element and valency.
int TypeOf(int element, int valency) {
  // Types are numbered from 1, which leaves 0 free to mean that nothing matched.
  for (int k = 1; k <= MaxAtomType; ++k)
    if (ShippedFig().AtomTypeTable[k].TypeElement == element &&
        ShippedFig().AtomTypeTable[k].Valency == valency && !ShippedFig().AtomTypeTable[k].TypeName.Empty())
      return k;
  return 0;
}

}  // namespace

// Qt Test runs init before and cleanup after every test function and every data row, so each
// starts with a new window, an empty model and an empty script. Atom indices in the model start at
// 1.
class TBuildingTest : public QObject {
  Q_OBJECT

 private:
  // The window is built on *Shared, so Shared is declared before it and is destroyed after it.
  std::unique_ptr<TSharedState> Shared;
  std::unique_ptr<TVEXAScreen> W;
  TScriptedHost Host;

  TModel& M() { return W->Model; }
  void Trigger(const QString& where, const QString& caption) {
    // Refreshing the actions first lets the enabled check below judge the model as it is now. A
    // failed check returns only from this helper; the calling test runs on, already marked as
    // failed.
    W->UpdateActions();
    QAction* a = W->FindAction(where, caption);
    QVERIFY2(a && a->isEnabled(), qPrintable(where + " " + caption));
    a->trigger();
  }
  // Plays a drag by hand: the enter event, then the drop at the same point. sendEvent delivers
  // synchronously, so the model can be checked as soon as this returns, and data need only live as
  // long as the call.
  void Drop(QPoint p, QMimeData& data) {
    QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W.get(), &enter);
    QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W.get(), &drop);
  }

 private slots:
  void init() {
    // The old window goes before the shared state it refers to is replaced.
    W.reset();
    Shared = std::make_unique<TSharedState>(ShippedFig());
    W = std::make_unique<TVEXAScreen>(*Shared);
    Host = TScriptedHost();
    // Assigning a new host above also cleared this path, so it has to be set again for every test.
    Host.MessageFile = HomeDataFile("VEXA.MSG");
    W->Host = &Host;
    M().BuildPalette();
    W->resize(400, 300);
    W->show();
    QVERIFY(QTest::qWaitForWindowExposed(W.get()));
  }
  void cleanup() { W.reset(); }

  // Rows and columns count from 1 in a grid ten columns wide. The transition metals have rows of
  // their own, 6 and 7: zinc is the tenth element from scandium (30 - 21 + 1), hence column 10.
  // Gallium resumes row 4 at column 5, under boron.
  void gridPlacesTheElements_data() {
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("hydrogen") << 1 << 1 << 1;
    QTest::newRow("helium") << 2 << 1 << 10;
    QTest::newRow("boron") << 5 << 2 << 5;
    QTest::newRow("neon") << 10 << 2 << 10;
    QTest::newRow("potassium") << 19 << 4 << 1;
    QTest::newRow("scandium") << 21 << 6 << 1;
    QTest::newRow("zinc") << 30 << 6 << 10;
    QTest::newRow("gallium") << 31 << 4 << 5;
    QTest::newRow("krypton") << 36 << 4 << 10;
    QTest::newRow("cadmium") << 48 << 7 << 10;
    QTest::newRow("xenon") << 54 << 5 << 10;
  }
  void gridPlacesTheElements() {
    QFETCH(int, element);
    QFETCH(int, row);
    QFETCH(int, column);
    QCOMPARE(ElementGridPlace(element).Row, row);
    QCOMPARE(ElementGridPlace(element).Column, column);
    // The cell answers a click at its centre.
    TPeriodicTable table(ShippedFig(), &Shared->CurrentElement);
    QCOMPARE(table.ElementAt(table.CellRect(element).center()), element);
  }

  void clicksChooseAndGapsDoNot() {
    TPeriodicTable table(ShippedFig(), &Shared->CurrentElement);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QRect neon = table.CellRect(10);
    QTest::mouseClick(table.Grid(), Qt::LeftButton, Qt::NoModifier, neon.center());
    QCOMPARE(Shared->CurrentElement.Element, 10);
    // A plain element choice carries atom type 0.
    QCOMPARE(Shared->CurrentElement.AtomType, 0);
    // Just right of neon's cell, and between two rows: nothing.
    QCOMPARE(table.ElementAt(QPoint(neon.right() + 2, neon.center().y())), 0);
    QCOMPARE(table.ElementAt(QPoint(neon.center().x(), neon.bottom() + 2)), 0);
    QTest::mouseClick(table.Grid(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(neon.center().x(), neon.bottom() + 2));
    // The click in the gap must leave neon chosen, not reset the choice to 0.
    QCOMPARE(Shared->CurrentElement.Element, 10);
    // An empty place of the first row holds no element either.
    QCOMPARE(table.ElementAt(table.CellRect(5).center() - QPoint(0, table.CellRect(5).top())), 0);
  }

  void atomTypeChoiceAndItsDrop() {
    TPeriodicTable table(ShippedFig(), &Shared->CurrentElement);
    table.show();
    const int sp3 = TypeOf(6, 4);
    QVERIFY(sp3 > 0);
    QListWidgetItem* item = nullptr;
    // The rows are searched by the type number stored under UserRole, so the test does not depend
    // on their order or wording.
    for (int k = 0; k < table.ExtrasList->count(); ++k)
      if (table.ExtrasList->item(k)->data(Qt::UserRole).toInt() == sp3) item = table.ExtrasList->item(k);
    QVERIFY(item);
    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(table.ExtrasList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table.ExtrasList->visualItemRect(item).center());
    QCOMPARE(Shared->CurrentElement.AtomType, sp3);
    QCOMPARE(Shared->CurrentElement.Element, 6);

    // Dropped with automatic valency on: a carbon with its four hydrogens.
    M().AutoValency = true;
    std::unique_ptr<QMimeData> data(table.ChoiceMimeData());
    Drop(QPoint(200, 150), *data);
    QCOMPARE(M().AtomCount, 5);
    QCOMPARE(M().Atoms[1].AtomType, std::int8_t(sp3));
    QCOMPARE(HydrogensOn(M(), 1), 4);
    // One step takes it all back.
    W->UndoStep();
    QCOMPARE(M().AtomCount, 0);
  }

  void heavyElementsBesideTheGrid() {
    TPeriodicTable table(ShippedFig(), &Shared->CurrentElement);
    table.show();
    // Every element of the data file's extras list (barium to bismuth) is offered once.
    const TExtrasList& extras = ShippedFig().ExtrasList;
    QVERIFY(extras.Count > 0);
    QListWidgetItem* gold = nullptr;
    for (int k = 0; k < extras.Count; ++k) {
      const TExtraEntry& extra = extras.Items[static_cast<std::size_t>(k)];
      if (extra.Kind != ekElement) continue;
      int offered = 0;
      for (int row = 0; row < table.ExtrasList->count(); ++row) {
        QListWidgetItem* item = table.ExtrasList->item(row);
        // A row without this role yields 0, which is no element's number, so rows for atom types
        // are passed over.
        if (item->data(TPeriodicTable::ExtraElementRole).toInt() != extra.Number) continue;
        ++offered;
        QVERIFY(item->text().startsWith(QString::fromStdString(table.SymbolOf(extra.Number))));
        if (extra.Number == 79) gold = item;
      }
      QCOMPARE(offered, 1);
    }
    QVERIFY(gold);
    QTest::mouseClick(table.ExtrasList->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table.ExtrasList->visualItemRect(gold).center());
    QCOMPARE(Shared->CurrentElement.Element, 79);
    QCOMPARE(Shared->CurrentElement.AtomType, 0);
    QVERIFY(gold->isSelected());
    // A grid element takes the mark off the list.
    table.ChooseElement(6);
    QVERIFY(!gold->isSelected());
    // Choosing carbon above replaced the choice, and ChoiceMimeData carries the current one, so
    // gold is chosen again before the drop.
    table.ChooseElement(79);

    std::unique_ptr<QMimeData> data(table.ChoiceMimeData());
    Drop(QPoint(200, 150), *data);
    QCOMPARE(M().AtomCount, 1);
    QCOMPARE(M().Atoms[1].Element, std::uint8_t(79));
  }

  void connectivityAndFillValenciesFromTheMenu() {
    // Ethane's carbons without bonds or hydrogens.
    AddTestAtom(M(), 0, 0, 0, 6);
    AddTestAtom(M(), 1.54, 0, 0, 6);
    // History starts after the two atoms are in place, so undoing can go back to the bare carbons
    // but not beyond them.
    W->StartHistory();
    Trigger("&Calculate", "Connectivity");
    QCOMPARE(M().BondCount, 1);
    QVERIFY(W->Modified);
    QCOMPARE(Host.Messages.back().Text, std::string("The check has finished.\r"));
    Trigger("&Calculate", "Fill valencies");
    QCOMPARE(HydrogensOn(M(), 1), 3);
    QCOMPARE(HydrogensOn(M(), 2), 3);
    QCOMPARE(Host.StatusText, std::string("Fill Valencies finished"));
    // The first step back removes the six hydrogens (8 atoms to 2); the second removes the bond
    // that Connectivity made.
    W->UndoStep();
    QCOMPARE(M().AtomCount, 2);
    W->UndoStep();
    QCOMPARE(M().BondCount, 0);

    // A check that finds nothing leaves the window unmodified.
    W->Modified = false;
    Trigger("&Calculate", "Check bond lengths");
    QVERIFY(!W->Modified);
  }

  void checkRadiiAsksAndCancels() {
    AddTestAtom(M(), 0, 0, 0, 6);
    AddTestAtom(M(), 1.54, 0, 0, 6);
    AddTestAtom(M(), 3.08, 0, 0, 6);
    // Three carbons in a row give two neighbouring pairs 1.54 apart. Yes bonds the first pair and
    // Cancel stops at the second, hence two questions and one bond.
    Host.Answers = {TAnswer::Yes, TAnswer::Cancel};
    Trigger("&Calculate", "Check radii");
    QCOMPARE(Host.Questions.size(), std::size_t(2));
    QCOMPARE(M().BondCount, 1);
    QVERIFY(Host.Messages.empty());  // cancelled: no closing message
  }

  void atomTypeFromTheDialog() {
    const int c = AddTestAtom(M(), 0, 0, 0, 6);
    M().AutoValency = true;
    W->RenderIfDue();
    const int nitrogen = TypeOf(7, 3);
    QVERIFY(nitrogen > 0);
    QString caption;
    // Stands in for the dialog: element and type are references through which the choice is
    // returned, and true means it was accepted. The locals are captured by reference, so the
    // caption can be checked afterwards.
    W->Dialogs.Element = [&](QWidget*, const TFigData&, const QString& text, int& element, int& type) {
      caption = text;
      element = 7;
      type = nitrogen;
      return true;
    };
    // The commands under @Atom act on the hovered atom.
    W->HoverAtom = c;
    W->BeginAction();
    W->FindAction("@Atom", "&Type...")->trigger();
    W->EndAction();
    QCOMPARE(caption, QString("Change atom type"));
    QCOMPARE(M().Atoms[c].Element, std::uint8_t(7));
    // Nitrogen of valency 3 with no other neighbours is filled up with three hydrogens.
    QCOMPARE(HydrogensOn(M(), c), 3);
  }

  void aHydrogenTurnedCarbonMovesToACarbonBondLength() {
    M().AutoValency = true;
    const int c = AddAtom(M(), 0, 6, TypeOf(6, 4));  // methane
    // With automatic valency on, AddAtom puts the new hydrogens directly after the carbon; the
    // next line checks that this index really is one.
    const int h = c + 1;
    QCOMPARE(M().Atoms[h].Element, std::uint8_t(1));
    W->Dialogs.Element = [](QWidget*, const TFigData&, const QString&, int& element, int& type) {
      element = 6;
      type = TypeOf(6, 4);
      return true;
    };
    W->HoverAtom = h;
    W->FindAction("@Atom", "&Type...")->trigger();
    QVERIFY(std::abs(M().Distance(c, h) - NewBondLength(M(), c, 6)) < 1e-4);
    // A C-H bond is about 1.09 and a C-C single bond about 1.54, so 1.4 tells them apart without
    // relying on NewBondLength.
    QVERIFY(M().Distance(c, h) > 1.4);
    QCOMPARE(HydrogensOn(M(), h), 3);  // ethane
  }

  void chargesForTheModelAndForOneMolecule() {
    // Two methylamines (atoms 1-7 and 8-14); automatic typing is off, so the command offers
    // to turn it on.
    TScriptedHost quiet;
    // Both loads go into the same model, the second adding to the first, which gives 2 x 7 atoms.
    // The separate host keeps loading messages out of Host.
    QCOMPARE(LoadMoleculeAtoms(M(), TestDataFile("mol/methylamine.mmff.mol"), quiet), 0);
    QCOMPARE(LoadMolecule(M(), TestDataFile("mol/methylamine.mmff.mol"), quiet), 0);
    QCOMPARE(M().AtomCount, 14);
    M().Autotype = false;
    // Cancelling the offer must leave the charges at zero; the same command is then repeated with
    // Yes.
    Host.Answers = {TAnswer::Cancel};
    Trigger("&Calculate", "Charges");
    QCOMPARE(M().Atoms[1].Charge, 0.0);
    Host.Answers = {TAnswer::Yes};
    Trigger("&Calculate", "Charges");
    QVERIFY(M().Autotype);
    QVERIFY(M().Atoms[1].Charge != 0.0);
    QCOMPARE(M().CountFlagged(afMark), 0);
    double total = 0;
    for (int i = 1; i <= 7; ++i) total += M().Atoms[i].Charge;
    QVERIFY(std::abs(total) < 1e-6);  // increments come in opposite pairs

    // The fragment menu's command on the second methane leaves the first alone.
    for (int i = 1; i <= M().AtomCount; ++i) M().Atoms[i].Charge = 0.5;
    // Atom 8 is the first of the second molecule. Every charge was just set to 0.5, so a value
    // that still equals 0.5 shows an atom the command did not touch.
    W->HoverAtom = 8;
    W->FindAction("@Fragment/Calculate", "Charges")->trigger();
    QCOMPARE(M().Atoms[1].Charge, 0.5);
    QVERIFY(M().Atoms[8].Charge != 0.5);
  }

  void savingAsksAboutHiddenAtoms() {
    AddTestAtom(M(), 0, 0, 0, 6);
    AddTestAtom(M(), 1.09, 0, 0, 1);
    M().AppendBond(1, 2, 0);
    M().HideHydrogens();
    const std::string folder = MakeTempFolder();
    const QString file = QString::fromStdString(folder + "/m.mol");
    // With a file name set and IsNew false, Save writes straight to this file instead of asking
    // for a name.
    W->FileName = file;
    W->IsNew = false;
    // Reads the file back from disk and counts its atoms; -1 means it could not be read, as when
    // nothing has been saved yet.
    auto savedAtoms = [&] {
      TMolecule read{ShippedFig()};
      TSilentHost quiet;
      return LoadMoleculeAtoms(read, file.toStdString(), quiet) == 0 ? read.AtomCount : -1;
    };
    // The three answers run in this order on one file: Cancel writes nothing, No writes the carbon
    // alone, and Yes overwrites that with both atoms.
    Host.Answers = {TAnswer::Cancel};
    QVERIFY(!W->Save());
    QCOMPARE(Host.Questions.back(), std::string("1 hidden atoms will not be saved. Save them too?"));
    QCOMPARE(savedAtoms(), -1);
    Host.Answers = {TAnswer::No};
    QVERIFY(W->Save());
    QCOMPARE(savedAtoms(), 1);
    Host.Answers = {TAnswer::Yes};
    QVERIFY(W->Save());
    QCOMPARE(savedAtoms(), 2);
    std::filesystem::remove_all(folder);
  }
};

// The class is declared in a source file, so the moc output included below is needed to link its
// Q_OBJECT code.
QTEST_MAIN(TBuildingTest)
#include "building_qtest.moc"
