#include "parameter/BkupSeq.h"

#include <algorithm>
#include <vector>

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "parameter/AsciiParaReg.h"
#include "parameter/BkupAsciiOps.h"
#include "parameter/BkupChk.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kMaxStepsPerTick = 16;
constexpr int kPrssPrgRegs = 2 * kQntPrssPrgXfer;  // registers one press program moves

constexpr int kMsgCapRead = 394;    // "全ﾃﾞｰﾀ保存"
constexpr int kMsgCapWrite = 395;   // "全ﾃﾞｰﾀ転送"
constexpr int kMsgReading = 396;    // "ﾃﾞｰﾀ読込み中"
constexpr int kMsgWriting = 397;    // "ﾃﾞｰﾀ転送中"
constexpr int kMsgReadDone = 398;   // "ﾃﾞｰﾀ読込み完了"
constexpr int kMsgWriteDone = 399;  // "ﾃﾞｰﾀ転送完了"

constexpr int kDatFlgAllPara = kDatFlgRawParaAll;

BkupRestartFn& RestartHook() {
  static BkupRestartFn fn;
  return fn;
}

bool IsModbus() { return EnvSetting.Prt == 1; }

int32_t ClampPnt(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, kQntPntMax)); }

}  // namespace

void SetBkupRestartHook(BkupRestartFn fn) { RestartHook() = std::move(fn); }

// ---- Construction ------------------------------------------------------------------------------

CBkupSeq::CBkupSeq(IBkupUi& ui, int mode, int pntLimit, int axis) : ui_(ui), run_(&timerHost_, kTickMs) {
  SetUpRunner();
  NoAxis = axis;
  ModelIdx = GetAxisModel(axis);
  ModeBkup = mode;
  if (IsModbus()) {
    FlgOldData = 1;
    QntData = kQntPntMax;
    if (mode == kBkupRead) {
      uint16_t start = 0;
      int32_t len = 0;
      GetAreaSpan(axis, kAreaMainte, &start, &len);
      if (start != 0 && len > 0) {
        SetMainteInfoRcvd(axis, 0);
        // Waited for only when it was queued.
        if (ModbusReadRegisters(axis, start, len, kQueBulk) == 0) FlgMainteReq = 1;
      }
    }
  } else {
    FlgOldData = 0;
    QntData = GetAxisPntCount(axis);
  }
  QntData = std::min<int32_t>(QntData, kQntPntMax);
  QntData = std::min<int32_t>(QntData, std::max(pntLimit, 0));
  if (IsSrvPrssAxis(axis)) {
    int32_t len = 0;
    GetAreaLen(axis, kAreaPrssPrg, &len);
    QntData = len;
  }
}

CBkupSeq::CBkupSeq(IBkupUi& ui, int mode, const uint8_t* dumpFlg, const uint16_t* dumpVal, int axis)
    : ui_(ui), run_(&timerHost_, kTickMs) {
  SetUpRunner();
  NoAxis = axis;
  ModelIdx = GetAxisModel(axis);
  ModeBkup = mode;
  FlgOldData = 0;
  pDumpFlg = dumpFlg;
  pDumpVal = dumpVal;
  if (dumpVal) {
    std::vector<SPntDat> scratch(kQntPntMax);
    QntData = ClampPnt(DumpToPntDat(dumpVal, scratch.data()));
    // Positions the dump does not hold whole (a file cut short) keep what
    // the controller has.
    if (dumpFlg) QntData = DumpRecordsWhole(kAreaPnt, dumpVal, dumpFlg, QntData);
  }
}

CBkupSeq::CBkupSeq(IBkupUi& ui, int mode, uint32_t* maskResult, uint32_t axisMask)
    : ui_(ui), run_(&timerHost_, kTickMs) {
  SetUpRunner();
  ModeBkup = mode;
  pMaskResult = maskResult;
  for (int n = 0; n < kQntAxis; ++n) {
    if (!((axisMask >> n) & 1u)) continue;
    NoAxisList[QntAxis++] = n;
    if (!IsModbus()) continue;
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(n, kAreaMainte, &start, &len);
    if (start == 0 || len <= 0) continue;
    SetMainteInfoRcvd(n, 0);
    if (ModbusReadRegisters(n, start, len, kQueBulk) == 0) MaskMainteReq |= 1u << n;
  }
  if (QntAxis > 0) {
    NoAxis = NoAxisList[0];
    ModelIdx = GetAxisModel(NoAxis);
  }
}

