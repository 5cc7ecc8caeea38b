#pragma once
// TSetMonitPrssForm: the modal dialog in which the user sets up the press
// monitor of one axis before a recording: the items of channels 3 and 4
// (channels 1 and 2 always record position and load), the sampling cycle,
// and the trigger (data type, trigger type, signal or register, compare
// data and mask, or a date and time) with the time kept before it. It edits
// the run window's engine in place: it reads the settings when shown and,
// once every value has passed its check, stores them all on Set, asks the
// run window to send them (onApplied) and closes. It sends nothing itself
// but one read of the controller clock for the time trigger.
#include <QDialog>

#include <functional>
#include <vector>

#include "press/monitor/PrssMonitRules.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace tavi {

class CPrssMonitCore;

class TSetMonitPrssForm : public QDialog {
  Q_OBJECT

 public:
  // The dialog of the axis's engine, or nullptr after the message that the
  // controller has no press monitor (no dialog is made then).
  static TSetMonitPrssForm* Create(QWidget* owner, CPrssMonitCore* engine, int axis,
                                   std::function<void()> onApplied = {});
  ~TSetMonitPrssForm() override;

  // Longest wait for the controller clock.
  void SetClockLimitMs(uint32_t ms) { clockLimitMs_ = ms; }

  // ---- Controls (the names are the form's) ------------------------------------------
  QGroupBox *gbSetCh = nullptr, *gbCycleBuf = nullptr, *gbSetTrgr = nullptr;
  QLabel* lblChList[4] = {};
  QComboBox* cmbChList[4] = {};
  QLineEdit* edtCycleBuf = nullptr;
  QLabel *lblUnitCycle = nullptr, *lblMntrTime = nullptr;
  QLabel *lblDataType = nullptr, *lblTrgrType = nullptr, *lblSignal = nullptr;
  QComboBox *cmbDataType = nullptr, *cmbTrgrType = nullptr, *cmbSignal = nullptr;
  QWidget* pnlData = nullptr;
  QLabel *lblRgstr = nullptr, *lblMask = nullptr, *lblData = nullptr;
  QComboBox* cmbData = nullptr;
  QLineEdit *edtMask = nullptr, *edtData = nullptr;
  QPushButton *sbtnRadixMask = nullptr, *sbtnRadix = nullptr;
  QWidget* pnlDateTime = nullptr;
  QComboBox *cmbYear = nullptr, *cmbMonth = nullptr, *cmbDay = nullptr, *cmbHour = nullptr, *cmbMinute = nullptr,
            *cmbSec = nullptr;
  QWidget* pnlBeforeTrgr = nullptr;
  QLabel *lblBeforeTrgr = nullptr, *lblBeforeTrgrRcrd = nullptr;
  QLineEdit* edtBeforeTrgr = nullptr;
  QPushButton *btnSet = nullptr, *btnClose = nullptr;
  QTimer* TimerSetTimeNow = nullptr;

  // ---- Handlers ------------------------------------------------------------------------
  void LoadSetting();
  void cmbDataTypeSelect();
  void cmbTrgrTypeSelect();
  void sbtnRadixClick(QPushButton* button);
  // The exit check of the cycle and pre-trigger edits; false when it showed
  // alarm 0x122 (the focus is back in the field).
  bool edtCycleBufExit(QLineEdit* left);
  bool edtMaskDataExit(QLineEdit* left);
  // Set: false when a check kept the dialog open.
  bool btnSetClick();
  void OnTimerSetTimeNow();

  // The data type code of the list position.
  uint16_t DataTypeCode() const;

 protected:
  bool eventFilter(QObject* obj, QEvent* event) override;

 private:
  TSetMonitPrssForm(QWidget* owner, CPrssMonitCore* engine, int axis, std::function<void()> onApplied);
  void BuildControls();
  void RequestClock();
  void ShowDate(const SRtcDateTime& t);
  uint16_t TrgTypeCode() const;
  uint16_t DatIdOfSelection() const;
  bool Maker() const { return maker_; }

  CPrssMonitCore* engine_;
  int axis_;
  std::function<void()> onApplied_;
  bool maker_ = false;
  uint16_t modelCode_ = 0;
  uint16_t cycleMax_ = 1000;
  std::vector<SMonitChItem> chChoices_;
  int16_t pioFncIn_[16] = {};
  int16_t pioFncOut_[16] = {};
  std::vector<STrgSignal> signals_;
  std::vector<uint16_t> regIds_;
  uint32_t clockSince_ = 0;
  uint32_t clockLimitMs_ = 30000;
};

}  // namespace tavi
