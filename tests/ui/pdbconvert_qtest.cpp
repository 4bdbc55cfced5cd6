// The PDB import's options dialog (offscreen): what it shows of a file, the chain pages,
// Shift+click ranges, the output file, and the import through the frame as the
// preference decides, with OK and with Cancel.

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <sstream>

#include "base/textreader.h"
#include "files/settingsstore.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"
#include "ui/mainframe.h"
#include "ui/modelwindow.h"
#include "ui/pdbconvertdlg.h"

namespace {

// The records of a PDB text, line by line.
std::vector<std::string> Records(const std::string& pdb) {
  std::vector<std::string> lines;
  std::istringstream in(pdb);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Columns(const std::string& line, std::size_t col, std::size_t width) {
  return line.size() >= col ? line.substr(col - 1, width) : "";
}

// Facts of a PDB file read straight from its records, to check the dialog against.
struct TPdbFacts {
  std::vector<char> Chains;
  std::vector<int> SeqresCounts, AtomCounts;
  int HetGroups = 0, HetAtoms = 0, HaptenAtoms = 0;
  explicit TPdbFacts(const std::string& pdb) {
    std::vector<std::string> het;
    int chain = 0;
    for (const std::string& l : Records(pdb)) {
      const std::string type = Columns(l, 1, 6);
      if (type == "SEQRES" && (Chains.empty() || Chains.back() != l[11])) {
        Chains.push_back(l[11]);
        SeqresCounts.push_back(std::stoi(Columns(l, 14, 4)));
      }
      if (type == "ATOM  ") {
        if (AtomCounts.size() <= static_cast<std::size_t>(chain)) AtomCounts.push_back(0);
        ++AtomCounts[static_cast<std::size_t>(chain)];
      }
      if (type == "TER   ") ++chain;
      if (type == "HET   " && std::find(het.begin(), het.end(), Columns(l, 8, 3)) == het.end())
        het.push_back(Columns(l, 8, 3));
      if (type == "HETATM" && Columns(l, 18, 3) != "HOH") ++HetAtoms;
      if (type == "HETATM" && Columns(l, 18, 3) == "HEP") ++HaptenAtoms;
    }
    HetGroups = static_cast<int>(het.size());
  }
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Click(TRangeCheckList* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QListWidgetItem* item = list->item(row);
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(item).center());
}

// The rows ticked, from 1, as "3-10" style runs.
QString Ticked(const TRangeCheckList* list) {
  QStringList runs;
  for (const TSegment& s : TickedRuns(list->Ticks())) runs.append(QString("%1-%2").arg(s.First).arg(s.Last));
  return runs.join(' ');
}

QString Segments(const TPdbChain& chain) {
  QStringList s;
  for (const TSegment& g : chain.Segments.Items) s.append(QString("%1-%2").arg(g.First).arg(g.Last));
  return s.join(' ');
}

int HetRow(const TPdbTables& t, const std::string& id) {
  for (std::size_t k = 0; k < t.HetGroups.Count(); ++k)
    if (t.HetGroups.Items[k].Id == id) return static_cast<int>(k);
  return -1;
}

}  // namespace

class TPdbConvertTest : public QObject {
  Q_OBJECT

  TScriptedHost Host;
  std::unique_ptr<TPdbConvertDialog> D;
  TProtin Import;
  std::string Pdb;  // the text of the file scanned

  // Scans a fixture (copied to a folder of its own: the import writes beside it) and
  // fills the dialog from it.
  void Load(const std::string& fixture) {
    Pdb = ReadWholeFile(TestDataFile(fixture));
    Import = TProtin();
    Import.PdbFileName = WriteTempFile(std::filesystem::path(fixture).filename(), Pdb);
    QVERIFY(Import.Scan(Pdb));
    D->Fill(Import);
  }

 private slots:
  void init() {
    Host = TScriptedHost();
    D = std::make_unique<TPdbConvertDialog>(Host);
    D->show();
    QVERIFY(QTest::qWaitForWindowExposed(D.get()));
  }
  void cleanup() { D.reset(); }

