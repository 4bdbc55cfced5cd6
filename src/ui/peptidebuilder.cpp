/*
 * Lets the user assemble a peptide as a tree of three levels: a fixed root, structures below it,
 * and residues below each structure. Buttons, double clicks and drops all end in a few methods
 * that create or move nodes, and Chain reads the tree from top to bottom as the result. A node
 * carries its angles or its residue code as item data, and its caption is display only. The
 * structure list mirrors Types row by row and the residue list holds code n in row n - 1, so items
 * must be added to them in step.
 */
#include "ui/peptidebuilder.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTreeWidget>

#include "base/host.h"
#include "ui/dialogparts.h"
#include "ui/peptidedlg.h"

namespace {

// Kept outside the usual range of angles, so that a float can carry the failure and be compared
// with it exactly.
constexpr int AngleNotGiven = 500;      // what an angle that is no number counts as
constexpr int CodeRole = Qt::UserRole;  // a residue node's code
// Phi shares its number with CodeRole. They don't clash because one is used on structure nodes and
// the other on residue nodes, but code must know a node's level before it reads the data.
constexpr int PhiRole = Qt::UserRole, PsiRole = Qt::UserRole + 1;  // a structure node's angles

// An angle as the user typed it; AngleNotGiven when the text is no number.
float TypedAngle(const QString& text) {
  // Blanks around the number are accepted. " -57.5 " gives -57.5, while an empty text or "abc"
  // gives AngleNotGiven.
  bool ok = false;
  const float value = text.trimmed().toFloat(&ok);
  return ok ? value : AngleNotGiven;
}

// A helix as a coil, a sheet as an arrow, anything else as a zigzag.
QIcon StructureIcon(const std::string& caption) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The search is case-sensitive and looks anywhere in the caption; "helix" wins when both words
  // occur.
  if (caption.find("helix") != std::string::npos) {
    p.setPen(QPen(QColor(0xd8, 0x1b, 0x60), 3));
    path.moveTo(4, 16);
    // Each curve ends where the next begins: x runs 4, 12, 20, 28, with y back at 16 each time.
    for (int k = 0; k < 3; ++k) path.cubicTo(8 + 8 * k, 0, 12 + 8 * k, 32, 12 + 8 * k, 16);
  } else if (caption.find("sheet") != std::string::npos) {
    p.setPen(QPen(QColor(0xf9, 0xa8, 0x25), 3));
    path.moveTo(3, 16);
    path.lineTo(27, 16);
    path.moveTo(19, 8);
    path.lineTo(28, 16);
    path.lineTo(19, 24);
  } else {
    p.setPen(QPen(QColor(0x54, 0x6e, 0x7a), 3));
    path.moveTo(3, 20);
    // The points are (9, 12), (15, 20), (21, 12) and (27, 20): even steps go up, odd ones down.
    for (int k = 0; k < 4; ++k) path.lineTo(9 + 6 * k, k % 2 ? 20 : 12);
  }
  p.drawPath(path);
  // Painting has to end before the pixmap is handed to the icon.
  p.end();
  return QIcon(pixmap);
}

}  // namespace

// The texts in type fill the fields at first and are replaced only on OK; on cancel type is
// untouched. Nothing is checked here: the angles stay text until AddStructureType parses them.
bool AskNewStructureType(QWidget* parent, TNewStructureType& type) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Define new structure type");
  dialog.setMinimumWidth(360);
  auto* form = new QFormLayout(&dialog);
  auto* ename = new QLineEdit(type.Name, &dialog);
  form->addRow("Name", ename);
  // Adds a row with its unit and returns the edit, so the text can be read after the dialog
  // closes.
  auto angle = [&](const char* caption, const QString& text) {
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(text, &dialog);
    row->addWidget(edit);
    row->addWidget(new QLabel("degrees", &dialog));
    form->addRow(caption, row);
    return edit;
  };
  QLineEdit* phiangle = angle("Phi angle", type.Phi);
  QLineEdit* psiangle = angle("Psi angle", type.Psi);
  AddOkCancel(dialog, form);
  if (dialog.exec() != QDialog::Accepted) return false;
  type = {ename->text(), phiangle->text(), psiangle->text()};
  return true;
}

