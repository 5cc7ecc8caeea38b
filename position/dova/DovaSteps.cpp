#include "position/dova/DovaSteps.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "position/PntAxis.h"
#include "position/PntMotionRules.h"
#include "position/PntRegXfer.h"
#include "position/PntTable.h"
#include "position/PntXferPlan.h"

namespace tavi {

namespace {

constexpr int kQueBulk = 0;
constexpr int kQueueErr = 773;  // a request that cannot be queued
constexpr int kQuePrio = 1;
constexpr int kMsgReading = 187;
constexpr int kMsgWriting = 191;
constexpr int kMsgLoseChanges = 188;
constexpr int kMsgXfer = 352;
constexpr int kMsgXferCut = 1098;
constexpr int kMsgBusy = 215;
constexpr int kMsgChangedFirst = 189;
constexpr int kErrNotTeach = 0x124;     // 292: data may not be edited outside a MANU teach mode
constexpr int kErrNotTeachOpr = 0x125;  // 293: no operation outside a MANU teach mode
constexpr int kErrTeachNoHome = 0x108;  // 264: no teaching before the home return
constexpr int kDsseTeachDone = 8;       // DSSE: the switch to a teach mode has taken effect
constexpr int kDsseHoming = 11;         // DSSE: home return running
constexpr int kDrgeChngSpdCoil = 6;     // DRGE: speed change requested
constexpr int kDrgeChngSpdStat = 9;     // DRGE: speed change taken

int32_t MapLong(int axis, MapItemRef it) { return static_cast<int32_t>(StoreMapItem(axis, it)); }
bool MapBit(int axis, MapItemRef it, int bit) { return (StoreMapItem(axis, it) >> bit) & 1u; }

int DrgeAddr(int axis) {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis, mi::DRGE.Area, mi::DRGE.Item, 0, &addr, &len);
  return addr;
}

SJogAxis JogAxisOf(const CDovaTable& t, int axis) {
  return StoreJogAxis(axis, t.IsRotIdx, 2, PntGridColTblDova[kDvPos].Max, PntGridColTblDova[kDvPos].Min);
}

// The write target stands in for the table's axis while the rows are
// checked or converted; everything goes back when the scope ends.
class CTargetScope {
 public:
  CTargetScope(CDovaTable& t, int axis)
      : t_(t), axisEdit_(t.AxisEdit), rotIdx_(t.IsRotIdx), lmts_(t.InptLmtCol) {
    if (axis != t.AxisEdit || !t.HasAxis()) {
      saved_ = t.SwapAxis(MakeStorePntAxis(axis));
      swapped_ = true;
    }
    t.AxisEdit = axis;
    t.IsRotIdx = t.Axis()->IsRotIndexMode();
    t.UpdateColumnLimits();
  }
  ~CTargetScope() {
    if (swapped_) t_.SwapAxis(std::move(saved_));
    t_.AxisEdit = axisEdit_;
    t_.IsRotIdx = rotIdx_;
    t_.InptLmtCol = lmts_;
  }
  CTargetScope(const CTargetScope&) = delete;
  CTargetScope& operator=(const CTargetScope&) = delete;

 private:
  CDovaTable& t_;
  int axisEdit_;
  bool rotIdx_;
  std::array<SPntColLmt, kQntPntColDova> lmts_;
  std::unique_ptr<IPntAxis> saved_;
  bool swapped_ = false;
};

}  // namespace

bool DovaConversionAllowed(int fileModel, int targetModel, int pattern, uint32_t targetCtlf) {
  if (pattern != kPioPatternMulti || !((targetCtlf >> 14) & 1u)) return false;
  switch (targetModel) {
    case 29: return fileModel == 20 || fileModel == 26;
    case 30: return fileModel == 19;
    case 31: return fileModel == 25;
    default: return false;
  }
}

// ---- The table of steps ------------------------------------------------------------------

CDovaSteps::CDovaSteps(CDovaTable& table, IDovaEditUi& ui, IPntAsk& ask, SPntEditEnv env)
    : table_(table), ui_(ui), ask_(&ask), env_(std::move(env)) {
  const StepFn tbl[kQntStep] = {
      &CDovaSteps::StpXferEnd,     &CDovaSteps::StpReadInfo,    &CDovaSteps::StpWaitInfo,
      &CDovaSteps::StpReqPntMap,   &CDovaSteps::StpWaitPntMap,  &CDovaSteps::StpReadPnt,
      &CDovaSteps::StpWaitPnt,     &CDovaSteps::StpWritePnt,    &CDovaSteps::StpWaitWrite,
      &CDovaSteps::StpSaveCoil,    &CDovaSteps::StpWaitCoil,    &CDovaSteps::StpWaitSave,
      &CDovaSteps::StpReadCtlWord, &CDovaSteps::StpWaitCtlWord, &CDovaSteps::StpInitUserDat,
      &CDovaSteps::StpWaitInitUserDat,
      // Motion states 0..10.
      &CDovaSteps::StpMoveIdle,    &CDovaSteps::StpJogStart,    &CDovaSteps::StpHome,
      &CDovaSteps::StpHomeWait,    &CDovaSteps::StpJogHeld,     &CDovaSteps::StpInch,
      &CDovaSteps::StpInchWait,    &CDovaSteps::StpMove,        &CDovaSteps::StpMoveWait,
      &CDovaSteps::StpStop,        &CDovaSteps::StpStopWait,
  };
  std::copy(std::begin(tbl), std::end(tbl), stepTbl_);
}

