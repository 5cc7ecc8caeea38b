#pragma once
// TEditParaForm: the parameter editor of an old-protocol controller (model
// rows 0..4), a child window of the work area, on a connected axis or on
// an old-protocol parameter file (or the parameters of an old backup).
//
// The system view shows the raw parameters as signed, unsigned or
// hexadecimal numbers (the tool bar's box); the user view shows the user
// parameters in engineering units and turns them into raw parameters
// before anything is saved or sent (OldParaRules.h).
//
// Transfers run on Timer1 (100 ms) as a 12-step table: the read when an
// online window opens (1, 2), the write (3, 4), the clearing of the
// positions before a write (5, 6), and the write of a file into a register
// controller through the conversion with the store handshake (7 to 11).
// Every wait ends when the transfer axis drops or after the stall limit
// (error 769); the axis's busy bit is cleared on every way out.
//
// It shares the main window's services with the register controllers'
// editor (SEditParaModbusEnv).
//
//   auto* w = new TEditParaForm(owner, true, sysView, axis);  // reads at once
//   auto* f = new TEditParaForm(owner, false, sysView, -1);
//   if (int rc = f->ReadFilePara(path)) { report rc; delete f; }
#include <QPointer>
#include <QWidget>

#include <cstdint>

#include "common/StallWatch.h"
#include "data/AxisData.h"
#include "data/ParaDef.h"
#include "parameter/ui/ParaFormBase.h"

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QAction;

namespace tavi {

class TEditParaForm : public CParaFormBase {
  Q_OBJECT

 public:
  static constexpr int kQntStep = 12;
  using StepFn = int (TEditParaForm::*)();

  TEditParaForm(QWidget* owner, bool online, bool sysView, int axis);
  ~TEditParaForm() override;

  // 0, or -1 when the read of an online window could not start (shown).
  int OpenResult() const { return openRc_; }
  // Reads a file into an offline window: 0; 269 (no model for the
  // extension, a bad line), 267 (cannot be opened). On a failure the
  // window is as it was.
  int ReadFilePara(const QString& path);
  // Closes the window unless a transfer runs, a cell is being typed into
  // or a value is changed: 0 closed, -1 stays.
  int CloseIfIdle();
  void SetFontForm(const QFont& font);
  QSize sizeHint() const override { return preferred_; }

  // ---- Handlers ---------------------------------------------------------------------
  void tbSaveFileClick();
  void tbSaveCtlClick();
  void tbPrintClick();
  void Timer1Timer();
  void ComboBox1Change();
  void MenuInputBinClick();

  // ---- For tools and tests ------------------------------------------------------------
  int Step() const { return NoStep; }
  int XferAxis() const { return NoAxisXfer; }
  int Model() const { return ModelIdx; }
  bool SysView() const { return FlgSysPara; }
  bool Editing() const { return FlgEditing; }
  bool AnyChanged() const;
  bool Changed(int row) const;
  int RowCount() const;
  const int32_t* Raw() const { return ValRaw; }
  const int32_t* User() const { return ValUser; }
  void SetTickMs(int ms);
  void SetStallLimitMs(uint32_t ms) { stall_.SetLimitMs(ms); }
  QTableWidget* Grid() const { return Grid_; }

  QLabel* stRW = nullptr;
  QLabel* lblFileCut = nullptr;  // shown while the data came from a file cut short

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ---- Window and grid (EditParaForm.cpp) ------------------------------------------------
  void LayoutForm();
  void BuildGrid();
  void SetDefs();
  void EnableControls(bool on);
  void CloseWindow();
  void FormClose(bool refreshTree);
  const SParaDef& Def(int row) const;
  bool Reserved(int row) const;
  QString ValueText(int row) const;
  void DisplayCell(int row);
  void DisplayAll();
  void ClearChanged();
  bool GridKeyPress(QKeyEvent* key);
  void StartTyping(const QString& text);
  // Commits the cell being typed: false when its text was refused (the
  // former text is back and the code shown).
  bool CommitCell();
  void SelectCell(int row, int prevRow);
  // Parses every value cell again (user view: then the raw parameters): 0,
  // or the first cell's code with the cursor on that cell.
  int ParseAll();
  int ParseCell(int row, int32_t* value) const;

  // ---- Transfers (EditParaXfer.cpp) ---------------------------------------------------------
  int StepIdle();          // 0
  int StepRead();          // 1
  int StepReadWait();      // 2
  int StepWrite();         // 3
  int StepWriteWait();     // 4
  int StepClearPnt();      // 5
  int StepClearWait();     // 6
  int StepWriteReg();      // 7
  int StepRegWait();       // 8
  int StepStoreReady();    // 9
  int StepStoreCoil();     // 10
  int StepStoreDone();     // 11
  int RunStep();
  void StartXfer(int axis);
  // Ends the transfer: gauge hidden, busy bit cleared, controls on, idle;
  // code > 0 is shown.
  void EndXfer(int code = 0);
  void ShowGauge(int maximum, int msgNo);
  void AdvanceGauge(int n);
  // True once `ms` have passed since the first call in this state.
  bool Settled(uint32_t ms);
  void CheckStall();
  void ClosingQuestion(int axis);
  int RawCnt() const;
  bool StoreReady(int* rc);

  QTableWidget* Grid_ = nullptr;
  StepFn StepTbl[kQntStep] = {};

  int32_t NoAxis = -1;
  int32_t NoAxisXfer = -1;
  int32_t ModelIdx = 2;
  bool FlgOnline = false;
  bool FileCut = false;  // the parameters came from a file cut short
  bool FlgSysPara = false;
  int32_t NoParaSet = 0;
  int32_t NoStep = 0;
  uint8_t FlgChgRaw[kQntRawPara] = {};
  uint8_t FlgChgUser[kQntParaDspVal] = {};
  bool FlgEditing = false;
  QString TextCellOrg;
  int32_t RawOrgDir = 0;
  int32_t ValRaw[kQntRawPara] = {};
  int32_t ValUser[kQntParaDspVal] = {};
  bool FlgCloseReq = false;
  bool FlgRstReq = false;
  int32_t NoAxisRst = -1;
  QString Path_;

  int openRc_ = 0;
  bool closing_ = false;
  bool formClosed_ = false;
  QSize preferred_{400, 500};
  int32_t expectRegs_ = 0;
  CStallWatch stall_;
  bool settling_ = false;
  uint32_t settleStartMs_ = 0;
};

// The open online window of each axis, or null.
extern QPointer<TEditParaForm> EditParaForm[16];

}  // namespace tavi
