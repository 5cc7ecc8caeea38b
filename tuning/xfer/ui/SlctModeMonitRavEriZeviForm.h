#pragma once
// The monitoring-mode dialog of the gain transfer: 4CH or 8CH for the test
// runs' recordings. Yes stores the choice (1 or 2) in the caller's value; No
// and Cancel leave it. It has no close box and Esc does not answer it.
#include <QDialog>

#include <cstdint>

class QFont;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tavi {

class TSlctModeMonitRavEriZeviForm : public QDialog {
  Q_OBJECT
 public:
  // mode: the low four bits of FMNT; 8CH is checked unless it is 1.
  TSlctModeMonitRavEriZeviForm(QWidget* owner, int32_t* mode, const QFont& font);

  QLabel* lblMsg;
  QRadioButton* rbtn4ch;
  QRadioButton* rbtn8ch;
  QLabel* lblMsg2;
  QPushButton* btnYes;
  QPushButton* btnNo;
  QPushButton* btnCancel;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;  // Esc and the window manager's close: ignored

 private:
  void btnYesClick();
  int32_t* mode_;
};

}  // namespace tavi
