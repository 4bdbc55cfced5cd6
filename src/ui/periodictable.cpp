/*
 * Lets the user choose an element or an atom type, from a painted grid or from the list below it,
 * and drag the choice out as text. Both parts go through ChooseElement or ChooseAtomType, which
 * set the one current choice that painting, list marks and drags read. A palette given a shared
 * choice writes every change through to it and reads it again on each show; the modal element
 * dialog has none and hands its choice back on OK. The placement helper and the ring fusing dialog
 * stand apart from this state.
 */
#include "ui/periodictable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "model/elemdata.h"
#include "ui/dialogparts.h"
#include "ui/mainframe.h"

namespace {

constexpr int LastElement = 54;           // xenon
constexpr int Pitch = 40, CellSide = 35;  // of the grid, at the standard font size
// Rows 1 to 5 hold the periods without their ten-element blocks, which go below as rows 6 and 7;
// that is why ten columns are enough.
constexpr int Rows = 7, Columns = 10;

// The grid's geometry grows with the font, so that the symbols keep fitting their cells.
double GridScale(const QWidget& w) { return std::max(1.0, QFontMetricsF(w.font()).height() / 16.0); }

// The payload is the element and the atom type as decimal text, "6 0" for plain carbon. The caller
// takes ownership of the object.
QMimeData* MimeFor(const TElementChoice& c) {
  auto* data = new QMimeData;
  data->setData(ElementMimeType, QString("%1 %2").arg(c.Element).arg(c.AtomType).toUtf8());
  return data;
}

// The drag takes over the mime data, and Qt deletes the drag object itself, so neither is freed
// here. The call returns when the drag has ended.
void StartDrag(QWidget* source, const TElementChoice& c) {
  auto* drag = new QDrag(source);
  drag->setMimeData(MimeFor(c));
  drag->exec(Qt::CopyAction);
}

}  // namespace

TGridPlace ElementGridPlace(int z) {
  struct TRange {
    int First, Last;
  };
  static constexpr TRange RowRanges[Rows] = {{1, 2},   {3, 10},  {11, 18}, {19, 36},
                                             {37, 54}, {21, 30}, {39, 48}};
  TGridPlace place;
  for (int r = 0; r < Rows; ++r)
    if (z >= RowRanges[r].First && z <= RowRanges[r].Last) place.Row = r + 1;  // the last range wins
  if (place.Row == 0) return place;
  // k is the place within the range, from 1. Iron, 26, matches rows 4 and 6 and ends in row 6 with
  // k = 6, its column. Boron has k = 3 and skips the gap to column 5; gallium, 31, has k = 13 in
  // row 4 and also lands in column 5. Helium would fall in column 2 and is set apart.
  const int k = z + 1 - RowRanges[place.Row - 1].First;
  if (z == 2)
    place.Column = 10;
  else if (place.Row <= 3)
    place.Column = k < 3 ? k : k + 2;
  else if (place.Row <= 5)
    place.Column = k < 3 ? k : k - 8;
  else
    place.Column = k;
  return place;
}

// The grid of elements: painted cells, a click chooses, a drag carries the choice away.
class TElementGrid : public QWidget {
 public:
  explicit TElementGrid(TPeriodicTable& table) : QWidget(&table), Table(table) { UpdateSize(); }

  void UpdateSize() {
    const double s = GridScale(*this);
    // There is no gap after the last cell, so one is taken off: at scale 1 the width is 10 * 40 -
    // 5 + 1 = 396 and the height 7 * 40 - 5 + 1 = 276.
    setFixedSize(static_cast<int>((Columns * Pitch - (Pitch - CellSide)) * s) + 1,
                 static_cast<int>((Rows * Pitch - (Pitch - CellSide)) * s) + 1);
  }

