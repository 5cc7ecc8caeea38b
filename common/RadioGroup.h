#pragma once
// A framed group of radio buttons with a caption, laid out in columns and
// filled column by column; the choice is one index (-1 for none).
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace tavi {

class CRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  // Left edge of the first column of buttons.
  static constexpr int kButtonLeft = 8;

  explicit CRadioGroup(QWidget* parent = nullptr);

  void SetItems(const QStringList& items);
  QStringList Items() const;
  int Count() const { return int(buttons_.size()); }
  QRadioButton* Button(int index) const { return buttons_.value(index); }

  int Columns() const { return columns_; }
  void SetColumns(int columns);

  int ItemIndex() const;
  void SetItemIndex(int index);

 signals:
  void ItemIndexChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();

  QButtonGroup* group_;
  QList<QRadioButton*> buttons_;
  int columns_ = 1;
};

}  // namespace tavi
