// The transfer steps of the position editor: reading the table of an axis
// (old protocol: raw parameters, used-position words, positions; register
// protocol: information regions, used-position words, position records)
// and writing it back (register protocol: records in pairs, then the save
// coil), and the table of the editor's steps.
#include <algorithm>
#include <array>
#include <climits>

#include "common/ErrCodes.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/AsciiSeq.h"
#include "link/ModbusReq.h"
#include "platform/Clock.h"
#include "position/PntAxis.h"
#include "position/PntEditSteps.h"
#include "position/PntRegXfer.h"
#include "position/PntProgram.h"
#include "position/PntXferPlan.h"

namespace tavi {

namespace {

constexpr int kMsgFewerDecimals = 1225;

// The target of a write stands in for the table's own axis while its rows
// are checked or converted: its axis, model row, position decimals,
// rotary-index and band flags, and the limits that follow from them.
// Everything goes back when the scope ends, on every path.
class CTargetScope {
 public:
  // The copies are taken in the initializer list, before the body changes the table, so the
  // destructor can put back exactly what was there.
  CTargetScope(CPntTable& t, int axis, int decimals)
      : t_(t),
        axisEdit_(t.AxisEdit),
        modelIdx_(t.ModelIdx),
        rotIdx_(t.IsRotIdx),
        ctlf14_(t.IsCtlfBit14),
        cols_(t.GridColTbl),
        lmts_(t.InptLmtCol) {
    // A table already on the target keeps its own axis; otherwise, as for a file's table, a store
    // axis takes its place for the scope.
    if (axis != t.AxisEdit || !t.HasAxis()) {
      saved_ = t.SwapAxis(MakeStorePntAxis(axis));
      swapped_ = true;
    }
    const IPntAxis& a = *t.Axis();
    t.AxisEdit = axis;
    t.ModelIdx = a.ModelRow();
    // Both flags are read from the target under the register protocol only; under the old protocol
    // they are false.
    t.IsRotIdx = t.Prt() == 1 && a.IsRotIndexMode();
    t.IsCtlfBit14 = t.Prt() == 1 && ((a.Item(mi::CTLF) >> 14) & 1u);
    SetPosDecimalsCol(&t.GridColTbl, decimals);
    // Has to come last, because the limits follow from the axis, model row, flags and decimals set
    // above.
    t.UpdateColumnLimits();
  }
  ~CTargetScope() {
    // The own axis goes back first. The store axis comes out as the discarded return value and is
    // destroyed at once.
    if (swapped_) t_.SwapAxis(std::move(saved_));
    t_.AxisEdit = axisEdit_;
    t_.ModelIdx = modelIdx_;
    t_.IsRotIdx = rotIdx_;
    t_.IsCtlfBit14 = ctlf14_;
    t_.GridColTbl = cols_;
    // The limits are put back from the copy, not worked out again, so the order of these
    // assignments does not matter to them.
    t_.InptLmtCol = lmts_;
  }
  CTargetScope(const CTargetScope&) = delete;
  CTargetScope& operator=(const CTargetScope&) = delete;

