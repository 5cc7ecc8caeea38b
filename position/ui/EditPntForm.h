#pragma once
// TEditPntForm: the standard position editor. It shows the position table
// of a file (or of a new table of a chosen format) in an editing grid, with
// the row commands, the compact and full views, the division, saving under
// any model's format and printing; for an axis it also carries the status
// panel and the motion area, and lays itself out as the jog window of a
// pulse-train controller or as the two-end window of the second family.
//
// The table and its rules are CPntTable's, the transfers to and from the
// controller and the manual motion CPntEditSteps'; this window lays out,
// forwards the keys of its grid and the clicks of its buttons, asks the
// user, and arms its two timers (single shots, armed again after each tick
// that asks for it).
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "position/PntEditSteps.h"
#include "position/PntStatus.h"
#include "position/PntTable.h"
#include "position/ui/EditGrid.h"
#include "position/ui/PntWidgets.h"
#include "position/ui/PrgPanel.h"

class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QSlider;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTimer;
class QGroupBox;

namespace tavi {

class CRadioGroup;
class IPntFileUi;
class IPntReport;

// Runs a modal dialog of the editor (tests answer it); empty: exec().
using PntDlgRunner = std::function<int(QDialog&)>;
void SetPntDlgRunner(PntDlgRunner runner);
int RunPntDlg(QDialog& dlg);

// The program's boxes as IPntAsk.
IPntAsk& ProgramPntAsk();

class TEditPntForm : public QWidget, private IEditGridHost, private IPntEditUi {
  Q_OBJECT

 public:
  // model: model row << 16 | column set. axis: the axis of an online table,
  // null for a table of a file (or a new one). fileUi: the main window's
  // file dialogs and folders (may be null: saving does nothing).
  TEditPntForm(QWidget* owner, int32_t model, std::unique_ptr<IPntAxis> axis, IPntFileUi* fileUi);
  ~TEditPntForm() override;

  // Reads a position file or the positions of a backup into a table of a
  // file: 0, or the reader's code (the caller closes the window).
  int ReadFilePnt(const QString& path, bool extended);

  CPntTable& Table() { return table_; }
  CPrgPanel* Prg() { return prg_; }
  CEditGrid* Grid() { return PosGrid; }
  CPntEditSteps& Steps() { return *steps_; }
  void SetAsk(IPntAsk* ask);
  // The report printer; the print button shows while there is one.
  void SetReport(IPntReport* report);
  // What the window needs of the other parts of the program.
  void SetEnv(SPntEditEnv env);
  // The file the table was read from or saved to (empty for a new table).
  const QString& FilePath() const { return filePath_; }

  // ---- An editor of a connected axis -----------------------------------------------------
  // The initial read of the table, then the status display and motion.
  void StartOnline();
  // Closes the window unless a transfer runs, a cell is being edited or rows
  // are changed: 0 closed, -1 still in use.
  int CloseIfIdle();
  // The tool bar and its transfer button are shown and usable.
  bool CanSaveCtl() const;
  // Motion step of the axis (0 idle).
  int GetStepMove() const { return steps_->GetStepMove(); }
  // Control states after a transfer, a motion or an alarm of the axis.
  void SetEnblCtrls() override;
  // Another tool drives the axis: the motion controls are locked.
  void LockCtrlsTool() override;
  void UnlockCtrlsTool();
  bool IsChgData() const { return table_.IsChgPnt; }
  int32_t StepXfer() const { return steps_->StepXfer; }
  bool IsCloseReq() const { return steps_->IsCloseReq; }

  // ---- Commands ---------------------------------------------------------------------------
  void tbSaveFileClick();
  void tbCopyClick();
  void tbCutClick();
  void tbPasteClick();
  void InsertClick();
  void DeleteClick();
  void ClearClick();
  void tbModeChangeClick();
  void tbDivideClick();
  void bPrintClick();
  void SetViewFull();
  void SetViewCompact();
  bool IsViewFull() const override { return PosGrid->IsViewFull(); }
  // Puts the cursor on a cell that refused to convert (full view when the
  // column is not shown).
  void ShowRefusedCell(int pnt, int col);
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
  // Buttons of the transfers and the motion.
  void tbRfrshClick();
  void bSaveCtClick();
  void cbJogClick();
  void cbInchClick();
  void tbrJvelChange();
  void tbrMvelChange();
  void sbStopClick();
  // Closes the window (its frame in a work area) without the question.
  void CloseWindow() override;
  // A size that shows the grid's view whole (up to a screenful).
  void FitSize();

