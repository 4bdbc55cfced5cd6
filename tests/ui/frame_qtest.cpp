// The main frame: tool modes and their buttons, the recent files, command-line and
// dropped files, and the save question on closing (offscreen).

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/textreader.h"
#include "document/openfile.h"
#include "document/ribbons.h"
#include "edit/peptide.h"
#include "files/molfile.h"
#include "files/settingsstore.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"
#include "ui/commands.h"
#include "ui/dockwnd.h"
#include "ui/mainframe.h"
#include "ui/modelwindow.h"
#include "ui/periodictable.h"

class TFrameTest : public QObject {
  Q_OBJECT

 private:
  TMemorySettings Settings;
  TScriptedHost Host;
  std::unique_ptr<TVEXAFront> F;
  QString Folder;

  // A copy of a small molecule under a name of its own.
  QString Molecule(const QString& name) {
    const QString path = Folder + name;
    QFile::remove(path);
    QFile::copy(Folder + "ethane.mol", path);
    return path;
  }
  QStringList HistoryList() const {
    QStringList list;
    for (const std::string& f : F->History().Entries) list.append(QString::fromStdString(f));
    return list;
  }
  void Click(const char* text) {
    QAction* a = F->FindAction(text);
    QVERIFY2(a, text);
    a->trigger();
  }
  static void Trigger(TVEXAScreen* w, const char* where, const char* caption) {
    QAction* a = w->FindAction(where, caption);
    QVERIFY2(a, caption);
    a->trigger();
  }
  bool Down(const char* text) { return F->FindAction(text)->isChecked(); }
  // A new window holding first at its file's place and second beside it, with no history.
  TVEXAScreen* TwoMolecules(const char* first, const char* second) {
    TVEXAScreen* w = F->NewModelWindow("New Model");
    if (LoadMoleculeAtoms(w->Model, TestDataFile(first), Host) != 0 ||
        LoadMolecule(w->Model, TestDataFile(second), Host) != 0)
      qFatal("%s or %s could not be read", first, second);
    w->StartHistory();
    return w;
  }

 private slots:
  void initTestCase() {
    Folder = QString::fromStdString(MakeTempFolder());
    // Ethane in the program's own format, so that opening it raises no format warning.
    TMolecule ethane{ShippedFig()};
    QCOMPARE(LoadMolecule(ethane, TestDataFile("mol/ethane.mmff.mol"), Host), 0);
    QVERIFY(SaveMolecule(ethane, (Folder + "ethane.mol").toStdString(), Host));
  }

  void init() {
    Settings = TMemorySettings();
    Host = TScriptedHost();
    F = std::make_unique<TVEXAFront>(Settings, ShippedFig(), &Host);
    F->show();
    QVERIFY(QTest::qWaitForWindowExposed(F.get()));
  }

  void cleanup() {
    for (TVEXAScreen* w : F->Screens()) w->Modified = false;
    F.reset();
  }

  // Every command a feature registers lands on the item the layout places it at: a
  // misspelt place would leave it out of every menu and tool bar.
  void registeredCommandsHaveTheirPlaces() {
    QVERIFY(!RegisteredScreenCommands().empty());
    QVERIFY(!RegisteredFrameCommands().empty());
    QCOMPARE(UnplacedScreenCommands(), std::vector<std::string>{});
    QCOMPARE(UnplacedFrameCommands(), std::vector<std::string>{});
  }