CBkupSeq::~CBkupSeq() {
  run_.Halt();
  ReleaseBusy();
}

void CBkupSeq::SetUpRunner() {
  // Entry n is step n; step 0 is the idle step of a run that has ended.
  run_.SetSteps({
      nullptr,                                  // 0
      [this] { return StepAsciiReadPara(); },   // 1
      [this] { return StepAsciiReadParaWait(); },
      [this] { return StepAsciiReadPnt(); },
      [this] { return StepAsciiReadPntWait(); },
      [this] { return StepAsciiWritePara(); },  // 5
      [this] { return StepAsciiWriteParaWait(); },
      [this] { return StepAsciiWritePnt(); },
      [this] { return StepAsciiWritePntWait(); },
      [this] { return StepReadInfo(); },        // 9
      [this] { return StepReadInfoWait(); },
      [this] { return StepReadPnt(); },
      [this] { return StepReadPntWait(); },
      [this] { return StepWriteDumpPara(); },   // 13
      [this] { return StepWriteInfoWait(); },
      [this] { return StepWriteDumpPnt(); },
      [this] { return StepWriteDumpPntWait(); },
      [this] { return StepStatWaitSave(); },    // 17
      [this] { return StepSaveParaWait(); },
      [this] { return StepSavePntWait(); },
      [this] { return StepStatWaitEnd(); },     // 20
      [this] { return StepWriteOldPara(); },    // 21
      [this] { return StepWriteOldParaWait(); },
      [this] { return StepWriteOldPnt(); },
      [this] { return StepWriteOldPntWait(); },
      [this] { return StepMaskAscii(); },       // 25
      [this] { return StepMaskModbus(); },      // 26
      [this] { return StepMainteWait(); },      // 27
      [this] { return StepReadPrg(); },         // 28
      [this] { return StepReadPrgWait(); },
      [this] { return StepWriteDumpPrg(); },    // 30
      [this] { return StepWriteDumpPrgWait(); },
      [this] { return StepInitPara(); },        // 32
      [this] { return StepInitParaWait(); },
      [this] { return StepInitUserDat(); },     // 34
      [this] { return StepInitUserDatWait(); },
  });
  // Several axes in turn: each checks its own line.
  run_.SetLost([this] { return ModeBkup != kBkupReadMask && !IsAxisCnct(NoAxis); });
  // What moves while a run makes progress besides the step: the sub-step,
  // the axis and the counters the reply handlers advance.
  run_.SetProgress([this] {
    const int a = NoAxis;
    return std::vector<int64_t>{NoSubStep,         IdxAxis,           GetInfoRegCnt(a),
                                GetPntXferNo(a),   GetPrgRegCnt(a),   GetParaXferNo(a),
                                GetAxisDatFlg(a, kDatFlgAllPara)};
  });
  run_.SetStallLimitMs(CStallWatch::kDefaultLimitMs);
  run_.SetStepsPerTick(kMaxStepsPerTick, [this] { return (int64_t{IdxAxis} << 32) | static_cast<uint32_t>(NoSubStep); });
  run_.SetEnded([this](EEnd why, int code) { Ended(why, code); });
}