  void fillShowsTheFile() {
    Load("pdb/1a0q.pdb");
    const TPdbFacts facts(Pdb);
    QCOMPARE(D->windowTitle(), QString("Convert .PDB format to.MOL format"));
    QCOMPARE(D->efilein->text(), Q(Import.PdbFileName));
    QCOMPARE(D->efileout->text(), QString());  // no model file unless the user names one
    QVERIFY(!D->efileout->placeholderText().isEmpty());
    QCOMPARE(D->estructure->text(), QString("29G11 FAB (LIGHT CHAIN)"));
    QCOMPARE(D->enochains->text(), QString::number(facts.Chains.size()));
    QCOMPARE(D->enohetgs->text(), QString::number(facts.HetGroups));
    QCOMPARE(D->enohetas->text(), QString::number(facts.HetAtoms));

    // The grid: a column a chain, with its identifier, atoms and SEQRES residues.
    QCOMPARE(D->sgchaindetails->rowCount(), 6);
    QCOMPARE(D->sgchaindetails->columnCount(), static_cast<int>(facts.Chains.size()));
    QCOMPARE(D->sgchaindetails->verticalHeaderItem(4)->text(), QString("SS bonds"));
    for (int k = 0; k < D->sgchaindetails->columnCount(); ++k) {
      const auto cell = [&](int row) { return D->sgchaindetails->item(row, k)->text(); };
      const TPdbChain& c = Import.Tables.Chains[static_cast<std::size_t>(k)];
      QCOMPARE(cell(0), QString(QChar(facts.Chains[static_cast<std::size_t>(k)])));
      QCOMPARE(cell(1), QString::number(facts.AtomCounts[static_cast<std::size_t>(k)]));
      QCOMPARE(cell(2), QString::number(facts.SeqresCounts[static_cast<std::size_t>(k)]));
      QCOMPARE(cell(3), QString::number(c.ChainSheets.Count()));
      QCOMPARE(cell(4), QString::number(c.SSBonds.Count()));
      QCOMPARE(cell(5), QString::number(c.Helices.Count()));
    }

    // The first chain's page, nothing chosen yet.
    QCOMPARE(D->tcchains->count(), 2);
    QCOMPARE(D->tcchains->tabText(1), QString("H"));
    QCOMPARE(D->tcchains->currentIndex(), 0);
    QCOMPARE(D->mainpages->currentIndex(), 0);
    const TChainPage* p = D->CurrentPage();
    QVERIFY(!p->cbthischain->isChecked());
    QVERIFY(p->rballatoms->isChecked());
    const TPdbChain& light = Import.Tables.Chains[0];
    QCOMPARE(p->eresidues->text(), QString::number(facts.SeqresCounts[0]));
    QCOMPARE(p->essbonds->text(), QString::number(light.SSBonds.Count()));
    QCOMPARE(p->clbSegments->count(), static_cast<int>(light.AtomResidueIds.Count()));
    QCOMPARE(p->clbSheets->count(), static_cast<int>(light.ChainSheets.Count()));
    QCOMPARE(p->clbSSBonds->item(0)->text(), QString("23 - 88"));
    QCOMPARE(p->clbHelices->item(0)->text(), QString("80 - 82"));
    QCOMPARE(Ticked(p->clbSegments), QString());
    QCOMPARE(D->clbhets->count(), facts.HetGroups);
    QVERIFY(D->clbhets->item(HetRow(Import.Tables, "HEP"))->text().startsWith("HEP      PHENYL"));
  }

  // Which pages show: chains only with SEQRES records, hetero groups only with some.
  void pagesShown_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("chains");
    QTest::addColumn<bool>("hets");
    QTest::newRow("chains and hetero groups") << "pdb/1a0q.pdb" << true << true;
    QTest::newRow("no SEQRES") << "pdb/1a0q-noseqres.pdb" << false << true;
    QTest::newRow("no SEQRES, no hetero group") << "pdb/pept.pdb" << false << false;
    QTest::newRow("SEQRES, no hetero group") << "pdb/1ubq.pdb" << true << false;
  }
  void pagesShown() {
    QFETCH(QString, fixture);
    QFETCH(bool, chains);
    QFETCH(bool, hets);
    Load("pdb/1a0q.pdb");  // a fill before, as the frame's one dialog has had
    Load(fixture.toStdString());
    QCOMPARE(D->mainpages->isTabVisible(0), chains);
    QCOMPARE(D->mainpages->isTabVisible(1), hets);
    QCOMPARE(D->mainpages->isVisible(), chains || hets);
    QCOMPARE(D->tcchains->count(), chains ? Import.Tables.SeqChainCount : 0);
    QCOMPARE(D->sgchaindetails->columnCount(), Import.Tables.SeqChainCount);
    if (hets) QCOMPARE(D->mainpages->currentIndex(), chains ? 0 : 1);
    QVERIFY(D->sgchaindetails->isVisible() && D->okbtn->isVisible() && D->efileout->isVisible());
  }