  // Painting and hit testing both use this rectangle, so they cannot drift apart. Oxygen, in row 2
  // and column 8, starts at x = 280, y = 40 at scale 1. A number outside the grid gives an empty
  // rectangle, which contains no point.
  QRect CellRect(int z) const {
    const TGridPlace p = ElementGridPlace(z);
    if (p.Row == 0) return {};
    const double s = GridScale(*this);
    return QRectF((p.Column - 1) * Pitch * s, (p.Row - 1) * Pitch * s, CellSide * s, CellSide * s).toRect();
  }

  // Returns 0 for a point in the gaps between cells or in an empty place of the grid.
  int ElementAt(QPoint point) const {
    for (int z = 1; z <= LastElement; ++z)
      if (CellRect(z).contains(point)) return z;
    return 0;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const TElementChoice& choice = Table.Choice();
    const double s = GridScale(*this);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.7);
    QFont bold = font();
    bold.setBold(true);
    for (int z = 1; z <= LastElement; ++z) {
      const QRect cell = CellRect(z);
      // With an atom type chosen no cell is highlighted, although the choice also holds that
      // type's element.
      const bool chosen = z == choice.Element && choice.AtomType == 0;
      painter.fillRect(cell, chosen ? palette().highlight() : QBrush(Qt::white));
      painter.setPen(chosen ? palette().highlightedText().color() : QColor(Qt::black));
      painter.setFont(small);
      painter.drawText(cell.adjusted(static_cast<int>(4 * s), static_cast<int>(2 * s), 0, 0),
                       Qt::AlignLeft | Qt::AlignTop, QString::number(z));
      painter.setFont(bold);
      painter.drawText(cell.adjusted(static_cast<int>(2 * s), static_cast<int>(14 * s), 0, 0),
                       Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(Table.SymbolOf(z)));
      // A raised frame two pixels wide: light top and left, dark bottom and right.
      const QRect edge = cell.adjusted(0, 0, -1, -1);
      for (int w = 0; w < 2; ++w) {
        const QRect r = edge.adjusted(w, w, -w, -w);
        painter.setPen(palette().light().color());
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(palette().dark().color());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
      }
    }
  }

  // The choice is made on the press, so it is already current if a drag follows. Another button or
  // a gap sets PressedOn to 0, which also keeps a drag from starting.
  void mousePressEvent(QMouseEvent* event) override {
    PressedOn = event->button() == Qt::LeftButton ? ElementAt(event->position().toPoint()) : 0;
    PressPoint = event->position().toPoint();
    if (PressedOn != 0) Table.ChooseElement(PressedOn);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (PressedOn == 0 || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - PressPoint).manhattanLength() < QApplication::startDragDistance())
      return;
    // Cleared before the drag, which runs its own event loop, so that later moves of the same
    // press cannot start a second one.
    PressedOn = 0;
    StartDrag(this, Table.Choice());
  }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange) UpdateSize();
    QWidget::changeEvent(event);
  }

 private:
  TPeriodicTable& Table;
  int PressedOn = 0;
  QPoint PressPoint;
};

// The atom types: choosing one makes it the choice, dragging it carries it away.
class TExtrasListWidget : public QListWidget {
 public:
  explicit TExtrasListWidget(TPeriodicTable& table) : QListWidget(&table), Table(table) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
  }

 protected:
  // The items passed in are not needed: the press that precedes a drag has already made the item
  // the current choice through itemPressed.
  QMimeData* mimeData(const QList<QListWidgetItem*>&) const override { return Table.ChoiceMimeData(); }

 private:
  TPeriodicTable& Table;
};

std::string TPeriodicTable::SymbolOf(int z) const { return Fig.ElementTable[z].Symbol.Str(); }

