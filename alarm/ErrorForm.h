#pragma once
// The alarm list window of one axis: the controller's alarm history with
// its times, a filter by code (register controllers), clearing the
// history, the CSV file and the print. The window asks the main window for
// the save dialog and the printer through AlarmListEnv().
#include <QPointer>
#include <QWidget>

#include <functional>

#include "alarm/AlarmList.h"

class QAction;
class QComboBox;
class QLabel;
class QTableWidget;
class QTimer;
class QToolBar;

namespace tavi {

// The alarm list as the print takes it: the grid's cells and column widths
// (screen pixels) with the width of "W", the history words, the controller
// ID and the manufacturing words.
struct SAlmPrintData {
  AlmGrid Cells;
  std::vector<int> ColWidthPx;
  int WidthW = 1;
  int FixedCols = 1;
  int32_t Hist[kQntAlmHist] = {};
  uint32_t CntlrId = 0;
  int32_t MfgInfo[kQntMfgInfo] = {};
  bool Ascii = false;  // the old-protocol layout prints at 9 points
};

struct SAlarmListEnv {
  // The save dialog (default extension, filter); false when cancelled.
  std::function<bool(QWidget* owner, const QString& ext, const QString& filter, QString* path)> saveDialog;
  // The print settings dialog and the print; no print without them.
  std::function<bool(QWidget* owner)> printSettings;
  std::function<void(int axis, int modelIdx, const SAlmPrintData& data)> print;
  // The time written into the CSV file (now when empty).
  std::function<QDateTime()> now;
};
SAlarmListEnv& AlarmListEnv();

class TErrorForm : public QWidget {
  Q_OBJECT

 public:
  TErrorForm(QWidget* owner, int axis);
  ~TErrorForm() override;

  int Axis() const { return axis_; }
  const AlmGrid& Grid() const { return grid_; }
  bool Waiting() const;
  QTableWidget* GridWidget() const { return gridW_; }
  QComboBox* FilterList() const { return cmbFilter_; }
  QLabel* FailAddrBox() const { return panel2_; }
  QLabel* NoListLabel() const { return noList_; }
  QAction* RefreshAction() const { return tbRefresh_; }
  QAction* ClearAction() const { return tbClr_; }
  QAction* SaveAction() const { return tbSave_; }
  QAction* PrintAction() const { return tbPrint_; }

  // The actions as the buttons run them.
  void Refresh();
  void ClearList();
  void SaveFile();
  int SaveTo(const QString& path);  // 0 or the error code shown
  void PrintList();
  // A click on a grid cell (row >= 1, column).
  void CellClicked(int row, int col);
  void SelectFilter(int index);
  SAlmCsvSource CsvSource() const;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void Tick();
  void Fill();
  void ShowGrid();
  void SetWaiting(bool on);
  bool IsPrgAlarmCell(int row, int col) const;

  int axis_;
  bool modbus_;
  AlmLayout layout_;
  bool clock_ = false;
  int count_ = 0;
  int filter_ = 0;
  int ticks_ = 0;
  int32_t hist_[kQntAlmHist] = {};
  AlmGrid grid_;
  QToolBar* toolBar_ = nullptr;
  QAction* tbSave_ = nullptr;
  QAction* tbPrint_ = nullptr;
  QAction* tbRefresh_ = nullptr;
  QAction* tbClr_ = nullptr;
  QWidget* pnlFilter_ = nullptr;
  QAction* filterAct_ = nullptr;
  QComboBox* cmbFilter_ = nullptr;
  QTableWidget* gridW_ = nullptr;
  QWidget* panel1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* panel2_ = nullptr;
  QLabel* noList_ = nullptr;
  QTimer* timer_ = nullptr;
};

// The open alarm list of each axis.
extern QPointer<TErrorForm> ErrorForm[16];

}  // namespace tavi
