#pragma once
// TMonitADForm: the analog data monitor, one window in all: control and
// motor voltage, board temperature and (register controllers) the
// drive-source supply voltage of the chosen axis, refreshed every 100 ms.
// The window queues its own reads: one set at a time, the next once the
// last item of the previous set has been answered.
#include <QPointer>
#include <QWidget>

#include <array>

#include "monitor/AdMonit.h"

class QComboBox;
class QLabel;
class QTimer;

namespace tavi {

class TMonitADForm : public QWidget {
  Q_OBJECT

 public:
  explicit TMonitADForm(QWidget* owner);
  ~TMonitADForm() override;

  int Axis() const { return axis_; }
  QComboBox* AxisBox() const { return ComboBox1; }
  QLabel* Panel(int row) const { return panels_[row]; }
  QLabel* Label(int row) const { return labels_[row]; }
  QTimer* Timer() const { return Timer1; }

  void ComboBox1Change();
  void Timer1Timer();
  // Chooses axis a (-1: none).
  void SelectAxis(int a);

 private:
  void Draw(bool full);
  void ShowRowState();
  bool Modbus() const;

  int axis_ = -1;
  std::array<SAdItem, kAdRows> items_{};
  CAdPanels panelsState_;
  QLabel* Label1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLabel* labels_[kAdRows] = {};  // control, motor, temperature, supply voltage
  QLabel* panels_[kAdRows] = {};
  QTimer* Timer1 = nullptr;
};

// The open window, or null.
extern QPointer<TMonitADForm> MonitADForm;

}  // namespace tavi