bool CBkupSeq::Prepare() {
  switch (ModeBkup) {
    case kBkupRead:
      ui_.SetCaption(AxisCaptionText(NoAxis, kMsgCapRead));
      ui_.SetText(MsgText(kMsgReading));
      if (!IsModbus()) {
        firstStep_ = 1;
      } else if (FlgMainteReq) {
        FlgMainteReq = 0;
        firstStep_ = 27;
      } else {
        firstStep_ = 9;
      }
      break;
    case kBkupWrite:
    case kBkupWriteInit:
      ui_.SetCaption(AxisCaptionText(NoAxis, kMsgCapWrite));
      ui_.SetText(MsgText(kMsgWriting));
      if (FlgOldData)
        firstStep_ = 21;
      else if (IsModbus())
        firstStep_ = ModeBkup == kBkupWriteInit ? 32 : 13;
      else
        firstStep_ = 5;  // under the ASCII protocol mode 3 is a plain write
      break;
    case kBkupReadMask:
      if (QntAxis == 0) return false;
      ui_.SetCaption(MsgText(kMsgCapRead));
      ui_.SetText(MsgText(kMsgReading));
      if (IsModbus()) {
        firstStep_ = 26;
        NoSubStep = 4;
      } else {
        firstStep_ = 25;
        NoSubStep = 0;
      }
      ShowGauge(100 * QntAxis);
      NoAxis = NoAxisList[0];
      break;
    default:
      return false;  // not a mode
  }
  prepared_ = true;
  return true;
}

void CBkupSeq::Start() {
  if (!prepared_ || ended_ || run_.Ticking()) return;
  if (run_.Idle())
    run_.Start(firstStep_);
  else
    run_.Arm();
}

void CBkupSeq::Halt() {
  run_.Halt();
  ReleaseBusy();
}

void CBkupSeq::Acknowledge() {
  if (ended_) Finish();
}

// ---- Gauge ----------------------------------------------------------------------------------------

void CBkupSeq::ShowGauge(int maximum) {
  gaugeMax_ = std::max(maximum, 1);
  gaugeVal_ = 0;
  ui_.ShowGauge(gaugeMax_);
}

void CBkupSeq::AdvanceGauge(int value) {
  if (value <= gaugeVal_) return;
  gaugeVal_ = std::min(value, gaugeMax_);
  ui_.SetGauge(gaugeVal_);
}

// ---- Run control -----------------------------------------------------------------------------------

int CBkupSeq::RawCnt() const {
  const SCntlrModel* row = CntlrModelRow(ModelIdx);
  return row ? row->QntRawPara : 0;
}

void CBkupSeq::SetBusy(int axis) {
  if (axis < 0 || axis >= kQntAxis) return;
  AxisBusyMask.fetch_or(static_cast<int32_t>(1u << axis));
  busyMask_ |= 1u << axis;
}

void CBkupSeq::ClearBusy(int axis) {
  if (axis < 0 || axis >= kQntAxis) return;
  AxisBusyMask.fetch_and(static_cast<int32_t>(~(1u << axis)));
  busyMask_ &= ~(1u << axis);
}

void CBkupSeq::ReleaseBusy() {
  for (int n = 0; n < kQntAxis; ++n)
    if ((busyMask_ >> n) & 1u) ClearBusy(n);
}

int CBkupSeq::Fail(int code) {
  failed_ = true;
  failCode_ = code;
  return code;
}

int CBkupSeq::GiveUpAxis() {
  ClearBusy(NoAxis);
  NextAxis();
  return 0;
}

void CBkupSeq::AxisDone() {
  if (pMaskResult) *pMaskResult |= 1u << NoAxis;
  NextAxis();
}

void CBkupSeq::NextAxis() {
  ClearBusy(NoAxis);
  ++IdxAxis;
  if (IdxAxis >= QntAxis) {
    Complete(kMsgReadDone);
    return;
  }
  NoAxis = NoAxisList[IdxAxis];
  NoSubStep = 0;
}

int CBkupSeq::ReqStatThen(int step) {
  SetCmdStatRcvd(NoAxis, 0);
  if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
  run_.Go(step);
  return 0;
}

void CBkupSeq::Complete(int msg) {
  ui_.SetText(MsgText(msg));
  run_.Halt();
  EndRun();
}

void CBkupSeq::Ended(EEnd why, int code) {
  switch (why) {
    case EEnd::kLost:
      // The link has shown its error box already.
      failed_ = true;
      failCode_ = 0;
      ended_ = true;
      Finish();
      return;
    case EEnd::kStalled:
      if (ModeBkup == kBkupReadMask) {
        // The axis that stands still is given up; the others go on.
        const int at = run_.EndedAt();
        GiveUpAxis();
        if (!ended_) run_.Start(at);
        return;
      }
      Fail(kErrRecvTimeout);
      break;
    case EEnd::kFailed:
      if (!failed_) Fail(code);
      break;
    case EEnd::kStopped:
      failed_ = true;
      break;
    case EEnd::kRunning:
    case EEnd::kDone:
      break;  // no end of the runner's
  }
  EndRun();
}