CDovaSteps::~CDovaSteps() = default;

int CDovaSteps::RunXfer(int step) {
  StepXfer = step;
  return (this->*stepTbl_[step])();
}

int CDovaSteps::RunMove(int state) {
  if (state < 0 || state >= kQntStep - kQntXferStep) state = kDvIdle;
  Mot().StepMove = state;
  return (this->*stepTbl_[kQntXferStep + state])();
}

uint32_t CDovaSteps::Now() const { return env_.nowMs ? env_.nowMs() : TimeGetMs(); }

SAxisMotion& CDovaSteps::Mot() const {
  static SAxisMotion none;
  SAxisMotion* m = AxisMotionOf(Axis());
  return m ? *m : none;
}

bool CDovaSteps::Connected(int axis) const {
  if (axis == table_.AxisEdit && table_.Axis()) return table_.Axis()->IsConnected();
  return IsAxisCnct(axis) != 0;
}

void CDovaSteps::SetBusy(int axis, bool on) {
  if (on) {
    if (axis < 0 || axis >= kQntAxis) return;
    AxisBusyMask.fetch_or(int32_t(1) << axis);
    busyAxis_ = axis;
  } else if (busyAxis_ >= 0) {
    AxisBusyMask.fetch_and(~(int32_t(1) << busyAxis_));
    busyAxis_ = -1;
  }
}

int CDovaSteps::XferFail(int code) {
  const int axis = AxisXfer;
  RunXfer(kDvXferEnd);
  ask_->ErrBox(code, axis, -1);
  return -1;
}

void CDovaSteps::EndIfCloseReq() {
  if (!IsCloseReq) return;
  IsCloseReq = false;
  RunXfer(kDvXferEnd);
  ui_.CloseWindow();
}

bool CDovaSteps::MoveFormOpen() const { return env_.moveFormOpen && env_.moveFormOpen(); }

uint16_t CDovaSteps::Almc() const {
  uint16_t v = 0;
  GetMapItemVal(Axis(), mi::ALMC.Area, mi::ALMC.Item, 0, &v);
  return v;
}

// ---- Starting transfers ---------------------------------------------------------------------

void CDovaSteps::StartOnline() {
  const int axis = Axis();
  if (axis < 0 || !table_.IsOnline) return;
  SetPntEditOpen(axis, 1);
  SetAxisDatFlg(axis, kDatFlgRawParaAll, 0);
  SetAxisDatFlg(axis, 3, 0);
  ui_.SetTimer2(true);
  if (!Connected(axis)) return;
  ui_.SetXferText(MsgText(kMsgReading));
  AxisXfer = axis;
  QntPntXfer = table_.QntPnt;
  BeginXfer();
  RunXfer(table_.PioPattern == 1 ? kDvReadCtlWord : kDvReadInfo);
  if (AxisXfer >= 0) ui_.SetTimer1(true);
}

