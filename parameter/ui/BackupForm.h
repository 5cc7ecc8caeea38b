#pragma once
// TBackupForm: the small modal progress window that copies all data of a
// controller between the controller and the PC: every parameter, then the
// position table or, on a servo-press controller, the press programs. It
// never opens a file: callers read a backup into memory before and write
// the file from the axis record after the window has closed with OK.
//
// Modes (BkupMode): 0 read one axis into its record; 1 write one axis (an
// old-protocol backup already loaded into the offline slot 16, or the
// register values of a dump); 2 read several axes one after the other with
// a per-axis result mask; 3 write one register controller after resetting
// its parameters and user data (a dump of a smaller model).
//
// The work is a machine of 36 states stepped by Timer1 every 200 ms; it
// only queues requests and polls the counters and flags the reply handlers
// keep. Calling it:
//
//   auto* f = new TBackupForm(this, kBkupRead, limit, axis);   // deletes itself
//   if (f->ShowModal() != 1) return;          // 2: failed, lost or nothing to do
//   WriteRegDumpFile(axis, path);
//
// ShowModal gives 1 only for a run that completed. A run that failed (a
// request that could not be queued, a refused command, a dump that cannot
// be written, no progress within the stall limit) or whose axis went off
// line gives 2, so that no caller saves or counts a half-done transfer; in
// mode 2 a failed axis is left out of the result mask and the run goes on.
// In modes 0, 1 and 3 a failure the link has not reported already is shown
// in the alarm box: 0x10E for a dump that cannot be written, 769 for a
// controller that made no progress within the stall limit, 773 for a
// request that could not be queued or a refused reset command.
#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

#include "common/StallWatch.h"
#include "data/AxisData.h"
#include "data/files/ParaSet.h"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavi {

enum BkupMode : int {
  kBkupRead = 0,       // one axis into its axis record
  kBkupWrite = 1,      // one axis from a backup
  kBkupReadMask = 2,   // several axes, result mask
  kBkupWriteInit = 3,  // one register controller, reset first
};

// The main window's controller restart (run modally inside a tick while
// the window's timer is off); its result is not used. The main window
// installs it once; without one a mode-3 run writes without restarting.
using BkupRestartFn = std::function<int(int axis)>;
void SetBkupRestartHook(BkupRestartFn fn);

class TBackupForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kQntStep = 36;
  using StepFn = int (TBackupForm::*)();

  // By axis: mode 0, 1 or 3; pntLimit caps the positions moved. Under
  // Modbus a write (mode 1 or 3) takes the old-protocol data held in the
  // offline slot 16 and converts it for the register controller.
  TBackupForm(QWidget* owner, int mode, int pntLimit, int axis);
  // By file: mode 1 or 3 from a register dump (65,536 present flags and
  // values, owned by the caller, kept until the window has closed).
  TBackupForm(QWidget* owner, int mode, const uint8_t* dumpFlg, const uint16_t* dumpVal, int axis);
  // By mask: mode 2 over the axes of axisMask; bit n of *maskResult is set
  // when axis n was read completely (the window only sets bits).
  TBackupForm(QWidget* owner, int mode, uint32_t* maskResult, uint32_t axisMask);
  ~TBackupForm() override;

  // Runs the window modally: 1 when the run completed, 2 otherwise. The
  // window is gone when it returns.
  int ShowModal();

  // One tick of Timer1.
  void Timer1Timer();

  // Tick interval (200 ms) and the longest time a run may stand without
  // progress (30 s); tools and tests may change them before ShowModal.
  void SetTickMs(int ms);
  void SetStallLimitMs(uint32_t ms) { stall_.SetLimitMs(ms); }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void InitBackupDialog();
  void LayoutForm();

  // ---- Gauge --------------------------------------------------------------------------
  void ShowGauge(int maximum);
  void AdvanceGauge(int value);
  void ResetGauge();

  // ---- Run control ----------------------------------------------------------------------
  int RawCnt() const;
  void SetBusy(int axis);
  void ClearBusy(int axis);
  // Ends the run as failed (state 0 next); code > 0 is shown in the alarm
  // box when the window closes. Returns -1.
  int Fail(int code);
  // Mode 2: gives up the current axis (its result bit stays clear) and goes
  // to the next. Returns -1.
  int GiveUpAxis();
  // Mode 2: the current axis was read completely; on to the next.
  void AxisDone();
  // Clears the current axis's busy bit and takes the next axis of the list,
  // or ends the run after the last.
  void NextAxis();
  void CheckStall();
  void Finish(int result);

  // ---- Shared request groups ------------------------------------------------------------
  // The five information regions, each as one span; *count += registers.
  int ReadInfoRegions(int axis, int32_t* count);
  // Records 0..QntData-1 of region 12, two per request.
  int ReadPntRecords(int axis);
  int ReadPrssPrgRegion(int axis);
  // Model row and data set of the dump, checked before anything is written
  // (in mode 3 before the controller is reset). 0, or an error code.
  int PrepDumpParaSet();
  int PrssPrgWriteCount() const;

  // ---- States ---------------------------------------------------------------------------
  int StepEnd();             // 0
  int StepAsciiReadPara();   // 1
  int StepAsciiReadParaWait();
  int StepAsciiReadPnt();
  int StepAsciiReadPntWait();
  int StepAsciiWritePara();  // 5
  int StepAsciiWriteParaWait();
  int StepAsciiWritePnt();
  int StepAsciiWritePntWait();
  int StepReadInfo();        // 9
  int StepReadInfoWait();
  int StepReadPnt();
  int StepReadPntWait();
  int StepWriteDumpPara();   // 13
  int StepWriteInfoWait();
  int StepWriteDumpPnt();
  int StepWriteDumpPntWait();
  int StepStatWaitSave();    // 17
  int StepSaveParaWait();
  int StepSavePntWait();
  int StepStatWaitEnd();     // 20
  int StepWriteOldPara();    // 21
  int StepWriteOldParaWait();
  int StepWriteOldPnt();
  int StepWriteOldPntWait();
  int StepMaskAscii();       // 25
  int StepMaskModbus();      // 26
  int StepMainteWait();      // 27
  int StepReadPrg();         // 28
  int StepReadPrgWait();
  int StepWriteDumpPrg();    // 30
  int StepWriteDumpPrgWait();
  int StepInitPara();        // 32
  int StepInitParaWait();
  int StepInitUserDat();     // 34
  int StepInitUserDatWait();

  static const StepFn kStepTblSrc[kQntStep];

  // ---- Window parts ---------------------------------------------------------------------
  QFrame* Panel1 = nullptr;
  QProgressBar* CGauge = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* bOK = nullptr;
  QTimer* Timer1 = nullptr;

  // ---- Members ---------------------------------------------------------------------------
  int32_t NoAxis = 0;
  int32_t ModelIdx = 0;
  int32_t ModeBkup = 0;
  int32_t QntData = 0;
  int32_t QntRegInfo = 0;
  int32_t NoStep = 0;
  uint8_t FlgOldData = 0;
  uint8_t FlgEnd = 0;
  const uint16_t* pDumpVal = nullptr;
  const uint8_t* pDumpFlg = nullptr;
  uint8_t FlgMainteReq = 0;
  uint32_t MaskMainteReq = 0;
  int32_t QntAxis = 0;
  int32_t IdxAxis = 0;
  int32_t NoAxisList[kQntAxis] = {};
  int32_t NoSubStep = 0;
  int32_t QntWorkAxis = 0;
  int32_t QntDoneAxis = 0;
  uint32_t* pMaskResult = nullptr;
  StepFn StepTbl[kQntStep] = {};

  bool prepared_ = false;
  bool failed_ = false;
  int failCode_ = 0;
  uint32_t busyMask_ = 0;           // AxisBusyMask bits this window set
  std::unique_ptr<SParaDataSet> paraSet_;  // dump parameters, checked, not yet written
  CStallWatch stall_;
};

// The open backup window, or null.
extern QPointer<TBackupForm> BackupForm;

}  // namespace tavi