 private:
  CPntTable& t_;
  int axisEdit_, modelIdx_;
  bool rotIdx_, ctlf14_;
  PntColTbl cols_;
  PntColLmts lmts_;
  std::unique_ptr<IPntAxis> saved_;
  bool swapped_ = false;
};

}  // namespace

// ---- The table of steps ------------------------------------------------------------------

CPntEditSteps::CPntEditSteps(CPntTable& table, IPntEditUi& ui, IPntAsk& ask, SPntEditEnv env)
    : TPntMoveSteps(table, ui, ask, std::move(env)), table_(table) {
  using S = EPntXfer;
  // An online read under the old protocol runs kAsciiReadPara, kAsciiWaitPara, kAsciiReqPntMap,
  // kAsciiWaitPntMap, kAsciiReadPnt, kAsciiWaitPnt and then kIdle. The parameter wait drops out
  // when the parameters are already there, and the map wait for model rows 0 and 1.
  SetXferSteps(StepAt<S::kIdle>([this] { return StpXferEnd(); }),
               StepAt<S::kAsciiReadPara>([this] { return StpAsciiReadPara(); }),
               StepAt<S::kAsciiWaitPara>([this] { return StpAsciiWaitPara(); }),
               StepAt<S::kAsciiReqPntMap>([this] { return StpAsciiReqPntMap(); }),
               StepAt<S::kAsciiWaitPntMap>([this] { return StpAsciiWaitPntMap(); }),
               StepAt<S::kAsciiReadPnt>([this] { return StpAsciiReadPnt(); }),
               StepAt<S::kAsciiWaitPnt>([this] { return StpAsciiWaitPnt(); }),
               StepAt<S::kAsciiWritePnt>([this] { return StpAsciiWritePnt(); }),
               StepAt<S::kAsciiWaitWrite>([this] { return StpAsciiWaitWrite(); }),
               StepAt<S::kModbusReadInfo>([this] { return StpModbusReadInfo(); }),
               StepAt<S::kModbusWaitInfo>([this] { return StpModbusWaitInfo(); }),
               StepAt<S::kModbusReqPntMap>([this] { return StpModbusReqPntMap(); }),
               StepAt<S::kModbusWaitPntMap>([this] { return StpModbusWaitPntMap(); }),
               StepAt<S::kModbusReadPnt>([this] { return StpModbusReadPnt(); }),
               StepAt<S::kModbusWaitPnt>([this] { return StpModbusWaitPnt(); }),
               StepAt<S::kModbusWritePnt>([this] { return StpModbusWritePnt(); }),
               StepAt<S::kModbusWaitWrite>([this] { return StpModbusWaitWrite(); }),
               StepAt<S::kModbusSaveCoil>([this] { return StpModbusSaveCoil(); }),
               StepAt<S::kModbusWaitCoil>([this] { return StpModbusWaitCoil(); }),
               StepAt<S::kModbusWaitSave>([this] { return StpModbusWaitSave(); }));
  using M = EStepMove;
  // Like the transfer steps, each lambda captures this, so the steps must not outlive this object.
  SetMoveSteps(
      StepAt<M::kIdle>([this] { return StpMoveIdle(); }),
      StepAt<M::kAsciiHome>([this] { return StpAsciiHome(); }),
      StepAt<M::kAsciiHomeWait>([this] { return StpAsciiHomeWait(); }),
      StepAt<M::kAsciiJogStart>([this] { return StpAsciiJogStart(); }),
      StepAt<M::kAsciiJogHeld>([this] { return StpAsciiJogHeld(); }),
      StepAt<M::kAsciiInch>([this] { return StpAsciiInch(); }),
      StepAt<M::kAsciiInchWait>([this] { return StpAsciiInchWait(); }),
      StepAt<M::kAsciiMove>([this] { return StpAsciiMove(); }),
      StepAt<M::kAsciiMoveWait>([this] { return StpAsciiMoveWait(); }),
      StepAt<M::kAsciiPrgRun>([this] { return StpAsciiPrgRun(); }),
      StepAt<M::kAsciiPrgWait>([this] { return StpAsciiPrgWait(); }),
      StepAt<M::kAsciiStop>([this] { return StpAsciiStop(); }),
      StepAt<M::kAsciiStopAck>([this] { return StpAsciiStopAck(); }),
      StepAt<M::kAsciiStopWait>([this] { return StpAsciiStopWait(); }),
      StepAt<M::kModbusJogStart>([this] { return StpModbusJogStart(); }),
      StepAt<M::kModbusHome>([this] { return StpModbusHome(); }),
      StepAt<M::kModbusHomeWait>([this] { return StpModbusHomeWait(); }),
      StepAt<M::kModbusJogHeld>([this] { return StpModbusJogHeld(); }),
      StepAt<M::kModbusInch>([this] { return StpModbusInch(); }),
      StepAt<M::kModbusInchWait>([this] { return StpModbusInchWait(); }),
      StepAt<M::kModbusMove>([this] { return StpModbusMove(); }),
      StepAt<M::kModbusMoveWait>([this] { return StpModbusMoveWait(); }),
      StepAt<M::kModbusPrgRun>([this] { return StpModbusPrgRun(); }),
      StepAt<M::kModbusPrgWait>([this] { return StpModbusPrgWait(); }),
      StepAt<M::kModbusStop>([this] { return StpModbusStop(); }),
      StepAt<M::kModbusStopWait>([this] { return StpModbusStopWait(); }));
}

CPntEditSteps::~CPntEditSteps() = default;

bool CPntEditSteps::Modbus() const { return table_.Prt() == 1; }

int CPntEditSteps::RawParaCount() const {
  // Feeds the length and offset of the gauge; a model row without an entry counts as 0, which
  // leaves the gauge to the positions alone.
  const SCntlrModel* m = CntlrModelRow(table_.ModelIdx);
  return m ? m->QntRawPara : 0;
}

// ---- Starting --------------------------------------------------------------------------

int CPntEditSteps::StartRead(bool) {
  return BeginXferAt(Modbus() ? EPntXfer::kModbusReadInfo : EPntXfer::kAsciiReadPara);
}

bool CPntEditSteps::FileTarget(int target) {
  // The rights to write the table to that axis: a small controller holds
  // its own write password; any other target is guarded by the
  // position-edit password.
  const SCntlrModel* m = CntlrModelRow(GetAxisModel(target));
  const bool ownPass = m && m->Family == kFamilySmall;
  // A refused password returns before QntPntXfer or the target's parameter flag is touched.
  if (!PasswordPassed(env_, ownPass ? kPassCntlr : kPassPos, ownPass ? StoreMapItem(target, mi::PASS) : 0))
    return false;
  if (Modbus()) {
    // Held to the table's size because this count later bounds loops over PntDat and FlgChgPnt: a
    // register value of 1000 becomes 768, a negative one 0.
    QntPntXfer = std::clamp<int32_t>(int32_t(StoreMapItem(target, mi::MAXP)), 0, kQntPntMax);
  } else {
    QntPntXfer = GetAxisPntCount(target);
    // The target's raw parameters (lead, encoder pulses) are read first.
    SetAxisDatFlg(target, kDatFlgRawParaAll, 0);
  }
  return true;
}

bool CPntEditSteps::RowsForWrite(int target) {
  // The old protocol counts as 2 decimals, so a table with 3 asks first, while one with 2 goes on
  // without a question.
  const int decimals = Modbus() ? PosDecimals(target) : 2;
  if (decimals < table_.LenDecPos &&
      ask_->Box(MsgText(kMsgFewerDecimals), kMbYesNo | kMbIconWarning) != kIdYes)
    return false;
  // Only the rows that are sent are converted: a row that is not sent
  // cannot refuse the transfer.
  CTargetScope scope(table_, target, decimals);
  // Fills PntDat, which the write steps send, under the target's limits and decimals. The scope
  // restores the table's settings but not the records, so rows before a refused one stay
  // converted.
  for (int p = 0; p < QntPntXfer; ++p) {
    int badCol = -1;
    if (table_.GridRowToRecord(p, &badCol) != 0) {
      ui_.ShowRefusedCell(p, badCol);
      ask_->ErrBox(kErrInputData, target, p);
      return false;
    }
  }
  return true;
}

bool CPntEditSteps::StartWrite(int target) {
  // Set to stay, unlike in CTargetScope, because the later steps and the gauge take the model row
  // from the table.
  table_.ModelIdx = GetAxisModel(target);
  const SCntlrModel* m = CntlrModelRow(table_.ModelIdx);
  if (m && table_.ModelIdx <= 53 && m->Family == kFamilySmall) {
    // Changes the records in place, so it may run only once on the same records: a push record
    // with Pos 5000 and Band 300 becomes 5300, and a second run would make it 5600.
    ConvPntForSmallCntlr(table_.PntDat.data(), QntPntXfer);
  } else if (!table_.IsOnline && std::any_of(std::begin(table_.PrgBlk.PrgStep), std::end(table_.PrgBlk.PrgStep),
                                              [](int32_t v) { return v != kPrgEnd; })) {
    // The file's simple program goes with its table.
    if (SAxisMotion* mot = AxisMotionOf(target)) TakePrg(*mot, table_.PrgBlk);
  }
  using S = EPntXfer;
  // Only a file's table under the old protocol starts with the raw parameters; the other writes go
  // straight to the records.
  StartXferAt(Modbus() ? S::kModbusWritePnt : table_.IsOnline ? S::kAsciiWritePnt : S::kAsciiReadPara);
  return true;
}

// ---- Steps --------------------------------------------------------------------------------------

void CPntEditSteps::XferEnded() {
  if (env_.tuneWindowAxis && Axis() >= 0 && env_.tuneWindowAxis() == Axis()) ui_.LockCtrlsTool();
}

int CPntEditSteps::StpAsciiReadPara() {
  const int a = AxisXfer;
  ui_.DisableCtrlsXfer();
  // Parameters already in the store need no read. IsParaXfer then stays false, which keeps them
  // out of the gauge and lets the position step open it.
  if (GetAxisDatFlg(a, kDatFlgRawParaAll)) {
    IsParaXfer = false;
    return RunXfer(table_.IsOnline ? EPntXfer::kAsciiReqPntMap : EPntXfer::kAsciiWritePnt);
  }
  IsParaXfer = true;
  // Starts at -1 because the gauge shows the number plus one, so it begins at 0.
  SetParaXferNo(a, -1);
  if (AsciiReadAllPara(a) != 0) return QueueFail();
  SetBusy(a, true);
  ui_.ShowGauge(RawParaCount() + QntPntXfer);
  GoXfer(EPntXfer::kAsciiWaitPara);
  return 0;
}

int CPntEditSteps::StpAsciiWaitPara() {
  const int a = AxisXfer;
  ui_.SetGauge(GetParaXferNo(a) + 1);
  // The flag ends the wait, not the number, which only moves the gauge.
  if (!GetAxisDatFlg(a, kDatFlgRawParaAll)) return 0;
  return RunXfer(table_.IsOnline ? EPntXfer::kAsciiReqPntMap : EPntXfer::kAsciiWritePnt);
}

int CPntEditSteps::StpAsciiReqPntMap() {
  const int a = AxisXfer;
  if (table_.ModelIdx == 0 || table_.ModelIdx == 1) {
    // These models keep no used-position words: every position is read.
    SetPntUsedMap(a, 0, -1);
    // -1 sets all 32 bits, so the two words together mark positions 0..63 as used.
    SetPntUsedMap(a, 1, -1);
    return RunXfer(EPntXfer::kAsciiReadPnt);
  }
  // Cleared before the request, or a mark left from an earlier read would end the wait before the
  // new reply is in.
  SetPntUsedMapRcvd(a, 0);
  if (AsciiReqPntUsedMap(a) != 0) return QueueFail();
  GoXfer(EPntXfer::kAsciiWaitPntMap);
  return 0;
}

int CPntEditSteps::StpAsciiWaitPntMap() {
  const int a = AxisXfer;
  if (!IsPntUsedMapRcvd(a)) return 0;
  SetPntUsedMapRcvd(a, 0);
  return RunXfer(EPntXfer::kAsciiReadPnt);
}

int CPntEditSteps::StpAsciiReadPnt() {
  const int a = AxisXfer;
  const uint32_t w[2] = {uint32_t(GetPntUsedMap(a, 0)), uint32_t(GetPntUsedMap(a, 1))};
  SetPntXferNo(a, -1);
  ClearAllPntDat(a);
  LastPntXfer = -1;
  for (int i = 0; i < QntPntXfer; ++i) {
    // The two words reach 64 positions, so later ones are not asked for. If none is used,
    // LastPntXfer stays -1 like the transfer number, and the wait is over on its first look.
    if (i < 64 && ((w[i / 32] >> (i % 32)) & 1u)) {
      if (AsciiReadPnt(a, i) != 0) return QueueFail();
      LastPntXfer = i;
    }
    table_.SetChgPnt(i, false);
  }
  // After a parameter read the gauge is already open, with a length that covers parameters and
  // positions together.
  if (!IsParaXfer) ui_.ShowGauge(QntPntXfer);
  GoXfer(EPntXfer::kAsciiWaitPnt);
  return 0;
}

int CPntEditSteps::StpAsciiWaitPnt() {
  const int a = AxisXfer;
  const int n = GetPntXferNo(a);
  const int para = IsParaXfer ? RawParaCount() : 0;
  // Positions count on after the parameters: with 20 parameters read and n at 4, the gauge stands
  // at 25.
  ui_.SetGauge(n + 1 + para);
  if (n < LastPntXfer) return 0;
  if (!pauseDone_) {
    // One more tick before the records are taken.
    ui_.SetGauge(INT_MAX);
    pauseDone_ = true;
    return 0;
  }
  // Reset for the next read, which would otherwise skip its extra tick.
  pauseDone_ = false;
  SetBusy(-1, false);
  for (int i = 0; i < table_.QntPnt; ++i) GetPntDat(a, i, &table_.PntDat[i]);
  // For these models the words were set to all ones to have everything read; now they are formed
  // from the records that have a speed.
  if (table_.ModelIdx < 2) {
    const auto words = UsedWordsOf(table_.PntDat.data(), std::min(table_.QntPnt, 64));
    SetPntUsedMap(a, 0, int32_t(words[0]));
    SetPntUsedMap(a, 1, int32_t(words[1]));
  }
  table_.UpdateColumnLimits();
  table_.PntDatToGridAll();
  ui_.TableRead();
  GoXfer(EPntXfer::kIdle);
  return 0;
}

// Every cell of the rows to send, in the columns the view shows, against
// the target's limits: 0, or -1 after the refused cell was shown.
int CPntEditSteps::ValidateForWrite(bool modbus) {
  const int decimals = modbus ? PosDecimals(AxisXfer) : 2;
  int badPnt = -1, badCol = -1, code = 0;
  {
    // The inner block ends the scope before the refusal is shown, so the table has its own axis
    // and limits back while the box is open.
    CTargetScope scope(table_, AxisXfer, decimals);
    const PntColSet& set = table_.Cols();
    const bool full = ui_.IsViewFull();
    for (int p = 0; p < QntPntXfer && code == 0; ++p)
      for (int c = 1; c < kQntPntCol && code == 0; ++c) {
        if (!(full ? IsColFull(set, c) : IsColCompact(set, c))) continue;
        // The check may rewrite the cell in its normal form, and that text stays, since the scope
        // does not restore cells.
        if ((code = table_.ValidatePositionCell(c, p)) != 0) {
          badPnt = p;
          badCol = c;
        }
      }
  }
  if (code == 0) return 0;
  ui_.ShowRefusedCell(badPnt, badCol);
  ask_->ErrBox(code, -1, -1);
  return -1;
}

int CPntEditSteps::StpAsciiWritePnt() {
  const int a = AxisXfer;
  // ValidateForWrite has already told the user, so a refusal just goes idle and returns 0 before
  // any record is sent.
  if (ValidateForWrite(false) != 0) {
    GoXfer(EPntXfer::kIdle);
    return 0;
  }
  SetPntXferNo(a, -1);
  LastPntXfer = -1;
  for (int i = 0; i < QntPntXfer; ++i) {
    // Online, only marked rows go out; a file's table is sent whole. With no row marked,
    // LastPntXfer stays -1 and the wait ends at once.
    if (!table_.FlgChgPnt[i] && table_.IsOnline) continue;
    if (AsciiWritePnt(a, i, table_.PntDat[i]) != 0) return QueueFail();
    LastPntXfer = i;
  }
  if (!IsParaXfer) ui_.ShowGauge(QntPntXfer);
  GoXfer(EPntXfer::kAsciiWaitWrite);
  return 0;
}

int CPntEditSteps::StpAsciiWaitWrite() {
  const int a = AxisXfer;
  const int n = GetPntXferNo(a);
  ui_.SetGauge(n + 1 + (IsParaXfer ? RawParaCount() : 0));
  if (n < LastPntXfer) return 0;
  ui_.SetGauge(INT_MAX);
  // The axis's record holds what the controller now has.
  ClearAllPntDat(a);
  // Takes every row up to QntPntXfer, also those skipped as unchanged, because the store was
  // cleared just before.
  for (int i = 0; i < QntPntXfer; ++i) SetPntDat(a, i, table_.PntDat[i]);
  // The axis keeps two words of 32 positions, hence the limit of 64; a speed in position 40 sets
  // bit 8 of word 1.
  const auto words = UsedWordsOf(table_.PntDat.data(), std::min(QntPntXfer, 64));
  SetPntUsedMap(a, 0, int32_t(words[0]));
  SetPntUsedMap(a, 1, int32_t(words[1]));
  // The marks go only once the transfer number has reached the last record sent, so they still
  // tell what is outstanding during the wait.
  table_.ClrChgPnt();
  ui_.FocusGrid();
  GoXfer(EPntXfer::kIdle);
  EndIfCloseReq();
  return 0;
}

// After the information regions a read goes on with the used-position
// words, a write of a file's table with the records.
EPntXfer CPntEditSteps::AfterInfo() const {
  return table_.IsOnline ? EPntXfer::kModbusReqPntMap : EPntXfer::kModbusWritePnt;
}

// Hands over two ways on: the wait for the replies, and the step AfterInfo picks, which the wait
// itself also leads to.
int CPntEditSteps::StpModbusReadInfo() { return RegReadInfo(GoTo(EPntXfer::kModbusWaitInfo), RunAt(AfterInfo())); }

int CPntEditSteps::StpModbusWaitInfo() { return RegWaitInfo(RunAt(AfterInfo())); }

int CPntEditSteps::StpModbusReqPntMap() { return RegReqPntMap(GoTo(EPntXfer::kModbusWaitPntMap)); }

int CPntEditSteps::StpModbusWaitPntMap() { return RegWaitPntMap(RunAt(EPntXfer::kModbusReadPnt)); }

int CPntEditSteps::StpModbusReadPnt() { return RegReadPnt(GoTo(EPntXfer::kModbusWaitPnt)); }

int CPntEditSteps::StpModbusWaitPnt() { return RegWaitPnt(); }

int CPntEditSteps::StpModbusWritePnt() {
  // Checks with the target's own decimals under this protocol; a refusal goes idle before
  // RegWritePnt is reached.
  if (ValidateForWrite(true) != 0) {
    GoXfer(EPntXfer::kIdle);
    return 0;
  }
  return RegWritePnt(QntPntXfer, GoTo(EPntXfer::kModbusWaitWrite));
}

int CPntEditSteps::StpModbusWaitWrite() { return RegWaitWrite(GoTo(EPntXfer::kModbusSaveCoil)); }

// Comes after the wait for the records, so the save is not requested while they are still being
// written.
int CPntEditSteps::StpModbusSaveCoil() { return RegSaveCoil(GoTo(EPntXfer::kModbusWaitCoil)); }

int CPntEditSteps::StpModbusWaitCoil() { return RegWaitCoil(GoTo(EPntXfer::kModbusWaitSave)); }

// Last step of a register write, so it is handed the number of rows written rather than a next
// step.
int CPntEditSteps::StpModbusWaitSave() { return RegWaitSave(QntPntXfer); }

}  // namespace tavi
