/*
 * Gives a test run its access to one axis: each call is turned into a register read or command, a
 * motion order, a recorder call or a hook into the user interface. Status works in two halves: a
 * request queues reads and returns at once, and the caller polls until both replies are marked as
 * received before using the values, which come from the register image. Motion and recording are
 * likewise started by one call and polled by others. The fault text at the end needs no axis, only
 * the fault record.
 */
#include "tuning/testrun/TestRunAxisIo.h"

#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "link/MotionSeq.h"
#include "chart/ChartModel.h"
#include "record/SrvBufCore.h"
#include "platform/Clock.h"

namespace tavi {

namespace {
constexpr int kCmdAlarmReset = 5;
constexpr int kQueBulk = 0, kQuePrio = 1;

// Queues the read and returns without waiting for the reply. An item with no address, or address
// 0, is skipped silently; one with an unknown or zero length is read as a single register.
void ReadItem(int axis, int region, int item) {
  uint16_t a = 0, len = 0;
  if (GetMapItemAddr(axis, region, item, 0, &a) != 0 || a == 0) return;
  if (GetMapItemLen(axis, region, item, &len) != 0 || len == 0) len = 1;
  ModbusReadRegisters(axis, a, len, kQueBulk);
}
}  // namespace

CTestRunAxisIo::CTestRunAxisIo(int axis, CCtrlMotion& motion, CSrvBufCore& core, CChartModel& chart,
                               SHooks hooks)
    : axis_(axis), motion_(motion), core_(core), chart_(chart), hooks_(std::move(hooks)) {}

// Takes the value from the register image and sends nothing. A single word is widened unsigned, so
// 0xFFFF gives 65535 and not -1. If the length lookup fails, the item is read as a long. The
// getters' return codes are not checked; the result starts at 0.
int32_t CTestRunAxisIo::Item(int region, int item) const {
  // A one-register item is its own word, not the high half of a pair.
  uint16_t len = 0;
  if (GetMapItemLen(axis_, region, item, &len) == 0 && len == 1) {
    uint16_t w = 0;
    GetMapItemVal(axis_, region, item, 0, &w);
    return w;
  }
  int32_t v = 0;
  GetMapItemLong(axis_, region, item, 0, &v);
  return v;
}

// The 32-bit millisecond count wraps after about 49.7 days, so measure elapsed time by unsigned
// subtraction, not by comparing two readings.
uint32_t CTestRunAxisIo::NowMs() { return clock_ ? clock_() : TimeGetMs(); }
bool CTestRunAxisIo::AxisConnected() { return IsAxisCnct(axis_) != 0; }
int32_t CTestRunAxisIo::AlarmCode() { return Item(mi::ALMC.Area, mi::ALMC.Item); }
bool CTestRunAxisIo::ManuModeSet() { return IsManuModeChgd(axis_) == 1; }

// Both flags are cleared before the reads are queued: cleared afterwards, they could wipe out the
// mark of a quick reply, and left set they would let StatusArrived accept an old one.
void CTestRunAxisIo::RequestStatus() {
  SetCtlWord0Rcvd(axis_, 0);
  SetCmdStatRcvd(axis_, 0);
  ReadItem(axis_, mi::DRG1.Area, mi::DRG1.Item);
  ReadItem(axis_, mi::DSSE_1.Area, mi::DSSE_1.Item);
}

bool CTestRunAxisIo::StatusArrived() { return IsCtlWord0Rcvd(axis_) && IsCmdStatRcvd(axis_); }
uint32_t CTestRunAxisIo::Drg1() { return uint32_t(Item(mi::DRG1.Area, mi::DRG1.Item)); }
uint32_t CTestRunAxisIo::Dsse() { return uint32_t(Item(mi::DSSE.Area, mi::DSSE.Item)); }
bool CTestRunAxisIo::HomeComplete() { return IsHomeCmplt(axis_) != 0; }
void CTestRunAxisIo::AlarmReset() { ModbusMakerCommand(axis_, kCmdAlarmReset, 0, 0, 0, 0, kQuePrio); }

int CTestRunAxisIo::ServoOn() { return motion_.ServoOn(); }
int CTestRunAxisIo::HomeRtn() { return motion_.HomeRtn(); }
int CTestRunAxisIo::MoveDirect(const SDirectMoveBlk& blk) { return motion_.MoveDirect(blk); }
void CTestRunAxisIo::StopMotion() { motion_.Stop(); }
bool CTestRunAxisIo::MotionDone() { return motion_.IsDone() != 0; }
bool CTestRunAxisIo::MotionFailed() { return motion_.IsFailed() != 0; }

// The order decides when several flags are set: an error wins over a good end, and both win over
// reading. Busy is what remains, so it doesn't prove that a recording was started.
ITestRunIo::Rec CTestRunAxisIo::Recorder() {
  if (core_.IsDoneErr()) return Rec::DoneErr;
  if (core_.IsDoneOk()) return Rec::DoneOk;
  return core_.IsReadingData() ? Rec::Reading : Rec::Busy;
}

namespace {
// The caller's array must hold kMonitChMax entries, as all of them are written. Item numbers are
// narrowed to 16 bits and must fit.
void Items(const STestRunChannels& ch, int16_t* out) {
  for (int c = 0; c < kMonitChMax; ++c) out[c] = int16_t(ch.Item[c]);
}
}  // namespace

void CTestRunAxisIo::SetChannels(const STestRunChannels& ch) {
  int16_t items[kMonitChMax];
  Items(ch, items);
  core_.SetChannels(items);
}

void CTestRunAxisIo::StartRecording(const STestRunChannels& ch) {
  int16_t items[kMonitChMax];
  Items(ch, items);
  core_.StartNow(items, 0);
}

void CTestRunAxisIo::StopRecording() { core_.Stop(); }

// An index for which the chart has no series gives an empty result, so callers must check the
// count before using the data.
STestRunSeries CTestRunAxisIo::Series(int s) {
  const CChartSeries* p = chart_.Series(s);
  if (!p) return {};
  return {p->XData(), p->YData(), int(p->Count())};
}

// Without a hook the answer is no, so homing is never taken as agreed to by default.
bool CTestRunAxisIo::AskHome() { return hooks_.AskHome ? hooks_.AskHome() : false; }
void CTestRunAxisIo::EditorTransfer(bool enable) {
  if (hooks_.EditorTransfer) hooks_.EditorTransfer(enable);
}
void CTestRunAxisIo::PrepareChart(double planMs, double velMms) {
  if (hooks_.PrepareChart) hooks_.PrepareChart(planMs, velMms);
}
void CTestRunAxisIo::RunState(bool running) {
  if (hooks_.RunState) hooks_.RunState(running);
}
int CTestRunAxisIo::ShowResult(const STestRunResult& r, bool forward, double velMms) {
  return hooks_.ShowResult ? hooks_.ShowResult(r, forward, velMms) : 0;
}
void CTestRunAxisIo::ShowError(int toolCode, const STestRunFault& why) {
  if (hooks_.ShowError) hooks_.ShowError(toolCode, why);
}
void CTestRunAxisIo::GoOffline() {
  if (hooks_.GoOffline) hooks_.GoOffline();
}

// The result is empty for kNone, even if an alarm code is set. A step left null selects the alarm
// sentence.
QString TestRunFaultText(const STestRunFault& f) {
  using F = STestRunFault;
  // The step as the sentence's subject; the alarm has a sentence of its own.
  const char* step = nullptr;
  switch (f.what) {
    case F::kNone: return {};
    case F::kAlarm: step = nullptr; break;
    case F::kManuMode: step = "MANU動作ﾓｰﾄﾞの設定"; break;
    case F::kStatus: step = "ｽﾃｰﾀｽ(DRG1, DSSE)の読み出し"; break;
    case F::kReady: step = "運転準備完了(DSSE bit 8, DRG1 bit 12)の待ち"; break;
    case F::kServoOn: step = "ｻｰﾎﾞON"; break;
    case F::kHome: step = "原点復帰"; break;
    case F::kMoveStart: step = "開始位置への移動"; break;
    case F::kSetCh: step = "ﾓﾆﾀﾘﾝｸﾞのﾁｬﾝﾈﾙ設定"; break;
    case F::kRecording: step = "ﾓﾆﾀﾘﾝｸﾞの開始"; break;
    case F::kMoveEnd: step = "終了位置への移動"; break;
    case F::kMoveBack: step = "開始位置への戻り"; break;
    case F::kMoveFin: step = "完了時停止位置への移動"; break;
    case F::kResult: step = "比較ﾃﾞｰﾀの表示"; break;
  }
  QString t;
  if (!step) {
    t = QStringLiteral("ｱﾗｰﾑが解除されません。");
  } else {
    // Each ending begins with the particle that joins it to the step: kServoOn with kTimedOut
    // gives "ｻｰﾎﾞONが時間内に完了しませんでした。". Any other value of how reads as a plain failure.
    const char* how = f.how == F::kRefused    ? "の指令が受け付けられませんでした。"
                      : f.how == F::kTimedOut ? "が時間内に完了しませんでした。"
                                              : "に失敗しました。";
    t = QString::fromUtf8(step) + QString::fromUtf8(how);
  }
  // The code is shown in upper-case hex padded to three digits: 26 becomes 01A. Longer codes are
  // not cut, and the unsigned cast keeps a minus sign out.
  if (f.alarm != 0)
    t += QStringLiteral("(ｱﾗｰﾑｺｰﾄﾞ %1)").arg(QString::number(uint32_t(f.alarm), 16).rightJustified(3, u'0').toUpper());
  return t;
}

}  // namespace tavi
