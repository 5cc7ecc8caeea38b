#pragma once
// The cycle-time calculator window: the plan page with the pattern grid and
// its row operations, the result page with the values and waveforms of the
// chosen pattern. Everything it computes is CTactPlan's (TactCalc.h); the
// window shows, edits cells and forwards.
#include <QFont>
#include <QTableWidget>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "tuning/tact/TactCalc.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace tavi {
class CCustomChart;
}

namespace tavi::tact {

// What the window needs from the program.
struct STactEnv {
  const RavEriZeviFnTbl* rav = nullptr;
  bool sMotionPara = true;  // the controller offers the S-motion parameters (offline true)
  int qntGainSet = 4;       // offline 4
  bool makerMode = false;
  // Puts lines into the position editors' row buffer.
  std::function<void(const QStringList&)> setPntCopyBuf;
  // The controller's largest carrier load and smallest positioning width.
  std::function<bool(int32_t*)> controllerLoadMax;
  std::function<bool(uint32_t*)> controllerWidthPosMin;

  // Online, for the S-motion parameters (all null offline).
  std::function<bool()> connected;
  // The register image's value of a map item (region, item), record 0.
  std::function<int32_t(int, int)> itemLong;
  // Writes the entries, has the controller store them and offers the
  // restart; 0 or -1. pendRestart: written but the controller not restarted.
  std::function<int(const std::vector<STactParaWrite>&, bool* pendRestart)> writeParas;
  // Asks for and does the restart an earlier write left pending; true when done.
  std::function<bool()> offerRestart;
  // The tuning window refreshes its test-run gain display.
  std::function<void()> refreshGainDisplay;
  // The tuning window takes the five saved S-motion values (feed-forward
  // gains of sets 0..3, the ratio) re-read at closing.
  std::function<void(const std::array<int32_t, 5>&)> handOverSMotion;
  // The axis's open position editor locks its tools again (at closing).
  std::function<void()> lockPntEditorTools;
};

// The pattern grid: rows 0..10 are the start row and patterns 1..10,
// columns 0..10 as CTactPlan's; the header row holds the titles.
class CTactGrid : public QTableWidget {
  Q_OBJECT
 public:
  using QTableWidget::QTableWidget;
  std::function<bool(QKeyEvent*)> keyHook;  // true: the key was handled
  std::function<void(QContextMenuEvent*)> menuHook;
  std::function<bool(QMouseEvent*)> mouseHook;  // true: the press was handled
  std::function<void()> releaseHook;
  bool Editing() const { return state() == QAbstractItemView::EditingState; }
  QWidget* Editor() const;
  // Ends the open editor, its text taken over.
  void EndEdit(QWidget* editor) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }

 protected:
  bool event(QEvent* e) override;
  // The enabled action of the grid whose shortcut the key is, or null.
  QAction* ShortcutAction(const QKeyEvent* e) const;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};

class TTactTimeCalcForm : public QWidget, private ITactHost {
  Q_OBJECT
 public:
  // Throws an int when the model's motion type cannot be read or the first
  // pattern cannot be filled.
  TTactTimeCalcForm(QWidget* owner, int axis, int codeLang, const QFont& font, const SDatTactTimeCalc& dat,
                    STactEnv env);
  ~TTactTimeCalcForm() override;

  CTactPlan& Plan() { return *plan_; }
  CTactGrid* Grid() const { return grid_; }
  QTabWidget* Pages() const { return pages_; }
  QComboBox* PatternList() const { return cmbPattern_; }
  CCustomChart* Chart() const { return chart_.get(); }
  QMenu* PopupMenu() const { return menu_; }
  // Result panels by name ("TactTime", "CycleTime", "LoadFactor",
  // "CycleAccum", "LoadAccum", "CycleTotal", "LoadTotal", and the process
  // panels "TimeAcc" .. "DistncTotal").
  QLineEdit* Panel(const QString& name) const;
  QPushButton* Button(const QString& name) const;

