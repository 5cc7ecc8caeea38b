#pragma once
// TSelectParaForm: asks whether a parameter editor opens on the user
// parameters or the system parameters. The caller's kind byte (0 user, 1
// system) chooses the first checked button and receives the choice on every
// close, also after Cancel; the caller goes on only with the result 1.
//
//   uint8_t kind = ModePara;
//   if ((new TSelectParaForm(this, &kind))->ShowModal() != 1) return;
#include <QDialog>
#include <QPointer>

#include <cstdint>

class QLabel;
class QPushButton;
class QRadioButton;

namespace tavi {

class TSelectParaForm : public QDialog {
  Q_OBJECT

 public:
  TSelectParaForm(QWidget* owner, uint8_t* kind);
  ~TSelectParaForm() override;

  // 1 OK, 2 Cancel; the window is gone when it returns.
  int ShowModal();
  void done(int result) override;

 private:
  void LayoutForm();

  QLabel* Label1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  uint8_t* pKind = nullptr;
};

// The open window, or null.
extern QPointer<TSelectParaForm> SelectParaForm;

}  // namespace tavi