void CDovaSteps::tbRfrshClick() {
  const int axis = Axis();
  if (axis < 0 || StepXfer != 0 || AxisXfer >= 0 || !Connected(axis)) return;
  if (table_.IsChgPnt &&
      ask_->Box(MsgText(kMsgLoseChanges), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  ui_.SetXferText(MsgText(kMsgReading));
  AxisXfer = axis;
  BeginXfer();
  RunXfer(kDvReadInfo);
  if (AxisXfer >= 0) ui_.SetTimer1(true);
}

bool CDovaSteps::TeachOrSwitch(int axis) {
  return IsModeTeach(axis) || (env_.askSwitchToTeachMode && env_.askSwitchToTeachMode(axis) == 0);
}

void CDovaSteps::bSaveCtClick() {
  if (ui_.IsEditingCell() || StepXfer != 0 || AxisXfer >= 0) return;
  if (table_.IsOnline && !table_.IsChgPnt) return;
  if (const int moving = FindAxisPcMotion(); moving >= 0) {
    ask_->BoxAxisPnt(216, 217, moving, -1, kMbIconWarning);
    return;
  }
  int target = -1;
  bool conversion = false;
  if (table_.IsOnline) {
    target = Axis();
    QntPntXfer = table_.QntPnt;
  } else {
    const int32_t mask = env_.selectXferAxes ? env_.selectXferAxes() : 0;
    for (int a = 0; a < kQntAxis && target < 0; ++a)
      if ((uint32_t(mask) >> a) & 1u) target = a;
    if (target < 0) return;
    const int model = GetAxisModel(target);
    const SCntlrModel* m = CntlrModelRow(model);
    if (!m || m->Family != kFamilySmall) {
      if (!DovaConversionAllowed(table_.ModelIdxFile, model, table_.PioPattern, StoreMapItem(target, mi::CTLF))) {
        ask_->ErrBox(kErrFileFormat, -1, -1);
        return;
      }
      conversion = true;
    }
    const int code = static_cast<int>(StoreMapItem(target, mi::PASS) & 0xFFFFu);
    if (code != 0 && !EnvSetting.ModeMaker && !(env_.askPassword && env_.askPassword(code))) return;
    table_.ModelIdx = model;
    QntPntXfer = std::clamp<int32_t>(MapLong(target, mi::MAXP), 0, kQntPntMax);
  }
  IsParaXfer = false;
  if (!IsAxisCnct(target) || QntPntXfer < 1) return;
  if (!TeachOrSwitch(target)) {
    ask_->ErrBox(kErrNotTeach, target, -1);
    return;
  }
  {
    CTargetScope scope(table_, target);
    int badPnt = -1, badCol = -1;
    if (table_.GridToPntDatAll(&badPnt, &badCol) != 0) {
      ui_.ShowRefusedCell(badPnt, badCol);
      ask_->ErrBox(kErrInputData, -1, -1);
      return;
    }
  }
  if (conversion) table_.SetDefaultBand(MapLong(target, mi::INP));
  int cut = -1;
  for (int p = QntPntXfer; p < table_.QntPnt && cut < 0; ++p)
    if (!table_.Cell(kDvPos, p).trimmed().isEmpty()) cut = p;
  const QString text = cut >= 0 ? FormatMsg(MsgText(kMsgXferCut), {0, QntPntXfer - 1, QntPntXfer})
                                : FormatMsg(MsgText(kMsgXfer), {0, QntPntXfer - 1});
  if (ask_->Box(text, kMbOkCancel | kMbIconQuestion) != kIdOk) return;
  AxisXfer = target;
  // Every row is checked before the controller's table is cleared: a
  // refused row leaves the controller as it was.
  if (conversion && ValidateForWrite() != 0) {
    AxisXfer = -1;
    return;
  }
  StepXfer = conversion ? kDvInitUserDat : kDvWritePnt;
  SetBusy(target, true);
  ui_.SetXferText(MsgText(kMsgWriting));
  ui_.DisableCtrlsXfer();
  BeginXfer();
  ui_.SetTimer1(true);
}

// ---- The dispatcher ---------------------------------------------------------------------------

bool CDovaSteps::Timer1Timer() {
  if (AxisXfer < 0) return true;
  if (IsAxisCommErr(AxisXfer) || !Connected(AxisXfer)) {
    IsCloseReq = false;
    SetBusy(-1, false);
    ui_.HideGauge();
    ui_.SetXferText(QString());
    StepXfer = 0;
    pauseDone_ = false;
    ui_.SetEnblCtrls();
    AxisXfer = -1;
    return false;
  }
  const int r = RunXfer(StepXfer);
  if (r != 0 && AxisXfer >= 0) RunXfer(kDvXferEnd);
  if (AxisXfer < 0) return false;
  CheckStall();
  return AxisXfer >= 0;
}

void CDovaSteps::BeginXfer() {
  progressSig_ = 0;
  progressMs_ = Now();
  pauseDone_ = false;
}

// A transfer whose step and counters have not moved within the limit ends
// with error 769: a controller that never becomes ready to store, a reply
// that never comes.
void CDovaSteps::CheckStall() {
  const int a = AxisXfer;
  uint64_t sig = static_cast<uint64_t>(StepXfer) * 2 + (pauseDone_ ? 1 : 0);
  for (int64_t v : {int64_t(GetPntXferNo(a)), int64_t(GetInfoRegCnt(a))})
    sig = sig * 1099511628211ull + static_cast<uint64_t>(v);
  const uint32_t now = Now();
  if (sig != progressSig_) {
    progressSig_ = sig;
    progressMs_ = now;
    return;
  }
  if (DiffTimeMs(now, progressMs_) < stallLimitMs_) return;
  XferFail(kErrRecvTimeout);
}

// ---- Transfer steps -------------------------------------------------------------------------------

int CDovaSteps::StpXferEnd() {
  SetBusy(-1, false);
  AxisXfer = -1;
  StepXfer = 0;
  pauseDone_ = false;
  ui_.HideGauge();
  ui_.SetXferText(QString());
  ui_.SetEnblCtrls();
  return -1;
}

int CDovaSteps::StpReadInfo() {
  const int a = AxisXfer;
  ui_.DisableCtrlsXfer();
  QntRegInfoXfer = 0;
  if (GetAxisDatFlg(a, kDatFlgRawParaAll)) {
    IsParaXfer = false;
    return RunXfer(kDvReqPntMap);
  }
  IsParaXfer = true;
  SetInfoRegCnt(a, 0);
  if (QueuePntInfoReads(a, &QntRegInfoXfer) != 0) {
    StepXfer = 0;
    return -1;
  }
  SetBusy(a, true);
  ui_.ShowGauge(QntRegInfoXfer + QntPntXfer);
  SetInfoRegExpct(a, QntRegInfoXfer);
  StepXfer = kDvWaitInfo;
  return 0;
}

int CDovaSteps::StpWaitInfo() {
  const int a = AxisXfer;
  const int n = GetInfoRegCnt(a);
  ui_.SetGauge(n);
  if (n < GetInfoRegExpct(a)) return 0;
  return RunXfer(kDvReqPntMap);
}

int CDovaSteps::StpReqPntMap() {
  const int a = AxisXfer;
  SetPntUsedMapRcvd(a, 0);
  if (QueueUsedWordReads(a) != 0) return XferFail(kQueueErr);
  StepXfer = kDvWaitPntMap;
  return 0;
}

int CDovaSteps::StpWaitPntMap() {
  const int a = AxisXfer;
  if (!IsPntUsedMapRcvd(a)) return 0;
  SetPntUsedMapRcvd(a, 0);
  return RunXfer(kDvReadPnt);
}

int CDovaSteps::StpReadPnt() {
  const int a = AxisXfer;
  int last = -1;
  if (const int rc = QueuePntReads(a, QntPntXfer, &last)) return XferFail(rc < 0 ? kQueueErr : rc);
  table_.ClrChgPnt();
  LastPntXfer = last;
  if (!IsParaXfer) ui_.ShowGauge(QntPntXfer);
  StepXfer = kDvWaitPnt;
  return 0;
}

int CDovaSteps::StpWaitPnt() {
  const int a = AxisXfer;
  const int n = GetPntXferNo(a);
  ui_.SetGauge(n + 1 + QntRegInfoXfer);
  if (n < LastPntXfer) return 0;
  if (!pauseDone_) {
    // One tick more before the records are taken.
    ui_.SetGauge(QntPntXfer + QntRegInfoXfer);
    pauseDone_ = true;
    return 0;
  }
  pauseDone_ = false;
  SetBusy(-1, false);
  for (int i = 0; i < table_.QntPnt; ++i) GetPntDatFromImg(a, i, &table_.PntDat[i]);
  table_.UpdateColumnLimits();
  table_.PntDatToGridAll();
  ui_.TableRead();
  StepXfer = 0;
  return 0;
}

// Every cell of columns 1-10 of every grid row against the target's limits:
// 0, or -1 after the refused cell was shown (full view when hidden).
int CDovaSteps::ValidateForWrite() {
  int badPnt = -1, badCol = -1, code = 0;
  {
    CTargetScope scope(table_, AxisXfer);
    code = table_.ValidateAll(table_.QntPnt, &badPnt, &badCol);
  }
  if (code == 0) return 0;
  ui_.ShowRefusedCell(badPnt, badCol);
  ask_->ErrBox(code, -1, -1);
  return -1;
}

int CDovaSteps::StpWritePnt() {
  const int a = AxisXfer;
  if (ValidateForWrite() != 0) {
    StepXfer = 0;
    return 0;
  }
  // Rows the grid does not have are not sent: the controller keeps them
  // empty (a conversion cleared them first).
  const int rows = std::min(QntPntXfer, table_.QntPnt);
  const auto send = [this](int p) { return table_.FlgChgPnt[p] != 0 || !table_.IsOnline; };
  int last = -1;
  if (QueuePntWrites(a, rows, table_.PntDat.data(), send, &last) != 0) return XferFail(kQueueErr);
  LastPntXfer = last;
  if (!IsParaXfer) ui_.ShowGauge(QntPntXfer + 3);
  StepXfer = kDvWaitWrite;
  return 0;
}

int CDovaSteps::StpWaitWrite() {
  const int a = AxisXfer;
  const int n = GetPntXferNo(a);
  ui_.SetGauge(n + 1);
  if (n < LastPntXfer) return 0;
  ui_.SetGauge(QntPntXfer);
  SetCmdStatRcvd(a, 0);
  ModbusReqStat(a, kQueBulk);
  StepXfer = kDvSaveCoil;
  return 0;
}

int CDovaSteps::StpSaveCoil() {
  const int a = AxisXfer;
  if (const int r = PntSaveReady(a); r <= 0) return r < 0 ? XferFail(kQueueErr) : 0;
  ui_.SetGauge(QntPntXfer + 1);
  if (QueuePntSaveCoil(a) != 0) return XferFail(kQueueErr);
  StepXfer = kDvWaitCoil;
  return 0;
}

int CDovaSteps::StpWaitCoil() {
  const int a = AxisXfer;
  if (!IsSaveCoilDone(a)) return 0;
  ui_.SetGauge(QntPntXfer + 2);
  SetSaveCoilDone(a, 0);
  SetCmdStatRcvd(a, 0);
  ModbusReqStat(a, kQueBulk);
  StepXfer = kDvWaitSave;
  return 0;
}

int CDovaSteps::StpWaitSave() {
  const int a = AxisXfer;
  if (const int r = PntSaveReady(a); r <= 0) return r < 0 ? XferFail(kQueueErr) : 0;
  ui_.SetGauge(QntPntXfer + 3);
  StorePntsWritten(a, table_.PntDat.data(), table_.QntPnt);
  table_.ClrChgPnt();
  ui_.FocusGrid();
  StepXfer = 0;
  EndIfCloseReq();
  return 0;
}

int CDovaSteps::StpReadCtlWord() {
  const int a = AxisXfer;
  ui_.DisableCtrlsXfer();
  SetCtlWord2Rcvd(a, 0);
  if (ModbusReadRegisters(a, DrgeAddr(a), 1, kQueBulk) != 0) {
    StepXfer = 0;
    return -1;
  }
  SetBusy(a, true);
  StepXfer = kDvWaitCtlWord;
  return 0;
}

int CDovaSteps::StpWaitCtlWord() {
  const int a = AxisXfer;
  if (!IsCtlWord2Rcvd(a)) return 0;
  SetCtlWord2Rcvd(a, 0);
  ui_.SetChngSpdDown(MapBit(a, mi::DRGE, kDrgeChngSpdStat));
  sbChngSpdClick();
  return RunXfer(kDvReadInfo);
}

int CDovaSteps::StpInitUserDat() {
  const int a = AxisXfer;
  SetUserDatInitDone(a, 0);
  SetUserDatInitFail(a, 0);
  SetMoveCmdDone(a, 0);
  ModbusMakerCommand(a, CmdInitUserDat, 0, 0, 0, 0, kQueBulk);
  StepXfer = kDvWaitInitUserDat;
  return 0;
}

int CDovaSteps::StpWaitInitUserDat() {
  const int a = AxisXfer;
  if (IsUserDatInitDone(a)) {
    SetUserDatInitDone(a, 0);
    StepXfer = kDvWritePnt;
    return 0;
  }
  if (!IsUserDatInitFail(a)) return 0;
  SetUserDatInitFail(a, 0);
  IsCloseReq = false;
  return RunXfer(kDvXferEnd);
}

// ---- Motion ---------------------------------------------------------------------------------------

int CDovaSteps::GetStepMove() const { return Axis() >= 0 ? Mot().StepMove : 0; }

bool CDovaSteps::MotionRuns() const {
  const int a = Axis();
  return a >= 0 && (IsPcMotionActive(a) || Mot().StepMove != 0);
}

int CDovaSteps::MoveFailed() {
  Mot().StepMove = kDvIdle;
  ui_.SetEnblCtrls();
  return -1;
}

// A jog whose line is lost is stopped all the same: the controller may
// still hear the stop.
void CDovaSteps::StopLostJog() {
  const int s = Mot().StepMove;
  if (s == kDvIdle || s == kDvHome || s == kDvHomeWait) return;
  ModbusStopMove(Axis(), 0, kQuePrio);
}

void CDovaSteps::Shutdown() {
  const int a = Axis();
  SetBusy(-1, false);
  AxisXfer = -1;
  StepXfer = 0;
  if (a < 0 || !table_.IsOnline) return;
  if (IsJogHeld || MotionRuns()) {
    IsJogHeld = 0;
    StopLostJog();
    Mot().StepMove = kDvIdle;
  }
  SetPntEditOpen(a, 0);
  SetPcMotionActive(a, 0);
}

bool CDovaSteps::Timer2Timer() {
  const int a = Axis();
  if (!table_.IsOnline || a < 0) return false;
  SAxisMotion& m = Mot();
  if (!Connected(a)) {
    StopLostJog();
    IsJogHeld = 0;
    ui_.SetEnblCtrls();
    m.StepMove = kDvIdle;
    SetPcMotionActive(a, 0);
    return false;
  }
  ui_.DspStat();
  if (IsAlmOccurred(a) && !MoveFormOpen()) {
    SetAlmOccurred(a, 0);
    const int s = m.StepMove;
    if (IsPcMotionActive(a) || !(s == kDvIdle || s == kDvStopWait)) {
      ui_.SetEnblCtrls();
      ui_.RaiseButton(IPntEditUi::Btn::Stop);
      IsJogHeld = 0;
      RunMove(kDvStop);
      m.StepMove = kDvIdle;
      SetPcMotionActive(a, 0);
    }
  }
  // A release that never came (a box opened, the grab was lost): the jog
  // button is no longer down, so the jog ends.
  if (IsJogHeld && !ui_.IsJogButtonDown()) IsJogHeld = 0;
  RunMove(m.StepMove);
  return true;
}

void CDovaSteps::JogDown(bool forward) {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid || Mot().StepMove != kDvIdle || !IsModeTeach(a)) return;
  if (Almc() != 0) {
    ui_.RaiseButton(IPntEditUi::Btn::Jog);
    return;
  }
  const bool home = IsHomeCmplt(a) != 0;
  const int32_t pnow = MapLong(a, mi::PNOW);
  if (forward && home && pnow > MapLong(a, mi::LIMM)) return;
  if (!forward && home && pnow < MapLong(a, mi::LIML)) return;
  SAxisMotion& m = Mot();
  m.DirJog = forward ? 1 : -1;
  const bool jog = ui_.IsJogMode();
  m.IdxJogSpd = jog ? std::clamp(ui_.JogSpeedPos() - 1, 0, kQntJogSpd - 1) : -1;
  IsJogHeld = 1;
  SetPcMotionActive(a, 1);
  RunMove(jog ? kDvJogStart : kDvInch);
  ui_.SetTimer2(true);
}

void CDovaSteps::JogUp() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid) return;
  IsJogHeld = 0;
  RunMove(Mot().StepMove);
  if (!TeachOrSwitch(a)) ask_->ErrBox(kErrNotTeachOpr, a, -1);
}