void CBkupSeq::EndRun() {
  ended_ = true;
  gaugeVal_ = 0;
  ui_.HideGauge();
  ui_.ShowEnd();
  Finish();
}

void CBkupSeq::Finish() {
  const bool completed = !failed_;
  const int code = !completed && failCode_ > 0 && ModeBkup != kBkupReadMask ? failCode_ : 0;
  ReleaseBusy();
  ui_.Finished(completed, code, NoAxis);
}

// ---- Shared request groups -------------------------------------------------------------------------

int CBkupSeq::ReadInfoRegions(int axis, int32_t* count) {
  for (const SInfoArea& ia : InfoAreaTbl) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, ia.Area, &start, &len);
    if (ModbusReadRegisters(axis, start, len, kQueBulk) != 0) return -1;
    *count += len;
  }
  return 0;
}

int CBkupSeq::ReadPntRecords(int axis) {
  int32_t start = GetAreaField(axis, kAreaPnt, kAreaFldStart);
  int32_t stride = 0;
  GetAreaStride(axis, kAreaPnt, &stride);
  SetPntXferNo(axis, -1);
  for (int i = 0; i < QntData; i += 2) {
    const int k = QntData - i >= 2 ? 2 : 1;
    if (ModbusReadRegisters(axis, start, k * stride, kQueBulk) != 0) return -1;
    start += k * stride;
  }
  return 0;
}

int CBkupSeq::ReadPrssPrgRegion(int axis) {
  SetPrgRegCnt(axis, 0);
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, kAreaPrssPrg, &start, &len);
  if (ModbusReadRegisters(axis, start, len, kQueBulk) != 0) return -1;
  SetPrgRegExpct(axis, QntData);
  return 0;
}

int CBkupSeq::PrepDumpParaSet() {
  if (!pDumpVal || !pDumpFlg) return kErrFileFormat;
  int set = kParaSetUnknown;
  const SBkupInitModel* init = nullptr;
  if (ModeBkup == kBkupWriteInit) {
    init = FindBkupInitModel(GetCntlrModelCode(NoAxis));
    if (!init) return kErrFileFormat;
    set = init->ParaSet;
  } else {
    set = CntlrTypeToParaSet(static_cast<uint16_t>(GetCntlrId(NoAxis) >> 16));
  }
  auto ps = std::make_unique<SParaDataSet>();
  if (BuildParaSetFromDump(set, pDumpVal, pDumpFlg, ps.get()) != 0) return kErrFileFormat;
  if (init) ClearBkupKeptItems(*init, ps.get());
  paraSet_ = std::move(ps);
  return 0;
}

int CBkupSeq::PrssPrgWriteCount() const {
  uint16_t ent[kQntAreaField] = {};
  if (!pDumpVal || CopyDumpDirEntry(kAreaPrssPrg, pDumpVal, ent) != 0) return 0;
  const int axisRecs = GetAreaField(NoAxis, kAreaPrssPrg, kAreaFldRecCnt);
  const int n = std::min({axisRecs, static_cast<int>(ent[kAreaFldRecCnt]), kQntPrssPrgMax});
  // Programs the dump does not hold whole keep what the controller has.
  return pDumpFlg ? DumpRecordsWhole(kAreaPrssPrg, pDumpVal, pDumpFlg, n) : n;
}

// ---- Steps: end and old-protocol transfers -----------------------------------------------------

int CBkupSeq::StepAsciiReadPara() {
  SetAxisDatFlg(NoAxis, kDatFlgAllPara, 0);
  SetParaXferNo(NoAxis, -1);
  ShowGauge(RawCnt() + QntData);
  SetBusy(NoAxis);
  if (BkupAsciiOps().AsciiReadAllPara(NoAxis) != 0) return Fail(kErrComm);
  run_.Go(2);
  return 0;
}

