/*
 * Supplies the steps, checks and button actions by which the position editor exchanges its table
 * with a controller and moves the axis by hand. A read goes through information, position map and
 * rows; a write checks the rows, sends them and then has them saved, with a clearing command in
 * front when a file is converted. FileTarget decides whether a write is a conversion, and
 * RowsForWrite and StartWrite depend on that answer, so it has to run before them. Motion buttons
 * only check conditions and choose a first state; the states then send the commands and look for
 * the answers in per-axis flags. Such a flag is cleared before its request goes out, so that an
 * old answer is not taken for the new one.
 */
#include "position/dova/DovaSteps.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "common/ErrCodes.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/Password.h"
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

using M = EDovaMove;

// Queue of the transfer requests sent directly from here; button and motion commands go out with
// kQuePrio.
constexpr int kQueBulk = 0;
constexpr int kQuePrio = 1;
constexpr int kMsgChangedFirst = 189;
constexpr int kErrNotTeachOpr = 0x125;  // 293: no operation outside a MANU teach mode
constexpr int kErrTeachNoHome = 0x108;  // 264: no teaching before the home return
constexpr int kDsseTeachDone = 8;       // DSSE: the switch to a teach mode has taken effect
constexpr int kDsseHoming = 11;         // DSSE: home return running
constexpr int kDrgeChngSpdCoil = 6;     // DRGE: speed change requested
constexpr int kDrgeChngSpdStat = 9;     // DRGE: speed change taken

// Reads the stored item as signed, which positions and limits below zero need: 0xFFFFFFFF becomes
// -1.
int32_t MapLong(int axis, MapItemRef it) { return static_cast<int32_t>(StoreMapItem(axis, it)); }
bool MapBit(int axis, MapItemRef it, int bit) { return (StoreMapItem(axis, it) >> bit) & 1u; }

// DRGE is looked up in the axis's own map at each use. The length is dropped, since the callers
// read a single register.
int DrgeAddr(int axis) {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis, mi::DRGE.Area, mi::DRGE.Item, 0, &addr, &len);
  return addr;
}


// The write target stands in for the table's axis while the rows are
// checked or converted; everything goes back when the scope ends.
class CTargetScope {
 public:
  // The old axis number, rotation mode and limits are copied in the initializer list, before the
  // body changes them. The axis object is replaced only if the table has none or belongs to
  // another axis. The limits are recomputed last, when the target's axis and mode are in place.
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
  // The limits come back from the copy and are not recomputed, so the table has exactly what it
  // had before, also when it has no axis.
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
  // Needed beside saved_: a table without an axis may give back a null pointer, which must still
  // be swapped in again at the end.
  bool swapped_ = false;
};

}  // namespace

// With the multi pattern and CTLF = 0x4000 (bit 14 set), a file of row 20 may go to row 29 but not
// to row 30. With CTLF = 0x3FFF each pair is refused.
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

CDovaSteps::CDovaSteps(CDovaTable& table, IPntEditUi& ui, IDovaEditUi& dui, IPntAsk& ask, SPntEditEnv env)
    : TPntMoveSteps(table, ui, ask, std::move(env)), table_(table), dui_(dui) {
  using S = EDovaXfer;
  // Ties each transfer step to its handler, in the order of EDovaXfer; a step added to the enum
  // needs its entry here. kIdle runs the common end of a transfer.
  SetXferSteps(StepAt<S::kIdle>([this] { return StpXferEnd(); }),
               StepAt<S::kReadInfo>([this] { return StpReadInfo(); }),
               StepAt<S::kWaitInfo>([this] { return StpWaitInfo(); }),
               StepAt<S::kReqPntMap>([this] { return StpReqPntMap(); }),
               StepAt<S::kWaitPntMap>([this] { return StpWaitPntMap(); }),
               StepAt<S::kReadPnt>([this] { return StpReadPnt(); }),
               StepAt<S::kWaitPnt>([this] { return StpWaitPnt(); }),
               StepAt<S::kWritePnt>([this] { return StpWritePnt(); }),
               StepAt<S::kWaitWrite>([this] { return StpWaitWrite(); }),
               StepAt<S::kSaveCoil>([this] { return StpSaveCoil(); }),
               StepAt<S::kWaitCoil>([this] { return StpWaitCoil(); }),
               StepAt<S::kWaitSave>([this] { return StpWaitSave(); }),
               StepAt<S::kReadCtlWord>([this] { return StpReadCtlWord(); }),
               StepAt<S::kWaitCtlWord>([this] { return StpWaitCtlWord(); }),
               StepAt<S::kInitUserDat>([this] { return StpInitUserDat(); }),
               StepAt<S::kWaitInitUserDat>([this] { return StpWaitInitUserDat(); }));
  SetMoveSteps(
      StepAt<M::kIdle>([this] { return StpMoveIdle(); }),
      StepAt<M::kJogStart>([this] { return StpJogStart(); }),
      StepAt<M::kHome>([this] { return StpHome(); }),
      StepAt<M::kHomeWait>([this] { return StpHomeWait(); }),
      StepAt<M::kJogHeld>([this] { return StpJogHeld(); }),
      StepAt<M::kInch>([this] { return StpInch(); }),
      StepAt<M::kInchWait>([this] { return StpInchWait(); }),
      StepAt<M::kMove>([this] { return StpMove(); }),
      StepAt<M::kMoveWait>([this] { return StpMoveWait(); }),
      StepAt<M::kStop>([this] { return StpStop(); }),
      StepAt<M::kStopWait>([this] { return StpStopWait(); }));
}