void CDovaSteps::JogLost() {
  if (!IsJogHeld || Axis() < 0) return;
  IsJogHeld = 0;
  RunMove(Mot().StepMove);
}

void CDovaSteps::sbGetPosClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid || ui_.IsEditingCell() || Mot().StepMove != kDvIdle) return;
  if (!IsHomeCmplt(a)) {
    ask_->ErrBox(kErrTeachNoHome, a, -1);
    return;
  }
  if (AxisBusyMask.load() != 0) {
    ask_->Box(MsgText(kMsgBusy), kMbIconWarning);
    return;
  }
  const QString now = ui_.PnowText().trimmed();
  double v = 0;
  if (now.isEmpty() || DecToDbl(now, &v) != 0) return;
  const int p = ui_.CursorPnt();
  if (p < 0 || p >= table_.QntPnt) return;
  // Into the speed-change position when the cursor stands there.
  table_.SetCell(ui_.CursorCol() == kDvChgPos ? kDvChgPos : kDvPos, p, now);
  bool rest = true;
  for (int c = kDvVel; c < kQntPntColDova; ++c) rest = rest && table_.Cell(c, p).isEmpty();
  if (rest) table_.FillRowDefaults(p);
  table_.SetChgPnt(p, true);
  if (p < table_.QntPnt - 1) ui_.SetCursor(kDvPos, p + 1);
}

