#pragma once
// TInputBinForm: shows a value bit by bit (most significant bit on the
// left) and lets the user toggle single bits, with the name of the selected
// bit when the value is a register item with bit names. Read-only, it only
// shows the bits (OK disabled).
//
//   int32_t v = value;
//   TInputBinForm dlg(this, readOnly, group, 4, &v,
//                     [](int g, int b) { return QString::fromUtf16(RegBitName(g, b)); });
//   if (dlg.exec() == QDialog::Accepted && v != value) ...
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tavi {

// Name of bit `bit` in bit-name row `row`; empty when it has none.
using BitNameFn = std::function<QString(int row, int bit)>;

class TInputBinForm : public QDialog {
  Q_OBJECT

 public:
  // byteCnt bytes (1..4) of *value are shown; OK writes the edited bits to
  // *value. bitNameRow -1 shows no names. The current cell is bit 0.
  TInputBinForm(QWidget* owner, bool readOnly, int bitNameRow, int byteCnt, int32_t* value,
                BitNameFn bitName = {});

  // The value the grid shows now.
  uint32_t GridValue() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetCell(int column, bool on);
  void GridDblClick(int row, int column);
  void GridSelectCell(int column);
  void Button1Click();
  void UpdateEcho();

  QTableWidget* Grid = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QLabel* Panel1 = nullptr;  // hexadecimal echo
  QLabel* Panel2 = nullptr;  // name of the selected bit

  int32_t* pValue = nullptr;
  int ByteCnt = 4;
  int BitNameRow = -1;
  bool IsRdOnly = false;
  BitNameFn bitName_;
};

}  // namespace tavi
