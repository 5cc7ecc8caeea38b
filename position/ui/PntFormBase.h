#pragma once
// What the windows of the position editors have in common: the tool bar
// with the transfer, file and clipboard buttons, the status panel (current
// position, status, emergency stop), the motion area (jog and inching,
// step and play with the speed override, servo, home and alarm), the
// editing grid and the status bar with its gauge; the two timers, the row
// commands, the close rules, the status display and the control of the
// motion buttons.
//
// An editor derives from CPntFormBase, adds its own buttons to the parts
// built here, and attaches its table and its steps; the steps reach the
// window through IPntEditUi, which the base serves but for the control
// states and the refused cell, which depend on the editor's buttons and
// columns.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "position/PntStatus.h"
#include "position/PntStepsBase.h"
#include "position/PntTableBase.h"
#include "position/ui/EditGrid.h"
#include "position/ui/PntWidgets.h"

class QAction;
class QDialog;
class QCheckBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QSlider;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTimer;
class QVBoxLayout;

namespace tavi {

class CRadioGroup;
class IPntFileUi;
struct SPntSaveResult;

// The program's boxes as IPntAsk.
IPntAsk& ProgramPntAsk();

// Runs a modal dialog of the editor (tests answer it); empty: exec().
using PntDlgRunner = std::function<int(QDialog&)>;
void SetPntDlgRunner(PntDlgRunner runner);
int RunPntDlg(QDialog& dlg);

class CPntFormBase : public QWidget, protected IEditGridHost, protected IPntEditUi {
  Q_OBJECT

 public:
  ~CPntFormBase() override;

  CEditGrid* Grid() { return PosGrid; }
  void SetAsk(IPntAsk* ask);
  // What the window needs of the other parts of the program.
  void SetEnv(SPntEditEnv env);
  // The file the table was read from or saved to (empty for a new table).
  const QString& FilePath() const { return filePath_; }

  // ---- An editor of a connected axis -----------------------------------------------------
  // Closes the window unless a transfer runs, a cell is being edited or rows
  // are changed: 0 closed, -1 still in use.
  int CloseIfIdle();
  // The tool bar and its transfer button are shown and usable.
  bool CanSaveCtl() const;
  // Motion step of the axis (0 idle).
  int GetStepMove() const;
  bool IsChgData() const;

  // ---- Commands ---------------------------------------------------------------------------
  virtual void tbSaveFileClick() = 0;
  virtual void bPrintClick() = 0;
  void InsertClick();
  void DeleteClick();
  void ClearClick();
  void tbRfrshClick();
  void bSaveCtClick();
  void sbStopClick();
  void tbMonitortClick();
  void FitInchGroup();
  void cbJogClick();
  void cbInchClick();
  void tbrJvelChange();
  void tbrMvelChange();
  bool IsViewFull() const override { return PosGrid->IsViewFull(); }
  // A new font: the status panel's widths follow it, and the pulse-train
  // layout is applied again.
  void SetFontForm(const QFont& font);
  // One tick of Timer1 (transfer steps) and of Timer2 (status display and
  // motion steps).
  void Timer1Timer();
  void Timer2Timer();
  // The caller ticks the timers itself (a test in a clock of its own): they
  // are armed and disarmed but never fire.
  void SetTimersDriven(bool driven);
  bool Timer1Armed() const;
  bool Timer2Armed() const;
  // Closes the window (its frame in a work area) without the question.
  void CloseWindow() override;

  // The status panel shows the alarm's text (wider status panel).
  bool IsAlmTextStat = false;
  // The current position of a pulse-train controller is shown in pulses.
  bool IsPulseDsp = false;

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
  // The jog window's tool bar of a pulse-train controller (hidden otherwise).
  QToolBar* ToolBar1 = nullptr;
  QToolButton* tbMonitor2 = nullptr;
  QToolButton* tbStop = nullptr;
  // Shown while the table came from a file cut short.
  QLabel* lblFileCut = nullptr;
  QFrame* pServo = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* pPnow = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* pStat = nullptr;
  QLabel* pnlEMG = nullptr;
  QFrame* pJogBase = nullptr;
  QFrame* pJog = nullptr;
  QToolButton* sbJogB = nullptr;
  QToolButton* sbJogF = nullptr;
  QToolButton* sbGetPos = nullptr;
  QGroupBox* gbJog = nullptr;
  QCheckBox* cbJog = nullptr;
  QLabel* lJvel = nullptr;
  QLabel* pJvel = nullptr;
  QLabel* lJunit = nullptr;
  QSlider* tbrJvel = nullptr;
  QLabel* lSlow = nullptr;
  QLabel* lFast = nullptr;
  CRadioGroup* rgInch = nullptr;
  QCheckBox* cbInch = nullptr;
  QFrame* pMove = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* pMvel = nullptr;
  QLabel* Label2 = nullptr;
  QSlider* tbrMvel = nullptr;
  QToolButton* sbStep = nullptr;
  QToolButton* sbPlay = nullptr;
  QToolButton* sbStop = nullptr;
  QLabel* lPosVel = nullptr;
  QFrame* pSV_HM = nullptr;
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
  // Whether the transfer button is shown and usable changed (CanSaveCtl).
  void canSaveCtlChanged(bool on);