int CBkupSeq::StepAsciiReadParaWait() {
  AdvanceGauge(GetParaXferNo(NoAxis) + 1);
  if (GetAxisDatFlg(NoAxis, kDatFlgAllPara)) {
    AdvanceGauge(RawCnt());
    run_.Go(3);
  }
  return 0;
}

int CBkupSeq::StepAsciiReadPnt() {
  SetPntXferNo(NoAxis, -1);
  if (BkupAsciiOps().AsciiReadAllPnt(NoAxis, QntData) != 0) return Fail(kErrComm);
  run_.Go(4);
  return 0;
}

int CBkupSeq::StepAsciiReadPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(RawCnt() + n + 1);
  if (n >= QntData - 1) {
    Complete(kMsgReadDone);
  }
  return 0;
}

int CBkupSeq::StepAsciiWritePara() {
  SetParaXferNo(NoAxis, -1);
  SetBusy(NoAxis);
  if (BkupAsciiOps().AsciiWriteAllPara(NoAxis) != 0) return Fail(kErrComm);
  ShowGauge(RawCnt() + QntData);
  run_.Go(6);
  return 0;
}

int CBkupSeq::StepAsciiWriteParaWait() {
  const int a = GetParaXferNo(NoAxis);
  AdvanceGauge(a + 1);
  if (a >= GetParaXferLast(NoAxis)) run_.Go(7);
  return 0;
}

int CBkupSeq::StepAsciiWritePnt() {
  SetPntXferNo(NoAxis, -1);
  if (BkupAsciiOps().AsciiWriteAllPnt(NoAxis, QntData) != 0) return Fail(kErrComm);
  run_.Go(8);
  return 0;
}

int CBkupSeq::StepAsciiWritePntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(RawCnt() + n + 1);
  if (n >= QntData - 1) {
    Complete(kMsgWriteDone);
  }
  return 0;
}

// ---- Steps: register controller, reading ----------------------------------------------------------

int CBkupSeq::StepReadInfo() {
  SetInfoRegCnt(NoAxis, 0);
  QntRegInfo = 0;
  if (ReadInfoRegions(NoAxis, &QntRegInfo) != 0) return Fail(kErrComm);
  SetBusy(NoAxis);
  ShowGauge(QntRegInfo + QntData);
  SetInfoRegExpct(NoAxis, QntRegInfo);
  run_.Go(10);
  return 0;
}

int CBkupSeq::StepReadInfoWait() {
  const int n = GetInfoRegCnt(NoAxis);
  AdvanceGauge(n);
  if (n >= QntRegInfo) run_.Go(IsSrvPrssAxis(NoAxis) ? 28 : 11);
  return 0;
}

int CBkupSeq::StepReadPnt() {
  if (ReadPntRecords(NoAxis) != 0) return Fail(kErrComm);
  run_.Go(12);
  return 0;
}

int CBkupSeq::StepReadPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(QntRegInfo + n + 1);
  if (n >= QntData - 1) {
    Complete(kMsgReadDone);
  }
  return 0;
}

int CBkupSeq::StepMainteWait() {
  if (!IsMainteInfoRcvd(NoAxis)) return 0;
  SetMainteInfoRcvd(NoAxis, 0);
  run_.Go(9);
  return 0;
}

int CBkupSeq::StepReadPrg() {
  if (ReadPrssPrgRegion(NoAxis) != 0) return Fail(kErrComm);
  run_.Go(29);
  return 0;
}

int CBkupSeq::StepReadPrgWait() {
  const int n = GetPrgRegCnt(NoAxis);
  AdvanceGauge(QntRegInfo + n);
  if (n >= QntData) {
    Complete(kMsgReadDone);
  }
  return 0;
}

// ---- Steps: register controller, writing a dump ---------------------------------------------------

int CBkupSeq::StepWriteDumpPara() {
  if (!paraSet_) {
    const int rc = PrepDumpParaSet();
    if (rc != 0) return Fail(rc);
  }
  SetInfoRegCnt(NoAxis, 0);
  int32_t count = 0;
  const int rc = WriteChangedParaRegs(NoAxis, *paraSet_, &count);
  paraSet_.reset();
  if (rc != 0) return Fail(kErrComm);
  QntRegInfo = count;
  SetBusy(NoAxis);
  if (IsSrvPrssAxis(NoAxis)) QntData = kPrssPrgRegs * PrssPrgWriteCount();
  ShowGauge(QntRegInfo + QntData + 4);
  SetInfoRegExpct(NoAxis, QntRegInfo);
  run_.Go(14);
  return 0;
}