void CDovaSteps::sbServoClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid) return;
  if (AxisBusyMask.load() != 0) {
    ask_->Box(MsgText(kMsgBusy), kMbIconWarning);
    return;
  }
  if (TeachOrSwitch(a))
    ModbusMakerCommand(a, CmdServo, IsServoOn(a) ? 0 : 1, 0, 0, 0, kQuePrio);
  else
    ask_->ErrBox(kErrNotTeachOpr, a, -1);
}

void CDovaSteps::sbHomeClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid) return;
  if (AxisBusyMask.load() != 0) {
    ask_->Box(MsgText(kMsgBusy), kMbIconWarning);
    return;
  }
  if (!IsModeTeach(a)) {
    if (!(env_.askSwitchToTeachMode && env_.askSwitchToTeachMode(a) == 0)) {
      ask_->ErrBox(kErrNotTeachOpr, a, -1);
      return;
    }
    IsHomeWaitTeach = true;
  }
  if (Almc() != 0 || Mot().StepMove != kDvIdle) return;
  RunMove(kDvHome);
  ui_.SetTimer2(true);
}

void CDovaSteps::sbAlarmClick() {
  const int a = Axis();
  if (a >= 0) ModbusMakerCommand(a, CmdReset, 0, 0, 0, 0, kQuePrio);
}

