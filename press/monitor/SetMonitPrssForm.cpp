/*
 * Shows the engine's recording settings in a dialog and hands checked entries back to it. The
 * constructor reads the axis data, builds the controls and lets LoadSetting fill them. The combo
 * boxes hold texts alone; chChoices_, signals_ and regIds_ run in step with them and turn a
 * position back into a code. Choosing a data type rebuilds the fields that depend on it, so it has
 * to come before they are filled. Leaving a field checks it early, but btnSetClick checks the
 * whole form before the engine is changed. The controller clock is polled by a timer.
 */
#include "press/monitor/SetMonitPrssForm.h"

#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "record/MonitShared.h"
#include "record/ui/TrgEditKeys.h"
#include "platform/Clock.h"
#include "press/monitor/PrssMonitCore.h"

namespace tavi {

namespace {

constexpr int kMsgNoPressMonitor = 327;  // of the error slice
// Looked up with MsgTextAbs, while the number above goes through MsgTextErr; the two are not
// interchangeable.
constexpr int kMsgBadDate = 1927;

// An entry's index is its number minus from. Lists that start at 1 (month and day) therefore need
// an offset of one in ShowDate and btnSetClick.
QComboBox* NumberList(QWidget* parent, int from, int to) {
  auto* c = new QComboBox(parent);
  for (int i = from; i <= to; ++i) c->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
  return c;
}

}  // namespace

// Returns nullptr after telling the user when the model has no press channel items, so the caller
// has to test the result. The check comes before the constructor, which fills the channel lists
// from the same items.
TSetMonitPrssForm* TSetMonitPrssForm::Create(QWidget* owner, CPrssMonitCore* engine, int axis,
                                             std::function<void()> onApplied) {
  const uint16_t code = GetCntlrModelCode(axis);
  if (PrssMonitItemList(GetAxisModel(axis), code).empty()) {
    ShowMsgBox(MsgTextErr(kMsgNoPressMonitor), kMbOk | kMbIconStop);
    return nullptr;
  }
  return new TSetMonitPrssForm(owner, engine, axis, std::move(onApplied));
}

TSetMonitPrssForm::TSetMonitPrssForm(QWidget* owner, CPrssMonitCore* engine, int axis,
                                     std::function<void()> onApplied)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      engine_(engine), axis_(axis), onApplied_(std::move(onApplied)) {
  setObjectName(QStringLiteral("SetMonitPrssForm"));
  if (owner) setFont(owner->font());
  // The maker mode is read once and kept: the data type list is rebuilt from maker_ whenever a
  // position is turned into a code, and a change in between would shift the positions.
  maker_ = EnvSetting.ModeMaker.Load() != 0;
  modelCode_ = GetCntlrModelCode(axis);
  cycleMax_ = PrssCycleMax(modelCode_);
  chChoices_ = PrssChannelChoices(PrssMonitItemList(GetAxisModel(axis), modelCode_), maker_);
  ReadPioPortFunctions(axis, pioFncIn_, pioFncOut_);
  setWindowTitle(AxisCaptionText(axis, 1481));
  BuildControls();
  TimerSetTimeNow = new QTimer(this);
  TimerSetTimeNow->setInterval(100);
  // Single shot, so polling stops by itself unless OnTimerSetTimeNow starts the timer again. The
  // timer has to exist before LoadSetting, which can reach RequestClock when the engine holds a
  // time trigger.
  TimerSetTimeNow->setSingleShot(true);
  connect(TimerSetTimeNow, &QTimer::timeout, this, [this] { OnTimerSetTimeNow(); });
  LoadSetting();
}

TSetMonitPrssForm::~TSetMonitPrssForm() = default;

void TSetMonitPrssForm::BuildControls() {
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  top->addLayout(left);

  gbSetCh = new QGroupBox(MsgText(1016), this);
  auto* gch = new QGridLayout(gbSetCh);
  for (int c = 0; c < 4; ++c) {
    lblChList[c] = new QLabel(FormatMsg(MsgText(1040), {c + 1}), gbSetCh);
    cmbChList[c] = new QComboBox(gbSetCh);
    cmbChList[c]->setObjectName(QStringLiteral("cmbCh%1").arg(c + 1));
    // Filled in the order of chChoices_, because btnSetClick uses the selected index to look up
    // the item code there.
    for (const SMonitChItem& e : chChoices_) cmbChList[c]->addItem(MsgTextAbs(e.MsgNo));
    gch->addWidget(lblChList[c], c, 0);
    gch->addWidget(cmbChList[c], c, 1);
  }
  // Channels 1 and 2 always record the position and the load.
  cmbChList[0]->setCurrentIndex(PrssChannelPos(chChoices_, 2));
  cmbChList[1]->setCurrentIndex(PrssChannelPos(chChoices_, 8));
  // The fixed channels are shown for information; btnSetClick reads back just the lists of
  // channels 3 and 4.
  cmbChList[0]->setEnabled(false);
  cmbChList[1]->setEnabled(false);
  left->addWidget(gbSetCh);

  gbCycleBuf = new QGroupBox(MsgText(1326), this);
  auto* gcy = new QGridLayout(gbCycleBuf);
  edtCycleBuf = new QLineEdit(gbCycleBuf);
  edtCycleBuf->setObjectName(QStringLiteral("edtCycleBuf"));
  edtCycleBuf->setMaxLength(4);
  edtCycleBuf->setToolTip(QStringLiteral("[ 1 - %1 ]").arg(cycleMax_));
  lblUnitCycle = new QLabel(QStringLiteral("(msec)"), gbCycleBuf);
  lblMntrTime = new QLabel(gbCycleBuf);
  gcy->addWidget(edtCycleBuf, 0, 0);
  gcy->addWidget(lblUnitCycle, 0, 1);
  gcy->addWidget(lblMntrTime, 1, 0, 1, 2);
  left->addWidget(gbCycleBuf);
  left->addStretch(1);

  auto* right = new QVBoxLayout;
  top->addLayout(right);
  gbSetTrgr = new QGroupBox(MsgText(1327), this);
  auto* gt = new QGridLayout(gbSetTrgr);
  lblDataType = new QLabel(MsgText(1328), gbSetTrgr);
  cmbDataType = new QComboBox(gbSetTrgr);
  cmbDataType->setObjectName(QStringLiteral("cmbDataType"));
  for (const STrgChoice& c : PrssDataTypeList(maker_)) cmbDataType->addItem(MsgText(c.MsgNo));
  lblTrgrType = new QLabel(MsgText(1329), gbSetTrgr);
  cmbTrgrType = new QComboBox(gbSetTrgr);
  cmbTrgrType->setObjectName(QStringLiteral("cmbTrgrType"));
  lblSignal = new QLabel(MsgText(1330), gbSetTrgr);
  cmbSignal = new QComboBox(gbSetTrgr);
  cmbSignal->setObjectName(QStringLiteral("cmbSignal"));
  gt->addWidget(lblDataType, 0, 0);
  gt->addWidget(cmbDataType, 0, 1);
  gt->addWidget(lblTrgrType, 1, 0);
  gt->addWidget(cmbTrgrType, 1, 1);
  gt->addWidget(lblSignal, 2, 0);
  gt->addWidget(cmbSignal, 2, 1);

  // This panel and pnlDateTime take turns: cmbDataTypeSelect shows one and hides the other.
  pnlData = new QWidget(gbSetTrgr);
  auto* gd = new QGridLayout(pnlData);
  gd->setContentsMargins(0, 0, 0, 0);
  lblRgstr = new QLabel(MsgText(1331), pnlData);
  cmbData = new QComboBox(pnlData);
  cmbData->setObjectName(QStringLiteral("cmbData"));
  lblMask = new QLabel(MsgText(1332), pnlData);
  edtMask = new QLineEdit(pnlData);
  edtMask->setObjectName(QStringLiteral("edtMask"));
  sbtnRadixMask = new QPushButton(MsgText(1312), pnlData);
  lblData = new QLabel(MsgText(1333), pnlData);
  edtData = new QLineEdit(pnlData);
  edtData->setObjectName(QStringLiteral("edtData"));
  sbtnRadix = new QPushButton(MsgText(1312), pnlData);
  // The checked state is the radix itself: checked means the field beside the button is read as
  // hexadecimal.
  for (QPushButton* b : {sbtnRadixMask, sbtnRadix}) b->setCheckable(true);
  gd->addWidget(lblRgstr, 0, 0);
  gd->addWidget(cmbData, 0, 1, 1, 2);
  gd->addWidget(lblMask, 1, 0);
  gd->addWidget(edtMask, 1, 1);
  gd->addWidget(sbtnRadixMask, 1, 2);
  gd->addWidget(lblData, 2, 0);
  gd->addWidget(edtData, 2, 1);
  gd->addWidget(sbtnRadix, 2, 2);
  gt->addWidget(pnlData, 3, 0, 1, 2);

  pnlDateTime = new QWidget(gbSetTrgr);
  auto* gdt = new QGridLayout(pnlDateTime);
  gdt->setContentsMargins(0, 0, 0, 0);
  cmbYear = NumberList(pnlDateTime, 0, 99);
  cmbMonth = NumberList(pnlDateTime, 1, 12);
  cmbDay = NumberList(pnlDateTime, 1, 31);
  cmbHour = NumberList(pnlDateTime, 0, 23);
  cmbMinute = NumberList(pnlDateTime, 0, 59);
  cmbSec = NumberList(pnlDateTime, 0, 59);
  QComboBox* dates[6] = {cmbYear, cmbMonth, cmbDay, cmbHour, cmbMinute, cmbSec};
  // Three pairs of list and label per row. The minute list (i = 4) lands in row 1, column 2, with
  // its label, message 1007, in column 3.
  for (int i = 0; i < 6; ++i) {
    gdt->addWidget(dates[i], i / 3, 2 * (i % 3));
    gdt->addWidget(new QLabel(MsgText(1003 + i), pnlDateTime), i / 3, 2 * (i % 3) + 1);
  }
  gt->addWidget(pnlDateTime, 4, 0, 1, 2);

  pnlBeforeTrgr = new QWidget(gbSetTrgr);
  auto* gb = new QGridLayout(pnlBeforeTrgr);
  gb->setContentsMargins(0, 0, 0, 0);
  lblBeforeTrgr = new QLabel(MsgText(1335), pnlBeforeTrgr);
  edtBeforeTrgr = new QLineEdit(pnlBeforeTrgr);
  edtBeforeTrgr->setObjectName(QStringLiteral("edtBeforeTrgr"));
  edtBeforeTrgr->setMaxLength(9);
  lblBeforeTrgrRcrd = new QLabel(FormatMsg(MsgText(1338), {0}), pnlBeforeTrgr);
  gb->addWidget(lblBeforeTrgr, 0, 0);
  gb->addWidget(edtBeforeTrgr, 0, 1);
  gb->addWidget(lblBeforeTrgrRcrd, 1, 0, 1, 2);
  gt->addWidget(pnlBeforeTrgr, 5, 0, 1, 2);
  right->addWidget(gbSetTrgr);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnSet = new QPushButton(MsgText(1009), this);
  btnClose = new QPushButton(MsgText(1010), this);
  buttons->addWidget(btnSet);
  buttons->addWidget(btnClose);
  right->addLayout(buttons);
  right->addStretch(1);

  // The filter sees these fields' key presses and focus changes first; see eventFilter.
  for (QLineEdit* e : {edtCycleBuf, edtBeforeTrgr, edtData, edtMask}) e->installEventFilter(this);
  // The activated signal comes from a choice by the user and not from setCurrentIndex, so
  // LoadSetting has to call these handlers itself after it selects an entry.
  connect(cmbDataType, qOverload<int>(&QComboBox::activated), this, [this] { cmbDataTypeSelect(); });
  connect(cmbTrgrType, qOverload<int>(&QComboBox::activated), this, [this] { cmbTrgrTypeSelect(); });
  connect(sbtnRadix, &QPushButton::clicked, this, [this] { sbtnRadixClick(sbtnRadix); });
  connect(sbtnRadixMask, &QPushButton::clicked, this, [this] { sbtnRadixClick(sbtnRadixMask); });
  connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Maps the position to a code through the list the combo box was filled from; 0 when nothing is
// selected. The position cannot stand in for the code, since the list is shorter outside maker
// mode.
uint16_t TSetMonitPrssForm::DataTypeCode() const {
  const auto l = PrssDataTypeList(maker_);
  const int p = cmbDataType->currentIndex();
  return p >= 0 && p < int(l.size()) ? l[size_t(p)].Value : 0;
}

// Depends on the data type, whose trigger list is looked up again here. The time has an empty list
// and so gives 0.
uint16_t TSetMonitPrssForm::TrgTypeCode() const {
  const auto l = PrssTrgTypeList(DataTypeCode());
  const int p = cmbTrgrType->currentIndex();
  return p >= 0 && p < int(l.size()) ? l[size_t(p)].Value : 0;
}

// The id comes from a different list for PIO and for register data, and is 0 for the time or
// without a selection.
uint16_t TSetMonitPrssForm::DatIdOfSelection() const {
  const uint16_t t = DataTypeCode();
  if (t == kTrgPioIn || t == kTrgPioOut) {
    const int p = cmbSignal->currentIndex();
    return p >= 0 && p < int(signals_.size()) ? signals_[size_t(p)].Code : 0;
  }
  if (t == kTrgWord || t == kTrgDword) {
    const int p = cmbData->currentIndex();
    return p >= 0 && p < int(regIds_.size()) ? regIds_[size_t(p)] : 0;
  }
  return 0;
}

// The order matters: cmbDataTypeSelect empties the dependent lists and fields, so the trigger
// type, signal, register, mask and data are set after it. A stored trigger time is not shown; the
// date lists start from the clock that cmbDataTypeSelect requests.
void TSetMonitPrssForm::LoadSetting() {
  // An item the list does not offer gives position -1, which leaves the combo box without a
  // selection.
  for (int c = 2; c < 4; ++c) cmbChList[c]->setCurrentIndex(PrssChannelPos(chChoices_, engine_->GetChannelItem(c)));
  int32_t fmnt = 0;
  GetMapItemLong(axis_, mi::FMNT.Area, mi::FMNT.Item, 0, &fmnt);
  // The controller's default cycle is in the upper 16 bits of this item: 0x00040000 gives 4 ms.
  const uint16_t cycle = PrssOpenCycle(engine_->GetCycle(), static_cast<uint16_t>(uint32_t(fmnt) >> 16), cycleMax_);
  edtCycleBuf->setText(QString::number(cycle));
  edtBeforeTrgr->setText(PreTrgText(cycle, engine_->GetSetBTrg()));
  uint16_t d = engine_->GetDatType(), t = engine_->GetTrgType();
  if (d == 0) d = t = 1;  // never set: PIO input, rising edge
  cmbDataType->setCurrentIndex(std::max(PrssDataTypePos(maker_, d), 0));
  cmbDataTypeSelect();
  if (d == kTrgPioIn || d == kTrgPioOut) {
    // The PIO conditions have two entries here: type 2 selects the second, and other values fall
    // back to the first.
    cmbTrgrType->setCurrentIndex(t == 2 ? 1 : 0);
    cmbTrgrTypeSelect();
    // If the stored code is no longer among the signals, the first entry stays selected, as a
    // combo box selects its first item when it is filled.
    for (size_t i = 0; i < signals_.size(); ++i)
      if (signals_[i].Code == engine_->GetDatId()) {
        cmbSignal->setCurrentIndex(int(i));
        break;
      }
  } else if (d == kTrgWord || d == kTrgDword) {
    cmbTrgrType->setCurrentIndex(std::max(TrgCondPos(d, true, t), 0));
    cmbTrgrTypeSelect();
    if (TrgCondHasMask(t)) {
      // The value goes in as decimal, matching the state cmbDataTypeSelect left. For a hexadecimal
      // entry the button is then checked and its handler called by hand to convert the text,
      // because setChecked does not emit clicked. The data field below works the same way.
      edtMask->setText(TrgValueText(static_cast<int32_t>(engine_->GetMask()), false, d));
      if (engine_->GetRdxMask()) {
        sbtnRadixMask->setChecked(true);
        sbtnRadixClick(sbtnRadixMask);
      }
    }
    for (size_t i = 0; i < regIds_.size(); ++i)
      if (regIds_[i] == engine_->GetDatId()) {
        cmbData->setCurrentIndex(int(i));
        break;
      }
    edtData->setText(TrgValueText(static_cast<int32_t>(engine_->GetTrgDat()), false, d));
    if (engine_->GetRdxData()) {
      sbtnRadix->setChecked(true);
      sbtnRadixClick(sbtnRadix);
    }
  }
  // Done last, since it needs both the cycle and the pre-trigger text to fill in the recording
  // time and the record count.
  edtCycleBufExit(edtCycleBuf);
}

// Rebuilds what depends on the data type and drops earlier entries in those fields, so a value
// typed for one type is not carried over to another. It ends with cmbTrgrTypeSelect, which settles
// the mask field.
void TSetMonitPrssForm::cmbDataTypeSelect() {
  const uint16_t d = DataTypeCode();
  cmbTrgrType->clear();
  for (const STrgChoice& c : PrssTrgTypeList(d)) cmbTrgrType->addItem(MsgText(c.MsgNo));
  cmbTrgrType->setEnabled(cmbTrgrType->count() > 0);
  lblTrgrType->setEnabled(cmbTrgrType->isEnabled());
  cmbSignal->clear();
  signals_.clear();
  if (d == kTrgPioIn || d == kTrgPioOut) {
    signals_ = TrgSignalList(d, false, d == kTrgPioIn ? pioFncIn_ : pioFncOut_);
    for (const STrgSignal& s : signals_) cmbSignal->addItem(s.Mnem);
  }
  cmbSignal->setEnabled(!signals_.empty() || d == kTrgPioIn || d == kTrgPioOut);
  lblSignal->setEnabled(cmbSignal->isEnabled());
  const bool reg = d == kTrgWord || d == kTrgDword;
  cmbData->clear();
  regIds_.clear();
  if (reg) {
    regIds_ = TrgRegList(CatalogRowOfModel(GetAxisModel(axis_)), d, true);
    for (uint16_t id : regIds_) cmbData->addItem(TrgRegMnem(d, id));
  }
  edtData->clear();
  edtMask->clear();
  // Back to decimal, so that the buttons agree with the decimal length limits set below.
  for (QPushButton* b : {sbtnRadix, sbtnRadixMask}) {
    b->setChecked(false);
    b->setText(MsgText(1312));
  }
  edtData->setMaxLength(TrgValueMaxLen(d, false));
  edtMask->setMaxLength(TrgValueMaxLen(d, false));
  // Exactly one of the two panels is visible. Word and double-word data show the data panel and
  // the time shows the date panel. A PIO type shows a disabled one: the data panel in maker mode,
  // otherwise the date panel.
  pnlData->setVisible(reg || (maker_ && d != kTrgTime));
  for (QWidget* w : std::initializer_list<QWidget*>{cmbData, lblRgstr, edtData, lblData, sbtnRadix}) w->setEnabled(reg);
  for (QWidget* w : std::initializer_list<QWidget*>{edtMask, lblMask, sbtnRadixMask}) w->setEnabled(false);
  pnlDateTime->setVisible(d == kTrgTime || (!maker_ && !reg));
  for (QComboBox* c : {cmbYear, cmbMonth, cmbDay, cmbHour, cmbMinute, cmbSec}) {
    c->setEnabled(d == kTrgTime);
    // Index -1 leaves the lists blank for types without a date. For the time, 0 is a placeholder
    // until ShowDate runs.
    c->setCurrentIndex(d == kTrgTime ? 0 : -1);
  }
  // Must follow the reset of the date lists above: without a usable clock item RequestClock fills
  // them at once, and a later reset would wipe that date.
  if (d == kTrgTime) RequestClock();
  cmbTrgrTypeSelect();
}

// Acts on register data alone; for other types the mask fields stay disabled as cmbDataTypeSelect
// left them.
void TSetMonitPrssForm::cmbTrgrTypeSelect() {
  const uint16_t d = DataTypeCode();
  if (d != kTrgWord && d != kTrgDword) return;
  const bool mask = TrgCondHasMask(TrgTypeCode());
  for (QWidget* w : std::initializer_list<QWidget*>{edtMask, lblMask, sbtnRadixMask}) w->setEnabled(mask);
}

void TSetMonitPrssForm::sbtnRadixClick(QPushButton* button) {
  QLineEdit* edit = button == sbtnRadix ? edtData : edtMask;
  const uint16_t d = DataTypeCode();
  const bool hex = button->isChecked();
  button->setText(MsgText(hex ? 1313 : 1312));
  // Converted before the length limit changes, because QLineEdit cuts its text when the limit
  // shrinks. The new text is set after the change, or the old limit could cut it.
  const QString text = TrgSwitchRadix(edit->text(), hex, d);
  edit->setMaxLength(TrgValueMaxLen(d, hex));
  edit->setText(text);
}

// Starts an asynchronous read of the controller clock and returns; OnTimerSetTimeNow picks up the
// answer. If the axis has no such item or the request cannot be sent, the PC's time is shown right
// away.
void TSetMonitPrssForm::RequestClock() {
  uint16_t addr = 0, len = 0;
  if (GetMapItemSpan(axis_, mi::TIMN.Area, mi::TIMN.Item, 0, &addr, &len) != 0 || addr == 0 || len == 0) {
    ShowDate(PrssTrgDatePreset(false, 0, QDateTime::currentDateTime()));
    return;
  }
  // Cleared before the request goes out, so that a flag left from an earlier read is not taken for
  // this answer.
  SetRtcRcvd(axis_, 0);
  // The watched register is the last one of the item: address 100 with length 2 watches 101.
  SetWatchRegAddr(axis_, static_cast<uint16_t>(addr + len - 1));
  if (ModbusReadRegisters(axis_, addr, len, 0) != 0) {
    ShowDate(PrssTrgDatePreset(false, 0, QDateTime::currentDateTime()));
    return;
  }
  clockSince_ = TimeGetMs();
  TimerSetTimeNow->start();
}

// Runs about every 100 ms while an answer is pending. Each tick either starts the timer again or
// shows a date and ends the wait.
void TSetMonitPrssForm::OnTimerSetTimeNow() {
  if (IsRtcRcvd(axis_) != 1) {
    // Wait on while the axis is there and the deadline has not passed;
    // else the PC's time stands in for the clock.
    if (IsAxisCnct(axis_) && DiffTimeMs(TimeGetMs(), clockSince_) <= clockLimitMs_) {
      TimerSetTimeNow->start();
      return;
    }
    ShowDate(PrssTrgDatePreset(false, 0, QDateTime::currentDateTime()));
    return;
  }
  // The flag is used up here. The value is then taken from the register image, and
  // PrssTrgDatePreset still falls back to the PC's time if it does not convert to a date.
  SetRtcRcvd(axis_, 0);
  int32_t timn = 0;
  GetMapItemLong(axis_, mi::TIMN.Area, mi::TIMN.Item, 0, &timn);
  ShowDate(PrssTrgDatePreset(true, static_cast<uint32_t>(timn), QDateTime::currentDateTime()));
}

// Month and day lists start at 1, the others at 0. For 15 March 2024 the year index is 24, the
// month index 2 and the day index 14.
void TSetMonitPrssForm::ShowDate(const SRtcDateTime& t) {
  cmbYear->setCurrentIndex(t.Year);
  cmbMonth->setCurrentIndex(t.Month - 1);
  cmbDay->setCurrentIndex(t.Day - 1);
  cmbHour->setCurrentIndex(t.Hour);
  cmbMinute->setCurrentIndex(t.Minute);
  cmbSec->setCurrentIndex(t.Second);
}

// Checks the cycle and the pre-trigger time together whichever of them was left, because the
// record count depends on both. On a failure it shows the alarm, moves the focus to the bad field
// and returns false.
bool TSetMonitPrssForm::edtCycleBufExit(QLineEdit* left) {
  auto refuse = [this](QLineEdit* e) {
    DspMsgErr(kErrInputData, -1, -1);
    e->setFocus();
    return false;
  };
  // The field being left may not be empty. An empty pre-trigger time passes when the cycle is
  // left, and counts as 0 seconds.
  if (left->text().trimmed().isEmpty()) return refuse(left);
  if (!CycleTextOk(edtCycleBuf->text(), cycleMax_)) return refuse(edtCycleBuf);
  const int cycle = edtCycleBuf->text().trimmed().toInt();
  const uint32_t maxRec = engine_->GetMaxRecords();
  // Cycle times records is the recording time in ms: 2 ms and 30,000 records give 60,000 ms.
  if (left == edtCycleBuf) lblMntrTime->setText(FormatMntrTime(static_cast<uint32_t>(cycle) * maxRec));
  double s = 0;
  const QString pre = edtBeforeTrgr->text().trimmed();
  if (!pre.isEmpty() && DecToDbl(pre, &s) != 0) return refuse(edtBeforeTrgr);
  const uint16_t n = PreTrgRecords(s, cycle, static_cast<int>(maxRec));
  // The seconds are written back from the record count, so the text shows the time that will
  // really be kept and not the one typed.
  edtBeforeTrgr->setText(PreTrgText(cycle, n));
  lblBeforeTrgrRcrd->setText(FormatMsg(MsgText(1338), {int(n)}));
  return true;
}

bool TSetMonitPrssForm::edtMaskDataExit(QLineEdit* left) {
  const bool hex = (left == edtData ? sbtnRadix : sbtnRadixMask)->isChecked();
  // An empty field may be left; the check in btnSetClick decides whether a value is needed.
  if (left->text().isEmpty() || ChkTrgrValue(left->text(), hex, DataTypeCode())) return true;
  DspMsgErr(kErrInputData, -1, -1);
  left->setFocus();
  return false;
}

// Returns true when the dialog was accepted, and false when it stays open on a bad entry with the
// engine unchanged.
bool TSetMonitPrssForm::btnSetClick() {
  if (!engine_) {
    accept();
    return true;
  }
  SPrssMonitForm f;
  // Code 0 stands for no selection.
  auto item = [this](int c) {
    const int p = cmbChList[c]->currentIndex();
    return p >= 0 && p < int(chChoices_.size()) ? chChoices_[size_t(p)].Code : 0;
  };
  f.Ch3Item = item(2);
  f.Ch4Item = item(3);
  f.Cycle = edtCycleBuf->text();
  f.DatType = DataTypeCode();
  f.TrgType = TrgTypeCode();
  f.DatId = DatIdOfSelection();
  f.Data = edtData->text();
  f.Mask = edtMask->text();
  f.DataHex = sbtnRadix->isChecked();
  f.MaskHex = sbtnRadixMask->isChecked();
  // Blank date lists have index -1: the year and the time of day become 0, and so do month and day
  // after adding 1. The date is checked for the time trigger alone, so these zeros do not hold up
  // other types.
  f.Date.Year = static_cast<uint8_t>(std::max(cmbYear->currentIndex(), 0));
  f.Date.Month = static_cast<uint8_t>(cmbMonth->currentIndex() + 1);
  f.Date.Day = static_cast<uint8_t>(cmbDay->currentIndex() + 1);
  f.Date.Hour = static_cast<uint8_t>(std::max(cmbHour->currentIndex(), 0));
  f.Date.Minute = static_cast<uint8_t>(std::max(cmbMinute->currentIndex(), 0));
  f.Date.Second = static_cast<uint8_t>(std::max(cmbSec->currentIndex(), 0));
  f.PreTrg = edtBeforeTrgr->text();
  // Every value is checked before any is stored.
  SPrssMonitSet s;
  const PrssSetField bad = CheckPrssMonitSet(f, cycleMax_, engine_->GetMaxRecords(), &s);
  if (bad == PrssSetField::Date) {
    ShowMsgBox(MsgTextAbs(kMsgBadDate), kMbOk | kMbIconStop);
    return false;
  }
  if (bad != PrssSetField::None) {
    DspMsgErr(kErrInputData, -1, -1);
    QLineEdit* at = bad == PrssSetField::Cycle  ? edtCycleBuf
                    : bad == PrssSetField::Data ? edtData
                    : bad == PrssSetField::Mask ? edtMask
                                                : edtBeforeTrgr;
    at->setFocus();
    return false;
  }
  // The settings are stored before the callback, so onApplied_ finds the new values in the engine,
  // and the dialog closes after it.
  ApplyPrssMonitSet(*engine_, s);
  if (onApplied_) onApplied_();
  accept();
  return true;
}

// Routes the four entry fields to their checks: losing the focus runs the exit check, and a key
// press is tested before the field takes it. Returning true swallows the event; false lets the
// field handle it.
bool TSetMonitPrssForm::eventFilter(QObject* obj, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(obj);
  if (!edit) return QDialog::eventFilter(obj, event);
  const bool cycleEdit = edit == edtCycleBuf || edit == edtBeforeTrgr;
  if (event->type() == QEvent::FocusOut) {
    // Leaving for the Close button (or a click outside) checks nothing.
    if (isVisible() && !btnClose->hasFocus()) {
      if (cycleEdit) edtCycleBufExit(edit);
      else edtMaskDataExit(edit);
    }
    // The field still needs its own focus handling, so the event is passed on even after a refused
    // value.
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
  auto* e = static_cast<QKeyEvent*>(event);
  if (!cycleEdit) {
    const bool hex = (edit == edtData ? sbtnRadix : sbtnRadixMask)->isChecked();
    // The radix button beside the field and the data type decide which keys are accepted.
    return TrgValueKeyRefused(edit, e, hex, DataTypeCode());
  }
  const int maxRec = static_cast<int>(engine_->GetMaxRecords());
  // The first callback judges a candidate text: the cycle against its limit, the pre-trigger time
  // against the cycle text now in the other field. The second runs the same check as leaving the
  // field.
  return CycleEditKeyFilter(
      edit, e,
      [&](const QString& cand) {
        return edit == edtCycleBuf ? CycleTextOk(cand, cycleMax_) : PreTrgTextOk(cand, edtCycleBuf->text(), maxRec);
      },
      [&] { edtCycleBufExit(edit); });
}

}  // namespace tavi

#include "moc_SetMonitPrssForm.cpp"