CDovaSteps::~CDovaSteps() = default;

SJogAxis CDovaSteps::JogAxis() const {
  return StoreJogAxis(Axis(), table_.IsRotIdx, 2, PntGridColTblDova[kDvPos].Max, PntGridColTblDova[kDvPos].Min);
}

// ---- Starting transfers ---------------------------------------------------------------------

int CDovaSteps::StartRead(bool refresh) {
  // A refresh skips the control word even in pattern 1, because StpWaitCtlWord would set the
  // speed-change button from the controller and undo the user's choice.
  return BeginXferAt(!refresh && table_.PioPattern == 1 ? EDovaXfer::kReadCtlWord : EDovaXfer::kReadInfo);
}

bool CDovaSteps::FileTarget(int target) {
  // Reset on every call, so that a conversion chosen for an earlier target cannot carry over into
  // this write.
  conversion_ = false;
  const int model = GetAxisModel(target);
  const SCntlrModel* m = CntlrModelRow(model);
  if (!m || m->Family != kFamilySmall) {
    if (!DovaConversionAllowed(table_.ModelIdxFile, model, table_.PioPattern, StoreMapItem(target, mi::CTLF))) {
      ask_->ErrBox(kErrFileFormat, -1, -1);
      return false;
    }
    conversion_ = true;
  }
  // The password comes before the table takes the target's model, so a refusal here leaves
  // ModelIdx and QntPntXfer alone.
  if (!PasswordPassed(env_, kPassCntlr, StoreMapItem(target, mi::PASS))) return false;
  table_.ModelIdx = model;
  // MAXP comes from the controller's registers and is forced into 0..kQntPntMax, so a negative
  // value gives 0 rows.
  QntPntXfer = std::clamp<int32_t>(MapLong(target, mi::MAXP), 0, kQntPntMax);
  return true;
}

// Turns the grid into records under the target's limits and rotation mode. The inner block ends
// the target scope, so the default band of a conversion is set with the table's own axis back in
// place.
bool CDovaSteps::RowsForWrite(int target) {
  {
    CTargetScope scope(table_, target);
    int badPnt = -1, badCol = -1;
    if (table_.GridToPntDatAll(&badPnt, &badCol) != 0) {
      ui_.ShowRefusedCell(badPnt, badCol);
      ask_->ErrBox(kErrInputData, -1, -1);
      return false;
    }
  }
  if (conversion_) table_.SetDefaultBand(MapLong(target, mi::INP));
  return true;
}

bool CDovaSteps::StartWrite(int target) {
  if (conversion_) {
    // Every row is checked before the controller's table is cleared: a
    // refused row leaves the controller as it was.
    AxisXfer = target;
    const int rc = ValidateForWrite();
    // ValidateForWrite takes its target from AxisXfer, which is therefore lent to it for the
    // check. It goes back to -1, the value that means no transfer, so a refusal does not leave the
    // axis looking occupied.
    AxisXfer = -1;
    if (rc != 0) return false;
  }
  StartXferAt(conversion_ ? EDovaXfer::kInitUserDat : EDovaXfer::kWritePnt);
  return true;
}

// ---- Transfer steps -------------------------------------------------------------------------------

int CDovaSteps::StpReadInfo() { return RegReadInfo(GoTo(EDovaXfer::kWaitInfo), RunAt(EDovaXfer::kReqPntMap)); }