void CDovaSteps::sbChngSpdClick() {
  const int a = Axis();
  if (a < 0 || table_.PioPattern != 1) return;
  ModbusWriteCoilAt(a, mi::DRGE.Area, mi::DRGE.Item, kDrgeChngSpdCoil, ui_.IsChngSpdDown() ? 1 : 0, 0, kQuePrio);
}

void CDovaSteps::sbPlayClick(bool play) {
  const int a = Axis();
  if (a < 0) return;
  const IPntEditUi::Btn btn = play ? IPntEditUi::Btn::Play : IPntEditUi::Btn::Step;
  auto refuse = [&] { ui_.RaiseButton(btn); };
  if (table_.IsAxisInvalid || ui_.IsEditingCell()) return refuse();
  if (AxisBusyMask.load() != 0) {
    ask_->Box(MsgText(kMsgBusy), kMbIconWarning);
    return refuse();
  }
  if (!IsModeTeach(a)) {
    if (!(env_.askSwitchToTeachMode && env_.askSwitchToTeachMode(a) == 0)) {
      ask_->ErrBox(kErrNotTeachOpr, a, -1);
      return refuse();
    }
    IsHomeWaitTeach = true;
  }
  if (table_.IsChgPnt) {
    ask_->Box(MsgText(kMsgChangedFirst), kMbIconWarning);
    return refuse();
  }
  const int p = ui_.CursorPnt();
  const auto hasPos = [this](int n) { return !table_.Cell(kDvPos, n).trimmed().isEmpty(); };
  if (p < 0 || p >= table_.QntPnt || !hasPos(p) || Almc() != 0) return refuse();
  SAxisMotion& m = Mot();
  if (m.StepMove != kDvIdle) {
    if (m.StepMove == kDvHomeWait) return refuse();
    if (m.FlgMove & kFlgMoveNext)
      m.FlgMove &= static_cast<uint8_t>(~kFlgMoveNext);
    else if (play && ui_.IsPlayDown())
      m.FlgMove |= kFlgMoveNext;
    IsHomeWaitTeach = false;
    return;
  }
  const SPntRunRange r = PntRunRange(p, table_.QntPnt, hasPos);
  m.PntTarget = r.target;
  m.PntFirst = r.first;
  m.PntLast = r.last;
  if (play && r.first != r.last)
    m.FlgMove |= kFlgMoveNext;
  else
    m.FlgMove &= static_cast<uint8_t>(~kFlgMoveNext);
  if (table_.PioPattern == 1) {
    sbChngSpdClick();
    SetCtlWord2Rcvd(a, 0);
    if (ModbusReadRegisters(a, DrgeAddr(a), 1, kQuePrio) != 0) return refuse();
  }
  RunMove(kDvMove);
  ui_.SetTimer2(true);
}

