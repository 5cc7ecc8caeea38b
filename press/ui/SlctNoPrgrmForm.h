#pragma once
// TSlctNoPrgrmForm: which press program to work on. In choice mode all
// programs or one by number; in single mode one number only. OK stays
// disabled while one program is to be chosen from an empty list.
#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tavi {

class TSlctNoPrgrmForm : public QDialog {
  Q_OBJECT

 public:
  // count: programs offered (0..count-1); *result: set on OK only (a
  // program, or -1 for all); single: one program only.
  TSlctNoPrgrmForm(QWidget* owner, int count, int32_t* result, bool single);

  QRadioButton* rbPrgAll = nullptr;
  QRadioButton* rbPrgSlct = nullptr;
  QLabel* lblNoPrg = nullptr;
  QComboBox* cbNoPrg = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void rbPrgClick();
  void btnOkClick();
  void LayOut();

  int32_t* result_;
  bool single_;
};

}  // namespace tavi