TPeptideBuilder::TPeptideBuilder(THost& host, QWidget* parent)
    : QDialog(parent), Host(host), Types(PredefinedStructures()) {
  setWindowTitle("Peptide Builder");
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  layout->addLayout(columns);

  PeptideChain = new QTreeWidget(this);
  PeptideChain->setHeaderHidden(true);
  PeptideChain->setDragEnabled(true);
  PeptideChain->setDragDropMode(QAbstractItemView::DragDrop);
  PeptideChain->setDefaultDropAction(Qt::CopyAction);  // the tree moves its nodes itself
  // Drag and drop events of an item view arrive at its viewport, so a filter on the tree itself
  // would not see them.
  PeptideChain->viewport()->installEventFilter(this);
  PeptideChain->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PeptideChain, &QWidget::customContextMenuRequested, this, &TPeptideBuilder::ShowMenu);
  Root = new QTreeWidgetItem(PeptideChain, {"Peptide"});
  // The root can take drops but cannot be dragged, as all other nodes hang from it.
  Root->setFlags(Root->flags() & ~Qt::ItemIsDragEnabled);
  Root->setIcon(0, QIcon(":/icons/peptide-builder.svg"));
  columns->addWidget(PeptideChain, 3);

  auto list = [this, columns](const char* title) {
    auto* box = new QGroupBox(title, this);
    auto* boxLayout = new QVBoxLayout(box);
    auto* widget = new QListWidget(box);
    widget->setDragEnabled(true);
    widget->setDragDropMode(QAbstractItemView::DragOnly);
    widget->setDefaultDropAction(Qt::CopyAction);
    boxLayout->addWidget(widget);
    columns->addWidget(box, 2);
    // The layout is returned with the list so that each box can get its own buttons below it.
    return std::make_pair(widget, boxLayout);
  };
  auto [groups, groupsLayout] = list("Available structures");
  Groups = groups;
  for (const TStructureType& type : Types)
    Groups->addItem(new QListWidgetItem(StructureIcon(type.Caption), QString::fromStdString(type.Caption)));
  // Wide enough for the longest predefined caption, plus the frame on both sides and 8 pixels.
  Groups->setMinimumWidth(Groups->sizeHintForColumn(0) + 2 * Groups->frameWidth() + 8);
  auto* bnewstructtype = new QPushButton("Add new structure type", this);
  auto* bstructure = new QPushButton("Add structure", this);
  groupsLayout->addWidget(bnewstructtype);
  groupsLayout->addWidget(bstructure);

  auto [acids, acidsLayout] = list("Available residues");
  Acids = acids;
  // Codes start at 1 and none is skipped, which fixes the row of code n at n - 1. NewResidueNode
  // and SetOneLetterCodes count on this.
  for (int code = 1; code <= ResidueKinds; ++code) {
    auto* item = new QListWidgetItem(ResidueIcon(code), ResidueCaption(code));
    item->setData(CodeRole, code);
    Acids->addItem(item);
  }
  auto* bresidue = new QPushButton("Add residue", this);
  acidsLayout->addWidget(bresidue);
  // These ids must match the enum in showEvent, which looks the buttons up by them.
  enum { Three, One };
  codetyperg = RadioBox(*this, acidsLayout, "Display residue codes as",
                        {{"Single character", One}, {"Three character", Three}}, Three);
  // idClicked comes from a user's click and not from setChecked, so showEvent can set the button
  // without calling this.
  connect(codetyperg, &QButtonGroup::idClicked, this, [this](int id) { SetOneLetterCodes(id == One); });
  AddOkCancel(*this, layout);

  connect(Groups, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { AddStructure(Groups->row(item)); });
  connect(bstructure, &QPushButton::clicked, this, [this] {
    if (Groups->currentRow() >= 0) AddStructure(Groups->currentRow());
  });
  connect(Acids, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { AddResidue(item->data(CodeRole).toInt()); });
  connect(bresidue, &QPushButton::clicked, this, [this] {
    if (Acids->currentItem()) AddResidue(Acids->currentItem()->data(CodeRole).toInt());
  });
  connect(bnewstructtype, &QPushButton::clicked, this, [this] {
    TNewStructureType type;
    if (AskStructureType(this, type)) AddStructureType(type);
  });
  resize(720, 440);
}

// Segments and codes come out in tree order. A structure without residues still yields a segment,
// with empty Codes.
std::vector<TPeptideSegment> TPeptideBuilder::Chain() const {
  std::vector<TPeptideSegment> chain;
  for (int s = 0; s < Root->childCount(); ++s) {
    const QTreeWidgetItem* structure = Root->child(s);
    TPeptideSegment segment{structure->data(0, PhiRole).toFloat(), structure->data(0, PsiRole).toFloat(), {}};
    for (int r = 0; r < structure->childCount(); ++r)
      segment.Codes.push_back(structure->child(r)->data(0, CodeRole).toInt());
    chain.push_back(std::move(segment));
  }
  return chain;
}

