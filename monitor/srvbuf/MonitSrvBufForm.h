#pragma once
// The servo monitor: a window that records waveforms with a controller's
// own sampling buffer and charts them, over the sampling engine
// (CMonitSrvBuf). Online, for one connected axis: the user picks and
// confirms the channel items, starts a recording at once or on a trigger,
// stops it, saves and prints it. Offline, it views a saved binary
// recording with the trigger settings it was made with.
//
// The window is driven by two timers: Timer1 (100 ms) watches a run, the
// trigger and the stop; Timer2 (900 ms) blinks the confirm button and the
// waiting panel. Nothing waits inside a handler: a stop is a state that
// ends when the controller reports the recording over, when the axis
// drops, or at a deadline.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "data/RegMap.h"
#include "record/ui/MonitRecForm.h"
#include "record/SrvBufCatalog.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace tavi {

class CMonitSrvBuf;
class CSrvBufCore;
class TWaitForm;

// The window is refused (construction throws; the reason, where one is
// given to the user, has been shown).
class MonitSrvBufRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How the window reaches what lies outside it.
struct SMonitSrvBufHooks {
  // The print dialog before a chart print: true to print.
  std::function<bool(QWidget* owner)> printDialog;
  // A binary recording written: its path for the file history.
  std::function<void(const QString& path)> addHistory;
};
SMonitSrvBufHooks& MonitSrvBufHooks();

class TMonitSrvBufForm : public TMonitRecForm {
  Q_OBJECT

 public:
  // fileName "0" and axis 0..15: online; else a recording to view (axis -1).
  TMonitSrvBufForm(QWidget* owner, const QString& fileName, int axis);
  ~TMonitSrvBufForm() override;

  // Opens the recording of an offline window: 0, or -1 after an error box
  // (the caller closes the window).
  int LoadFile(const QString& fileName);

  int Axis() const { return Axis_; }
  bool IsOnline() const { return Axis_ >= 0; }
  CMonitSrvBuf* Engine() const { return Engine_; }
  CSrvBufCore* Core() const;

  // Handlers (public for tests).
  void sbSetChTypeClick();
  void tbtnStartClick();
  void tbtnStartTrgrClick();
  void tbtnStopClick();
  void tbtnSaveFileClick();
  void Timer1Timer();
  void Timer2Timer();
  void PageChange();
  void PlaceUnitGroups(QWidget* holder);
  void UnitChange();
  void cmbDataTypeSelect();
  void cmbTrgrTypeSelect();
  void sbtnRadixClick(bool mask);
  bool edtCycleBufExit(QLineEdit* edit);
  void OnTimerSetTimeNow();
  void chkDspPioClick(int row);
  void cmbSetInOutSelect(int row);
  void btnSetScaleClick();
  void bBtnOffsetClick(int sign);
  void UpdatePioTab();

  // A channel setup, a recording or a stop is under way.
  bool IsBusy() const { return Run_ != Run::None || Stopping_; }
  // Whether a stop waits for the controller.
  bool IsStopping() const { return Stopping_; }
  bool IsTrgPending() const { return FlgTrgPending_; }
  bool IsChNotSet() const { return FlgChNotSet_; }
  int StopDeadlineMs() const { return StopDeadlineMs_; }
  void SetStopDeadlineMs(int ms) { StopDeadlineMs_ = ms; }

