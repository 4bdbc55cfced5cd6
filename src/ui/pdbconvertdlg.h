#pragma once
// The PDB import's options dialog, "Convert .PDB format to.MOL format": after the scan it
// shows what the file holds, chain by chain, and lets the user choose the residues of
// each chain (by segments, sheets, SS bonds and helices), the hetero groups and the
// output file. It converts nothing itself: OK stores the choices in the import's tables
// (files/pdbchoices.h says how). The frame keeps one for the program's run; each import
// fills it anew.

#include <QDialog>
#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

#include "files/pdbchoices.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class THost;

// A check list where Shift+click ticks every item from the one clicked last to the one
// clicked now, in either direction.
class TRangeCheckList : public QListWidget {
  Q_OBJECT
 public:
  using QListWidget::QListWidget;
  // The items, none ticked; the range starts afresh.
  void SetItems(const std::vector<std::string>& captions);
  std::vector<bool> Ticks() const;
  void SetTicks(const std::vector<bool>& ticks);
  int Anchor = -1;  // the row clicked last; -1 none yet (a Shift+click then ticks its own item)

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// One chain's tab: its counts and lists. The tab keeps what the user chose on it while
// the dialog is open.
class TChainPage : public QWidget {
  Q_OBJECT
 public:
  TChainPage(const TPdbChain& chain, const TChainChoices& initial, QWidget* parent);
  TChainChoices Choices() const;

  QCheckBox* cbthischain;
  QRadioButton *rbbackbone, *rballatoms;
  QLineEdit *eresidues, *esheets, *essbonds, *ehelices;
  TRangeCheckList *clbSegments, *clbSheets, *clbSSBonds, *clbHelices;
};

class TPdbConvertDialog : public QDialog {
  Q_OBJECT
 public:
  // host shows the dialog's messages.
  explicit TPdbConvertDialog(THost& host, QWidget* parent = nullptr);

  // Fills the dialog from a scanned import, shows it modally and, on OK, stores the
  // choices in import (Store); false on Cancel.
  bool Run(TProtin& import);
  // The steps of Run. Fill shows the file names, counts and tables of import and a tab
  // for each chain, the first one current; Store puts every chain's choices, the ticked
  // hetero groups and the output file into import.
  void Fill(const TProtin& import);
  void Store(TProtin& import);
  // The choices of each chain's tab as they stand.
  std::vector<TChainChoices> Choices() const;
  int CurrentChain() const;  // 0-based; -1 without chains
  // The tab of chain k (0-based), and the current one; null without chains.
  TChainPage* Page(int k) const;
  TChainPage* CurrentPage() const { return Page(CurrentChain()); }

  // "Output file is:" is chosen through this: a save dialog starting from start unless a
  // test replaces it; "" when the user cancels.
  std::function<QString(QWidget* parent, const QString& start)> AskOutputFile;
  // Opens the save dialog for the output file; a read-only file or the PDB file itself is
  // refused with a message, and the dialog opens again.
  void ChooseOutputFile();

  // The controls.
  QLineEdit *efilein, *efileout, *estructure, *enochains, *enohetgs, *enohetas;
  QToolButton* SpeedButton1;     // chooses the output file
  QTableWidget* sgchaindetails;  // a column a chain; clicking one shows its tab
  QTabWidget* mainpages;
  QTabWidget* tcchains;  // a TChainPage a chain
  TRangeCheckList* clbhets;
  QPushButton *okbtn, *cancelbtn;

 private:
  void FillGrid();
  void FillChainTabs();
  void ShowChain(int index);  // the chain's tab, and its column marked in the grid

  THost& Host;
  TPdbTables Tables;      // the scanned tables the pages show
  std::string InputFile;  // the PDB file
  QWidget* ChainsTab = nullptr;
  QWidget* HetsTab = nullptr;
};

// Shows a new dialog over a scanned import (see TPdbConvertDialog::Run).
bool RunPdbConvertDialog(QWidget* parent, THost& host, TProtin& import);
