#pragma once
// TDirectForm: the direct register monitor, a small modal service window
// that shows the value of one memory address of an old-protocol controller
// again and again. The user picks the axis, types the address in
// hexadecimal and presses Enter; one read is outstanding at a time and the
// value is shown as eight hexadecimal digits. While the window is open
// (DirectForm set) the main window's polls pause. It writes nothing.
#include <QDialog>
#include <QPointer>

#include "monitor/DirectMonit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace tavi {

class TDirectForm : public QDialog {
  Q_OBJECT

 public:
  explicit TDirectForm(QWidget* owner, SDirectEnv env = DirectMonitLiveEnv());
  ~TDirectForm() override;

  QComboBox* AxisBox() const { return cbAxis; }
  QLineEdit* AddrEdit() const { return mAdr; }
  QLabel* DataPanel() const { return pData; }
  QTimer* Timer() const { return Timer1; }
  CDirectMonit& Monit() { return monit_; }

  void cbAxisChange();
  void Timer1Timer();
  // Enter in the address field: true when the key was taken.
  bool EnterPressed();

 private:
  int ChosenAxis() const;

  CDirectMonit monit_;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  QComboBox* cbAxis = nullptr;
  QLineEdit* mAdr = nullptr;
  QWidget* Bevel1 = nullptr;
  QLabel* pData = nullptr;
  QTimer* Timer1 = nullptr;
};

// The open window, or null; the main window's polls pause while it is set.
extern QPointer<TDirectForm> DirectForm;

}  // namespace tavi
