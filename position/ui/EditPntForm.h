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

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "position/PntEditSteps.h"
#include "position/PntTable.h"
#include "position/ui/PntFormBase.h"
#include "position/ui/PrgPanel.h"

class QDialog;

namespace tavi {

class IPntReport;

// The simple-tuning panel over an online editor (position/tune/ui), when
// one is attached.
class IPntTunePanel {
 public:
  virtual ~IPntTunePanel() = default;
  // The grid's cursor moved to row, or the control states were set again.
  virtual void UpdatePanelByRow(int row) = 0;
  // The tuning window hands in the six words of an actuator setting.
  virtual void SetActuatorSetting(const std::array<uint32_t, 6>& words) = 0;
  // The editor became the active window.
  virtual void Activated() = 0;
  // The font of the editor changed.
  virtual void FontChanged() {}
};

class TEditPntForm : public CPntFormBase {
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
  CPntEditSteps& Steps() { return *steps_; }
  void SetAsk(IPntAsk* ask);
  // The report printer; the print button shows while there is one.
  void SetReport(IPntReport* report);

  // ---- An editor of a connected axis -----------------------------------------------------
  // The initial read of the table, then the status display and motion.
  void StartOnline();
  // Control states after a transfer, a motion or an alarm of the axis.
  void SetEnblCtrls() override;
  // Another tool drives the axis: the motion controls are locked.
  void LockCtrlsTool() override;
  void UnlockCtrlsTool();
  int32_t StepXfer() const { return steps_->StepXfer(); }
  bool IsCloseReq() const { return steps_->IsCloseReq; }

  // ---- Commands ---------------------------------------------------------------------------
  void tbSaveFileClick() override;
  void tbCopyClick();
  void tbCutClick();
  void tbPasteClick();
  void tbModeChangeClick();
  void tbDivideClick();
  void bPrintClick() override;
  void SetViewFull();
  void SetViewCompact();
  // Puts the cursor on a cell that refused to convert (full view when the
  // column is not shown).
  void ShowRefusedCell(int pnt, int col) override;
  void SetFontForm(const QFont& font);
  // A size that shows the grid's view whole (up to a screenful).
  void FitSize();

  // ---- Simple tuning ------------------------------------------------------------------------
  // Puts the panel above the grid; the editor tells it of row changes,
  // control states and activation (it is owned by the editor as a child).
  void AttachTunePanel(QWidget* widget, IPntTunePanel* panel);
  IPntTunePanel* TunePanel() const { return tune_; }
  // Hooks of the tuning window.
  void SetActuatorSetting(const std::array<uint32_t, 6>& words);
  void SetLockClose(bool on) { IsLockClose = on; }
  void SetEnblSaveCtl(bool on);
  // What the panel uses of the editor: its questions, services, the motion
  // step of its axis and the control state of a transfer.
  IPntAsk& AskUi() { return *ask_; }
  const SPntEditEnv& Env() const { return env_; }
  int MotionStep() const { return steps_->GetStepMove(); }
  void DisableCtrlsForWrite() { DisableCtrlsXfer(); }

  bool IsLockClose = false;
  bool IsMoveAllHidden = false;

  // ---- Window parts of this editor ------------------------------------------------------------
  QToolButton* tbModeChange = nullptr;
  QToolButton* tbDivide = nullptr;
  QToolButton* sbMoveAll = nullptr;
  QFrame* pProg = nullptr;
  QAction* Insert = nullptr;
  QAction* Delete = nullptr;
  QAction* Clear = nullptr;
  QAction* Divide = nullptr;
  QAction* SetAccFromVel = nullptr;
  QAction* SetAccVelFromDistnc = nullptr;
  QAction* JudgeRiskOvershoot = nullptr;

 private:
  bool LockClose() const override { return IsLockClose; }
  void ShowInputRange(int col, int row) override;
  bool event(QEvent* e) override;

  // IEditGridHost
  const QString& Text(int col, int row) const override;
  bool IsReadOnly(int col) const override;
  bool FilterKey(int col, int row, const QString& text, QChar* key) override;
  int ViewCursorCol(bool full, int col) const override;

  // IPntEditUi
  void DisableCtrlsXfer() override;
  void DisableCtrlsMove() override;
  void ClearPrgWait() override;
  void ProgToMotion() override;
  void DisableCtrlsProg() override;
  void ShowRemCount(bool endless) override;
  void SetPrgCursor(int idx) override;
  void SetPrgBlink(bool off) override;
  void SetPrgWait() override;
  int PrgCursor() const override;
  void DspStat() override;

  void BuildExtraParts();
  void SetCaptionsEditPnt();
  void InitPosGridCols();
  void LayoutTwoEnd();

  CPntTable table_;
  IPntReport* report_ = nullptr;
  std::unique_ptr<CPntEditSteps> steps_;
  CPrgPanel* prg_ = nullptr;
  QString rowLabel_[2];
  IPntTunePanel* tune_ = nullptr;  // two-end layout: the names of its two positions
};

}  // namespace tavi