// k must be a valid row. The angles are copied into the node, so it no longer depends on Types.
// The node belongs to no tree yet; the caller has to insert it.
QTreeWidgetItem* TPeptideBuilder::NewStructureNode(int k) {
  const TStructureType& type = Types[static_cast<std::size_t>(k)];
  auto* node = new QTreeWidgetItem({QString::fromStdString(type.Caption)});
  node->setIcon(0, Groups->item(k)->icon());
  node->setData(0, PhiRole, type.Phi);
  node->setData(0, PsiRole, type.Psi);
  return node;
}

// code must lie in 1 to ResidueKinds, as it picks the icon's row; here too the caller inserts the
// node.
QTreeWidgetItem* TPeptideBuilder::NewResidueNode(int code) {
  auto* node = new QTreeWidgetItem({ResidueCaption(code)});
  node->setIcon(0, Acids->item(code - 1)->icon());
  node->setData(0, CodeRole, code);
  return node;
}

// Call this after the node is in the tree, since expanding or selecting a detached node has no
// effect. The ancestors are opened so that the new node can be seen.
void TPeptideBuilder::MakeCurrent(QTreeWidgetItem* node) {
  Root->setExpanded(true);
  if (node->parent()) node->parent()->setExpanded(true);
  node->setExpanded(true);
  PeptideChain->setCurrentItem(node);
}

void TPeptideBuilder::AddStructure(int k) {
  if (k < 0 || k >= static_cast<int>(Types.size())) return;
  QTreeWidgetItem* node = NewStructureNode(k);
  Root->addChild(node);
  MakeCurrent(node);
}

void TPeptideBuilder::AddResidue(int code) {
  if (Root->childCount() == 0) {
    Host.ShowMessage("VEXA Message", "Select a peptide type first!", TMsgIcon::Information);
    return;
  }
  QTreeWidgetItem* node = NewResidueNode(code);
  // The residue goes to the end of the last structure, whichever node is selected.
  Root->child(Root->childCount() - 1)->addChild(node);
  MakeCurrent(node);
}

// On empty space or the root the structure goes to the end; on another structure it goes right
// behind it. With A and B in the tree, a drop on A gives A, new, B.
void TPeptideBuilder::DropStructure(int k, QTreeWidgetItem* target) {
  if (!target || target == Root) return AddStructure(k);
  if (target->parent() != Root) return;  // not on a residue
  QTreeWidgetItem* node = NewStructureNode(k);
  Root->insertChild(Root->indexOfChild(target) + 1, node);
  MakeCurrent(node);
}

void TPeptideBuilder::DropResidue(int code, QTreeWidgetItem* target) {
  // Unlike AddResidue, a drop does not fall back on the last structure: the user must point at
  // one, or at a residue in it.
  if (!target || target == Root) {
    Host.ShowMessage("VEXA Message", "You must select a structure before adding a residue!",
                     TMsgIcon::Information);
    return;
  }
  QTreeWidgetItem* node = NewResidueNode(code);
  // On a structure the residue is appended; on a residue it is inserted right behind that one.
  if (target->parent() == Root)
    target->addChild(node);
  else
    target->parent()->insertChild(target->parent()->indexOfChild(target) + 1, node);
  MakeCurrent(node);
}

void TPeptideBuilder::MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* target) {
  // Covers a drop on empty space, on the node itself and on the root, none of which names a new
  // place.
  if (!node || !target || node == target || node == Root || target == Root) return;
  const bool nodeIsStructure = node->parent() == Root, targetIsStructure = target->parent() == Root;
  // A structure cannot go inside another, so dropping it on a residue does nothing.
  if (nodeIsStructure && !targetIsStructure) return;
  QTreeWidgetItem* from = node->parent();
  // The node is taken out before the target's index is read, because its removal can shift the
  // target. Moving A onto C in A, B, C leaves B, C with C at 1; inserting at 2 gives B, C, A.
  // takeChild does not delete, and a structure keeps its residues.
  from->takeChild(from->indexOfChild(node));
  // A residue moved onto a structure becomes its first, since a drop on a residue can only place
  // it behind that one.
  if (!nodeIsStructure && targetIsStructure)
    target->insertChild(0, node);
  else
    target->parent()->insertChild(target->parent()->indexOfChild(target) + 1, node);
  MakeCurrent(node);
}