int CBkupSeq::StepWriteInfoWait() {
  const int n = GetInfoRegCnt(NoAxis);
  AdvanceGauge(n);
  if (n >= QntRegInfo) run_.Go(IsSrvPrssAxis(NoAxis) ? 30 : 15);
  return 0;
}

int CBkupSeq::StepWriteDumpPnt() {
  std::vector<SPntDat> recs(kQntPntMax);
  DumpToPntDat(pDumpVal, recs.data());
  SetPntXferNo(NoAxis, -1);
  for (int i = 0; i < QntData; i += 2) {
    const int k = QntData - i >= 2 ? 2 : 1;
    if (ModeBkup == kBkupWriteInit)
      for (int j = 0; j < k; ++j) SetPntDefaultBand(&recs[i + j], NoAxis);
    if (ModbusWritePntRecs(NoAxis, i, k, &recs[i], kQueBulk) != 0) return Fail(kErrComm);
  }
  run_.Go(16);
  return 0;
}

int CBkupSeq::StepWriteDumpPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(QntRegInfo + n + 1);
  return n >= QntData - 1 ? ReqStatThen(17) : 0;
}

int CBkupSeq::StepWriteDumpPrg() {
  const int p = PrssPrgWriteCount();
  if (p == 0) return ReqStatThen(17);
  std::vector<SPrssPrg> prgs(kQntPrssPrgMax);
  DumpToPrssPrg(pDumpVal, prgs.data());
  SetPrgRegCnt(NoAxis, 0);
  for (int i = 0; i < p; ++i)
    if (WritePrssPrg(NoAxis, i, prgs[i], kQueBulk) != 0) return Fail(kErrComm);
  run_.Go(31);
  return 0;
}

int CBkupSeq::StepWriteDumpPrgWait() {
  const int n = GetPrgRegCnt(NoAxis);
  AdvanceGauge(QntRegInfo + n);
  return n >= QntData ? ReqStatThen(17) : 0;
}

// ---- Steps: storing and the end of every register write ------------------------------------------

int CBkupSeq::StepStatWaitSave() {
  if (!IsCmdStatRcvd(NoAxis)) return 0;
  SetCmdStatRcvd(NoAxis, 0);
  if (ChkStatPntWrite(NoAxis) != 0 || ChkStatParaWrite(NoAxis) != 0) {
    if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
    return 0;
  }
  AdvanceGauge(QntRegInfo + QntData + 1);
  SetSaveCoilDone(NoAxis, 0);
  if (ModbusSaveParaCoil(NoAxis) != 0)
    return Fail(kErrComm);
  run_.Go(18);
  return 0;
}

int CBkupSeq::StepSaveParaWait() {
  if (!IsSaveCoilDone(NoAxis)) return 0;
  AdvanceGauge(QntRegInfo + QntData + 2);
  SetSaveCoilDone(NoAxis, 0);
  if (ModbusWriteCoilAt(NoAxis, mi::DRGE.Area, mi::DRGE.Item, kDrgeSavePntBit, 1, 0, kQueBulk) != 0)
    return Fail(kErrComm);
  run_.Go(19);
  return 0;
}

int CBkupSeq::StepSavePntWait() {
  if (!IsSaveCoilDone(NoAxis)) return 0;
  AdvanceGauge(QntRegInfo + QntData + 3);
  SetSaveCoilDone(NoAxis, 0);
  return ReqStatThen(20);
}

int CBkupSeq::StepStatWaitEnd() {
  if (!IsCmdStatRcvd(NoAxis)) return 0;
  SetCmdStatRcvd(NoAxis, 0);
  if (ChkStatPntWrite(NoAxis) != 0 || ChkStatParaWrite(NoAxis) != 0) {
    if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
    return 0;
  }
  AdvanceGauge(QntRegInfo + QntData + 4);
  Complete(kMsgWriteDone);
  return 0;
}