  // The handlers of the buttons and menu items.
  void ExecuteClick();
  void FastestClick();
  void CopyClick();
  void PasteClick();
  void InsertClick();
  void DeleteClick();
  void DeleteAllClick();
  // The S-motion parameter buttons.
  void SMotionClick();
  void RestoreParaClick();
  bool BusyPara() const { return flgBusyPara_; }
  bool PendRestart() const { return flgPendRestart_; }
  const std::array<bool, 4>& WrtGainSets() const { return flgWrtGainSet_; }
  // The cell (column, row) current, the grid repainted and focused.
  void SlctCellTactTime(int row, int col);
  // Mirrors the plan's texts into the grid.
  void RefreshGrid();

 private:
  // ITactHost
  void SelectCell(int col, int row) override { SlctCellTactTime(row, col); }
  void Info(const QString& text) override;
  bool Ask(const QString& text, bool question) override;
  void ShowError(int code, unsigned flags) override;
  bool ControllerLoadMax(int32_t* load) override;
  bool ControllerWidthPosMin(uint32_t* width) override;

  void BuildPlanPage(QWidget* page);
  void BuildResultPage(QWidget* page);
  void InitChart(const QFont& font);
  bool GridKey(QKeyEvent* e);
  void GridMenu(QContextMenuEvent* e);
  bool RowHeaderPress(int row, bool shift);
  bool GridMousePress(QMouseEvent* e);
  bool PageKey(int key, Qt::KeyboardModifiers mods);
  // Moves the far corner of the selection by the key; the current cell stays.
  void ExtendSelGrid(int key);
  void CellChanged(int wrow, int col);
  void CurrentCellChanged(int wrow, int col, int prevRow, int prevCol);
  void SelectionChanged();
  bool CommitEditor();  // false: the text is invalid (the editor stays)
  void PageChanging(int index);
  void ShowPattern();   // the chosen pattern's waves and the sums
  void ShowWave(int ptn);
  void ApplySeriesVisibility();
  void RescaleChart(double dt);
  void BlankResults();
  bool TopRowIsPattern() const;
  int TopRow() const;
  void Guard(int errCode, const std::function<void()>& fn);
  bool Online() const;
  bool RestartPendingDone();
  void WriteParas(const std::vector<STactParaWrite>& list);
  void EnbCtrlTactTime(bool on);
  bool CloseQuery();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:

  int axis_ = -1;
  int codeLang_ = 0;
  STactEnv env_;
  std::unique_ptr<CTactPlan> plan_;
  bool dspLoadFactor_ = true;
  QString textCellCur_;
  bool filling_ = false;
  int prevPage_ = 0;
  double dt_ = 1;

  QTabWidget* pages_ = nullptr;
  CTactGrid* grid_ = nullptr;
  QMenu* menu_ = nullptr;
  QComboBox* cmbPattern_ = nullptr;
  QRadioButton* rdbVel_ = nullptr;
  QRadioButton* rdbPos_ = nullptr;
  QCheckBox* chkTrq_ = nullptr;
  QGroupBox* gpbProcess_ = nullptr;
  QGroupBox* gpbSetPara_ = nullptr;
  std::unique_ptr<CCustomChart> chart_;
  QMap<QString, QLineEdit*> panels_;
  QMap<QString, QPushButton*> buttons_;
  QList<QAction*> rowActions_;
  QGroupBox* gpbPattern_ = nullptr;
  QLineEdit* edtWidthPos_ = nullptr;  // hidden
  int dragRow_ = -1, dragCol_ = -1;   // where a left-button drag started (grid rows)
  std::array<bool, 4> flgWrtGainSet_{};
  bool flgPendRestart_ = false;
  bool flgBusyPara_ = false;
};

// A record without a tuning window (screenshots, benchmark) from the
// library's data for the model: its first lead and longest stroke,
// a quarter of its horizontal load, its catalogue friction and standard
// gains. False when the library knows no such model.
bool TactRecordOfModel(const RavEriZeviFnTbl& rav, int noModel, int kindMotor, int variantDrv,
                       SDatTactTimeCalc* dat);

}  // namespace tavi::tact