// The shared pointer is kept and written to later, so what it points to must outlive the dialog.
// Null makes the choice private to this dialog.
TPeriodicTable::TPeriodicTable(const TFigData& fig, TElementChoice* shared, QWidget* parent)
    : QDialog(parent), Fig(fig), Current(shared ? *shared : TElementChoice{}), Shared(shared) {
  setWindowTitle("Periodic Table");
  if (shared) setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  GridBox = new TElementGrid(*this);
  layout->addWidget(GridBox);
  ExtrasList = new TExtrasListWidget(*this);
  ExtrasList->setMaximumHeight(QFontMetrics(font()).height() * 8);
  layout->addWidget(ExtrasList);
  // Atom type items carry no ExtraElementRole, so its value reads as 0 and the press goes to
  // ChooseAtomType.
  connect(ExtrasList, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
    if (const int z = item->data(ExtraElementRole).toInt())
      ChooseElement(z);
    else
      ChooseAtomType(item->data(Qt::UserRole).toInt());
  });
  RebuildExtras();
}

QWidget* TPeriodicTable::Grid() const { return GridBox; }
QRect TPeriodicTable::CellRect(int z) const { return GridBox->CellRect(z); }
int TPeriodicTable::ElementAt(QPoint p) const { return GridBox->ElementAt(p); }
QMimeData* TPeriodicTable::ChoiceMimeData() const { return MimeFor(Current); }

// The limit is MaxElement, not LastElement, because the heavier elements of the list come here
// too. An invalid number leaves the choice unchanged.
void TPeriodicTable::ChooseElement(int z) {
  if (z < 1 || z > MaxElement) return;
  Current = {z, 0};
  if (Shared) *Shared = Current;
  // An element of the list stays marked there; one of the grid is marked in the grid.
  for (int k = 0; k < ExtrasList->count(); ++k)
    ExtrasList->item(k)->setSelected(ExtrasList->item(k)->data(ExtraElementRole).toInt() == z);
  GridBox->update();
}

// The element follows from the type's table entry. List marks are not touched here: a press on the
// list sets its own, and RebuildExtras sets them on show.
void TPeriodicTable::ChooseAtomType(int index) {
  if (index < 0 || index > MaxAtomType) return;
  Current = {Fig.AtomTypeTable[index].TypeElement, index};
  if (Shared) *Shared = Current;
  GridBox->update();
}

// Marks are taken from Current, so it must be up to date before this runs. Items are created
// inside the list because selecting one has no effect until it belongs to a list.
void TPeriodicTable::RebuildExtras() {
  ExtrasList->clear();
  // First the heavier elements the data file lists beside the grid (the extras list's atom
  // types are among the types that follow).
  for (int k = 0; k < Fig.ExtrasList.Count; ++k) {
    const TExtraEntry& extra = Fig.ExtrasList.Items[static_cast<std::size_t>(k)];
    if (extra.Kind != ekElement || extra.Number <= LastElement || extra.Number > MaxElement) continue;
    auto* item = new QListWidgetItem(
        QString("%1 (%2)").arg(QString::fromStdString(SymbolOf(extra.Number))).arg(extra.Number), ExtrasList);
    item->setData(Qt::UserRole, 0);
    item->setData(ExtraElementRole, extra.Number);
    if (Current.AtomType == 0 && Current.Element == extra.Number) item->setSelected(true);
  }
  for (int k = 0; k <= MaxAtomType; ++k) {
    const TAtomTypeRec& t = Fig.AtomTypeTable[k];
    if (t.TypeName.Empty()) continue;
    auto* item = new QListWidgetItem(QString::fromStdString(t.TypeName.Str()), ExtrasList);
    item->setData(Qt::UserRole, k);
    if (k == Current.AtomType) item->setSelected(true);
  }
}

// The shared choice may have changed while the palette was hidden, so it is read before the list
// is rebuilt. Placing happens until it succeeds once; after that the window keeps its position.
void TPeriodicTable::showEvent(QShowEvent* event) {
  if (Shared) Current = *Shared;
  RebuildExtras();
  if (Shared && !Placed) PlaceBesideModel();
  QDialog::showEvent(event);
}