int CDovaSteps::StpWaitInfo() { return RegWaitInfo(RunAt(EDovaXfer::kReqPntMap)); }

int CDovaSteps::StpReqPntMap() { return RegReqPntMap(GoTo(EDovaXfer::kWaitPntMap)); }

int CDovaSteps::StpWaitPntMap() { return RegWaitPntMap(RunAt(EDovaXfer::kReadPnt)); }

int CDovaSteps::StpReadPnt() { return RegReadPnt(GoTo(EDovaXfer::kWaitPnt)); }

int CDovaSteps::StpWaitPnt() { return RegWaitPnt(); }

// Every cell of columns 1-10 of every grid row against the target's limits:
// 0, or -1 after the refused cell was shown (full view when hidden).
int CDovaSteps::ValidateForWrite() {
  int badPnt = -1, badCol = -1, code = 0;
  {
    CTargetScope scope(table_, AxisXfer);
    // The code leaves the block before it is reported, so the cell and the message are shown with
    // the table's own axis and limits restored.
    code = table_.ValidateAll(table_.QntPnt, &badPnt, &badCol);
  }
  if (code == 0) return 0;
  ui_.ShowRefusedCell(badPnt, badCol);
  ask_->ErrBox(code, -1, -1);
  return -1;
}

// Also checks the rows of a conversion again, after the clearing command. The smaller of the two
// row counts is sent: 64 positions in the controller and 16 grid rows give 16.
int CDovaSteps::StpWritePnt() {
  if (ValidateForWrite() != 0) {
    GoXfer(EDovaXfer::kIdle);
    return 0;
  }
  // Rows the grid does not have are not sent: the controller keeps them
  // empty (a conversion cleared them first).
  return RegWritePnt(std::min(QntPntXfer, table_.QntPnt), GoTo(EDovaXfer::kWaitWrite));
}

// From here the write goes on through the save coil and its answer to the wait for the save
// itself; the rows are sent before the save is requested.
int CDovaSteps::StpWaitWrite() { return RegWaitWrite(GoTo(EDovaXfer::kSaveCoil)); }

int CDovaSteps::StpSaveCoil() { return RegSaveCoil(GoTo(EDovaXfer::kWaitCoil)); }

int CDovaSteps::StpWaitCoil() { return RegWaitCoil(GoTo(EDovaXfer::kWaitSave)); }

int CDovaSteps::StpWaitSave() { return RegWaitSave(table_.QntPnt); }

int CDovaSteps::StpReadCtlWord() {
  const int a = AxisXfer;
  ui_.DisableCtrlsXfer();
  SetCtlWord2Rcvd(a, 0);
  // A request that cannot be sent ends the transfer at once; the axis is marked busy only after
  // the request was accepted.
  if (ModbusReadRegisters(a, DrgeAddr(a), 1, kQueBulk) != 0) {
    GoXfer(EDovaXfer::kIdle);
    return -1;
  }
  SetBusy(a, true);
  GoXfer(EDovaXfer::kWaitCtlWord);
  return 0;
}

int CDovaSteps::StpWaitCtlWord() {
  const int a = AxisXfer;
  if (!IsCtlWord2Rcvd(a)) return 0;
  SetCtlWord2Rcvd(a, 0);
  // The button first takes the state the controller reports in bit 9, then the click handler
  // writes that state to the request coil, bit 6. Request, button and controller thus agree before
  // the table is read.
  dui_.SetChngSpdDown(MapBit(a, mi::DRGE, kDrgeChngSpdStat));
  sbChngSpdClick();
  return RunXfer(EDovaXfer::kReadInfo);
}

// Both result flags are cleared before the command, since StpWaitInitUserDat tells success from
// failure by them alone.
int CDovaSteps::StpInitUserDat() {
  const int a = AxisXfer;
  SetUserDatInitDone(a, 0);
  SetUserDatInitFail(a, 0);
  SetMoveCmdDone(a, 0);
  ModbusMakerCommand(a, CmdInitUserDat, 0, 0, 0, 0, kQueBulk);
  GoXfer(EDovaXfer::kWaitInitUserDat);
  return 0;
}

// Rows are written only after the controller reports its table cleared. On a failure the transfer
// ends without sending rows, and a pending request to close the window is withdrawn.
int CDovaSteps::StpWaitInitUserDat() {
  const int a = AxisXfer;
  if (IsUserDatInitDone(a)) {
    SetUserDatInitDone(a, 0);
    GoXfer(EDovaXfer::kWritePnt);
    return 0;
  }
  if (!IsUserDatInitFail(a)) return 0;
  SetUserDatInitFail(a, 0);
  IsCloseReq = false;
  return RunXfer(EDovaXfer::kIdle);
}

