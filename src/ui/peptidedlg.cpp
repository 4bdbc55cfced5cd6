/*
 * Builds two modal dialogs around residue codes, and the captions and icons that residue lists
 * use. The sequence dialog fills its fields from the caller's request, checks the typed letters
 * when OK is pressed, and writes the request back after acceptance, so Cancel leaves it as it was.
 * The residue dialog turns the chosen row back into a code. ResidueCaption reads a global flag at
 * each call, so captions already on screen must be set again when the flag changes.
 */
#include "ui/peptidedlg.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

#include "edit/peptide.h"
#include "ui/dialogparts.h"

bool AskPeptideSequence(QWidget* parent, TPeptideRequest& request) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Peptide from sequence");
  auto* form = new QFormLayout(&dialog);
  auto* sequence = new QLineEdit(request.Sequence, &dialog);
  sequence->setObjectName("sequence");
  sequence->setPlaceholderText("e.g. ACDEFGHIKLMNPQRSTVWY");
  form->addRow("Sequence (one-letter codes):", sequence);
  auto* structure = new QComboBox(&dialog);
  for (const TStructureType& type : PredefinedStructures())
    structure->addItem(QString::fromStdString(type.Caption));
  structure->addItem("Other");
  form->addRow("Structure:", structure);
  auto angle = [&dialog](float value) {
    auto* box = new QDoubleSpinBox(&dialog);
    box->setRange(-360, 360);
    box->setDecimals(1);
    box->setSuffix(" degrees");
    box->setValue(value);
    return box;
  };
  auto* phi = angle(request.Phi);
  auto* psi = angle(request.Psi);
  form->addRow("Phi angle:", phi);
  form->addRow("Psi angle:", psi);
  // The structure shown is the one whose angles the request holds; choosing one fills in
  // its angles.
  const int other = structure->count() - 1;
  // Other stands unless a type matches exactly. Exact comparison works for angles of at most one
  // decimal, which survive the spin boxes: -57 goes in and comes back as -57.
  structure->setCurrentIndex(other);
  for (int k = 0; k < other; ++k) {
    const TStructureType& type = PredefinedStructures()[static_cast<std::size_t>(k)];
    if (type.Phi == request.Phi && type.Psi == request.Psi) structure->setCurrentIndex(k);
  }
  // The activated signal comes from the user's choice alone, so the setCurrentIndex calls do not
  // trigger it and the request's angles are not overwritten.
  QObject::connect(structure, &QComboBox::activated, &dialog, [=](int k) {
    if (k == other) return;
    const TStructureType& type = PredefinedStructures()[static_cast<std::size_t>(k)];
    phi->setValue(type.Phi);
    psi->setValue(type.Psi);
    structure->setCurrentIndex(k);
  });
  // A sequence that cannot be built keeps the dialog open, saying what is wrong with it.
  auto* problem = new QLabel(&dialog);
  problem->setObjectName("sequenceProblem");
  problem->setStyleSheet("color: #c62828");
  problem->hide();
  form->addRow(problem);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, sequence, problem] {
    const QString text = sequence->text();
    // Spaces are allowed between letters. The 0x7f test must come before the cast, which keeps
    // just the low byte: U+0141 would become 0x41, the letter A, and pass.
    const auto bad = std::find_if(text.begin(), text.end(), [](QChar c) {
      return c != ' ' && (c.unicode() > 0x7f || ResidueCodeOfLetter(static_cast<char>(c.unicode())) == 0);
    });
    if (bad == text.end() && !text.trimmed().isEmpty()) {
      dialog.accept();
      return;
    }
    if (bad == text.end()) {
      problem->setText("Type the residues in one-letter codes.");
    } else {
      // A bad character at index 2 is reported as character 3, while the selection takes the index
      // itself, so that typing replaces that character.
      const int at = static_cast<int>(bad - text.begin());
      problem->setText(QString("\"%1\" (character %2) is not the one-letter code of an amino acid.")
                           .arg(*bad)
                           .arg(at + 1));
      sequence->setSelection(at, 1);
    }
    problem->show();
    sequence->setFocus();
  });
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The text is kept as typed, so the request can contain spaces.
  request.Sequence = sequence->text();
  request.Phi = float(phi->value());
  request.Psi = float(psi->value());
  return true;
}

bool ShowOneLetterCodes = false;

QString ResidueCaption(int code) {
  const TResidueKind& kind = ResidueKind(code);
  return ShowOneLetterCodes ? QString(QChar(kind.One)) : QString(kind.Three);
}

// The letter sets do not overlap, so the order of the tests does not matter, and a letter in none
// of them, such as A, keeps the first colour. The disc ignores ShowOneLetterCodes.
QIcon ResidueIcon(int code) {
  const char letter = ResidueKind(code).One;
  QColor colour(0x78, 0x90, 0x9c);  // non-polar
  if (QString("DE").contains(letter)) colour = QColor(0xe5, 0x39, 0x35);
  if (QString("KRH").contains(letter)) colour = QColor(0x1e, 0x88, 0xe5);
  if (QString("STNQYCW").contains(letter)) colour = QColor(0x43, 0xa0, 0x47);
  if (QString("GP").contains(letter)) colour = QColor(0xfb, 0x8c, 0x00);
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(2, 2, 28, 28);
  p.setPen(Qt::white);
  QFont font = p.font();
  font.setPixelSize(18);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString(QChar(letter)));
  p.end();
  return QIcon(pixmap);
}

bool AskResidueType(QWidget* parent, int& code) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Select residue type");
  dialog.setMinimumWidth(300);
  auto* layout = new QVBoxLayout(&dialog);
  auto* acids = new QListWidget(&dialog);
  layout->addWidget(acids);
  for (int k = 1; k <= ResidueKinds; ++k)
    acids->addItem(new QListWidgetItem(ResidueIcon(k), ResidueCaption(k)));
  // Code k sits in row k - 1: code 3 selects row 2, and row 2 gives 3 again on OK. A code out of
  // range starts on the first row.
  acids->setCurrentRow(code >= 1 && code <= ResidueKinds ? code - 1 : 0);
  enum { Three, One };
  QButtonGroup* codes =
      RadioBox(dialog, layout, "Display residue codes as",
               {{"Single character", One}, {"Three character", Three}}, ShowOneLetterCodes ? One : Three);
  // The flag changes at the click, not at OK, so the new style holds even after Cancel. The texts
  // are replaced in place, which keeps the icons and the current row.
  QObject::connect(codes, &QButtonGroup::idClicked, &dialog, [=](int id) {
    ShowOneLetterCodes = id == One;
    for (int k = 1; k <= ResidueKinds; ++k) acids->item(k - 1)->setText(ResidueCaption(k));
  });
  AddOkCancel(dialog, layout);
  QObject::connect(acids, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  if (dialog.exec() != QDialog::Accepted || acids->currentRow() < 0) return false;
  code = acids->currentRow() + 1;
  return true;
}
