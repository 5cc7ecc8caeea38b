#include "link/EnblSw.h"

#include <QObject>

#include <algorithm>

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/MsgUi.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

constexpr uint32_t kFpioEnblOff = 1u << 22;  // bit 6 of FPIO's high word
constexpr int kMsgBusy = 215;                // "ﾃﾞｰﾀ送受信中です。"

// "ﾊﾟﾗﾒｰﾀ 通信ｴﾗｰ": the job could not do its part.
void ShowJobError() {
  MsgUi().ShowMsgBox(FormatMsg(QStringLiteral("%ls %ls"), {MsgTextAbs(101), MsgTextAbs(1732)}), kMbIconStop);
}

}  // namespace

CChkEnbl::CChkEnbl(QObject* owner, int axis, const SChkEnblTiming& timing)
    : host_(owner ? nullptr : std::make_unique<QObject>()),
      run_(owner ? owner : host_.get(), std::max<uint32_t>(timing.TickMs, 1)),
      axis_(axis), activeAxis_(axis), timing_(timing) {
  int32_t v = 0;
  GetMapItemLong(axis_, mi::FPIO.Area, mi::FPIO.Item, 0, &v);
  fpio_ = static_cast<uint32_t>(v) | kFpioEnblOff;
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kWriteFpio>([this] { return StpWriteFpio(); }),
                StepAt<EStep::kWaitWrite>([this] { return StpWaitWrite(); }),
                StepAt<EStep::kChkReady>([this] { return StpChkReady(); }),
                StepAt<EStep::kWaitSave>([this] { return StpWaitSave(); }),
                StepAt<EStep::kChkSaved>([this] { return StpChkSaved(); }));
  run_.SetLost([this] { return activeAxis_ >= 0 && IsAxisCommErr(activeAxis_) != 0; });
  run_.SetEnded([this](CStepRunner::EEnd why, int) { Ended(why); });
  // The axis is the job's from its start: a transfer started before its
  // first tick is refused.
  hold_.Take(axis_);
  run_.Start(EStep::kWriteFpio);
}

CChkEnbl::~CChkEnbl() = default;

bool CChkEnbl::Late() const { return run_.Late(timing_.WaitLimitMs); }

void CChkEnbl::OnTimer() {
  if (activeAxis_ < 0) {
    run_.Disarm();
    return;
  }
  run_.Tick();
}

// A failed step has shown its own box; a communication error gets this one.
void CChkEnbl::Ended(CStepRunner::EEnd why) {
  hold_.Free(axis_);
  activeAxis_ = -1;
  if (why == CStepRunner::EEnd::kLost)
    MsgUi().ShowMsgBox(FormatMsg(QStringLiteral("%ls\n%ls"), {MsgTextAbs(1732), MsgTextAbs(1835)}),
                       kMbIconStop | kMbTopMost);
  failed = 1;
}

int CChkEnbl::StpWriteFpio() {
  if (!hold_.Holds(axis_)) {
    // Another job has the axis (the main window starts none then).
    MsgUi().ShowMsgBox(MsgText(kMsgBusy), kMbIconWarning);
    return -1;
  }
  CReqTagScope tag(hold_);
  hold_.SetInfoRegCnt(axis_, 0);
  uint16_t addr = 0;
  GetMapItemAddr(axis_, mi::FPIO.Area, mi::FPIO.Item, 0, &addr);
  const uint16_t w[2] = {static_cast<uint16_t>(fpio_ >> 16), static_cast<uint16_t>(fpio_ & 0xFFFF)};
  if (addr == 0 || ModbusWriteRegisters(axis_, addr, 2, w, 0, kModbusQueBulk) != 0) {
    ShowJobError();
    return -1;
  }
  expected_ += 2;
  run_.Go(EStep::kWaitWrite);
  return 0;
}

int CChkEnbl::StpWaitWrite() {
  if (hold_.GetInfoRegCnt(axis_) == expected_) {
    CReqTagScope tag(hold_);
    hold_.SetCmdStatRcvd(axis_, 0);
    ModbusReqStat(axis_, kModbusQueBulk);
    run_.Go(EStep::kChkReady);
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
  if (hold_.IsCmdStatRcvd(axis_)) {
    hold_.SetCmdStatRcvd(axis_, 0);
    if (ready(axis_) == 0) {
      *isReady = true;
      return 0;
    }
    // Not ready yet: the status words are asked for again.
    CReqTagScope tag(hold_);
    if (!Late()) ModbusReqStat(axis_, kModbusQueBulk);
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
  CReqTagScope tag(hold_);
  hold_.SetSaveCoilDone(axis_, 0);
  ModbusSaveParaCoil(axis_);
  run_.Go(EStep::kWaitSave);
  return 0;
}

int CChkEnbl::StpWaitSave() {
  if (hold_.IsSaveCoilDone(axis_)) {
    CReqTagScope tag(hold_);
    hold_.SetSaveCoilDone(axis_, 0);
    hold_.SetCmdStatRcvd(axis_, 0);
    ModbusReqStat(axis_, kModbusQueBulk);
    run_.Go(EStep::kChkSaved);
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
    hold_.Free(axis_);
    run_.Halt();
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
