/*
 * Shows a scanned PDB import in a modal dialog and writes the user's choices back to it. Run fills
 * the controls, waits for the user and stores on OK, so Cancel leaves the import as it was.
 * Filling copies the scanned tables and builds a grid column and a tab for each chain; the row
 * number in a list, the tab number and the chain's index in the tables must agree, because storing
 * matches them by position alone. The grid and the tabs follow each other through signals, which
 * are blocked while the tabs are rebuilt.
 */
#include "ui/pdbconvertdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include <fmt/core.h>

#include "base/host.h"
#include "base/textreader.h"

// ---------------------------------------------------------------------------------------
// The check lists

void TRangeCheckList::SetItems(const std::vector<std::string>& captions) {
  // Filling a list is not a user's tick, so itemChanged stays silent; a listener such as the chain
  // page would otherwise react to it.
  const QSignalBlocker quiet(this);
  clear();
  for (const std::string& caption : captions) {
    auto* item = new QListWidgetItem(QString::fromStdString(caption), this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // The old anchor would point at a row of the previous contents.
  Anchor = -1;
}

// One flag for each row, in the order of the captions given to SetItems, so flag k speaks for
// caption k. An empty list gives an empty vector.
std::vector<bool> TRangeCheckList::Ticks() const {
  std::vector<bool> ticks(static_cast<std::size_t>(count()));
  for (int k = 0; k < count(); ++k) ticks[static_cast<std::size_t>(k)] = item(k)->checkState() == Qt::Checked;
  return ticks;
}

// The vector need not match the list's length: rows past its end are unticked and extra flags are
// ignored. With three rows and the flags {true}, row 0 is ticked and rows 1 and 2 are cleared.
// Signals are blocked as in SetItems.
void TRangeCheckList::SetTicks(const std::vector<bool>& ticks) {
  const QSignalBlocker quiet(this);
  for (int k = 0; k < count(); ++k) {
    const bool on = static_cast<std::size_t>(k) < ticks.size() && ticks[static_cast<std::size_t>(k)];
    item(k)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

void TRangeCheckList::mouseReleaseEvent(QMouseEvent* event) {
  // The base class goes first because it handles a click on the check box itself. A Shift+click
  // that has just unticked its own box is then ticked again by the range below.
  QListWidget::mouseReleaseEvent(event);
  const int current = currentRow();
  // Without a current row there is no end for a range, and the anchor keeps its value.
  if (current < 0) return;
  // The test is for Shift alone; with Ctrl held as well, the click only moves the anchor.
  if (event->modifiers() == Qt::ShiftModifier) {
    const int anchor = Anchor >= 0 && Anchor < count() ? Anchor : current;
    // The range runs from the smaller row to the larger, both included: anchor 5 and a click on
    // row 2 tick rows 2 to 5. Rows are only ticked here, never cleared. Signals are left on, so
    // the range reaches itemChanged listeners like single ticks do.
    for (int k = std::min(anchor, current); k <= std::max(anchor, current); ++k)
      item(k)->setCheckState(Qt::Checked);
  }
  // Plain clicks and Shift+clicks both move the anchor, so a second Shift+click extends from the
  // end of the first range.
  Anchor = current;
}

// ---------------------------------------------------------------------------------------
// Helpers of the tabs

namespace {

// A width of 0 leaves the field free to stretch; a positive one caps it in pixels.
QLineEdit* ReadOnlyField(QWidget* parent, int width = 0) {
  auto* field = new QLineEdit(parent);
  field->setReadOnly(true);
  if (width > 0) field->setMaximumWidth(width);
  return field;
}

// A titled box holding a check list.
TRangeCheckList* ListBox(QWidget* parent, QGridLayout* grid, const char* title, int column) {
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  auto* list = new TRangeCheckList(box);
  layout->addWidget(list);
  grid->addWidget(box, 0, column);
  return list;
}

QString Number(std::size_t n) { return QString::number(n); }

// Returns an empty string on cancel, which ChooseOutputFile takes as the sign to stop asking.
QString SaveOutputFile(QWidget* parent, const QString& start) {
  QFileDialog dialog(parent, "Output file", start, "MOL files (*.mol *.MOL);;FRG files (*.frg *.FRG)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before overwriting
  // A name typed without an extension gets this one.
  dialog.setDefaultSuffix("mol");
  if (!start.isEmpty()) dialog.selectFile(start);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// A chain's tab

TChainPage::TChainPage(const TPdbChain& chain, const TChainChoices& initial, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* choices = new QHBoxLayout;
  cbthischain = new QCheckBox("Include this chain?", this);
  // Radio buttons with the same parent exclude each other, so these two need no button group, and
  // Choices has to ask only one of them.
  rbbackbone = new QRadioButton("Backbone only", this);
  rballatoms = new QRadioButton("All atoms in selected residues", this);
  choices->addWidget(cbthischain);
  choices->addSpacing(24);
  choices->addWidget(rbbackbone);
  choices->addWidget(rballatoms);
  choices->addStretch(1);
  layout->addLayout(choices);

  auto* counts = new QHBoxLayout;
  eresidues = ReadOnlyField(this, 60);
  esheets = ReadOnlyField(this, 60);
  essbonds = ReadOnlyField(this, 60);
  ehelices = ReadOnlyField(this, 60);
  const std::pair<const char*, QLineEdit*> fields[] = {
      {"No. of residues:", eresidues}, {"sheets:", esheets}, {"SS bonds", essbonds}, {"helices:", ehelices}};
  for (const auto& [caption, field] : fields) {
    counts->addWidget(new QLabel(caption, this));
    counts->addWidget(field);
  }
  counts->addStretch(1);
  layout->addLayout(counts);

  auto* lists = new QGridLayout;
  clbSegments = ListBox(this, lists, "Select segments", 0);
  clbSheets = ListBox(this, lists, "Select sheets", 1);
  clbSSBonds = ListBox(this, lists, "Select SS bonds", 2);
  clbHelices = ListBox(this, lists, "Select helices", 3);
  // The stretch factors are 3, 2, 2 and 2, which gives the segments 3 of every 9 parts of the
  // spare width.
  for (int column = 0; column < 4; ++column) lists->setColumnStretch(column, column == 0 ? 3 : 2);
  layout->addLayout(lists, 1);
  auto* hint = new QLabel(
      "Shift+click ticks every item from the one clicked before. An included chain with nothing ticked "
      "comes in whole.",
      this);
  hint->setWordWrap(true);
  layout->addWidget(hint);

  cbthischain->setChecked(initial.Include);
  (initial.Mode == cmBackbone ? rbbackbone : rballatoms)->setChecked(true);
  eresidues->setText(Number(chain.SeqResidues.Count()));
  esheets->setText(Number(chain.ChainSheets.Count()));
  essbonds->setText(Number(chain.SSBonds.Count()));
  ehelices->setText(Number(chain.Helices.Count()));
  // The captions go in before the ticks, since SetItems leaves its items unticked and would wipe
  // ticks set earlier.
  clbSegments->SetItems(SegmentCaptions(chain));
  clbSheets->SetItems(SheetCaptions(chain));
  clbSSBonds->SetItems(SSBondCaptions(chain));
  clbHelices->SetItems(HelixCaptions(chain));
  clbSegments->SetTicks(initial.Segments);
  clbSheets->SetTicks(initial.Sheets);
  clbSSBonds->SetTicks(initial.SSBonds);
  clbHelices->SetTicks(initial.Helices);

  // Ticking a part of a chain includes the chain.
  for (TRangeCheckList* list : {clbSegments, clbSheets, clbSSBonds, clbHelices})
    connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
      // This works one way: clearing the last tick does not take the chain out again. The
      // connection is made after the initial ticks are set, so initial.Include stands as given
      // even when some parts start ticked.
      if (item->checkState() == Qt::Checked) cbthischain->setChecked(true);
    });
}

// Reads the controls afresh at each call. The four tick vectors are as long as their lists and in
// caption order; ticks are returned even when the chain is not included.
TChainChoices TChainPage::Choices() const {
  TChainChoices c;
  c.Include = cbthischain->isChecked();
  c.Mode = rbbackbone->isChecked() ? cmBackbone : cmAllAtoms;
  c.Segments = clbSegments->Ticks();
  c.Sheets = clbSheets->Ticks();
  c.SSBonds = clbSSBonds->Ticks();
  c.Helices = clbHelices->Ticks();
  return c;
}

// ---------------------------------------------------------------------------------------
// The dialog

TPdbConvertDialog::TPdbConvertDialog(THost& host, QWidget* parent)
    : QDialog(parent), AskOutputFile(SaveOutputFile), Host(host) {
  setWindowTitle("Convert .PDB format to.MOL format");
  auto* layout = new QVBoxLayout(this);

  auto* top = new QGridLayout;
  efilein = ReadOnlyField(this);
  efileout = ReadOnlyField(this);
  efileout->setPlaceholderText("none: the model opens in a window (choose a file to keep a copy)");
  estructure = ReadOnlyField(this);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  SpeedButton1->setToolTip("Choose the model file to write");
  top->addWidget(new QLabel("Input file is:", this), 0, 0);
  top->addWidget(efilein, 0, 1, 1, 6);
  top->addWidget(new QLabel("Output file is:", this), 1, 0);
  top->addWidget(efileout, 1, 1, 1, 5);
  top->addWidget(SpeedButton1, 1, 6);
  top->addWidget(new QLabel("Structure:", this), 2, 0);
  top->addWidget(estructure, 2, 1, 1, 6);
  enochains = ReadOnlyField(this, 60);
  enohetgs = ReadOnlyField(this, 60);
  enohetas = ReadOnlyField(this, 60);
  top->addWidget(new QLabel("No. of chains:", this), 3, 0);
  top->addWidget(enochains, 3, 1);
  top->addWidget(new QLabel("No. of types of heterogen:", this), 3, 2);
  top->addWidget(enohetgs, 3, 3);
  top->addWidget(new QLabel("No. of heteroatoms:", this), 3, 4);
  top->addWidget(enohetas, 3, 5);
  // Column 6 takes the spare width, so the narrow count fields stay together on the left while the
  // file names, which span into it or beside it, grow with the dialog.
  top->setColumnStretch(6, 1);
  layout->addLayout(top);
  connect(SpeedButton1, &QToolButton::clicked, this, &TPdbConvertDialog::ChooseOutputFile);

  // The chains at a glance: one column a chain, the row titles in the header. The column
  // of the chain whose tab shows is selected; clicking a column shows its chain.
  sgchaindetails = new QTableWidget(6, 0, this);
  // FillGrid writes its cells in this same order, and the 6 rows here must match its loop.
  sgchaindetails->setVerticalHeaderLabels({"Chain", "Atoms", "Residues", "Sheets", "SS bonds", "Helices"});
  sgchaindetails->horizontalHeader()->hide();
  sgchaindetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgchaindetails->setSelectionMode(QAbstractItemView::SingleSelection);
  sgchaindetails->setSelectionBehavior(QAbstractItemView::SelectColumns);
  sgchaindetails->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // With both scroll bars off, the table has to be as large as its contents; the size adjust
  // policy and the fixed vertical size policy below see to that.
  sgchaindetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgchaindetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgchaindetails->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  sgchaindetails->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  layout->addWidget(sgchaindetails, 0, Qt::AlignLeft);
  connect(sgchaindetails, &QTableWidget::cellClicked, this, [this](int, int column) { ShowChain(column); });

  mainpages = new QTabWidget(this);
  ChainsTab = new QWidget(mainpages);
  auto* chainsLayout = new QVBoxLayout(ChainsTab);
  tcchains = new QTabWidget(ChainsTab);
  chainsLayout->addWidget(tcchains);
  // A click on a grid column reaches ShowChain, which changes the tab, which selects the column
  // here. It ends there, as selecting a column raises no cellClicked. The index is -1 when the
  // last tab goes.
  connect(tcchains, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0) sgchaindetails->selectColumn(index);
  });
  mainpages->addTab(ChainsTab, "Chains");
  HetsTab = new QWidget(mainpages);
  auto* hetsLayout = new QVBoxLayout(HetsTab);
  clbhets = new TRangeCheckList(HetsTab);
  hetsLayout->addWidget(new QLabel("Tick the hetero groups (ligands, ions, water) to take:", HetsTab));
  hetsLayout->addWidget(clbhets);
  mainpages->addTab(HetsTab, "Heterogens");
  layout->addWidget(mainpages, 1);

  auto* buttons = new QDialogButtonBox(this);
  okbtn = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  cancelbtn = buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  okbtn->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(760, 720);
}

// The import passed here must keep its chains in place until Store, which writes to them by index.
bool TPdbConvertDialog::Run(TProtin& import) {
  Fill(import);
  if (exec() != QDialog::Accepted) return false;
  Store(import);
  return true;
}

void TPdbConvertDialog::Fill(const TProtin& import) {
  // The dialog works on its own copy of the tables; Store later writes to the import's tables, not
  // to this copy.
  Tables = import.Tables;
  InputFile = import.PdbFileName;
  efilein->setText(QString::fromStdString(import.PdbFileName));
  efileout->setText(QString::fromStdString(import.OutputName));
  estructure->setText(QString::fromStdString(Tables.StructureName));
  // A name longer than the field shows its beginning instead of its end.
  estructure->setCursorPosition(0);
  enochains->setText(QString::number(Tables.SeqChainCount));
  enohetgs->setText(Number(Tables.HetGroups.Count()));
  enohetas->setText(QString::number(Tables.HetAtomCount));
  FillGrid();
  FillChainTabs();

  const bool chains = tcchains->count() > 0;
  mainpages->setTabVisible(mainpages->indexOf(ChainsTab), chains);
  if (chains) {
    ShowChain(0);
    // FillChainTabs blocks the tab widget's signals, and its first tab becomes current by being
    // added. Setting index 0 again then changes nothing and emits nothing, so the column has to be
    // selected by hand.
    sgchaindetails->selectColumn(0);  // the tab may have been current already
  }
  clbhets->SetItems(HetCaptions(Tables));
  const bool hets = Tables.HetGroups.Count() > 0;
  mainpages->setTabVisible(mainpages->indexOf(HetsTab), hets);
  // With no chains but, say, three hetero groups, the chains tab is hidden and the heterogens page
  // must be brought forward.
  if (!chains && hets) mainpages->setCurrentWidget(HetsTab);
  // With neither chains nor hetero groups there is no page left to show, so the whole tab widget
  // goes.
  mainpages->setVisible(chains || hets);
}

void TPdbConvertDialog::FillGrid() {
  // The count is capped at MaxPdbChains because it indexes Tables.Chains. FillChainTabs applies
  // the same cap, which keeps column k and tab k on the same chain.
  const int chains = std::min(Tables.SeqChainCount, MaxPdbChains);
  sgchaindetails->clearSelection();
  sgchaindetails->setColumnCount(chains);
  for (int k = 0; k < chains; ++k) {
    const TPdbChain& c = Tables.Chains[k];
    const QString cells[] = {QString(QChar(c.ChainId)),     QString::number(c.ChainAtomCount),
                             Number(c.SeqResidues.Count()), Number(c.ChainSheets.Count()),
                             Number(c.SSBonds.Count()),     Number(c.Helices.Count())};
    for (int row = 0; row < 6; ++row) {
      auto* cell = new QTableWidgetItem(cells[row]);
      cell->setTextAlignment(Qt::AlignCenter);
      // The table takes ownership of the cell and deletes the one it replaces, so refilling the
      // grid for the next file leaks nothing.
      sgchaindetails->setItem(row, k, cell);
    }
  }
  // This comes last because the widths, and with them the table's own size, depend on the new
  // texts.
  sgchaindetails->resizeColumnsToContents();
}

void TPdbConvertDialog::FillChainTabs() {
  // The dialog is reused from import to import: the last file's tabs go first.
  const QSignalBlocker quiet(tcchains);
  while (tcchains->count() > 0) {
    // removeTab only detaches the page and does not destroy it, hence the explicit delete; the
    // pointer has to be fetched before the tab is gone.
    QWidget* page = tcchains->widget(0);
    tcchains->removeTab(0);
    delete page;
  }
  for (int k = 0; k < std::min(Tables.SeqChainCount, MaxPdbChains); ++k) {
    const TPdbChain& chain = Tables.Chains[k];
    // Tabs are added in chain order with none skipped, so tab k is chain k. Choices and Store rely
    // on it.
    tcchains->addTab(new TChainPage(chain, InitialChoices(chain), tcchains), QString(QChar(chain.ChainId)));
  }
}

void TPdbConvertDialog::ShowChain(int index) {
  // Lets callers pass a column number unchecked, even when there are no tabs.
  if (index < 0 || index >= tcchains->count()) return;
  mainpages->setCurrentWidget(ChainsTab);
  tcchains->setCurrentIndex(index);
}

int TPdbConvertDialog::CurrentChain() const { return tcchains->currentIndex(); }

// An index outside the tabs, including the -1 of CurrentChain, gives a null widget, and the cast
// passes the null on.
TChainPage* TPdbConvertDialog::Page(int k) const { return qobject_cast<TChainPage*>(tcchains->widget(k)); }

std::vector<TChainChoices> TPdbConvertDialog::Choices() const {
  std::vector<TChainChoices> choices;
  for (int k = 0; k < tcchains->count(); ++k) choices.push_back(Page(k)->Choices());
  return choices;
}

// Expects the import that Fill last read: choices[k] goes to Chains[k], and hetero tick k to group
// k, with no comparison of chain letters or names.
void TPdbConvertDialog::Store(TProtin& import) {
  int dropped = 0;
  const std::vector<TChainChoices> choices = Choices();
  for (std::size_t k = 0; k < choices.size(); ++k)
    dropped += StoreChainChoices(import.Tables.Chains[k], choices[k]);
  StoreHetChoices(import.Tables, clbhets->Ticks());
  import.OutputName = efileout->text().toStdString();
  // The counts of all chains are added up for one message: 2 ranges over in one chain and 1 in
  // another report 3. The choices are already stored by then, so the message does not hold them
  // back.
  if (dropped > 0)
    Host.ShowMessage("PDB import",
                     fmt::format("A chain keeps at most {} ranges of residues: {} range(s) were left out.",
                                 MaxSegments, dropped),
                     TMsgIcon::Warning);
}

void TPdbConvertDialog::ChooseOutputFile() {
  // A first name starts beside the PDB file.
  QString start = efileout->text();
  // A file chosen earlier is offered again. Otherwise only the last extension is replaced:
  // "model.v2.pdb" suggests "model.v2.mol" in the same folder.
  if (start.isEmpty()) {
    const QFileInfo pdb(QString::fromStdString(InputFile));
    start = pdb.absoluteDir().filePath(pdb.completeBaseName() + ".mol");
  }
  // Repeats until a name is accepted or the user cancels. The field changes only on acceptance, so
  // a cancel keeps the earlier choice, even after a refusal.
  for (;;) {
    const QString name = AskOutputFile(this, start);
    if (name.isEmpty()) return;
    const QFileInfo info(name);
    // Read-only for this user, or for everyone (which the administrator could still write).
    const bool readOnly =
        info.exists() &&
        (!info.isWritable() ||
         !(info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));
    // Canonical paths resolve links and relative parts, so the PDB file is recognised under
    // another spelling. The path of a missing file is empty, and the exists test keeps two empty
    // paths from counting as equal.
    const bool isInput =
        info.exists() &&
        info.canonicalFilePath() == QFileInfo(QString::fromStdString(InputFile)).canonicalFilePath();
    if (!readOnly && !isInput) {
      efileout->setText(name);
      return;
    }
    // A name that fails both tests gets the message about the PDB file.
    Host.ShowMessage("Output file",
                     isInput ? fmt::format("{} is the PDB file itself: choose a new name for the model file.",
                                           name.toStdString())
                             : fmt::format("{} is read-only: choose another file.", name.toStdString()),
                     TMsgIcon::Warning);
    // The save dialog reopens on the refused name, ready to be edited.
    start = name;
  }
}

// The dialog lives for this one call, so no tab, tick or file name carries over to the next.
bool RunPdbConvertDialog(QWidget* parent, THost& host, TProtin& import) {
  TPdbConvertDialog dialog(host, parent);
  return dialog.Run(import);
}