void CDovaSteps::sbStopClick() {
  const int a = Axis();
  if (a < 0) return;
  IsJogHeld = 0;
  RunMove(kDvStop);
  ui_.RaiseButton(IPntEditUi::Btn::Stop);
  if (!IsPcMotionActive(a)) Mot().StepMove = kDvIdle;
}

// ---- Motion states ------------------------------------------------------------------------------------

int CDovaSteps::StpMoveIdle() {
  if (!MoveFormOpen()) SetPcMotionActive(Axis(), 0);
  return 0;
}

// After a switch to a teach mode the controller reports in DSSE bit 8 that
// it has taken effect; a home or run waits for it once.
bool CDovaSteps::WaitTeachDone() {
  if (!IsHomeWaitTeach) return true;
  if (!MapBit(Axis(), mi::DSSE, kDsseTeachDone)) return false;
  IsHomeWaitTeach = false;
  return true;
}

int CDovaSteps::StpJogStart() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (m.IdxJogSpd < 0) {
    m.IdxJogSpd = 0;
    m.IntvPhase = kIntvJogSpeedUp;
  } else {
    m.IntvPhase = kIntvPhaseEndless;
  }
  MakeJogBlock(JogAxisOf(table_, a), m.DirJog, m.IdxJogSpd, &m.MvCmdBlk);
  if (SendDirectMove(a, m.MvCmdBlk) != 0) return MoveFailed();
  m.TimePhase = Now();
  m.StepMove = kDvJogHeld;
  return 0;
}

