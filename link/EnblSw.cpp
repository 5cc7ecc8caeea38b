#include "link/EnblSw.h"

#include <QObject>
#include <QTimer>

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/MsgUi.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr uint32_t kFpioEnblOff = 1u << 22;  // bit 6 of FPIO's high word

void SetBusy(int axis, bool on) {
  if (axis < 0 || axis >= kQntAxis) return;
  if (on)
    AxisBusyMask.fetch_or(1 << axis);
  else
    AxisBusyMask.fetch_and(~(1 << axis));
}

// "ﾊﾟﾗﾒｰﾀ 通信ｴﾗｰ": the job could not do its part.
void ShowJobError() {
  MsgUi().ShowMsgBox(FormatMsg(QStringLiteral("%ls %ls"), {MsgTextAbs(101), MsgTextAbs(1732)}), kMbIconStop);
}

}  // namespace

CChkEnbl::CChkEnbl(QObject* owner, int axis, const SChkEnblTiming& timing)
    : axis_(axis), activeAxis_(axis), timing_(timing),
      steps_{&CChkEnbl::StpIdle,     &CChkEnbl::StpWriteFpio, &CChkEnbl::StpWaitWrite,
             &CChkEnbl::StpChkReady, &CChkEnbl::StpWaitSave,  &CChkEnbl::StpChkSaved} {
  int32_t v = 0;
  GetMapItemLong(axis_, mi::FPIO.Area, mi::FPIO.Item, 0, &v);
  fpio_ = static_cast<uint32_t>(v) | kFpioEnblOff;
  timer_ = new QTimer(owner);
  timer_->setInterval(static_cast<int>(timing_.TickMs));
  QObject::connect(timer_.data(), &QTimer::timeout, [this] { OnTimer(); });
  stepMs_ = TimeGetMs();
  timer_->start();
}

CChkEnbl::~CChkEnbl() { delete timer_.data(); }

void CChkEnbl::Go(int step) {
  step_ = step;
  stepMs_ = TimeGetMs();
}

bool CChkEnbl::Late() const { return DiffTimeMs(TimeGetMs(), stepMs_) >= timing_.WaitLimitMs; }

void CChkEnbl::Stop() {
  if (timer_) timer_->stop();
}

void CChkEnbl::OnTimer() {
  Stop();
  if (activeAxis_ < 0) return;
  if (IsAxisCommErr(activeAxis_)) {
    SetBusy(activeAxis_, false);
    step_ = kStpIdle;
    activeAxis_ = -1;
    MsgUi().ShowMsgBox(FormatMsg(QStringLiteral("%ls\n%ls"), {MsgTextAbs(1732), MsgTextAbs(1835)}),
                       kMbIconStop | kMbTopMost);
    failed = 1;
    return;
  }
  if (step_ < 0 || step_ >= kQntStep) step_ = kStpIdle;
  if ((this->*steps_[step_])() != 0) {
    SetBusy(axis_, false);
    step_ = kStpIdle;
    activeAxis_ = -1;
    failed = 1;
    return;
  }
  if (!done && timer_) timer_->start();
}

int CChkEnbl::StpWriteFpio() {
  SetInfoRegCnt(axis_, 0);
  uint16_t addr = 0;
  GetMapItemAddr(axis_, mi::FPIO.Area, mi::FPIO.Item, 0, &addr);
  const uint16_t w[2] = {static_cast<uint16_t>(fpio_ >> 16), static_cast<uint16_t>(fpio_ & 0xFFFF)};
  if (addr == 0 || ModbusWriteRegisters(axis_, addr, 2, w, 0, kQueBulk) != 0) {
    ShowJobError();
    return -1;
  }
  expected_ += 2;
  SetInfoRegExpct(axis_, expected_);
  SetBusy(axis_, true);
  Go(kStpWaitWrite);
  return 0;
}

int CChkEnbl::StpWaitWrite() {
  if (GetInfoRegCnt(axis_) == GetInfoRegExpct(axis_)) {
    SetCmdStatRcvd(axis_, 0);
    ModbusReqStat(axis_, kQueBulk);
    Go(kStpChkReady);
    return 0;
  }
  if (Late()) {
    ShowJobError();
    return -1;
  }
  return 0;
}

int CChkEnbl::StatReady(int (*ready)(int axis), bool* isReady) {
  *isReady = false;
  if (IsCmdStatRcvd(axis_)) {
    SetCmdStatRcvd(axis_, 0);
    if (ready(axis_) == 0) {
      *isReady = true;
      return 0;
    }
    // Not ready yet: the status words are asked for again.
    if (!Late()) ModbusReqStat(axis_, kQueBulk);
  }
  if (Late()) {
    ShowJobError();
    return -1;
  }
  return 0;
}

int CChkEnbl::StpChkReady() {
  bool ready = false;
  if (StatReady(ChkStatParaWrite, &ready) != 0) return -1;
  if (!ready) return 0;
  SetSaveCoilDone(axis_, 0);
  ModbusWriteCoilAt(axis_, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, 1, 0, kQueBulk);
  Go(kStpWaitSave);
  return 0;
}

int CChkEnbl::StpWaitSave() {
  if (IsSaveCoilDone(axis_)) {
    SetSaveCoilDone(axis_, 0);
    SetCmdStatRcvd(axis_, 0);
    ModbusReqStat(axis_, kQueBulk);
    Go(kStpChkSaved);
    return 0;
  }
  if (Late()) {
    ShowJobError();
    return -1;
  }
  return 0;
}

int CChkEnbl::StpChkSaved() {
  if (settle_) {
    // The tick since the store was seen finished is the rest the axis gets.
    SetBusy(axis_, false);
    step_ = kStpIdle;
    done = 1;
    activeAxis_ = -1;
    return 0;
  }
  bool ready = false;
  if (StatReady(ChkStatPntWrite, &ready) != 0) return -1;
  settle_ = ready;
  return 0;
}

}  // namespace tavi