  // A tab for each chain, each showing that chain; clicking a chain's column in the grid
  // brings its tab forward (also from the hetero-group page) and marks the column.
  void aTabForEachChain() {
    Load("pdb/twochains.pdb");
    QCOMPARE(D->tcchains->count(), 2);
    QVERIFY(D->tcchains->tabBar()->isVisible());
    D->mainpages->setCurrentIndex(1);
    struct TCase {
      int Column;
      QString Id, Sheets, Helices, FirstSheet;
    };
    const TCase cases[] = {
        {1, "B", "2", "2", "1 - 3"}, {0, "A", "3", "1", "1 - 2"}, {1, "B", "2", "2", "1 - 3"}};
    for (const TCase& c : cases) {
      const QTableWidgetItem* cell = D->sgchaindetails->item(3, c.Column);
      QTest::mouseClick(D->sgchaindetails->viewport(), Qt::LeftButton, {},
                        D->sgchaindetails->visualItemRect(cell).center());
      QCOMPARE(D->mainpages->currentIndex(), 0);
      QCOMPARE(D->CurrentChain(), c.Column);
      QCOMPARE(D->tcchains->tabText(c.Column), c.Id);
      QVERIFY(D->CurrentPage()->isVisible());
      QCOMPARE(D->CurrentPage()->esheets->text(), c.Sheets);
      QCOMPARE(D->CurrentPage()->ehelices->text(), c.Helices);
      QCOMPARE(D->CurrentPage()->clbSheets->count(), c.Sheets.toInt());
      QCOMPARE(D->CurrentPage()->clbSheets->item(0)->text(), c.FirstSheet);
      QCOMPARE(D->sgchaindetails->selectedItems().value(0)->column(), c.Column);
    }

    // Each tab's choices are its chain's.
    D->Page(1)->clbHelices->item(1)->setCheckState(Qt::Checked);
    D->Store(Import);
    QCOMPARE(Segments(Import.Tables.Chains[0]), QString());
    QCOMPARE(Segments(Import.Tables.Chains[1]), QString("8-11"));
  }

