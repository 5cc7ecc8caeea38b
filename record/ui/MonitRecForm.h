#pragma once
// TMonitRecForm: what the two recording windows share, the servo monitor
// (TMonitSrvBufForm) and the press monitor viewer (TDspMonitSrvPrsForm):
// the frame (tool bar above, the chart panel and the page control side by
// side), the tool bar's file, print, zoom and CSV buttons, the legend as
// the PIO page shows it, the print and the save of a recording in binary
// or CSV form. Each window adds its own buttons, pages and rules.
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace tavi {

class CCustomChart;
class CMonitRecCore;

class TMonitRecForm : public QWidget {
  Q_OBJECT

 public:
  const QString& FileName() const { return FileName_; }

  // Handlers (public for tests).
  void tbtnSaveCsvClick();
  void tbtnPrintClick();

  // ---- Controls --------------------------------------------------------------------------
  QToolBar* ToolBar1 = nullptr;
  QToolButton* tbtnSaveFile = nullptr;
  QToolButton* tbtnPrint = nullptr;
  QToolButton* spdbtnZoom[4] = {};
  QToolButton* tbtnSaveCsv = nullptr;
  QWidget* pnlChart = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* tsSetChannel = nullptr;
  QWidget* tsDspPeek = nullptr;
  QWidget* tsDspPIO = nullptr;
  // Under the PIO rows: one scale and offset for all, and the legend switch.
  QCheckBox* chkChAll = nullptr;
  QSpinBox* spnScaleAll = nullptr;
  QSpinBox* spnOffsetAll = nullptr;
  QPushButton* btnSetScale = nullptr;
  QPushButton* bBtnDownOffset = nullptr;
  QPushButton* bBtnUpOffset = nullptr;
  QCheckBox* chkDspLegend = nullptr;

 protected:
  explicit TMonitRecForm(QWidget* owner);

  // The window's chart and its engine (null before they are made).
  virtual CCustomChart* RecChart() const = 0;
  virtual CMonitRecCore* RecCore() const = 0;
  // The print dialog hook of the window (empty: print at once).
  virtual const std::function<bool(QWidget*)>& PrintDialog() const = 0;
  // The window's own tool bar, built in the frame.
  virtual void BuildToolBar() = 0;

  static QToolButton* ToolButton(QToolBar* bar, const QString& text, const char* name, int hint = -1);
  // A widget on a tool bar is shown and hidden through its action.
  void SetToolVisible(QToolButton* button, bool on);
  // The tool bar above, the chart panel and the page control beside it.
  void BuildFrame();
  // The save and print buttons.
  void AddFileTools();
  // A separator, the four zoom buttons and the CSV button (hidden).
  void AddChartTools();
  // The legend as a page shows it: on the PIO page on the right, with the
  // channels only when chkDspLegend asks and the PIO traces traceOn tells;
  // elsewhere at the top with every channel and no trace.
  void PlaceLegend(bool pio, int channels, const std::function<bool(int)>& traceOn);
  // Saves the recording where the user says (binary with binExt, CSV or
  // both): folderAlways also remembers the folder for a CSV alone.
  void SaveRecording(const QString& title, const QString& binExt,
                     const std::function<int(int, int, const QString&)>& confirm, bool folderAlways,
                     const std::function<int(const QString&)>& saveBinary,
                     const std::function<void(const QString&)>& addHistory);

  QString FileName_;
};

}  // namespace tavi
