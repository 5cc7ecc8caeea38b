/*
 * Keeps radio buttons whose QButtonGroup id equals their list index, so the group's checked id
 * serves directly as the choice. No Qt layout is used: Arrange places the buttons by hand and runs
 * after a change of items, columns or size.
 */
#include "common/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace tavi {

CRadioGroup::CRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // A change toggles two buttons, one off and one on; passing on only the latter gives one
    // signal per choice.
    if (on) emit ItemIndexChanged(id);
  });
}

void CRadioGroup::SetItems(const QStringList& items) {
  // Deleted buttons leave the group by themselves, so afterwards nothing is checked and
  // ItemIndex() is -1.
  qDeleteAll(buttons_);
  buttons_.clear();
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    group_->addButton(b, i);
    buttons_.append(b);
    b->show();
  }
  Arrange();
}

QStringList CRadioGroup::Items() const {
  QStringList out;
  for (auto* b : buttons_) out << b->text();
  return out;
}

void CRadioGroup::SetColumns(int columns) {
  columns_ = std::max(1, columns);
  Arrange();
}

int CRadioGroup::ItemIndex() const { return group_->checkedId(); }

void CRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < buttons_.size()) {
    buttons_[index]->setChecked(true);
    return;
  }
  // No choice: an exclusive group keeps one button checked, so lift it.
  group_->setExclusive(false);
  for (auto* b : buttons_) b->setChecked(false);
  group_->setExclusive(true);
}

void CRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  Arrange();
}

void CRadioGroup::Arrange() {
  const int n = int(buttons_.size());
  if (n == 0) return;
  // Rounded up: 5 items in 2 columns give 3 rows, so item 3 starts the second column at row 0.
  const int rows = (n + columns_ - 1) / columns_;
  const int top = fontMetrics().height() + 4;
  const int colWidth = std::max(1, (width() - kButtonLeft - 4) / columns_);
  const int rowHeight = std::max(1, (height() - top - 4) / rows);
  for (int i = 0; i < n; ++i) {
    QRadioButton* b = buttons_[i];
    const int h = b->sizeHint().height();
    const int col = i / rows, row = i % rows;
    b->setGeometry(kButtonLeft + col * colWidth, top + row * rowHeight + (rowHeight - h) / 2,
                   colWidth, h);
  }
}

}  // namespace tavi

#include "moc_RadioGroup.cpp"