  // "Structure:" names the first molecule, whole, else the title.
  void structureName_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("name");
    QTest::newRow("molecule over two lines")
        << ReadWholeFile(TestDataFile("pdb/twochains.pdb")).c_str()
        << "DESIGNED PEPTIDE DIMER (CHAIN A AND CHAIN B OF THE TEST ENTRY)";
    QTest::newRow("no molecule: the title")
        << "TITLE     HIV-1 PROTEASE COMPLEXED WITH AN INHIBITOR OF THE HYDROXY-\n"
           "TITLE    2 ETHYLENE CLASS\n"
           "COMPND    HIV-1 PROTEASE COMPLEX WITH VX-478 (4-AMINO-N-(2-SYN,3S)-\n"
           "COMPND   2 4-PHENYLBUTANE)\n"
        << "HIV-1 PROTEASE COMPLEXED WITH AN INHIBITOR OF THE HYDROXY-ETHYLENE CLASS";
    QTest::newRow("neither: the compound") << "COMPND    LYSOZYME\n"
                                              "COMPND   2 (E.C.3.2.1.17)\n"
                                           << "LYSOZYME (E.C.3.2.1.17)";
    QTest::newRow("no header") << ""
                               << "";
  }
  void structureName() {
    QFETCH(QString, header);
    QFETCH(QString, name);
    Import = TProtin();
    QVERIFY(Import.Scan(header.toStdString() + "ATOM      1  CA  GLY A   1       0.000   0.000   0.000\n"));
    D->Fill(Import);
    QCOMPARE(D->estructure->text(), name);
  }

  // Each chain keeps its page's choices while the user goes from tab to tab, and OK
  // stores them all.
  void chainPagesKeepTheirChoices() {
    Load("pdb/1a0q.pdb");
    for (int row : {4, 5, 6, 9}) D->CurrentPage()->clbSegments->item(row)->setCheckState(Qt::Checked);
    QVERIFY(D->CurrentPage()->cbthischain->isChecked());  // ticking a residue includes the chain
    D->tcchains->setCurrentIndex(1);
    QCOMPARE(D->CurrentChain(), 1);
    QCOMPARE(D->CurrentPage()->clbSegments->count(),
             static_cast<int>(Import.Tables.Chains[1].AtomResidueIds.Count()));
    QVERIFY(!D->CurrentPage()->cbthischain->isChecked());
    QCOMPARE(Ticked(D->CurrentPage()->clbSegments), QString());
    D->CurrentPage()->cbthischain->setChecked(true);
    D->CurrentPage()->rbbackbone->setChecked(true);
    D->CurrentPage()->clbSSBonds->item(0)->setCheckState(Qt::Checked);
    D->tcchains->setCurrentIndex(0);
    QVERIFY(D->CurrentPage()->cbthischain->isChecked());
    QVERIFY(D->CurrentPage()->rballatoms->isChecked());
    QCOMPARE(Ticked(D->CurrentPage()->clbSegments), QString("5-7 10-10"));

    // Leaving a page twice stores its segments once.
    D->tcchains->setCurrentIndex(1);
    D->tcchains->setCurrentIndex(0);
    D->Store(Import);
    const TPdbChain& light = Import.Tables.Chains[0];
    const TPdbChain& heavy = Import.Tables.Chains[1];
    QCOMPARE(Segments(light), QString("5-7 10-10"));
    QCOMPARE(light.ChainMode, static_cast<int>(cmAllAtoms));
    QCOMPARE(heavy.ChainMode, static_cast<int>(cmBackbone));
    QCOMPARE(heavy.ResidueTypeSet, 64u);  // cysteines whole
    QCOMPARE(heavy.Segments.Count(), 2u);
    QCOMPARE(Import.OutputName, D->efileout->text().toStdString());

    // Unticking "Include this chain?" and leaving the tab drops the chain.
    D->CurrentPage()->cbthischain->setChecked(false);
    D->tcchains->setCurrentIndex(1);
    D->Store(Import);
    QCOMPARE(Import.Tables.Chains[0].Segments.Count(), 0u);
    QCOMPARE(Import.Tables.Chains[1].Segments.Count(), 2u);
  }

  void shiftClickTicksRanges() {
    Load("pdb/1a0q.pdb");
    TRangeCheckList* list = D->CurrentPage()->clbSegments;
    Click(list, 2);  // item 3
    QCOMPARE(Ticked(list), QString());
    Click(list, 9, Qt::ShiftModifier);
    QCOMPARE(Ticked(list), QString("3-10"));
    Click(list, 0, Qt::ShiftModifier);  // from item 10 back to item 1
    QCOMPARE(Ticked(list), QString("1-10"));
    QVERIFY(D->CurrentPage()->cbthischain->isChecked());
    Click(list, 20);
    Click(list, 14, Qt::ShiftModifier | Qt::ControlModifier);  // Shift alone makes a range
    QCOMPARE(Ticked(list), QString("1-10"));
    Click(list, 17, Qt::ShiftModifier);  // from the last item clicked
    QCOMPARE(Ticked(list), QString("1-10 15-18"));

    // Every list does it; a new chain's lists start afresh.
    Click(D->CurrentPage()->clbSheets, 0);
    Click(D->CurrentPage()->clbSheets, 3, Qt::ShiftModifier);
    QCOMPARE(Ticked(D->CurrentPage()->clbSheets), QString("1-4"));
    D->tcchains->setCurrentIndex(1);
    QCOMPARE(D->CurrentPage()->clbSheets->Anchor, -1);
    Click(D->CurrentPage()->clbSheets, 1, Qt::ShiftModifier);
    QCOMPARE(Ticked(D->CurrentPage()->clbSheets), QString("2-2"));
    D->mainpages->setCurrentIndex(1);
    Click(D->clbhets, 0);
    Click(D->clbhets, 1, Qt::ShiftModifier);
    QCOMPARE(Ticked(D->clbhets), QString("1-2"));
  }

  void okStoresCancelDoesNot() {
    Pdb = ReadWholeFile(TestDataFile("pdb/1a0q.pdb"));
    for (bool ok : {false, true}) {
      Import = TProtin();
      Import.PdbFileName = "1a0q.pdb";
      QVERIFY(Import.Scan(Pdb));
      Import.OutputName = "chosen-before.mol";  // written by nobody: the dialog only names it
      const int hapten = HetRow(Import.Tables, "HEP");
      QTimer::singleShot(0, D.get(), [&] {
        D->CurrentPage()->cbthischain->setChecked(true);
        D->clbhets->item(hapten)->setCheckState(Qt::Checked);
        (ok ? D->okbtn : D->cancelbtn)->click();
      });
      QCOMPARE(D->Run(Import), ok);
      QCOMPARE(Import.Tables.Chains[0].Segments.Count(), ok ? 1u : 0u);
      QCOMPARE(Import.Tables.HetGroups.Items[static_cast<std::size_t>(hapten)].Selected, ok);
      QCOMPARE(Import.Tables.AnyHetSelected, ok);
      QCOMPARE(Import.OutputName, std::string("chosen-before.mol"));
    }
  }

  // The output button: a save dialog that starts beside the PDB file (not in the private
  // folder), refuses read-only files and the PDB file itself, and keeps the old name on
  // Cancel.
  void outputFileButton() {
    Load("pdb/1a0q-noseqres.pdb");
    const QString folder = QFileInfo(Q(Import.PdbFileName)).absolutePath();
    const QString readOnly = folder + "/locked.mol";
    {
      QFile f(readOnly);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup);
    QStringList answers{readOnly, Q(Import.PdbFileName), folder + "/mine.mol", ""};
    QStringList starts;
    D->AskOutputFile = [&](QWidget*, const QString& start) {
      starts.append(start);
      return answers.takeFirst();
    };
    D->SpeedButton1->click();
    QCOMPARE(starts.value(0), folder + "/1a0q-noseqres.mol");
    QCOMPARE(Host.Messages.size(), 2u);
    QVERIFY(Host.Messages[0].Text.find("read-only") != std::string::npos);
    QVERIFY(Host.Messages[1].Text.find("PDB file itself") != std::string::npos);
    QCOMPARE(D->efileout->text(), folder + "/mine.mol");
    D->SpeedButton1->click();  // cancelled
    QCOMPARE(starts.last(), folder + "/mine.mol");
    QCOMPARE(D->efileout->text(), folder + "/mine.mol");
    D->Store(Import);
    QCOMPARE(Import.OutputName, (folder + "/mine.mol").toStdString());
  }
};

