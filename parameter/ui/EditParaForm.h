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
// Transfers (the read when an online window opens, the write, the clearing
// of the positions before a write, the write of a file into a register
// controller with the store handshake) are CEditParaSeq's; Timer1 (100 ms)
// ticks it, and the window shows and asks what the sequence tells it.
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

#include "data/AxisData.h"
#include "data/ParaDef.h"
#include "parameter/EditParaSeq.h"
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

class TEditParaForm : public CParaFormBase, private IEditParaUi {
  Q_OBJECT

 public:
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
  int Step() const { return static_cast<int>(seq_.Step()); }
  int XferAxis() const { return seq_.XferAxis(); }
  int Model() const { return ModelIdx; }
  bool SysView() const { return FlgSysPara; }
  bool Editing() const { return FlgEditing; }
  bool AnyChanged() const;
  bool Changed(int row) const;
  int RowCount() const;
  const int32_t* Raw() const { return ValRaw; }
  const int32_t* User() const { return ValUser; }
  void SetTickMs(int ms);
  void SetStallLimitMs(uint32_t ms) { seq_.SetStallLimitMs(ms); }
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
  void ShowGauge(int maximum, int msgNo) override;
  void SetGauge(int pos) override;
  void XferStarted() override;
  void XferEnded(int code, int axis, bool givenUp) override;
  void XferLost() override;
  void ReadFailed() override;
  void TakeRead(const int32_t* raw, const int32_t* user) override;
  void Written() override;
  void ShowValues() override;
  bool AskRestart() override;
  void TellStored() override;
  void Stored(bool restarting) override;
  bool Restart(int axis) override;

  QTableWidget* Grid_ = nullptr;

  int32_t NoAxis = -1;
  int32_t ModelIdx = 2;
  bool FlgOnline = false;
  bool FileCut = false;  // the parameters came from a file cut short
  bool FlgSysPara = false;
  int32_t NoParaSet = 0;
  uint8_t FlgChgRaw[kQntRawPara] = {};
  uint8_t FlgChgUser[kQntParaDspVal] = {};
  bool FlgEditing = false;
  QString TextCellOrg;
  int32_t RawOrgDir = 0;
  int32_t ValRaw[kQntRawPara] = {};
  int32_t ValUser[kQntParaDspVal] = {};
  bool FlgCloseReq = false;
  QString Path_;

  int openRc_ = 0;
  bool closing_ = false;
  bool formClosed_ = false;
  QSize preferred_{400, 500};
  // The tick ended a transfer whose axis dropped, or restarted the
  // controller: Timer1 stays off until the next sending.
  bool tickEnds_ = false;
  CEditParaSeq seq_{*this, ValRaw};
};

// The open online window of each axis, or null.
extern QPointer<TEditParaForm> EditParaForm[16];

}  // namespace tavi