// ---- Steps: old-protocol data into a register controller -----------------------------------------

int CBkupSeq::StepWriteOldPara() {
  SetInfoRegCnt(NoAxis, 0);
  SetBusy(NoAxis);
  QntRegInfo = 0;
  int32_t raw[kQntAsciiParaIn] = {};
  for (int i = 0; i < kQntAsciiParaIn; ++i) raw[i] = GetRawPara(kAxisFile, i);
  int32_t count = 0;
  if (WriteAsciiParaRegs(NoAxis, raw, &count) != 0) return Fail(kErrComm);
  QntRegInfo = count;
  SetInfoRegExpct(NoAxis, QntRegInfo);
  ShowGauge(QntRegInfo + QntData + 4);
  run_.Go(22);
  return 0;
}

int CBkupSeq::StepWriteOldParaWait() {
  const int n = GetInfoRegCnt(NoAxis);
  AdvanceGauge(n);
  if (n >= QntRegInfo) run_.Go(23);
  return 0;
}

int CBkupSeq::StepWriteOldPnt() {
  SetPntXferNo(NoAxis, -1);
  QntData = std::min<int32_t>(QntData, kQntPntMax);
  for (int i = 0; i < QntData; ++i) {
    SPntDat rec{};
    if (BkupAsciiOps().AsciiPntToPntDat(kAxisFile, i) != 0) return Fail(kErrComm);
    GetPntDat(kAxisFile, i, &rec);
    if (ModbusWritePntRecs(NoAxis, i, 1, &rec, kQueBulk) != 0) return Fail(kErrComm);
  }
  run_.Go(24);
  return 0;
}

int CBkupSeq::StepWriteOldPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(QntRegInfo + n + 1);
  if (n >= QntData - 1) {
    AdvanceGauge(QntRegInfo + QntData);
    return ReqStatThen(17);
  }
  return 0;
}

// ---- Steps: reset before a write (mode 3) -----------------------------------------------------------

int CBkupSeq::StepInitPara() {
  // Everything that can refuse the dump is checked before the controller
  // loses its parameters.
  if (!paraSet_) {
    const int rc = PrepDumpParaSet();
    if (rc != 0) return Fail(rc);
  }
  SetParaInitDone(NoAxis, 0);
  SetParaInitFail(NoAxis, 0);
  SetMoveCmdDone(NoAxis, 0);
  if (ModbusMakerCommand(NoAxis, CmdInitPara, 0, 0, 0, 0, kQueBulk) != 0) return Fail(kErrComm);
  run_.Go(33);
  return 0;
}

int CBkupSeq::StepInitParaWait() {
  if (IsParaInitDone(NoAxis)) {
    SetParaInitDone(NoAxis, 0);
    if (const BkupRestartFn& fn = RestartHook()) fn(NoAxis);
    run_.Go(34);
  } else if (IsParaInitFail(NoAxis)) {
    SetParaInitFail(NoAxis, 0);
    return Fail(kErrComm);
  }
  return 0;
}

int CBkupSeq::StepInitUserDat() {
  SetUserDatInitDone(NoAxis, 0);
  SetUserDatInitFail(NoAxis, 0);
  SetMoveCmdDone(NoAxis, 0);
  if (ModbusMakerCommand(NoAxis, CmdInitUserDat, 0, 0, 0, 0, kQueBulk) != 0) return Fail(kErrComm);
  run_.Go(35);
  return 0;
}

int CBkupSeq::StepInitUserDatWait() {
  if (IsUserDatInitDone(NoAxis)) {
    SetUserDatInitDone(NoAxis, 0);
    run_.Go(13);
  } else if (IsUserDatInitFail(NoAxis)) {
    SetUserDatInitFail(NoAxis, 0);
    return Fail(kErrComm);
  }
  return 0;
}

// ---- Steps: several axes (mode 2) ----------------------------------------------------------------

namespace {
int MaskGauge(int idx, int done, int work) {
  return static_cast<int>((100LL * idx * work + 100LL * done) / std::max(work, 1));
}
}  // namespace

