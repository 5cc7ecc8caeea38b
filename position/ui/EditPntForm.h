#pragma once
// TEditPntForm: the standard position editor. It shows the position table
// of a file (or of a new table of a chosen format) in an editing grid, with
// the row commands, the compact and full views, the division, saving under
// any model's format and printing; for an axis it also carries the status
// panel and the motion area, and lays itself out as the jog window of a
// pulse-train controller or as the two-end window of the second family.
//
// The table and its rules are CPntTable's; this window only lays out,
// forwards the keys of its grid and asks the user. Transfers to and from a
// controller and the manual motion are added to it from their own steps
// (Timer1 and Timer2 are kept for them).
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "position/PntStatus.h"
#include "position/PntTable.h"
#include "position/ui/EditGrid.h"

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

class TEditPntForm : public QWidget, private IEditGridHost {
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
  CEditGrid* Grid() { return PosGrid; }
  void SetAsk(IPntAsk* ask) { ask_ = ask ? ask : &ProgramPntAsk(); }
  // The report printer; null keeps printing off.
  // The report printer; the print button shows while there is one.
  void SetReport(IPntReport* report);
  // What the window's close question does on "transfer" (the transfer of
  // the table to its axis); empty: not available.
  void SetSaveCtl(std::function<void()> fn) { saveCtl_ = std::move(fn); }
  // The file the table was read from or saved to (empty for a new table).
  const QString& FilePath() const { return filePath_; }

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
  bool IsViewFull() const { return PosGrid->IsViewFull(); }
  // Puts the cursor on a cell that refused to convert (full view when the
  // column is not shown).
  void ShowRefusedCell(int pnt, int col);
  void SetFontForm(const QFont& font);
  // One refresh of the status panel (Timer2 of an axis).
  void Timer2Timer();
  // Closes the window (its frame in a work area) without the question.
  void CloseWindow();
  // A size that shows the grid's view whole (up to a screenful).
  void FitSize();

  bool IsCloseReq = false;
  bool IsLockClose = false;
  int32_t StepXfer = 0;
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

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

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

  CPntTable table_;
  IPntAsk* ask_;
  IPntFileUi* fileUi_;
  IPntReport* report_ = nullptr;
  std::function<void()> saveCtl_;
  CPntStatus status_;
  QString filePath_;
  QString rowLabel_[2];  // two-end layout: the names of its two positions
  bool forceClose_ = false;
};

}  // namespace tavi