 protected:
  // Builds the common parts (the grid's columns are the editor's).
  CPntFormBase(QWidget* owner, const char* name, IPntFileUi* fileUi);
  // The editor's table and steps: the grid follows the table's changes and
  // the motion buttons drive the steps.
  void Attach(CPntTableBase* table, CPntStepsBase* steps);
  // The first part of an editor's destruction: a transfer gives up its busy
  // bit, a motion is stopped, the grid goes (it reads the table through
  // the window).
  void Teardown();

  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  // The close question is not asked (the window may not be closed).
  virtual bool LockClose() const { return false; }
  // Widths of the status panels and the status bar's fields; ToolBar1 is
  // hidden.
  virtual void LayoutStatusPanel();
  // The opening's layout of the status panel, and the servo, jog, monitor
  // and refresh parts shown only for a table of an axis: true for one.
  bool LayoutForAxis();
  // The jog window of a pulse-train controller (an axis of the register
  // protocol whose SUPT bit 10 is set): ToolBar1 in place of the tool
  // bar, no move panel and no position taking, the position label in
  // pulses or mm, the caption 535. Nothing otherwise. Applied again by
  // SetFontForm until pulseTrain_ is cleared.
  void LayoutPulseTrain(bool registerPrt);
  bool pulseTrain_ = false;
  virtual void ShowInputRange(int col, int row);

  // Texts and hints of the common parts.
  void SetCaptionsCommon();
  void RefreshCurrentOrg();
  void ShowChangeFlag();
  void SetCanSaveCtl();
  void ApplyStatus(const SPntStatOut& out);
  // One refresh of the status panel from the register items of the axis.
  void DspStatModbus();
  // The stem a save offers: the axis's, the file's or the title.
  QString SaveName() const;
  // What follows a save: the refused cell, the title, the change mark, a
  // close that waited for it.
  void SaveDone(const SPntSaveResult& r);
  // The division of the selected rows: the dialog, then the rows between
  // the first and the last; a divided row's comment keeps its characters
  // from keepCmnt on (0: none).
  void DivideRows(int keepCmnt);
  // The cut-file line after a file was read into the table.
  void ShowFileCut();
  // A row command is refused while a cell is edited.
  bool RowCmdBusy() const { return PosGrid->IsEditingCell(); }

  // IEditGridHost
  int RowCount() const override;
  const QString& Text(int col, int row) const override;
  void SetText(int col, int row, const QString& text) override;
  bool IsMarked(int row) const override;
  int Commit(int col, int row, QString* textOrg) override;
  void CellSelected(int col, int row) override { ShowInputRange(col, row); }
  void CopyRows(bool cut) override;
  void PasteRows() override;
  void InsertRow() override { InsertClick(); }
  void DeleteRow() override { DeleteClick(); }

  // IPntEditUi
  void SetTimer1(bool on) override;
  void SetTimer2(bool on) override;
  void SetXferText(const QString& text) override;
  void ShowGauge(int max) override;
  void SetGauge(int pos) override;
  void HideGauge() override;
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
  void SetCursor(int col, int pnt) override;
  void SelectTargetRow(int pnt) override;
  QString PnowText() const override;
  bool IsJogMode() const override;
  int JogSpeedPos() const override;
  int InchItem() const override;
  int OverridePos() const override;
  int OverrideMax() const override;

  // Where the editors add their own parts: the row of the top panel, the
  // tool bar's monitor button, the motion area's buttons, and the lines of
  // the motion area.
  QHBoxLayout* topRow_ = nullptr;
  QAction* monitorAct_ = nullptr;
  QHBoxLayout* moveButtons_ = nullptr;
  QVBoxLayout* jogLines_ = nullptr;

  IPntAsk* ask_;
  IPntFileUi* fileUi_;
  SPntEditEnv env_;
  CPntStatus status_;
  QString filePath_;

 private:
  void BuildTopBar();
  void BuildMotionArea();
  void BuildBottomBar();
  void EnableJogSpeed(bool on);

  CPntTableBase* tableBase_ = nullptr;
  CPntStepsBase* stepsBase_ = nullptr;
  QMetaObject::Connection focusWatch_;  // the application's focus changes, while the editor lives
  QToolButton* jogHeld_ = nullptr;  // the jog button pressed last, while down
  bool canSaveCtl_ = false;
  bool forceClose_ = false;
  std::unique_ptr<CPntFormTimers> timers_;
};

}  // namespace tavi
