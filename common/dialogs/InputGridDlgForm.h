#pragma once
// TInputGridDlgForm: picks one value for a cell of the press program table
// from a list: the press mode (kind 2), the linked program (kind 5: "none",
// then 0 .. count - 1) or the gain set (kind 6: 0 .. 3).
//
//   int32_t idx = link + 1;
//   TInputGridDlgForm dlg(this, count, &idx, kInputGridLink, prg);
//   if (dlg.exec() == QDialog::Accepted) ... idx is the chosen item (-1 none)
#include <QDialog>

#include <cstdint>

class QComboBox;
class QPushButton;

namespace tavi {

enum InputGridKind : int {
  kInputGridPrssMode = 2,
  kInputGridLink = 5,
  kInputGridGainSet = 6,
};

class TInputGridDlgForm : public QDialog {
  Q_OBJECT

 public:
  // count: the axis's number of press programs (kind 5 only); *itemIdx:
  // the item selected at first, overwritten by OK only; prgNo: the program
  // named in the caption.
  TInputGridDlgForm(QWidget* owner, int count, int32_t* itemIdx, int kind, int prgNo);

 private:
  void btOkClick();

  QComboBox* cbSlctVal = nullptr;
  QPushButton* btOk = nullptr;
  QPushButton* btCancel = nullptr;
  int32_t* pItemIdx = nullptr;
};

}  // namespace tavi