  void toolButtons_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("group");  // the main-bar group button that is down, if any
    QTest::addColumn<QString>("bar");    // the left tool bar that shows
    QTest::newRow("move atoms") << "Move atoms" << static_cast<int>(tmTranslateAtoms) << "Atoms"
                                << "Atoms";
    QTest::newRow("fuse atoms") << "Fuse Atoms" << static_cast<int>(tmFuseAtoms) << "Atoms"
                                << "Atoms";
    QTest::newRow("fragments group") << "Fragments" << static_cast<int>(tmSelectFragment) << "Fragments"
                                     << "Fragments";
    QTest::newRow("spin fragment") << "Spin fragment" << static_cast<int>(tmSpinFragment) << "Fragments"
                                   << "Fragments";
    QTest::newRow("make bonds") << "Make bonds" << static_cast<int>(tmMakeBond) << "Bonds"
                                << "Bonds";
    QTest::newRow("delete bond") << "Delete bond" << static_cast<int>(tmDeleteBond) << "Bonds"
                                 << "Bonds";
    QTest::newRow("residues group") << "Residues" << static_cast<int>(tmSelectResidue) << "Residues"
                                    << "Residues";
    // Tools of no family leave the bar that was showing.
    QTest::newRow("rotate view") << "Rotate view" << static_cast<int>(tmRotateView) << ""
                                 << "Atoms";
    QTest::newRow("monitors") << "Monitors" << static_cast<int>(tmMonitor) << ""
                              << "Atoms";
    QTest::newRow("menu item") << "&Tools/&Bond/Rotate &around" << static_cast<int>(tmSpinBond) << "Bonds"
                               << "Bonds";
  }

  void toolButtons() {
    QFETCH(QString, button);
    QFETCH(int, mode);
    QFETCH(QString, group);
    QFETCH(QString, bar);
    QCOMPARE(F->Shared.ToolMode, tmSelectAtoms);
    QVERIFY(Down("Select atoms") && Down("Atoms"));
    Click(qPrintable(button));
    QCOMPARE(F->Shared.ToolMode, static_cast<TToolMode>(mode));
    for (const char* g : {"Atoms", "Fragments", "Bonds", "Residues"}) QCOMPARE(Down(g), group == g);
    const QMap<QString, QToolBar*> bars{{"Atoms", F->AtomBar},
                                        {"Fragments", F->FragmentBar},
                                        {"Bonds", F->BondBar},
                                        {"Residues", F->ResidueBar}};
    for (auto it = bars.begin(); it != bars.end(); ++it) QCOMPARE(it.value()->isVisible(), it.key() == bar);
    QCOMPARE(Down("Select atoms"), static_cast<TToolMode>(mode) == tmSelectAtoms);
    QVERIFY(F->FindAction(qPrintable(button))->isChecked());
  }

  void rotateAboutSelectedAtomNeedsOne() {
    TVEXAScreen* w = F->OpenModelFile(Molecule("one.mol"));
    QVERIFY(w);
    Click("Move atoms");
    w->Model.Atoms[1].Flags |= afSelected;
    w->Model.Atoms[2].Flags |= afSelected;
    Click("Rotate about selected atom");
    QCOMPARE(Host.Messages.size(), std::size_t(1));
    QCOMPARE(Host.Messages[0].Text, std::string("1 selected atom required for centre of rotation"));
    QCOMPARE(F->Shared.ToolMode, tmTranslateAtoms);
    QVERIFY(!Down("Rotate about selected atom"));
    QVERIFY(Down("Move atoms"));

    w->Model.Atoms[1].Flags &= ~afSelected;
    Click("Spin about selected atom");
    QCOMPARE(F->Shared.ToolMode, tmSpinAboutAtom);
    QCOMPARE(w->Model.CentreAtom, 2);
    QVERIFY(Down("Spin about selected atom") && Down("Atoms"));

    // A drag spins about that atom, whatever is selected since.
    TModel& m = w->Model;
    m.Atoms[2].Flags &= ~afSelected;
    m.Atoms[1].Flags |= afSelected;
    const TVec3 centre = m.Position(2), other = m.Position(1);
    const QPoint from = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, from + QPoint(40, 10));
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(40, 10));
    QCOMPARE(m.CentreAtom, 2);
    const TVec3 stayed = m.Position(2) - centre, moved = m.Position(1) - other;
    QVERIFY(Dot(stayed, stayed) < 1e-18);
    QVERIFY(Dot(moved, moved) > 1e-4);
  }

  void windowCommandsNeedAWindow() {
    QVERIFY(!F->FindAction("Delete atoms")->isEnabled());
    QVERIFY(!F->FindAction("Snapshot")->isEnabled());
    TVEXAScreen* w = F->OpenModelFile(Molecule("two.mol"));
    QVERIFY(w);
    QVERIFY(F->FindAction("Delete atoms")->isEnabled());
    // A forwarded command works on the selection, whatever the window last hovered.
    w->Model.Atoms[3].Flags |= afSelected;
    w->HoverAtom = 1;
    Click("Delete atoms");
    QVERIFY(IsDeleted(w->Model.Atoms[3].Flags));
    QVERIFY(!IsDeleted(w->Model.Atoms[1].Flags));
    // Rewinding to the snapshot taken before brings the deleted atom back.
    Click("Rewind to snapshot");
    QCOMPARE(Host.Messages.back().Text, std::string("No snapshot has been taken of this model"));
    w->Model.Undelete();
    Click("Snapshot");
    Click("Delete atoms");
    QCOMPARE(w->Model.CountFlagged(afDeleted), 1);
    Click("Rewind to snapshot");
    QCOMPARE(w->Model.AtomCount, 8);
    QCOMPARE(w->Model.CountFlagged(afAnyDeleted), 0);
  }

  void addAtomsShowsThePeriodicTable() {
    QVERIFY(F->Screens().isEmpty());
    Click("Add atoms");
    QCOMPARE(F->Screens().size(), 1);  // a new model window to drop atoms on
    auto* table = F->findChild<TPeriodicTable*>();
    QVERIFY(table && table->isVisible());
    Click("Add atoms");
    QCOMPARE(F->findChildren<TPeriodicTable*>().size(), 1);
  }

  // The periodic table opens beside the model window, not over it.
  void periodicTablePlacedBeside() {
    const QRect screen(0, 0, 1600, 1000);
    const QSize table(400, 300);
    const struct {
      QRect Window;
      QPoint At;
    } cases[] = {
        {{100, 50, 800, 600}, {900, 50}},   // room on the right
        {{700, 80, 800, 600}, {300, 80}},   // on the left
        {{200, 900, 300, 90}, {500, 700}},  // low on the screen: kept inside it
        {{0, 0, 1400, 900}, {1200, 0}},     // no room: the wider side, against the edge
        {{150, 0, 1450, 900}, {0, 0}},
    };
    for (const auto& c : cases) QCOMPARE(PlaceBeside(c.Window, table, screen), c.At);

    F->resize(500, 400);
    F->move(0, 0);
    Click("Add atoms");
    auto* shown = F->findChild<TPeriodicTable*>();
    const QWidget* window = F->ActiveScreen()->parentWidget();
    const QRect model(window->mapToGlobal(QPoint(0, 0)), window->size());
    QVERIFY(shown->isVisible());
    if (shown->screen()->availableGeometry().right() - model.right() >= shown->frameGeometry().width())
      QVERIFY(!shown->frameGeometry().intersects(model));
  }

  // File > New > Peptide from sequence: the answer builds a new window "New Peptide" with
  // one residue number per letter; a letter that is no amino acid builds nothing.
  void peptideFromSequence() {
    TPeptideRequest asked;
    F->AskPeptide = [&asked](QWidget*, TPeptideRequest& r) {
      asked = r;
      r.Sequence = "gAw";  // either case
      r.Phi = -139, r.Psi = 135;
      return true;
    };
    Click("Peptide from sequence");
    QCOMPARE(F->Screens().size(), 1);
    TVEXAScreen* w = F->Screens().front();
    QCOMPARE(w->windowTitle(), QString("New Peptide"));
    QVERIFY(w->Modified);
    const TModel& m = w->Model;
    QCOMPARE(m.ResidueCounter, 3);
    QCOMPARE(m.Atoms[1].ResidueNumber, 1);
    QCOMPARE(m.Atoms[m.AtomCount].ResidueNumber, 3);
    QCOMPARE(m.BondCount, m.AtomCount - 1 + 2);  // a chain, and tryptophan's two rings

    F->AskPeptide = [&asked](QWidget*, TPeptideRequest& r) {
      asked = r;
      r.Sequence = "AXA";
      return true;
    };
    Click("Peptide from sequence");
    QCOMPARE(asked.Sequence, QString("gAw"));  // the last answer is offered again
    QCOMPARE(asked.Phi, -139.0f);
    QCOMPARE(F->Screens().size(), 1);
    QCOMPARE(Host.Messages.back().Text, std::string("\"X\" is not the one-letter code of an amino acid."));
  }

  // File > New > Peptide and Tools > Peptide Builder show the same builder, which keeps
  // its chain; OK builds the chain in a new window, Cancel builds nothing. The model
  // window's own File > New items reach the frame's commands.
  void peptideBuilder() {
    std::vector<TPeptideBuilder*> shown;
    F->RunPeptideBuilder = [&shown](TPeptideBuilder& b) {
      shown.push_back(&b);
      if (shown.size() > 1) return false;
      b.AddStructure(0);
      for (char letter : {'A', 'K', 'E'}) b.AddResidue(ResidueCodeOfLetter(letter));
      b.AddStructure(1);  // no residues: adds nothing
      b.AddStructure(2);
      b.AddResidue(ResidueCodeOfLetter('V'));
      return true;
    };
    Click("&File/&New/&Peptide...");
    QCOMPARE(F->Screens().size(), 1);
    TVEXAScreen* w = F->Screens().front();
    QCOMPARE(w->windowTitle(), QString("New Peptide"));
    QVERIFY(w->Modified && w->IsNew);
    QCOMPARE(w->Model.ResidueCounter, 4);
    QCOMPARE(w->Model.Atoms[w->Model.AtomCount].ResidueCode, 'V');

    QAction* fromWindow = w->FindAction("&File/&New", "&Peptide...");
    QVERIFY(fromWindow && fromWindow->isEnabled());
    fromWindow->trigger();  // cancelled
    QCOMPARE(shown.size(), std::size_t(2));
    QCOMPARE(shown[1], shown[0]);
    QCOMPARE(shown[1]->Chain().size(), std::size_t(3));  // the last chain, kept
    QCOMPARE(F->Screens().size(), 1);
    Click("Peptide Builder");
    QCOMPARE(shown.size(), std::size_t(3));
  }

  // Tools > Residue > Replace: the residue of the selected atom becomes the chosen one,
  // in one undoable step.
  void replaceResidue() {
    F->AskPeptide = [](QWidget*, TPeptideRequest& r) {
      r.Sequence = "AAA";
      return true;
    };
    Click("Peptide from sequence");
    TVEXAScreen* w = F->Screens().front();
    TModel& m = w->Model;
    const int before = m.AtomCount;
    Click("Replace residue");
    QCOMPARE(Host.Messages.back().Text, std::string("Select an atom of the residue to replace"));
    int offered = 0;
    F->AskResidue = [&offered](QWidget*, int& code) {
      offered = code;
      code = ResidueCodeOfLetter('W');
      return true;
    };
    m.Atoms[14].Flags |= afSelected;  // the second alanine's CA
    Click("Replace residue");
    QCOMPARE(offered, ResidueCodeOfLetter('A'));  // the residue's own code is offered
    QCOMPARE(m.AtomCount, before + 24);           // tryptophan added, alanine deleted
    // Tryptophan takes the alanine's place (atoms 11 on), the alanine's atoms move up.
    QVERIFY(IsDeleted(m.Atoms[14 + 24].Flags));
    for (int i = 11; i <= 34; ++i) QCOMPARE(m.Atoms[i].ResidueNumber, 2);
    QCOMPARE(m.Atoms[35 + 10].ResidueNumber, 3);
    w->UndoStep();
    QVERIFY(!IsDeleted(m.Atoms[14].Flags));
  }

  // Surface area and volume of the molecule of the first selected atom (or of the atom
  // under the fragment menu), and the slice through the selection; each says what it
  // needs when nothing is selected.
  void surfaceVolumeAndSlice() {
    TVEXAScreen* w = TwoMolecules("mol/benzene.mmff.mol", "mol/caffeine.mmff.mol");
    TModel& m = w->Model;
    m.DeselectAll();
    // The number a message gives between its text and the unit, for the molecule it names.
    auto figure = [this](const std::string& before, const std::string& unit) {
      const std::string& text = Host.Messages.back().Text;
      if (text.rfind(before, 0) != 0) return -1.0;
      const std::size_t end = text.find(unit);
      if (end == std::string::npos || text.find("\rStatistical error is ") == std::string::npos) return -1.0;
      return std::stod(text.substr(before.size(), end - before.size()));
    };
    for (const char* button : {"Surface area", "Volume", "Area of slice through z=0 plane"}) {
      Click(button);
      QVERIFY(Host.Messages.back().Text.find("first") != std::string::npos);
    }
    m.Atoms[13].Flags |= afSelected;  // an atom of caffeine, the second molecule
    Click("Surface area");
    const double area = figure("Surface area of selected molecule is ", " square angstroms");
    QVERIFY2(area > 170 && area < 230, Host.Messages.back().Text.c_str());  // 198 by FreeSASA
    QCOMPARE(m.CountFlagged(afMark), 0);
    Click("Volume");
    const double volume = figure("Volume of selected molecule is ", " cubic angstroms");
    QVERIFY2(volume > 140 && volume < 175, Host.Messages.back().Text.c_str());
    w->HoverAtom = 1;  // the fragment menu over benzene
    w->FindAction("@Fragment/Calculate", "Surface Area")->trigger();
    const double benzene = figure("Surface area of selected molecule is ", " square angstroms");
    QVERIFY2(benzene > 80 && benzene < 130, Host.Messages.back().Text.c_str());  // 104 by FreeSASA
    Click("Area of slice through z=0 plane");
    QVERIFY(figure("Area of slice through selected atoms at z=0 is ", " square angstroms") >= 0);
  }

  // The three "Define ribbon" buttons, View > "Show Ribbons" and the dialog that deletes
  // definitions.
  void ribbons() {
    TVEXAScreen* w = F->NewModelWindow("New Model");
    TModel& m = w->Model;
    TOpenOptions how;
    how.WriteRemarks = false;
    QCOMPARE(OpenModelFile(m, TestDataFile("pdb/1ubq.pdb"), Host, how), orOpened);
    auto shown = [w] {
      w->UpdateActions();
      return w->FindAction("&View", "Show Ribbons")->isChecked();
    };
    Trigger(w, "&View", "Show Ribbons");
    QCOMPARE(Host.Messages.back().Text, std::string("No ribbons defined! Display will be unaltered."));
    QVERIFY(!shown());

    m.DeselectAll();
    m.Atoms[1].Flags |= afSelected;
    Click("Define ribbon from atoms");
    QCOMPARE(Host.Messages.back().Text, std::string("Fewer than two atoms selected"));
    QVERIFY(!shown());
    m.DeselectAll();
    const QImage atoms = w->Picture();
    m.SelectAll();
    Click("Define ribbon from residues");
    QCOMPARE(m.RibbonCount, 1);
    QVERIFY(shown());
    QVERIFY(w->Picture() != atoms);
    Trigger(w, "&View", "Show Ribbons");
    QVERIFY(!shown());
    QCOMPARE(w->Picture(), atoms);

    QStringList listed;
    w->Dialogs.DeleteRibbons = [&](QWidget*, const QStringList& lines, std::vector<int>& checked) {
      listed = lines;
      checked = {1};
      return true;
    };
    Trigger(w, "&View", "Currently defined ribbons...");
    QCOMPARE(listed.size(), 1);
    QVERIFY(listed[0].startsWith("Ribbon 1: 75 segments, first nitrogen "));
    QCOMPARE(m.RibbonCount, 0);
    QCOMPARE(m.CountFlagged(afRibbon), 0);
  }

  // The commands on the selection's molecule say what to select when nothing is.
  void selectionCommandsAskForASelection() {
    const std::pair<const char*, const char*> cases[] = {
        {"Minimise fragment", "Select an atom of the molecule to minimise first"},
        {"Surface area", "Select an atom of the molecule first"},
        {"Volume", "Select an atom of the molecule first"}};
    TVEXAScreen* w = TwoMolecules("mol/ethane.mmff.mol", "mol/methylamine.mmff.mol");
    for (const auto& [button, message] : cases) {
      w->Model.ClearFlags(afSelected);
      Host.Messages.clear();
      Click(button);
      QCOMPARE(Host.Messages.size(), 1u);
      QCOMPARE(Host.Messages[0].Text, std::string(message));
      QCOMPARE(w->Model.CountFlagged(afMark), 0);
    }
    QCOMPARE(F->Screens().size(), 1);  // no minimisation window or result
  }

  // The atom, fragment and residue pop-up menus carry "Define ribbon", which does what the
  // button beside them does.
  void ribbonMenuItems() {
    TVEXAScreen* w = F->NewModelWindow("New Model");
    TModel& m = w->Model;
    TOpenOptions how;
    how.WriteRemarks = false;
    QCOMPARE(OpenModelFile(m, TestDataFile("pdb/1ubq.pdb"), Host, how), orOpened);
    std::vector<int> n;  // the backbone nitrogens
    for (int i = 1; i <= m.AtomCount; ++i)
      if (m.Atoms[i].Element == 7 && Trim(m.Atoms[i].AtomName.View()).empty()) n.push_back(i);
    // Two nitrogens for the atom command; two stretches, where the residue command stops
    // at the gap and the fragment command goes on.
    const auto select = [&](bool twoNitrogens) {
      m.ClearFlags(afSelected);
      for (int i : {n[5], n[15]})
        if (twoNitrogens) m.Atoms[i].Flags |= afSelected;
      for (int i = n[20]; i < n[30] && !twoNitrogens; ++i) m.Atoms[i].Flags |= afSelected;
      for (int i = n[40]; i <= n[50] && !twoNitrogens; ++i) m.Atoms[i].Flags |= afSelected;
    };
    const std::pair<const char*, const char*> cases[] = {{"@Atom", "Define ribbon from atoms"},
                                                         {"@Fragment", "Define ribbon from fragments"},
                                                         {"@Residue", "Define ribbon from residues"}};
    QStringList ribbons;  // each menu item's ribbon
    for (const auto& [menu, button] : cases) {
      QStringList lines;  // the menu item's ribbon, then the button's
      for (bool byMenu : {true, false}) {
        DeleteRibbons(m, {1});
        m.ShowRibbons = false;
        select(menu == cases[0].first);
        if (byMenu) {
          QAction* item = w->FindAction(menu, "D&efine ribbon");
          QVERIFY2(item, menu);
          w->UpdateActions();
          QVERIFY(item->isEnabled());
          item->trigger();
        } else {
          Click(button);
        }
        QCOMPARE(m.RibbonCount, 1);
        QVERIFY(m.ShowRibbons);
        lines.append(QString::fromStdString(RibbonListLine(m, 1)));
      }
      QCOMPARE(lines[0], lines[1]);
      ribbons.append(lines[0]);
    }
    QCOMPARE(ribbons.removeDuplicates(), 0);  // three commands, three ribbons
    QVERIFY(Host.Messages.empty());
  }

  void superposeTwoCopies() {
    TVEXAScreen* w = TwoMolecules("mol/caffeine.mmff.mol", "mol/caffeine.mmff.mol");
    TModel& m = w->Model;
    const int n = m.AtomCount / 2;
    for (int i = n + 1; i <= 2 * n; ++i) m.SetPosition(i, {m.Atoms[i].Y, -m.Atoms[i].X, m.Atoms[i].Z + 3});
    w->StartHistory();
    auto rmsd = [&] {
      double sum = 0;
      for (int i = 1; i <= n; ++i) {
        const TVec3 d = m.Position(i) - m.Position(i + n);
        sum += Dot(d, d);
      }
      return std::sqrt(sum / n);
    };
    const double before = rmsd();
    QAction* superpose = w->FindAction("&Calculate", "&Superpose");
    superpose->trigger();
    QCOMPARE(Host.Messages.back().Text, std::string("No monitor lines have been set!"));
    for (int a : {1, 5, 9}) m.AddMonitor(a, a + n);
    superpose->trigger();
    QVERIFY(Host.Messages.back().Text.find("superposition has been fitted") != std::string::npos);
    QVERIFY2(rmsd() < 0.05, std::to_string(rmsd()).c_str());
    // The first pair's molecule is left selected.
    QCOMPARE(m.CountFlagged(afSelected), n);
    QVERIFY(m.Atoms[1].Flags & afSelected);
    w->UndoStep();
    QCOMPARE(rmsd(), before);
  }

  void superposeOneMoleculeOnlySelects() {
    TVEXAScreen* w = F->NewModelWindow("New Model");
    TModel& m = w->Model;
    QCOMPARE(LoadMoleculeAtoms(m, TestDataFile("mol/water.mol"), Host), 0);
    m.AddMonitor(2, 3);
    const TVec3 h = m.Position(2);
    w->FindAction("&Calculate", "&Superpose")->trigger();
    QCOMPARE(m.Position(2).X, h.X);
    QCOMPARE(m.CountFlagged(afSelected), 3);
  }

  void dockTheWaterDimer() {
    TVEXAScreen* w = TwoMolecules("mol/water.mol", "mol/water.mol");
    TModel& m = w->Model;
    m.Autotype = false;
    Host.Answers = {TAnswer::Yes, TAnswer::Yes};  // calculate all charges, with autotyping
    w->FindAction("&Calculate", "&Dock")->trigger();
    QCOMPARE(Host.Messages.back().Text.rfind("Docking has finished.", 0), 0u);
    QVERIFY(m.Atoms[1].Charge < -0.1);
    auto closestOH = [&m] {
      double best = 1e30;
      for (int o : {1, 4})
        for (int h : {2, 3, 5, 6})
          if ((o < 4) != (h < 4))
            best =
                std::min(best, std::sqrt(Dot(m.Position(o) - m.Position(h), m.Position(o) - m.Position(h))));
      return best;
    };
    QVERIFY2(closestOH() > 1.7 && closestOH() < 2.2, std::to_string(closestOH()).c_str());
    const auto windows = w->window()->findChildren<TDockWindow*>();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.front()->Length > 1);
    QVERIFY(windows.front()->StopRequested);  // a finished run leaves the window showing its graph
    QVERIFY(windows.front()->Ended());
    QCOMPARE(windows.front()->StopButton->text(), QString("Close"));
    QPointer<TDockWindow> finished = windows.front();

    // Closing the model window during a run stops the run and then closes the window, and
    // its Docking windows with it.
    QPointer<TVEXAScreen> closing = w;
    w->Modified = false;
    QTimer::singleShot(0, w, [w] { w->CloseWindow(); });
    Host.Answers = {TAnswer::No, TAnswer::No};
    w->FindAction("&Calculate", "&Dock")->trigger();
    QTRY_VERIFY(closing.isNull());
    QTRY_VERIFY(finished.isNull());
    QTRY_VERIFY(F->findChildren<TDockWindow*>().isEmpty());
  }

  // Stop becomes Close when the run ends, by itself or by Stop; the graph's energy range
  // starts at the first report's energies, not at zero.
  void dockingWindowStopThenClose() {
    for (bool pressStop : {false, true}) {
      QPointer<TDockWindow> window = new TDockWindow("kcal/mol", 1.0, true);
      window->show();
      QVERIFY(!window->Report({-12, -4, -0.5, -16.5}, false));
      QCOMPARE(window->Top, -0.5);
      QCOMPARE(window->Bottom, -16.5);
      QCOMPARE(window->StopButton->text(), QString("Stop"));
      if (pressStop) {
        window->StopButton->click();
        QVERIFY(window->Report({-13, -4, -0.5, -17.5}, false));
      } else {
        QVERIFY(window->Report({-13, -4, -0.5, -17.5}, true));
      }
      QCOMPARE(window->Bottom, pressStop ? -16.5 : -17.5);
      QCOMPARE(window->StopButton->text(), QString("Close"));
      window->StopButton->click();
      QTRY_VERIFY(window.isNull());
    }
  }

  // A file just opened is unmodified and has nothing to undo, however its atoms are typed
  // for the picture. Undoing every edit and then redoing every one gives back the edited
  // model, and the window is modified exactly while its model differs from the saved file.
  void undoAllRedoAllAndTheModifiedMark() {
    const QString path = Folder + "caffeine.mol";
    QFile::remove(path);
    QVERIFY(QFile::copy(QString::fromStdString(HomeDataFile("examples/caffeine.mol")), path));
    TVEXAScreen* w = F->OpenModelFile(path);
    QVERIFY(w);
    TModel& m = w->Model;
    auto text = [&m] { return FormatMolText(m, ExcludeForSave); };
    w->RenderIfDue();
    QVERIFY(!w->Modified);
    QVERIFY(!w->History.CanUndo());
    const std::string opened = text();
    // Three hydrogens dragged with the move tool, as a user does.
    F->Shared.ToolMode = tmTranslateAtoms;
    int moved = 0;
    for (int i = 1; i <= m.AtomCount && moved < 3; ++i) {
      if (m.Atoms[i].Element != 1) continue;
      const TScreenAtom& s = m.ScreenAtoms[static_cast<std::size_t>(i)];
      const QPoint from = w->ToWidget(QPoint(s.SX, s.SY));
      QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
      for (int k = 1; k <= 5; ++k) QTest::mouseMove(w, from + QPoint(3 * k, 2 * k));
      QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, from + QPoint(15, 10));
      w->RenderIfDue();
      ++moved;
    }
    const std::string edited = text();
    QVERIFY(w->Modified);
    // Edit > Undo and Redo as the menu offers them: enabled while there is a step to take.
    auto press = [w](const char* caption) {
      QAction* a = w->FindAction("&Edit", caption);
      if (!a->isEnabled()) return false;
      QTest::keyClick(w, Qt::Key_Z,
                      a == w->FindAction("&Edit", "&Redo") ? Qt::ControlModifier | Qt::ShiftModifier
                                                           : Qt::ControlModifier);
      w->RenderIfDue();
      return true;
    };
    for (int undone = 0; press("&Undo"); ++undone) {
      QVERIFY(undone < 3);
      w->SelectAllAtoms();  // a selection is no edit and must not cut the redo steps
    }
    QCOMPARE(text(), opened);
    QVERIFY(!w->Modified);
    int redone = 0;
    for (; press("&Redo"); ++redone) w->UnselectAll();
    QCOMPARE(redone, 3);
    QCOMPARE(text(), edited);
    QVERIFY(w->Modified);
    QVERIFY(w->Save());
    QVERIFY(press("&Undo"));
    QVERIFY(w->Modified);
    QVERIFY(press("&Redo"));
    QVERIFY(!w->Modified);
  }

  // Dock along vector needs one monitor joining two molecules.
  void dockAlongVectorNeedsAMonitorBetweenMolecules() {
    TVEXAScreen* w = TwoMolecules("mol/water.mol", "mol/water.mol");
    TModel& m = w->Model;
    w->Shared->Preferences.ShowGraph = false;
    QAction* dock = w->FindAction("&Calculate", "Dock along &vector");
    m.AddMonitor(1, 2);  // within the first water
    dock->trigger();
    QVERIFY(Host.Messages.back().Text.find("exactly one monitor") != std::string::npos);
    m.ClearMonitors();
    m.AddMonitor(1, 5);
    const TVec3 o = m.Position(1);
    dock->trigger();
    QCOMPARE(Host.Messages.back().Text.rfind("Docking has finished.", 0), 0u);
    QCOMPARE(m.Position(1).X, o.X);  // the first water stays; the second slides towards it
  }

  // "Calculate all charges?" is asked once for the same atoms, whatever the answer, and
  // again when they change.
  void chargesAreOfferedOnceForTheSameAtoms() {
    TVEXAScreen* w = TwoMolecules("mol/water.mol", "mol/water.mol");
    TModel& m = w->Model;
    w->Shared->Preferences.ShowGraph = false;
    m.Autotype = false;
    auto asked = [this] {
      return std::count(Host.Questions.begin(), Host.Questions.end(), std::string("Calculate all charges?"));
    };
    Host.Answers = {TAnswer::Yes, TAnswer::Yes};  // calculate all charges, with autotyping
    Trigger(w, "&Calculate", "&Dock");
    QCOMPARE(asked(), 1);
    QVERIFY(m.Atoms[1].Charge < -0.1);
    Trigger(w, "&Calculate", "&Dock");
    Trigger(w, "&Calculate", "&Intermolecular energy");
    QCOMPARE(asked(), 1);
    AddTestAtom(m, 30, 0, 0, 8);  // new atoms: their charges are not known
    Trigger(w, "&Calculate", "&Intermolecular energy");
    QCOMPARE(asked(), 2);  // answered No, which holds as well
    Trigger(w, "&Calculate", "&Intermolecular energy");
    QCOMPARE(asked(), 2);
  }

  // The intermolecular energy box shows the van der Waals and charge terms beside the sum.
  void intermolecularEnergyShowsItsTerms() {
    TVEXAScreen* w = TwoMolecules("mol/water.mol", "mol/water.mol");
    w->Model.Autotype = false;
    Host.Answers = {TAnswer::Yes, TAnswer::Yes};
    Trigger(w, "&Calculate", "&Intermolecular energy");
    const std::string text = Host.Messages.back().Text;
    double sum = 0, vdw = 0, charge = 0;
    QVERIFY2(std::sscanf(text.c_str(), "%lf %*s van der Waals %lf, charge %lf", &sum, &vdw, &charge) == 3,
             text.c_str());
    QVERIFY(charge != 0);
    QVERIFY2(std::abs(vdw + charge - sum) < 0.002, text.c_str());
  }

  void dockingWindowHalvesItsHistory() {
    TDockWindow window("kcal/mol", 1.0, true);
    for (int k = 1; k <= TDockWindow::HistorySlots; ++k)
      QVERIFY(!window.Report({-1.0 * k, 0, 0, -1.0 * k}, false));
    QCOMPARE(window.Length, 26);
    QCOMPARE(window.Halvings, 1);
    QCOMPARE(window.History[0][0], -1.0);  // every other report kept, the oldest first
    QCOMPARE(window.History[0][1], -3.0);
    QCOMPARE(window.History[0][25], -51.0);
    window.Stop();
    QVERIFY(window.Report({-52, 0, 0, -52}, false));
  }

  void fuseRingsFromTheSelection() {
    TVEXAScreen* w = TwoMolecules("mol/benzene.mmff.mol", "mol/benzene.mmff.mol");
    TModel& m = w->Model;
    m.DeselectAll();
    for (int a : {3, 4}) m.Atoms[a].Flags |= afSelected;
    Click("Fuse rings");
    QCOMPARE(Host.Messages.back().Text, std::string("4 selected atoms required to fuse rings"));
    for (int a : {13, 14}) m.Atoms[a].Flags |= afSelected;
    m.Atoms[13].AtomType = 7;  // the pairs differ in type: the dialog chooses
    QStringList firstPair;
    w->Dialogs.FuseRing = [&](QWidget*, const QStringList& first, const QStringList&, int& a, int& b) {
      firstPair = first;
      a = 1;
      b = 0;
      return true;
    };
    Click("Fuse rings");
    QCOMPARE(firstPair.size(), 2);
    int carbons = 0;
    for (int i = 1; i <= m.AtomCount; ++i) carbons += !IsDeleted(m.Atoms[i].Flags) && m.Atoms[i].Element == 6;
    QCOMPARE(carbons, 10);
    QVERIFY(IsDeleted(m.Atoms[3].Flags) != IsDeleted(m.Atoms[13].Flags));
    w->UndoStep();
    carbons = 0;
    for (int i = 1; i <= m.AtomCount; ++i) carbons += !IsDeleted(m.Atoms[i].Flags) && m.Atoms[i].Element == 6;
    QCOMPARE(carbons, 12);
  }

  void history() {
    QStringList files;
    for (int k = 1; k <= 6; ++k) files.append(Molecule(QString("h%1.mol").arg(k)));
    for (const QString& f : files.mid(0, 3)) F->AddToHistory(f);
    F->AddToHistory(files[0]);  // the same file again moves to the end
    QCOMPARE(HistoryList(), (QStringList{files[1], files[2], files[0]}));
    for (const QString& f : files.mid(3)) F->AddToHistory(f);
    QCOMPARE(HistoryList(), (QStringList{files[2], files[0], files[3], files[4], files[5]}));

    // The list survives a restart, and every window's Reopen shows it.
    F.reset();
    F = std::make_unique<TVEXAFront>(Settings, ShippedFig(), &Host);
    QCOMPARE(HistoryList(), (QStringList{files[2], files[0], files[3], files[4], files[5]}));
    TVEXAScreen* w = F->OpenModelFile(files[1]);
    QVERIFY(w);
    QCOMPARE(w->ReopenFiles(), HistoryList());

    // A recent file that has gone is dropped from the list, also after a restart.
    QFile::remove(files[3]);
    F->OpenRecentFile(files[3]);
    QCOMPARE(HistoryList(), (QStringList{files[2], files[0], files[4], files[5]}));
    F.reset();
    F = std::make_unique<TVEXAFront>(Settings, ShippedFig(), &Host);
    QCOMPARE(HistoryList(), (QStringList{files[2], files[0], files[4], files[5]}));

    // Opening from the list moves the file to the end and opens a window on it.
    F->OpenRecentFile(files[2]);
    QCOMPARE(HistoryList().last(), files[2]);
    QCOMPARE(F->Screens().size(), 1);
  }

  void commandLineFiles() {
    F.reset();
    F = std::make_unique<TVEXAFront>(Settings, ShippedFig(), &Host);
    const QString a = Molecule("cl-a.mol"), b = Molecule("cl-b.mol");
    F->SetCommandLineFiles({a, b, Folder + "missing.mol"});
    F->show();
    QVERIFY(QTest::qWaitForWindowExposed(F.get()));
    QTRY_COMPARE(F->Screens().size(), 2);
    QCOMPARE(F->Screens()[0]->windowTitle(), a);
    QCOMPARE(F->Screens()[1]->windowTitle(), b);
    QCOMPARE(F->Screens()[0]->Model.AtomCount, 8);
    QCOMPARE(Host.Messages.size(), std::size_t(1));  // the missing file is reported
    QVERIFY(F->History().Entries.empty());
  }

  void droppedFile() {
    const QString a = Molecule("dropped.mol");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F.get(), &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(F.get(), &drop);
    QCOMPARE(F->Screens().size(), 1);
    QCOMPARE(F->Screens()[0]->windowTitle(), a);
    QVERIFY(F->History().Entries.empty());
  }

  void importedFilesAreNotOverwritten() {
    const QString path = Folder + "TINY.PDB";
    QFile::remove(path);
    QVERIFY(QFile::copy(QString::fromStdString(TestDataFile("pdb/tiny.pdb")), path));
    TVEXAScreen* w = F->OpenModelFile(path);
    QVERIFY(w);
    QCOMPARE(w->Model.AtomCount, 36);
    QCOMPARE(w->windowTitle(), path);
    QVERIFY(w->IsNew);  // saving asks for a name instead of writing over the PDB file
    TVEXAScreen* mdl = F->OpenModelFile(QString::fromStdString(TestDataFile("mol/ethane.mmff.mol")));
    QVERIFY(mdl && mdl->IsNew);
    TVEXAScreen* own = F->OpenModelFile(Molecule("own.mol"));
    QVERIFY(own && !own->IsNew);
  }

  void saveQuestionOnClose_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("cancel keeps the window") << int(TAnswer::Cancel) << false << false;
    QTest::newRow("no closes without saving") << int(TAnswer::No) << true << false;
    QTest::newRow("yes saves, then closes") << int(TAnswer::Yes) << true << true;
  }

  void saveQuestionOnClose() {
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    const QString path = Molecule("changed.mol");
    TVEXAScreen* w = F->OpenModelFile(path);
    QVERIFY(w);
    w->Model.Atoms[1].X += 1.0;
    w->Modified = true;
    Host.Answers = {TAnswer(answer)};
    F->Area()->activeSubWindow()->close();
    QApplication::processEvents();
    QCOMPARE(Host.Questions.size(), std::size_t(1));
    QTRY_COMPARE(F->Screens().size(), closed ? 0 : 1);
    TMolecule back{ShippedFig()};
    QCOMPARE(LoadMolecule(back, path.toStdString(), Host), 0);
    TMolecule original{ShippedFig()};
    QCOMPARE(LoadMolecule(original, (Folder + "ethane.mol").toStdString(), Host), 0);
    const bool changedOnDisk = std::abs(back.Atoms[1].X - original.Atoms[1].X) > 0.5;
    QCOMPARE(changedOnDisk, saved);
  }

  void addMoleculeKeepsTheFileAndShowsBoth() {
    TVEXAScreen* w = F->OpenModelFile(Molecule("first.mol"));
    QVERIFY(w);
    TModel& m = w->Model;
    const QString title = w->windowTitle();
    m.ZoomBy(6);
    w->Dialogs.FileName = [](QWidget*, const QString&, const QString&, bool) {
      return QString::fromStdString(TestDataFile("mol/caffeine.mmff.mol"));
    };
    w->AddMolecule();
    QCOMPARE(m.AtomCount, 8 + 24);
    QCOMPARE(w->FileName, Folder + "first.mol");
    QCOMPARE(w->windowTitle(), title);
    m.Project();
    for (int i = 1; i <= m.AtomCount; ++i) {
      const TScreenAtom& s = m.ScreenAtoms[static_cast<std::size_t>(i)];
      QVERIFY2(s.SX >= m.Viewport.Left && s.SX < m.Viewport.Right && s.SY >= m.Viewport.Top &&
                   s.SY < m.Viewport.Bottom,
               std::to_string(i).c_str());
    }
  }

  void windowArrangement() {
    for (const char* name : {"w1.mol", "w2.mol", "w3.mol"}) QVERIFY(F->OpenModelFile(Molecule(name)));
    const QList<QMdiSubWindow*> subs = F->Area()->subWindowList();
    Click("&Window/Tile");
    // Side by side: each the full height, a third of the width, without overlap.
    const QSize area = F->Area()->viewport()->size();
    for (int a = 0; a < subs.size(); ++a) {
      QCOMPARE(subs[a]->geometry().top(), 0);
      QCOMPARE(subs[a]->height(), area.height());
      QVERIFY(std::abs(subs[a]->width() - area.width() / 3) <= 1);
      if (a > 0) QCOMPARE(subs[a]->x(), subs[a - 1]->geometry().right() + 1);
      // Each view refitted to its narrower window: every atom inside it.
      TModel& m = qobject_cast<TVEXAScreen*>(subs[a]->widget())->Model;
      QCOMPARE(m.Viewport.Width(), subs[a]->widget()->width());
      m.Project();
      for (int i = 1; i <= m.AtomCount; ++i) {
        const TScreenAtom& s = m.ScreenAtoms[static_cast<std::size_t>(i)];
        QVERIFY(s.SX >= 0 && s.SX < m.Viewport.Width() && s.SY >= 0 && s.SY < m.Viewport.Height());
      }
    }
    subs[0]->showMinimized();
    subs[2]->showMinimized();
    subs[0]->move(200, 10);
    Click("&Window/Arrange Icons");
    const int bottom = F->Area()->viewport()->height();
    QCOMPARE(subs[0]->geometry().bottom() + 1, bottom);
    QCOMPARE(subs[2]->geometry().bottom() + 1, bottom);
    QCOMPARE(subs[0]->x(), 0);
    QCOMPARE(subs[2]->x(), subs[0]->width());
  }

  // The Window menu lists the open windows, the active one checked; choosing one brings
  // it forward.
  void windowMenuListsTheWindows() {
    const QStringList names = {"list-a.mol", "list-b.mol", "list-c.mol"};
    QList<TVEXAScreen*> screens;
    for (const QString& name : names) screens.append(F->OpenModelFile(Molecule(name)));
    for (int chosen : {0, 2, 1}) {
      F->UpdateWindowMenu();
      QCOMPARE(F->WindowListActions.size(), names.size());
      for (int k = 0; k < names.size(); ++k) {
        const QAction* item = F->WindowListActions[k];
        QCOMPARE(item->text(), QString("&%1 %2").arg(k + 1).arg(screens[k]->windowTitle()));
        QVERIFY(item->text().endsWith(names[k]));
        QCOMPARE(item->isChecked(), screens[k] == F->ActiveScreen());
      }
      F->WindowListActions[chosen]->trigger();
      QCOMPARE(F->ActiveScreen(), screens[chosen]);
    }
    QVERIFY(F->WindowMenu->actions().contains(F->WindowListActions[0]));
  }

  // File > Close and its shortcut close the sub-window with the model, as its own close
  // button does: no empty frame is left behind.
  void closeLeavesNoEmptyWindow() {
    TVEXAScreen* w = F->OpenModelFile(Molecule("close-menu.mol"));
    QVERIFY(w);
    w->FindAction("&File", "&Close")->trigger();
    QTRY_COMPARE(F->Area()->subWindowList().size(), 0);
    QCOMPARE(F->windowTitle(), QString("Vexa"));
    w = F->OpenModelFile(Molecule("close-key.mol"));
    F->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(F.get()));
    w->setFocus();
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    QTRY_COMPARE(F->Area()->subWindowList().size(), 0);
  }

  // With a model window open, every shortcut belongs to one action (Qt ignores an
  // ambiguous one).
  void oneActionPerShortcut() {
    QVERIFY(F->OpenModelFile(Molecule("keys.mol")));
    QMap<QString, QString> owner;
    for (QAction* a : F->findChildren<QAction*>()) {
      if (a->shortcutContext() == Qt::WidgetShortcut || a->associatedObjects().isEmpty()) continue;
      for (const QKeySequence& key : a->shortcuts()) {
        const QString k = key.toString();
        QVERIFY2(!owner.contains(k), qPrintable(k + ": \"" + owner[k] + "\" and \"" + a->text() + "\""));
        owner[k] = a->text();
      }
    }
    for (const char* key : {"Ctrl+O", "Ctrl+W", "Ctrl+Q", "Ctrl+S", "Ctrl+Z"})
      QVERIFY2(owner.contains(key), key);
  }

  // Cascade keeps windows large enough to work in, with whole title bars.
  void cascadeKeepsAUsefulSize() {
    for (const char* name : {"c1.mol", "c2.mol", "c3.mol"}) QVERIFY(F->OpenModelFile(Molecule(name)));
    Click("&Window/Tile");
    Click("&Window/Cascade");
    const QSize area = F->Area()->size();
    QPoint last(-1, -1);
    for (QMdiSubWindow* sub : F->Area()->subWindowList(QMdiArea::CreationOrder)) {
      QVERIFY(sub->width() >= area.width() / 2);
      QVERIFY(sub->height() >= area.height() / 2);
      QVERIFY(sub->x() > last.x() && sub->y() > last.y());
      last = sub->pos();
    }
  }

  // The About box names the product version the status bar shows.
  void aboutShowsTheStatusBarsVersion() {
    QString status;
    for (QLabel* label : F->statusBar()->findChildren<QLabel*>())
      if (label->text().startsWith("VEXA ")) status = label->text();
    QCOMPARE(status, QString("VEXA 4.2"));
    QVERIFY(TVEXAFront::AboutText().contains("Version 4.2<"));
  }

  void exitAsksForEveryChangedWindow() {
    TVEXAScreen* a = F->OpenModelFile(Molecule("exit-a.mol"));
    TVEXAScreen* b = F->OpenModelFile(Molecule("exit-b.mol"));
    F->NewMolecule();  // unchanged: no question
    a->Modified = true;
    b->Modified = true;
    Host.Answers = {TAnswer::No, TAnswer::Cancel};
    QVERIFY(!F->close());
    QCOMPARE(Host.Questions.size(), std::size_t(2));
    QVERIFY(F->isVisible());
    QTRY_COMPARE(F->Screens().size(), 2);  // a closed; b was cancelled, so it and the new model stay
    Host.Answers = {TAnswer::No};
    QVERIFY(F->close());
  }
};

QTEST_MAIN(TFrameTest)
#include "frame_qtest.moc"