// The import through the frame, as the preference says.
class TPdbImportFrameTest : public QObject {
  Q_OBJECT

  TMemorySettings Settings;
  TScriptedHost Host;
  std::unique_ptr<TVEXAFront> F;
  QString Path;  // a copy of 1a0q, with its remarks file beside it
  std::string Pdb;
  std::string Output;  // "Output file is:" when the dialog showed
  int HaptenRow = -1;

  // Answers the frame's dialog once it shows: the light chain, whole, and the hapten.
  void AnswerDialog(bool ok, const QString& chosen = {}) {
    QTimer::singleShot(0, F.get(), [this, ok, chosen] {
      TPdbConvertDialog& d = F->PdbConvertDialog();
      QVERIFY(d.isVisible());
      Output = d.efileout->text().toStdString();
      if (!chosen.isEmpty()) {
        d.AskOutputFile = [chosen](QWidget*, const QString&) { return chosen; };
        d.SpeedButton1->click();
      }
      d.CurrentPage()->cbthischain->setChecked(true);
      d.clbhets->item(HaptenRow)->setCheckState(Qt::Checked);
      (ok ? d.okbtn : d.cancelbtn)->click();
    });
  }

 private slots:
  void initTestCase() {
    Pdb = ReadWholeFile(TestDataFile("pdb/1a0q.pdb"));
    Path = Q(WriteTempFile("1a0q.pdb", Pdb));
    TProtin p;
    QVERIFY(p.Scan(Pdb));
    HaptenRow = HetRow(p.Tables, "HEP");
    QVERIFY(HaptenRow >= 0);
  }
  void init() {
    Settings = TMemorySettings();
    Host = TScriptedHost();
    Output.clear();
    F = std::make_unique<TVEXAFront>(Settings, ShippedFig(), &Host);
    F->show();
    QVERIFY(QTest::qWaitForWindowExposed(F.get()));
  }
  void cleanup() { F.reset(); }