// Tries the right of the window, then the left, then the screen edge on the roomier side, where it
// overlaps. QRect's right() is the last pixel inside: a window from 100, 800 wide, ends at 899, so
// the dialog starts at 900. The max in lowest keeps the clamp bounds in order when the dialog is
// taller than the screen.
QPoint PlaceBeside(const QRect& window, const QSize& size, const QRect& screen) {
  const int lowest = std::max(screen.top(), screen.bottom() + 1 - size.height());
  const int top = std::clamp(window.top(), screen.top(), lowest);
  const int roomRight = screen.right() - window.right(), roomLeft = window.left() - screen.left();
  if (roomRight >= size.width()) return {window.right() + 1, top};
  if (roomLeft >= size.width()) return {window.left() - size.width(), top};
  if (roomRight >= roomLeft) return {std::max(screen.left(), screen.right() + 1 - size.width()), top};
  return {screen.left(), top};
}

// Does nothing without a main frame as parent or an active model, leaving Placed false so that a
// later show tries again. The size is settled first because the position depends on it.
void TPeriodicTable::PlaceBesideModel() {
  auto* frame = qobject_cast<TVEXAFront*>(parentWidget());
  TVEXAScreen* model = frame ? frame->ActiveScreen() : nullptr;
  if (!model) return;
  // The model's sub-window with its title bar.
  QWidget* window = model->parentWidget() ? model->parentWidget() : model;
  const QRect global(window->mapToGlobal(QPoint(0, 0)), window->size());
  const QScreen* screen = frame->screen();
  adjustSize();
  move(PlaceBeside(global, frameGeometry().size(), screen->availableGeometry()));
  Placed = true;
}

// The base constructor has already built the list and layout, which the choice and the buttons
// need. A nonzero atom type takes precedence over the element.
TElementDialog::TElementDialog(const TFigData& fig, const TElementChoice& start, QWidget* parent)
    : TPeriodicTable(fig, nullptr, parent) {
  if (start.AtomType != 0)
    ChooseAtomType(start.AtomType);
  else
    ChooseElement(start.Element);
  AddOkCancel(*this, layout());
}

// Both references are written on OK alone, so Cancel keeps the caller's values.
bool AskElement(QWidget* parent, const TFigData& fig, const QString& caption, int& element, int& type) {
  TElementDialog dialog(fig, {element, type}, parent);
  dialog.setWindowTitle(caption);
  if (dialog.exec() != QDialog::Accepted) return false;
  element = dialog.Choice().Element;
  type = dialog.Choice().AtomType;
  return true;
}

bool AskFuseRing(QWidget* parent, const QStringList& first, const QStringList& second, int& firstChoice,
                 int& secondChoice) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Fuse Ring");
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QLabel(
      "The closest pairs of atoms are of different types. Select the atom from each pair to be preserved",
      &dialog);
  text->setWordWrap(true);
  layout->addWidget(text);
  QButtonGroup* groups[2];
  const QStringList* lines[2] = {&first, &second};
  const char* const titles[2] = {"First pair", "Second pair"};
  for (int g = 0; g < 2; ++g) {
    auto* box = new QGroupBox(titles[g], &dialog);
    auto* boxLayout = new QVBoxLayout(box);
    // Each pair has its own group, so the two answers are independent, and a button's id is its
    // index in the list.
    groups[g] = new QButtonGroup(box);
    for (int k = 0; k < lines[g]->size(); ++k) {
      auto* radio = new QRadioButton((*lines[g])[k], box);
      radio->setChecked(k == 0);
      groups[g]->addButton(radio, k);
      boxLayout->addWidget(radio);
    }
    layout->addWidget(box);
  }
  AddOkCancel(dialog, layout);
  if (dialog.exec() != QDialog::Accepted) return false;
  // An empty list leaves no button checked and checkedId gives -1, which becomes 0 here.
  firstChoice = std::max(groups[0]->checkedId(), 0);
  secondChoice = std::max(groups[1]->checkedId(), 0);
  return true;
}
