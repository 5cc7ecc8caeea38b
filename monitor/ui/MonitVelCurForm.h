#pragma once
// TMonitVelCurForm: the velocity and current monitor of one axis: rolling
// charts of the motor current, the velocity and (where the controller
// supplies it) the position deviation, sampled every 100 ms from the values
// the main window's polling keeps current. Start and Stop, a vertical
// magnification per chart, the number of samples across, the rated-current
// ratio, a portrait print of the charts and a CSV file of the shown
// samples. The work is done by CVelCurMonit (VelCurMonit.h).
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "monitor/TickPacer.h"
#include "monitor/VelCurMonit.h"

class QCheckBox;
class QLabel;
class QPainter;
class QSplitter;
class QTimer;
class QToolButton;

namespace tavi {

class CCustomChart;

// A value panel with an up-down beside it: the up and down arrows step the
// value, and onChanging may refuse the new value.
class CUpDownPanel : public QWidget {
 public:
  CUpDownPanel(QWidget* parent, const QString& caption, int min, int max, int step, int value);
  std::function<bool(int value)> onChanging;
  std::function<QString(int value)> format;
  int Value() const { return value_; }
  // As a click on an arrow: direction +1 up, -1 down.
  void Step(int direction);
  void Refresh();
  QLabel* Caption() const { return caption_; }
  QLabel* Panel() const { return panel_; }

 private:
  QLabel* caption_;
  QLabel* panel_;
  int min_, max_, step_, value_;
};

class TMonitVelCurForm : public QWidget {
  Q_OBJECT

 public:
  TMonitVelCurForm(QWidget* owner, int axis);
  ~TMonitVelCurForm() override;

  int Axis() const { return axis_; }
  CVelCurMonit& Model() { return *model_; }
  CCustomChart& Chart(int c) { return *charts_[c]; }
  QToolButton* StartButton() const { return tbStart; }
  QToolButton* StopButton() const { return tbStop; }
  QToolButton* SaveButton() const { return tbSaveFile; }
  QToolButton* PrintButton() const { return tbPrint; }
  QCheckBox* RatioBox() const { return CheckBox1; }
  CUpDownPanel* MagGroup(int c) const { return mags_[c]; }
  CUpDownPanel* RecordGroup() const { return recs_; }
  QWidget* ChartPanel(int c) const { return panels_[c]; }
  QTimer* SampleTimer() const { return Timer1; }

  void tbStartClick();
  void tbStopClick();
  void Timer1Timer();
  void CheckBox1Click();
  void tbPrintClick();
  void tbSaveFileClick();
  // Writes the CSV file of the shown samples: 0, or -1.
  int SaveCsv(const QString& path);
  // Prints the charts on one portrait page of the program's one printer
  // (or its numbered PDF file): 0, or -1 when there is nowhere to print or
  // the printer failed.
  int PrintCharts();
  // Draws the charts into a page of the given size with the margins of
  // the print settings (the print and its tests).
  void PaintPage(QPainter& painter, const QRect& page);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void SplitPanels();
  void SetStopped();

  int axis_;
  bool splitterMoved_ = false;
  std::unique_ptr<CCustomChart> charts_[3];
  std::unique_ptr<CVelCurMonit> model_;
  QToolButton *tbSaveFile = nullptr, *tbPrint = nullptr, *tbStart = nullptr, *tbStop = nullptr;
  CUpDownPanel* mags_[3] = {};
  CUpDownPanel* recs_ = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* panels_[3] = {};
  QTimer* Timer1 = nullptr;
  CTickPacer pacer_{kVelCurTickMs};
};

// The open window of each axis.
extern QPointer<TMonitVelCurForm> MonitVelCurForm[16];

}  // namespace tavi