  void preferenceDecides_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("dialog");
    QTest::newRow("import everything") << 1 << false << false;
    QTest::newRow("always the dialog") << 2 << false << true;
    QTest::newRow("ask: Yes, everything") << 3 << true << false;
    QTest::newRow("ask: No, the dialog") << 3 << false << true;
  }
  void preferenceDecides() {
    QFETCH(int, choice);
    QFETCH(bool, answerYes);
    QFETCH(bool, dialog);
    Settings.WriteInteger("Preferences", "Brookhaven files", choice);
    Host.Answers = {answerYes ? TAnswer::Yes : TAnswer::No};
    int shown = 0;
    F->RunPdbDialog = [&](TProtin& import) {
      ++shown;
      import.SelectEverything();
      return true;
    };
    TVEXAScreen* w = F->OpenModelFile(Path);
    QVERIFY(w);
    QCOMPARE(shown, dialog ? 1 : 0);
    QCOMPARE(Host.Questions.size(), choice == 3 ? 1u : 0u);
    const TPdbFacts facts(Pdb);
    QCOMPARE(w->Model.AtomCount, facts.AtomCounts[0] + facts.AtomCounts[1] + facts.HetAtoms);
  }

  void okImportsTheChoice() {
    Settings.WriteInteger("Preferences", "Brookhaven files", 2);
    AnswerDialog(true);
    TVEXAScreen* w = F->OpenModelFile(Path);
    QVERIFY(w);
    const TPdbFacts facts(Pdb);
    QCOMPARE(w->Model.AtomCount, facts.AtomCounts[0] + facts.HaptenAtoms);
    QCOMPARE(w->windowTitle(), Path);
    QVERIFY(w->IsNew);                // saving asks for a name: never over the PDB file
    QCOMPARE(Output, std::string());  // the model came from memory: no file was named
    // 1a0q has a sheet of more strands than the tables hold: a warning says so, no error.
    for (const TRecordedMessage& m : Host.Messages) QVERIFY2(m.Icon == TMsgIcon::Warning, m.Text.c_str());
  }

  void cancelImportsNothing() {
    Settings.WriteInteger("Preferences", "Brookhaven files", 2);
    AnswerDialog(false);
    QVERIFY(!F->OpenModelFile(Path));
    QVERIFY(F->Screens().isEmpty());
    QVERIFY(Host.Messages.empty());
  }

  // File > Add molecule imports a PDB file into the window's model the same way.
  void addMoleculeAsksToo() {
    Settings.WriteInteger("Preferences", "Brookhaven files", 2);
    TVEXAScreen* w = F->NewModelWindow("New Model");
    w->Dialogs.FileName = [this](QWidget*, const QString&, const QString&, bool) { return Path; };
    int shown = 0;
    w->Dialogs.PdbOptions = [&](QWidget*, THost&, TProtin& import) {
      ++shown;
      import.SelectAllChains();  // the chains, no hetero group
      return shown == 1;         // then Cancel
    };
    w->AddMolecule();
    const TPdbFacts facts(Pdb);
    QCOMPARE(shown, 1);
    QCOMPARE(w->Model.AtomCount, facts.AtomCounts[0] + facts.AtomCounts[1]);
    w->AddMolecule();
    QCOMPARE(shown, 2);
    QCOMPARE(w->Model.AtomCount, facts.AtomCounts[0] + facts.AtomCounts[1]);
    QVERIFY(Host.Messages.size() <= 1);  // at most the warning about the sheet
  }

  // A model file of the user's choosing: written, opened as that file's model.
  void chosenOutputBecomesTheModelFile() {
    Settings.WriteInteger("Preferences", "Brookhaven files", 2);
    const QString chosen = QFileInfo(Path).absolutePath() + "/light-chain.mol";
    AnswerDialog(true, chosen);
    TVEXAScreen* w = F->OpenModelFile(Path);
    QVERIFY(w);
    QCOMPARE(w->FileName, chosen);
    QCOMPARE(w->windowTitle(), chosen);
    QVERIFY(!w->IsNew);
    QVERIFY(QFileInfo(chosen).size() > 0);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int status = 0;
  {
    TPdbConvertTest dialog;
    status |= QTest::qExec(&dialog, argc, argv);
  }
  {
    TPdbImportFrameTest frame;
    status |= QTest::qExec(&frame, argc, argv);
  }
  return status;
}

#include "pdbconvert_qtest.moc"