int CBkupSeq::StepMaskAscii() {
  if (!IsAxisCnct(NoAxis)) {
    NextAxis();
    return 0;
  }
  switch (NoSubStep) {
    case 0: {
      ModelIdx = GetAxisModel(NoAxis);
      QntData = std::min<int32_t>(GetAxisPntCount(NoAxis), kQntPntMax);
      QntWorkAxis = RawCnt() + QntData;
      if (QntWorkAxis == 0) {
        NextAxis();
        return 0;
      }
      QntDoneAxis = 0;
      SetAxisDatFlg(NoAxis, kDatFlgAllPara, 0);
      SetParaXferNo(NoAxis, -1);
      SetBusy(NoAxis);
      if (BkupAsciiOps().AsciiReadAllPara(NoAxis) != 0) return GiveUpAxis();
      NoSubStep = 1;
      return 0;
    }
    case 1:
      QntDoneAxis = GetParaXferNo(NoAxis) + 1;
      if (GetAxisDatFlg(NoAxis, kDatFlgAllPara)) {
        QntDoneAxis = RawCnt();
        NoSubStep = 2;
      }
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      return 0;
    case 2:
      SetPntXferNo(NoAxis, -1);
      if (BkupAsciiOps().AsciiReadAllPnt(NoAxis, QntData) != 0) return GiveUpAxis();
      NoSubStep = 3;
      return 0;
    case 3: {
      const int n = GetPntXferNo(NoAxis);
      QntDoneAxis = RawCnt() + n + 1;
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      if (n + 1 >= QntData) {
        AxisDone();
      }
      return 0;
    }
    default:
      return GiveUpAxis();
  }
}

int CBkupSeq::StepMaskModbus() {
  if (!IsAxisCnct(NoAxis)) {
    NextAxis();
    return 0;
  }
  switch (NoSubStep) {
    case 4:
      if ((MaskMainteReq >> NoAxis) & 1u) {
        if (!IsMainteInfoRcvd(NoAxis)) return 0;
        SetMainteInfoRcvd(NoAxis, 0);
      }
      NoSubStep = 0;
      return 0;
    case 0: {
      ModelIdx = GetAxisModel(NoAxis);
      if (IsSrvPrssAxis(NoAxis)) {
        int32_t len = 0;
        GetAreaLen(NoAxis, kAreaPrssPrg, &len);
        QntData = len;
      } else {
        int32_t maxp = 0;
        GetMapItemLong(NoAxis, mi::MAXP.Area, mi::MAXP.Item, 0, &maxp);
        QntData = ClampPnt(maxp);
      }
      SetInfoRegCnt(NoAxis, 0);
      QntRegInfo = 0;
      if (ReadInfoRegions(NoAxis, &QntRegInfo) != 0) return GiveUpAxis();
      SetBusy(NoAxis);
      QntWorkAxis = QntRegInfo + QntData;
      if (QntWorkAxis == 0) return GiveUpAxis();
      QntDoneAxis = 0;
      SetInfoRegExpct(NoAxis, QntRegInfo);
      NoSubStep = 1;
      return 0;
    }
    case 1:
      QntDoneAxis = GetInfoRegCnt(NoAxis);
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      if (QntDoneAxis >= QntRegInfo) NoSubStep = IsSrvPrssAxis(NoAxis) ? 5 : 2;
      return 0;
    case 2:
      if (ReadPntRecords(NoAxis) != 0) return GiveUpAxis();
      NoSubStep = 3;
      return 0;
    case 3: {
      const int n = GetPntXferNo(NoAxis);
      QntDoneAxis = QntRegInfo + n + 1;
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      if (n + 1 >= QntData) {
        AxisDone();
      }
      return 0;
    }
    case 5:
      if (ReadPrssPrgRegion(NoAxis) != 0) return GiveUpAxis();
      NoSubStep = 6;
      return 0;
    case 6: {
      const int n = GetPrgRegCnt(NoAxis);
      QntDoneAxis = QntRegInfo + n;
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      if (n >= QntData) {
        AxisDone();
      }
      return 0;
    }
    default:
      return GiveUpAxis();
  }
}

}  // namespace tavi