void TPeptideBuilder::DeleteSelected() {
  QTreeWidgetItem* node = PeptideChain->currentItem();
  // Deleting an item also removes it from its parent and deletes its children. The root must
  // survive, as Root is used throughout.
  if (node && node != Root) delete node;
}

// takeChildren detaches the structures and passes their ownership here, so they have to be
// deleted; the root stays.
void TPeptideBuilder::ClearAll() { qDeleteAll(Root->takeChildren()); }

bool TPeptideBuilder::AddStructureType(const TNewStructureType& type) {
  const float phi = TypedAngle(type.Phi), psi = TypedAngle(type.Psi);
  // Both angles are checked before anything is added, so a refusal leaves Types and the list as
  // they were.
  if (phi == AngleNotGiven || psi == AngleNotGiven) {
    Host.ShowMessage("VEXA Message", "Invalid angle!", TMsgIcon::Information);
    return false;
  }
  // The angles appear as typed: name "Turn" with "-60" and "30" gives "Turn -60 30".
  const QString caption = type.Name + " " + type.Phi + " " + type.Psi;
  Types.push_back({caption.toStdString(), phi, psi});
  // Appended right after the entry in Types, so the new row and the new index are equal.
  Groups->addItem(new QListWidgetItem(StructureIcon(Types.back().Caption), caption));
  return true;
}

void TPeptideBuilder::SetOneLetterCodes(bool one) {
  // The flag changes before the captions are fetched again below. Residues already in the tree are
  // renamed from their stored codes, so nothing in the chain itself changes.
  ShowOneLetterCodes = one;
  for (int row = 0; row < Acids->count(); ++row) Acids->item(row)->setText(ResidueCaption(row + 1));
  for (int s = 0; s < Root->childCount(); ++s)
    for (int r = 0; r < Root->child(s)->childCount(); ++r) {
      QTreeWidgetItem* residue = Root->child(s)->child(r);
      residue->setText(0, ResidueCaption(residue->data(0, CodeRole).toInt()));
    }
}

void TPeptideBuilder::showEvent(QShowEvent* event) {
  // "Select residue type" may have changed the captions since the builder was last shown.
  enum { Three, One };
  codetyperg->button(ShowOneLetterCodes ? One : Three)->setChecked(true);
  // Checking the button raises no idClicked, so the captions are refreshed by an explicit call.
  SetOneLetterCodes(ShowOneLetterCodes);
  QDialog::showEvent(event);
}

void TPeptideBuilder::ShowMenu(const QPoint& at) {
  QMenu menu(this);
  connect(menu.addAction("Delete"), &QAction::triggered, this, &TPeptideBuilder::DeleteSelected);
  connect(menu.addAction("Clear all"), &QAction::triggered, this, &TPeptideBuilder::ClearAll);
  // The point arrives in the viewport's coordinates, and the menu needs a screen position.
  menu.exec(PeptideChain->viewport()->mapToGlobal(at));
}

bool TPeptideBuilder::eventFilter(QObject* watched, QEvent* event) {
  if (watched != PeptideChain->viewport()) return QDialog::eventFilter(watched, event);
  const auto type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
    return QDialog::eventFilter(watched, event);
  // Valid for all three types, as the drag enter and drag move events derive from QDropEvent.
  auto* drop = static_cast<QDropEvent*>(event);
  QObject* source = drop->source();
  // A drag from another program has a null source and is turned away here, like one from any other
  // widget.
  if (source != Groups && source != Acids && source != PeptideChain) {
    drop->ignore();
    return true;
  }
  // Copy, never move: a view whose drag ends in a move deletes the dragged rows itself.
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (type != QEvent::Drop) return true;
  // Null over empty space; the methods below each handle that case.
  QTreeWidgetItem* target = PeptideChain->itemAt(drop->position().toPoint());
  // What was dragged is taken from the source's current item, not from the event's data.
  if (source == Groups && Groups->currentRow() >= 0)
    DropStructure(Groups->currentRow(), target);
  else if (source == Acids && Acids->currentItem())
    DropResidue(Acids->currentItem()->data(CodeRole).toInt(), target);
  else if (source == PeptideChain)
    MoveNode(PeptideChain->currentItem(), target);
  // Returning true keeps the tree from handling the drop itself, which would insert a second copy.
  return true;
}