  // ---- Controls --------------------------------------------------------------------------
  QToolButton* tbtnStartTrgr = nullptr;
  QToolButton* tbtnStart = nullptr;
  QToolButton* tbtnStop = nullptr;
  // Measured time of a run (maker option; null without it).
  QLabel* PnlTimeSvMonitMesr = nullptr;
  QWidget* tsSetTrigger = nullptr;
  QCheckBox* chkCh[8] = {};
  QComboBox* cmbCh[8] = {};
  QPushButton* sbSetChType = nullptr;
  QWidget* unitsOnCh_ = nullptr;    // where the unit groups stand on the channel page
  QWidget* unitsOnPeak_ = nullptr;  // and on the peak page
  QGroupBox* rgSetUnitPosVel = nullptr;
  QRadioButton* rbUnitPosVel[2] = {};
  QGroupBox* rgSetUnitCur = nullptr;
  QRadioButton* rbUnitCur[2] = {};
  QGroupBox* gbCycleBuf = nullptr;
  QLineEdit* edtCycleBuf = nullptr;
  QLabel* lblMntrTime = nullptr;
  QLabel* lblFileCut = nullptr;  // the recording was cut (a file viewer only)
  QCheckBox* chkDspMinorGrid = nullptr;
  QCheckBox* chkDspDtctTrgr = nullptr;
  QLabel* lblPeakMin[8] = {};
  QLabel* lblPeakMax[8] = {};
  QLabel* pnlWaitTrgr = nullptr;
  // Trigger page.
  QGroupBox* gbSetTrigger = nullptr;
  QComboBox* cmbDataType = nullptr;
  QComboBox* cmbTrgrType = nullptr;
  QLabel* lblSignal = nullptr;
  QComboBox* cmbSignal = nullptr;
  QWidget* pnlData = nullptr;
  QComboBox* cmbData = nullptr;
  QLabel* lblMask = nullptr;
  QLineEdit* edtMask = nullptr;
  QPushButton* sbtnRadixMask = nullptr;
  QLineEdit* edtData = nullptr;
  QPushButton* sbtnRadix = nullptr;
  QWidget* pnlDateTime = nullptr;
  QComboBox* cmbDate[6] = {};  // year, month, day, hour, minute, second
  QWidget* pnlBeforeTrgr = nullptr;
  QLineEdit* edtBeforeTrgr = nullptr;
  QLabel* lblBeforeTrgrRcrd = nullptr;
  QLineEdit* edtOccrdTime = nullptr;
  // PIO page.
  QCheckBox* chkDspPio[8] = {};
  QComboBox* cmbSetInOut[8] = {};
  QComboBox* cmbPioSig[8] = {};
  QSpinBox* spnScale[8] = {};
  QSpinBox* spnOffset[8] = {};
  QTimer* Timer1 = nullptr;
  QTimer* Timer2 = nullptr;
  QTimer* TimerClock = nullptr;
  // Guarded: the box closes itself (and goes) on its own too.
  QPointer<TWaitForm> WaitForm;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* obj, QEvent* event) override;

 private:
  enum class Run { None, Setup, Recording };

  void ProbeFile(const QString& fileName, uint16_t* modelCode);
  CCustomChart* RecChart() const override;
  CMonitRecCore* RecCore() const override;
  const std::function<bool(QWidget*)>& PrintDialog() const override;
  void BuildToolBar() override;
  void BuildChannelPage();
  void BuildPeakPage();
  void BuildTrgrPage();
  void BuildPioPage();
  void ReadPioPortFnc();
  void FillChannelLists();
  // Item codes of the eight lists; false when all are 0.
  bool ReadChItems();
  void SetChListsEnabled(bool on);
  void UpdatePeak(int ch, bool force);
  void AfterStart();
  void EndRun();
  void FinishStop();
  void EnableTrgrSet(bool on);
  void TriggerWatch();
  // The trigger occurred: its time and record are asked for.
  void TriggerSeen();
  // Takes the trigger's time and record as they arrive.
  void TakeTrgInfo();
  int ReqTimeItem(MapItemRef item);
  // Queues a read of STAT; watch: IsRegReadRcvd tells when it arrived.
  void QueueStatRead(bool watch = false);
  bool StatBit(int bit) const;
  int TrgKindOfPos(int pos) const;
  int CycleForStart();
  void ShowFileTrgr();
  void ShowFileCut();
  // The measured-time box: starts the count, shows the time once it ends.
  void MesrTimeStart();
  void MesrTimeShow();
  void ShowPioSignals(int row, const QStringList& list, int pos);
  void Refuse(int msgNo, unsigned icon);
  // The key rules of the PIO page's spin edits: true when the key is eaten.
  bool PioSpinFilter(QObject* obj, QKeyEvent* event);

  int Axis_ = -1;
  int QntCh_ = 0;
  CMonitSrvBuf* Engine_ = nullptr;
  std::array<int16_t, 8> ChItem_{};
  std::vector<SMonitChItem> ItemList_;
  std::vector<int16_t> CmbItemCode_;
  std::vector<uint16_t> RegId_;
  std::vector<uint16_t> SignalCode_;
  int16_t PortFncIn_[16] = {};
  int16_t PortFncOut_[16] = {};
  bool FlgChNotSet_ = false;
  bool FlgTrgSup_ = false;
  bool FlgWaitTrg_ = false;
  bool FlgTrgPending_ = false;
  bool FlgMaskSup_ = false;
  bool FlgTrgPosSup_ = false;
  bool FlgTimeSup_ = false;
  bool FlgClosing_ = false;
  uint16_t CycleMax_ = 60000;
  int ModelIdx_ = -1;
  int CatalogRow_ = -1;
  int32_t Sup2_ = 0;
  Run Run_ = Run::None;
  bool Stopping_ = false;
  uint32_t StopStart_ = 0;
  int StopDeadlineMs_ = 3000;
  bool BlinkOn_ = false;
  int TrgInfoTicks_ = 0;  // ticks left to take the trigger's time and record
  bool DatHex_ = false;
  bool MaskHex_ = false;
  uint32_t TickStart_ = 0;
};

}  // namespace tavi