  bool IsLockClose = false;
  bool IsPulseDsp = false;
  bool IsAlmTextStat = false;
  bool IsMoveAllHidden = false;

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
  QToolButton* tbModeChange = nullptr;
  QToolButton* tbMonitor = nullptr;
  QToolButton* tbDivide = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* tbMonitor2 = nullptr;
  QToolButton* tbStop = nullptr;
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
  QToolButton* sbMoveAll = nullptr;
  QToolButton* sbStep = nullptr;
  QToolButton* sbPlay = nullptr;
  QToolButton* sbStop = nullptr;
  QLabel* lPosVel = nullptr;
  QFrame* pSV_HM = nullptr;
  QToolButton* sbServo = nullptr;
  QToolButton* sbHome = nullptr;
  QToolButton* sbAlarm = nullptr;
  QFrame* pProg = nullptr;
  CEditGrid* PosGrid = nullptr;
  QMenu* GridMenu = nullptr;
  QAction* Insert = nullptr;
  QAction* Delete = nullptr;
  QAction* Clear = nullptr;
  QAction* Divide = nullptr;
  QAction* SetAccFromVel = nullptr;
  QAction* SetAccVelFromDistnc = nullptr;
  QAction* JudgeRiskOvershoot = nullptr;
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
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // IEditGridHost
  int RowCount() const override;
  const QString& Text(int col, int row) const override;
  void SetText(int col, int row, const QString& text) override;
  bool IsReadOnly(int col) const override;
  bool IsMarked(int row) const override;
  int Commit(int col, int row, QString* textOrg) override;
  bool FilterKey(int col, int row, const QString& text, QChar* key) override;
  void CellSelected(int col, int row) override;
  int ViewCursorCol(bool full, int col) const override;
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
  void DisableCtrlsXfer() override;
  void DisableCtrlsMove() override;
  void RaiseButton(Btn b) override;
  bool IsPlayDown() const override;
  bool IsJogButtonDown() const override;
  void DisableRemCount() override {}
  void ClearPrgWait() override;
  void ProgToMotion() override;
  void DisableCtrlsProg() override;
  void ShowRemCount(bool endless) override;
  void SetPrgCursor(int idx) override;
  void SetPrgBlink(bool off) override;
  void SetPrgWait() override;
  int PrgCursor() const override;
  void TableRead() override;
  void FocusGrid() override;
  bool IsEditingCell() const override;
  int CursorPnt() const override;
  void SetCursor(int col, int pnt) override;
  void SelectTargetRow(int pnt) override;
  QString PnowText() const override;
  void DspStat() override;
  bool IsJogMode() const override;
  int JogSpeedPos() const override;
  int InchItem() const override;
  int OverridePos() const override;
  int OverrideMax() const override;

  void BuildTopBar();
  void BuildMotionArea();
  void BuildBottomBar();
  void SetCaptionsEditPnt();
  void InitPosGridCols();
  void LayoutStatusPanel();
  void LayoutPulseTrain();
  void LayoutTwoEnd();
  void ShowInputRange(int col, int row);
  void ShowChangeFlag();
  void ApplyStatus(const SPntStatOut& out);
  void RefreshCurrentOrg();
  QString SaveName() const;
  void WireMotionButtons();
  void SetCanSaveCtl();

  CPntTable table_;
  IPntAsk* ask_;
  IPntFileUi* fileUi_;
  IPntReport* report_ = nullptr;
  SPntEditEnv env_;
  std::unique_ptr<CPntEditSteps> steps_;
  CPrgPanel* prg_ = nullptr;
  QToolButton* jogHeld_ = nullptr;  // the jog button pressed last, while down
  bool canSaveCtl_ = false;
  std::unique_ptr<CPntFormTimers> timers_;
  CPntStatus status_;
  QString filePath_;
  QString rowLabel_[2];  // two-end layout: the names of its two positions
  bool forceClose_ = false;
};

}  // namespace tavi
