#pragma once
// TEditPntDovaForm: the position editor of the small controllers driven by
// a PIO operation pattern. It shows the pattern's named end and middle
// positions (or up to 256 numbered ones in pattern 6) in an editing grid,
// saves and prints them, and for a connected axis reads and writes the
// table and moves the axis by hand.
//
// The table and its rules are CDovaTable's, the transfers and the motion
// CDovaSteps'; this window lays out, forwards its grid's keys and its
// buttons' clicks, asks the user and arms its two timers.
#include <QWidget>

#include <cstdint>
#include <memory>

#include "position/PntStatus.h"
#include "position/dova/DovaFile.h"
#include "position/dova/DovaSteps.h"
#include "position/dova/DovaTable.h"
#include "position/ui/EditGrid.h"
#include "position/ui/PntWidgets.h"

class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QSlider;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTimer;

namespace tavi {

class CRadioGroup;
class IPntFileUi;

class TEditPntDovaForm : public QWidget, private IEditGridHost, private IDovaEditUi {
  Q_OBJECT

 public:
  // model: model row << 16 | column set. axis: the connected axis of an
  // online table, null for a file or a new table, whose pattern is given
  // (-1 unknown). fileUi: the main window's file dialogs (may be null).
  TEditPntDovaForm(QWidget* owner, int32_t model, std::unique_ptr<IPntAxis> axis, int pattern, IPntFileUi* fileUi);
  ~TEditPntDovaForm() override;

  // A position file or backup into a table of a file: 0, or the reader's
  // code (the caller closes the window).
  int ReadFilePnt(const QString& path, bool extended);

  CDovaTable& Table() { return table_; }
  CDovaSteps& Steps() { return *steps_; }
  CEditGrid* Grid() { return PosGrid; }
  void SetAsk(IPntAsk* ask);
  void SetEnv(SPntEditEnv env);
  void SetReport(IDovaReport* report);

  void StartOnline();
  int CloseIfIdle();
  bool CanSaveCtl() const;
  int GetStepMove() const { return steps_->GetStepMove(); }
  void SetEnblCtrls() override;
  bool IsChgData() const { return table_.IsChgPnt; }

  void tbSaveFileClick();
  void bPrintClick();
  void bSaveCtClick() { steps_->bSaveCtClick(); }
  void tbRfrshClick() { steps_->tbRfrshClick(); }
  void sbStopClick() { steps_->sbStopClick(); }
  void InsertClick();
  void DeleteClick();
  void ClearClick();
  bool IsViewFull() const override { return PosGrid->IsViewFull(); }
  void ShowRefusedCell(int pnt, int col) override;
  void Timer1Timer();
  void Timer2Timer();
  void SetTimersDriven(bool driven);
  bool Timer1Armed() const;
  bool Timer2Armed() const;
  void CloseWindow() override;

  // ---- Window parts ---------------------------------------------------------------------------
  QFrame* pPanel = nullptr;
  QToolBar* ToolBar = nullptr;
  QToolButton* tbSaveFile = nullptr;
  QToolButton* tbSaveCtl = nullptr;
  QToolButton* tbRfrsh = nullptr;
  QToolButton* tbPrint = nullptr;
  QToolButton* tbCut = nullptr;
  QToolButton* tbCopy = nullptr;
  QToolButton* tbPaste = nullptr;
  QToolButton* tbMonitor = nullptr;
  QFrame* pServo = nullptr;
  QLabel* pPnow = nullptr;
  QLabel* pStat = nullptr;
  QLabel* pnlEMG = nullptr;
  QFrame* pJogBase = nullptr;
  QToolButton* sbJogB = nullptr;
  QToolButton* sbJogF = nullptr;
  QToolButton* sbGetPos = nullptr;
  QCheckBox* cbJog = nullptr;
  QSlider* tbrJvel = nullptr;
  QLabel* pJvel = nullptr;
  QCheckBox* cbInch = nullptr;
  CRadioGroup* rgInch = nullptr;
  QSlider* tbrMvel = nullptr;
  QLabel* pMvel = nullptr;
  QToolButton* sbStep = nullptr;
  QToolButton* sbPlay = nullptr;
  QToolButton* sbStop = nullptr;
  QToolButton* sbChngSpd = nullptr;
  QToolButton* sbServo = nullptr;
  QToolButton* sbHome = nullptr;
  QToolButton* sbAlarm = nullptr;
  CEditGrid* PosGrid = nullptr;
  QMenu* GridMenu = nullptr;
  QFrame* pBottom = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusPanel[4] = {};
  QProgressBar* CGauge = nullptr;
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;

 signals:
  void canSaveCtlChanged(bool on);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // IEditGridHost
  int RowCount() const override { return table_.QntPnt; }
  const QString& Text(int col, int row) const override { return table_.Cell(col, row); }
  void SetText(int col, int row, const QString& text) override { table_.SetCell(col, row, text); }
  bool IsReadOnly(int col) const override;
  bool IsMarked(int row) const override;
  int Commit(int col, int row, QString* textOrg) override { return table_.CommitPosCell(col, row, textOrg, *ask_); }
  bool FilterKey(int col, int row, const QString& text, QChar* key) override;
  void CellSelected(int col, int row) override { ShowInputRange(col, row); }
  int ViewCursorCol(bool full, int col) const override;
  void CopyRows(bool cut) override;
  void PasteRows() override;
  void InsertRow() override { InsertClick(); }
  void DeleteRow() override { DeleteClick(); }

  // IDovaEditUi
  void SetTimer1(bool on) override;
  void SetTimer2(bool on) override;
  void SetXferText(const QString& text) override;
  void ShowGauge(int max) override;
  void SetGauge(int pos) override;
  void HideGauge() override;
  void DisableCtrlsXfer() override;
  void DisableCtrlsMove() override;
  void LockCtrlsTool() override {}
  void RaiseButton(Btn b) override;
  bool IsPlayDown() const override;
  bool IsJogButtonDown() const override;
  void DisableRemCount() override {}
  void ClearPrgWait() override {}
  void TableRead() override;
  void FocusGrid() override;
  bool IsEditingCell() const override { return PosGrid->IsEditingCell(); }
  int CursorPnt() const override { return PosGrid->Row(); }
  int CursorCol() const override { return PosGrid->Col(); }
  void SetCursor(int col, int pnt) override;
  void SelectTargetRow(int pnt) override { PosGrid->SelectRow(pnt); }
  QString PnowText() const override;
  void DspStat() override;
  bool IsJogMode() const override;
  int JogSpeedPos() const override;
  int InchItem() const override;
  int OverridePos() const override;
  int OverrideMax() const override;
  bool IsChngSpdDown() const override;
  void SetChngSpdDown(bool down) override;

  void BuildTopBar();
  void BuildMotionArea();
  void BuildBottomBar();
  void SetCaptions();
  void InitPosGridCols();
  void ApplyPatternView();
  void ShowInputRange(int col, int row);
  void ShowChangeFlag();
  void RefreshCurrentOrg();
  void ApplyStatus(const SPntStatOut& out);
  void SetCanSaveCtl();
  void WireMotionButtons();
  QString SaveName() const;

  CDovaTable table_;
  IPntAsk* ask_;
  IPntFileUi* fileUi_;
  IDovaReport* report_ = nullptr;
  SPntEditEnv env_;
  std::unique_ptr<CDovaSteps> steps_;
  CPntStatus status_;
  QToolButton* jogHeld_ = nullptr;
  QString filePath_;
  bool canSaveCtl_ = false;
  std::unique_ptr<CPntFormTimers> timers_;
  bool forceClose_ = false;
};

}  // namespace tavi
