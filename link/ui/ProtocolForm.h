#pragma once
// TProtocolForm: the raw command test window of maker mode. The user types
// one request (ComboBox1, with the texts sent before) and sends it with
// Button1 to a connected axis in the protocol in force; the reply shows
// only in the communication log.
#include <QDialog>
#include <QPointer>

#include <functional>

class QComboBox;
class QPushButton;

namespace tavi {

class TProtocolForm : public QDialog {
  Q_OBJECT

 public:
  // dspMsgErr: the error box of a code (axis -1); empty: a plain box.
  explicit TProtocolForm(QWidget* owner, std::function<void(int code, int axis)> dspMsgErr = {});
  ~TProtocolForm() override;

  void Button1Click();

 private:
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  std::function<void(int, int)> dspMsgErr_;
};

// The window while it is open.
extern QPointer<TProtocolForm> ProtocolForm;

}  // namespace tavi
