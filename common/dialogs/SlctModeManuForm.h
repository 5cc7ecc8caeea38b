#pragma once
// TSlctModeManuForm: asks which of the four MANU operation modes (teach 1,
// teach 2, monitor 1, monitor 2) the program uses. It can only be left with
// OK; the caller then sends the mode to the axes.
//
//   TSlctModeManuForm dlg(this, env.ModeManu);
//   if (dlg.exec() == QDialog::Accepted) env.ModeManu = dlg.ModeManu();
#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

namespace tavi {

class TSlctModeManuForm : public QDialog {
  Q_OBJECT

 public:
  // modeManu: the mode selected now (0..3; another value selects mode 0).
  TSlctModeManuForm(QWidget* owner, int32_t modeManu);

  // The mode chosen with OK (the one given until then).
  int32_t ModeManu() const { return modeManu_; }

 public slots:
  // Only OK closes the dialog.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Button1Click();

  QLabel* Label1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  uint8_t OkPressed = 0;
  int32_t modeManu_ = 0;
};

}  // namespace tavi
