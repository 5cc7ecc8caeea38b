#pragma once
// The field-bus data monitor of one axis: the words the PLC and the
// controller exchange over the field bus (regions 20 and 21 of the register
// image, which the main window's polls keep current), decoded by the
// controller's field-bus operation mode, with the PLC's values checked
// against the ranges the axis's parameters allow. The mode, data format and
// ranges are read once when the window opens.
#include <QWidget>

#include "monitor/FbMode.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTableWidget;
class QTimer;

namespace tavi {

class CMonitGridDelegate;

class TMonitFBForm final : public QWidget {
  Q_OBJECT
 public:
  TMonitFBForm(QWidget* owner, int axis);

  int Axis() const { return axis_; }
  // 0, or the error of loading the mode (kFbErrNoDesc, kFbErrMode), which
  // the window shows when it is first shown and then closes.
  int LoadError() const { return loadError_; }
  const SFbView& View() const { return view_; }
  QTableWidget* InputGrid() const { return sgInputFbData; }
  QTableWidget* OutputGrid() const { return sgOutputFbData; }
  QComboBox* DspType() const { return cbSlctDspType; }
  void RefreshValues();

 protected:
  // The window keeps the size its layout rules gave it.
  QSize sizeHint() const override { return size(); }
  void showEvent(QShowEvent* e) override;

 private:
  void InitGrids();
  void InitTexts();
  void ArrangeControls();

  int axis_;
  int loadError_ = 0;
  int descKind_ = -1;
  SFbView view_;
  bool refreshing_ = false;
  bool shownOnce_ = false;
  QGroupBox* gbNetwork = nullptr;
  QGroupBox* gbMonitFB = nullptr;
  QLabel* lblOperationMode = nullptr;
  QLabel* lblDataFormat = nullptr;
  QLabel* lblVelUnitModeHarf = nullptr;
  QLabel* lblSlctDspType = nullptr;
  QComboBox* cbSlctDspType = nullptr;
  QTableWidget* sgInputFbData = nullptr;
  QTableWidget* sgOutputFbData = nullptr;
  CMonitGridDelegate* delegate_ = nullptr;
  QTimer* Timer1 = nullptr;
};

}  // namespace tavi