// ---- Motion ---------------------------------------------------------------------------------------

// A jog whose line is lost is stopped all the same: the controller may
// still hear the stop.
void CDovaSteps::StopLostJog() {
  // Other motion states get the stop as well, runs included; only idle and the home return are
  // left alone.
  const EDovaMove s = MoveStep();
  if (s == M::kIdle || s == M::kHome || s == M::kHomeWait) return;
  ModbusStopMove(Axis(), 0, kQuePrio);
}

// The soft limits count only after a home return. With LIMM = 10000, a forward jog still starts at
// 10000 and is refused at 10001, while a backward jog from there is allowed, so the axis can be
// brought back.
bool CDovaSteps::JogFirstStep(bool forward, bool jog) {
  const int a = Axis();
  const bool home = IsHomeCmplt(a) != 0;
  const int32_t pnow = MapLong(a, mi::PNOW);
  if (forward && home && pnow > MapLong(a, mi::LIMM)) return false;
  if (!forward && home && pnow < MapLong(a, mi::LIML)) return false;
  Mot().DirJog = forward ? 1 : -1;
  GoMove(jog ? M::kJogStart : M::kInch);
  return true;
}

// Takes the position as displayed, not from the store, and gives up silently when the text is
// empty or no number.
void CDovaSteps::sbGetPosClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid || ui_.IsEditingCell() || !MoveAt(M::kIdle)) return;
  if (!IsHomeCmplt(a)) {
    ask_->ErrBox(kErrTeachNoHome, a, -1);
    return;
  }
  if (RefusedBusy()) return;
  const QString now = ui_.PnowText().trimmed();
  double v = 0;
  if (now.isEmpty() || DecToDbl(now, &v) != 0) return;
  const int p = ui_.CursorPnt();
  if (p < 0 || p >= table_.QntPnt) return;
  // Into the speed-change position when the cursor stands there.
  TakeCurrentPos(dui_.CursorCol() == kDvChgPos ? kDvChgPos : kDvPos, p, now, kDvVel, kDvPos);
}

void CDovaSteps::sbServoClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid) return;
  if (RefusedBusy()) return;
  if (TeachOrSwitch(a))
    ModbusMakerCommand(a, CmdServo, IsServoOn(a) ? 0 : 1, 0, 0, 0, kQuePrio);
  else
    ask_->ErrBox(kErrNotTeachOpr, a, -1);
}

void CDovaSteps::sbHomeClick() {
  const int a = Axis();
  if (a < 0 || table_.IsAxisInvalid) return;
  if (RefusedBusy()) return;
  if (!IsModeTeach(a)) {
    // A missing callback counts as a refusal; only an answer of 0 means the mode is being
    // switched. The switch takes time, so the flag makes StpHome wait for it.
    if (!(env_.askSwitchToTeachMode && env_.askSwitchToTeachMode(a) == 0)) {
      ask_->ErrBox(kErrNotTeachOpr, a, -1);
      return;
    }
    IsHomeWaitTeach = true;
  }
  if (Almc() != 0 || !MoveAt(M::kIdle)) return;
  RunMove(M::kHome);
  ui_.SetTimer2(true);
}

// Needs no teach mode and no idle axis, unlike the other buttons, so an alarm can be reset during
// a transfer or a motion.
void CDovaSteps::sbAlarmClick() {
  const int a = Axis();
  if (a >= 0) ModbusMakerCommand(a, CmdReset, 0, 0, 0, 0, kQuePrio);
}

// Sends the button's state rather than toggling the coil, so calling it again, as the transfer and
// the run do, changes nothing by itself.
void CDovaSteps::sbChngSpdClick() {
  const int a = Axis();
  if (a < 0 || table_.PioPattern != 1) return;
  ModbusWriteCoilAt(a, mi::DRGE.Area, mi::DRGE.Item, kDrgeChngSpdCoil, dui_.IsChngSpdDown() ? 1 : 0, 0, kQuePrio);
}

