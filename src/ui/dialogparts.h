#pragma once
// Pieces the dialogs share: OK and Cancel, a box of radio buttons, and a grid of switches.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>
#include <vector>

// OK and Cancel at the end of layout, accepting and rejecting dialog.
inline void AddOkCancel(QDialog& dialog, QLayout* layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
}

// A titled box of radio buttons at the end of layout, one for each (caption, id), the
// one with id checked on; the group tells the id chosen.
inline QButtonGroup* RadioBox(QDialog& dialog, QVBoxLayout* layout, const char* title,
                              std::initializer_list<std::pair<const char*, int>> choices, int checked) {
  auto* box = new QGroupBox(title, &dialog);
  auto* boxLayout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (const auto& [caption, id] : choices) {
    auto* radio = new QRadioButton(caption, box);
    radio->setChecked(id == checked);
    group->addButton(radio, id);
    boxLayout->addWidget(radio);
  }
  layout->addWidget(box);
  return group;
}

// Check boxes for switches, two to a row, showing their values; Apply stores them back.
class TSwitchGrid {
 public:
  struct TSwitch {
    const char* Caption;
    bool& Value;
  };
  TSwitchGrid(QDialog& dialog, std::initializer_list<TSwitch> switches) : Layout(new QGridLayout) {
    for (const TSwitch& s : switches) {
      auto* box = new QCheckBox(s.Caption, &dialog);
      box->setChecked(s.Value);
      const int k = static_cast<int>(Boxes.size());
      Layout->addWidget(box, k / 2, k % 2);
      Boxes.push_back({box, &s.Value});
    }
  }
  void Apply() const {
    for (const auto& [box, value] : Boxes) *value = box->isChecked();
  }
  QGridLayout* Layout;

 private:
  std::vector<std::pair<QCheckBox*, bool*>> Boxes;
};