int CDovaSteps::StpJogHeld() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (!IsJogHeld) return RunMove(kDvStop);
  if (m.IntvPhase == kIntvPhaseEndless || DiffTimeMs(Now(), m.TimePhase) < m.IntvPhase) return 0;
  if (!IsMoveCmdDone(a)) return 0;
  if (++m.IdxJogSpd > kQntJogSpd - 1) {
    if (table_.IsRotIdx) return 0;
    m.IdxJogSpd = kQntJogSpd - 1;
  }
  SetJogSpeed(JogAxisOf(table_, a), m.IdxJogSpd, &m.MvCmdBlk);
  m.TimePhase = Now();
  if (SendDirectMove(a, m.MvCmdBlk) != 0) return MoveFailed();
  return 0;
}

int CDovaSteps::StpInch() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  m.MvCmdBlk = MakeInchBlock(JogAxisOf(table_, a), m.DirJog, kInchDistTbl[std::clamp(ui_.InchItem(), 0, 2)]);
  if (SendDirectMove(a, m.MvCmdBlk) != 0) return MoveFailed();
  m.IntvPhase = kIntvInchHold;
  m.TimePhase = Now();
  m.StepMove = kDvInchWait;
  return 0;
}

int CDovaSteps::StpInchWait() {
  SAxisMotion& m = Mot();
  if (IsJogHeld && DiffTimeMs(Now(), m.TimePhase) >= m.IntvPhase) {
    m.IdxJogSpd = -1;
    m.StepMove = kDvJogStart;
  } else if (!IsJogHeld) {
    m.StepMove = kDvIdle;
  }
  return 0;
}

int CDovaSteps::StpHome() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  if (!WaitTeachDone()) return 0;
  ModbusMakerCommand(a, CmdHomeRtn, MapLong(a, mi::ORG) & 0xFFFF, 0, 0, 0, kQuePrio);
  SetPcMotionActive(a, 1);
  m.StepMove = kDvHomeWait;
  return 0;
}

int CDovaSteps::StpHomeWait() {
  const int a = Axis();
  if (!IsMoveEndStatRcvd(a)) return 0;
  if (IsHomeCmplt(a) || !MapBit(a, mi::DSSE, kDsseHoming)) Mot().StepMove = kDvIdle;
  return 0;
}

int CDovaSteps::StartMove() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (m.PntTarget < 0 || m.PntTarget >= kQntPntMax) return -1;
  const SPntDat& rec = table_.PntDat[m.PntTarget];
  if (rec.Vel == 0) return -1;
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  if (ModbusMakerCommand(a, CmdMovePnt, m.PntTarget, ModbusOverride(ui_.OverridePos()), 0, 0, kQuePrio) != 0)
    return -1;
  if (rec.FlgInc)
    m.FlgMove |= kFlgMoveInc;
  else
    m.FlgMove &= static_cast<uint8_t>(~kFlgMoveInc);
  if (rec.Push != 0) {
    m.FlgMove |= kFlgMovePush;
    if (!rec.FlgInc) m.PosTarget = rec.Pos + rec.Band;
  } else {
    m.FlgMove &= static_cast<uint8_t>(~kFlgMovePush);
  }
  return 0;
}

int CDovaSteps::StpMove() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (!WaitTeachDone()) return 0;
  if (table_.PioPattern == 1) {
    // The controller must have taken the speed-change choice first.
    if (!IsCtlWord2Rcvd(a)) return 0;
    SetCtlWord2Rcvd(a, 0);
    if (MapBit(a, mi::DRGE, kDrgeChngSpdStat) != ui_.IsChngSpdDown()) return 0;
  }
  SetPcMotionActive(a, 1);
  if (StartMove() != 0) return MoveFailed();
  m.TimeMoveStart = Now();
  m.StepMove = kDvMoveWait;
  ui_.DisableCtrlsMove();
  return 0;
}

int CDovaSteps::StpMoveWait() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (IsMoveEndStatRcvd(a)) {
    if (!IsMoveEnd(a)) return 0;
    m.PntTarget = NextRunTarget(m.PntTarget, m.PntFirst, m.PntLast);
    ui_.SelectTargetRow(m.PntTarget);
    if (!(m.FlgMove & kFlgMoveNext)) {
      ui_.SetEnblCtrls();
      m.StepMove = kDvIdle;
      return 0;
    }
    if (StartMove() != 0) return MoveFailed();
    m.TimeMoveStart = Now();
    return 0;
  }
  if (IsMoveCmdFail(a)) return MoveFailed();
  return 0;
}

int CDovaSteps::StpStop() {
  const int a = Axis();
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  if (ModbusStopMove(a, 0, kQuePrio) == 0) Mot().StepMove = kDvStopWait;
  return 0;
}

int CDovaSteps::StpStopWait() {
  if (IsMoveEnd(Axis()) || Almc() != 0) {
    Mot().StepMove = kDvIdle;
    ui_.SetEnblCtrls();
  }
  return 0;
}

}  // namespace tavi
