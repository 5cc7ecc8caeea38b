#pragma once
// TMonitDatGwForm: the gateway data monitor, one window in all. A table of
// the drive-source current of every axis behind the gateway (with a check
// box per axis that shows or hides its curve), the sum and the largest sum,
// and a chart recorded every 80 ms while Start is on. The work is done by
// CGwMonit (GwMonit.h); the window draws it. The main window creates it
// when MonitDatGwForm is empty and re-reads the gateway's current block on
// its polling timer while the window exists.
#include <QPointer>
#include <QWidget>

#include <memory>

#include "monitor/GwMonit.h"
#include "monitor/TickPacer.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolBar;
class QToolButton;

namespace tavi {

class CCustomChart;
class CGwGrid;

class TMonitDatGwForm : public QWidget {
  Q_OBJECT

 public:
  // owner: the main window (its font); env: where the values come from.
  explicit TMonitDatGwForm(QWidget* owner, SGwMonitEnv env = GwMonitLiveEnv());
  ~TMonitDatGwForm() override;

  CGwMonit& Model() { return *model_; }
  CCustomChart& Chart() { return *chart_; }
  QToolButton* StartButton() const { return tbStart; }
  QToolButton* StopButton() const { return tbStop; }
  QCheckBox* ClearSyncBox() const { return chkbClearSync; }
  QPushButton* ClearButton() const { return btnReset; }
  QWidget* Grid() const;
  QLabel* SumPanel() const { return pnlAxisAll; }
  QLabel* MaxPanel() const { return pnlAxisAllMax; }
  QTimer* SampleTimer() const { return Timer1; }

  void tbStartClick();
  void tbStopClick();
  void btnResetClick();
  void btnAllCheckClick();
  void btnAllUnCheckClick();
  void Timer1Timer();
  void Timer2Timer();

 private:
  void BuildControls();
  void LayOut();
  void SetRunControls(bool running);
  void ShowChanged();
  void ToggleAxis(int axis);

  std::unique_ptr<CCustomChart> chart_;
  std::unique_ptr<CGwMonit> model_;
  QWidget* pnlChart = nullptr;
  QToolBar* tbChart = nullptr;
  QToolButton *tbStart = nullptr, *tbStop = nullptr;
  QToolButton *tbZoomInY = nullptr, *tbZoomOutY = nullptr, *tbZoomInX = nullptr, *tbZoomOutX = nullptr;
  QCheckBox* chkbClearSync = nullptr;
  QGroupBox* gbCurCnsmptn = nullptr;
  QPushButton *btnAllCheck = nullptr, *btnAllUnCheck = nullptr, *btnReset = nullptr;
  QScrollArea* listScroll_ = nullptr;
  CGwGrid* sgCurCnsmptn = nullptr;
  QLabel *lblAxisAll = nullptr, *lblAxisAllMax = nullptr, *pnlAxisAll = nullptr, *pnlAxisAllMax = nullptr;
  QTimer *Timer1 = nullptr, *Timer2 = nullptr;
  CTickPacer pacer_{kGwSampleMs};
};

// The open window, or null.
extern QPointer<TMonitDatGwForm> MonitDatGwForm;

}  // namespace tavi