void CDovaSteps::sbPlayClick(bool play) {
  const int a = Axis();
  if (a < 0) return;
  const IPntEditUi::Btn btn = play ? IPntEditUi::Btn::Play : IPntEditUi::Btn::Step;
  // The button is already down when this handler runs, so each refusal must raise it again.
  auto refuse = [&] { ui_.RaiseButton(btn); };
  if (table_.IsAxisInvalid || ui_.IsEditingCell()) return refuse();
  if (RefusedBusy()) return refuse();
  if (!IsModeTeach(a)) {
    if (!(env_.askSwitchToTeachMode && env_.askSwitchToTeachMode(a) == 0)) {
      ask_->ErrBox(kErrNotTeachOpr, a, -1);
      return refuse();
    }
    IsHomeWaitTeach = true;
  }
  // The run uses the positions held by the controller, so unsent changes in the grid have to be
  // written first.
  if (table_.IsChgPnt) {
    ask_->Box(MsgText(kMsgChangedFirst), kMbIconWarning);
    return refuse();
  }
  const int p = ui_.CursorPnt();
  const auto hasPos = [this](int n) { return !table_.Cell(kDvPos, n).trimmed().isEmpty(); };
  if (p < 0 || p >= table_.QntPnt || !hasPos(p) || Almc() != 0) return refuse();
  // A press while the axis is already moving starts no second run but changes how the present one
  // goes on; during a home return it is refused.
  if (!MoveAt(M::kIdle)) {
    if (MoveAt(M::kHomeWait)) return refuse();
    ToggleRunNext(play);
    IsHomeWaitTeach = false;
    return;
  }
  SetRunFrom(p, play, hasPos);
  // The order matters: the choice is written, the old answer flag cleared, and only then DRGE
  // read, so StpMove judges a word requested after the write.
  if (table_.PioPattern == 1) {
    sbChngSpdClick();
    SetCtlWord2Rcvd(a, 0);
    if (ModbusReadRegisters(a, DrgeAddr(a), 1, kQuePrio) != 0) return refuse();
  }
  RunMove(M::kMove);
  ui_.SetTimer2(true);
}

// ---- Motion states ------------------------------------------------------------------------------------

int CDovaSteps::StpMoveIdle() {
  // The axis is released from PC motion only when the motion form is not open, since that form may
  // still be using it.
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

int CDovaSteps::StpJogStart() { return RegJogStart(GoMoveTo(M::kJogHeld)); }

int CDovaSteps::StpJogHeld() { return RegJogHeld(RunMoveAt(M::kStop)); }

int CDovaSteps::StpInch() { return RegInch(GoMoveTo(M::kInchWait)); }

// An inch leads on to kJogStart, from where it continues as a jog in the direction JogFirstStep
// stored.
int CDovaSteps::StpInchWait() { return RegInchWait(GoMoveTo(M::kJogStart)); }

int CDovaSteps::StpHome() {
  const int a = Axis();
  SetMoveCmdDone(a, 0);
  SetMoveCmdFail(a, 0);
  SetMoveEndStatRcvd(a, 0);
  // Returning 0 without changing the state makes the next timer tick try again, so the home
  // command is not sent before the teach mode is in effect.
  if (!WaitTeachDone()) return 0;
  ModbusMakerCommand(a, CmdHomeRtn, MapLong(a, mi::ORG) & 0xFFFF, 0, 0, 0, kQuePrio);
  SetPcMotionActive(a, 1);
  GoMove(M::kHomeWait);
  return 0;
}

int CDovaSteps::StpHomeWait() { return RegHomeWait(); }

// The waits come before the first command, so nothing moves until they are met. A start that fails
// goes to MoveFailed; otherwise the start time is taken and the controls are locked for the run.
int CDovaSteps::StpMove() {
  const int a = Axis();
  SAxisMotion& m = Mot();
  if (!WaitTeachDone()) return 0;
  if (table_.PioPattern == 1) {
    // The controller must have taken the speed-change choice first.
    if (!IsCtlWord2Rcvd(a)) return 0;
    SetCtlWord2Rcvd(a, 0);
    if (MapBit(a, mi::DRGE, kDrgeChngSpdStat) != dui_.IsChngSpdDown()) return 0;
  }
  SetPcMotionActive(a, 1);
  if (RegStartMove() != 0) return MoveFailed();
  m.TimeMoveStart = Now();
  GoMove(M::kMoveWait);
  ui_.DisableCtrlsMove();
  return 0;
}

int CDovaSteps::StpMoveWait() { return RegMoveWait(); }

int CDovaSteps::StpStop() { return RegStop(GoMoveTo(M::kStopWait)); }

int CDovaSteps::StpStopWait() { return RegStopWait(); }

}  // namespace tavi
