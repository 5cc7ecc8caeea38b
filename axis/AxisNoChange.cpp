/*
 * Gives the connected controller a new axis number and moves its data record there. Start chooses
 * a three-step ASCII path or a two-step Modbus path, and Tick runs one step at a time. The steps
 * see answers through per-axis flags, which are cleared before the request they belong to. Success
 * ends in Finish, which moves the record; failure ends in the ended handler, which calls Abandon.
 * The free functions settle beforehand which axis may be renumbered and which numbers are allowed.
 */
#include "axis/AxisNoChange.h"

#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "link/AsciiSeq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

constexpr uint8_t kCmdLetterAxisNo = 'x';  // reply letter of the axis-number frame
constexpr int kErrMultiAxis = 281;
constexpr int kErrNoAxis = 282;
constexpr int kErrInputData = 290;
constexpr int kErrTooSmall = 260;
constexpr int kErrTooLarge = 261;

class AsciiLink final : public IAxisNoAsciiLink {
 public:
  int SelArea(int axis, int area, int n) override { return AsciiSelArea(axis, area, n); }
  int SetAxisNo(int newNo) override { return AsciiSetAxisNo(newNo); }
  int StoreArea(int axis, int area, int n) override { return AsciiStoreArea(axis, area, n); }
};

AsciiLink gAscii;
IAxisNoAsciiLink* gAsciiLink = nullptr;

}  // namespace

// The replacement link is not owned here, so it must outlive its use or be reset with nullptr.
IAxisNoAsciiLink& AxisNoAsciiLink() { return gAsciiLink ? *gAsciiLink : gAscii; }
void SetAxisNoAsciiLink(IAxisNoAsciiLink* link) { gAsciiLink = link; }

int FindAxisForNumbering(int axisMax, int* axis) {
  int found = -1, count = 0;
  for (int a = 0; a < kQntAxis; ++a) {
    if (!IsAxisCnct(a)) continue;
    ++count;
    found = a;
  }
  // found holds the last connected axis and is meaningful only for a count of 1, so several axes
  // are ruled out first. *axis is left untouched on an error.
  if (count >= 2) return kErrMultiAxis;
  if (count == 0 || found > axisMax) return kErrNoAxis;
  *axis = found;
  return 0;
}

int AxisNoMax(int modelIdx, int axisMax) {
  const SCntlrModel* m = CntlrModelRow(modelIdx);
  // An unknown model counts as having kQntAxis stations. The lowest of the three limits wins: 16
  // stations with axisMax 7 give 7.
  int max = (m ? m->QntStation : kQntAxis) - 1;
  if (axisMax < max) max = axisMax;
  if (max > kQntAxis - 1) max = kQntAxis - 1;
  return max;
}

int CheckAxisNoEntry(const QString& text, int max, int* value) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok, 10);
  // -1 is treated as no number, so "-1" gives 290 while "-2" gives 260. Surrounding blanks are
  // accepted, and a number too large for int fails the conversion and also gives 290.
  if (text.isEmpty() || !ok || v == -1) return kErrInputData;
  if (v < 0) return kErrTooSmall;
  if (v > max) return kErrTooLarge;
  *value = v;
  return 0;
}

CAxisNoChange::CAxisNoChange(int curAxis) : NoAxisCur(curAxis) {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kAsciiSend>([this] { return StepAsciiSend(); }),
                StepAt<EStep::kAsciiWaitAnswer>([this] { return StepAsciiWaitAnswer(); }),
                StepAt<EStep::kAsciiWaitStore>([this] { return StepAsciiWaitStore(); }),
                StepAt<EStep::kModbusSend>([this] { return StepModbusSend(); }),
                StepAt<EStep::kModbusWaitReply>([this] { return StepModbusWaitReply(); }));
  run_.SetEnded([this](CStepRunner::EEnd, int) {
    // The step the run ended in tells Abandon whether the ASCII path had marked the new number
    // connected.
    Abandon(run_.EndedAt());
    result_ = ESeq::kFailed;
  });
}

bool CAxisNoChange::Start(int newNo, int prt) {
  // The range check matters because the new number selects per-axis flags in the steps. The
  // model's own limit is not applied here; AxisNoMax gives it.
  if (!run_.Idle() || newNo == NoAxisCur || newNo < 0 || newNo >= kQntAxis) return false;
  NoAxisNew = newNo;
  run_.Start(prt == 0 ? EStep::kAsciiSend : EStep::kModbusSend);
  return true;
}

ESeq CAxisNoChange::Tick() {
  result_ = ESeq::kRunning;
  run_.Tick();
  return result_;
}

bool CAxisNoChange::Expired() const { return run_.Late(replyLimitMs_); }

int CAxisNoChange::StepAsciiSend() {
  IAxisNoAsciiLink& link = AxisNoAsciiLink();
  SetAxisNoSetRcvd(NoAxisNew, 0);
  // Flags left from an earlier exchange must not decide this one.
  SetAxisCommErr(NoAxisNew, 0);
  SetErrRplyRcvd(NoAxisCur, 0);
  // The answer comes under the new number; the link accepts it only from a
  // connected axis.
  SetAxisCnct(NoAxisNew, 1);
  // The area is selected under the old number, which the controller still has; the later store
  // goes to the new one. A failure from here on leads to Abandon, which takes the connected mark
  // back.
  if (link.SelArea(NoAxisCur, kAsciiAreaPara, 0) != 0) return -1;
  if (link.SetAxisNo(NoAxisNew) != 0) return -1;
  run_.Go(EStep::kAsciiWaitAnswer);
  return 0;
}

int CAxisNoChange::StepAsciiWaitAnswer() {
  if (IsAxisNoSetRcvd(NoAxisNew)) {
    SetAxisNoSavedRcvd(NoAxisNew, 0);
    if (AxisNoAsciiLink().StoreArea(NoAxisNew, kAsciiAreaPara, 0) != 0) return -1;
    run_.Go(EStep::kAsciiWaitStore);
    return 0;
  }
  // Both numbers are watched: the selection went to the old one, the answer is due under the new
  // one.
  if (IsAxisCommErr(NoAxisCur) || IsAxisCommErr(NoAxisNew)) return -1;
  // An error reply ends the change only when it refers to the axis-number frame, not to some other
  // command.
  if (IsErrRplyRcvd(NoAxisCur) && GetErrRplyCmd(NoAxisCur) == kCmdLetterAxisNo) return -1;
  return Expired() ? -1 : 0;
}

int CAxisNoChange::StepAsciiWaitStore() {
  if (IsAxisNoSavedRcvd(NoAxisNew)) {
    SetAxisNoSavedRcvd(NoAxisNew, 0);
    Finish();
    return 0;
  }
  if (IsAxisCommErr(NoAxisNew)) return -1;
  return Expired() ? -1 : 0;
}

int CAxisNoChange::StepModbusSend() {
  // Under Modbus the outcome is reported under the old number, so the old number's flags are
  // cleared and watched.
  SetAxisNoChgDone(NoAxisCur, 0);
  SetAxisNoChgFail(NoAxisCur, 0);
  SetAxisCommErr(NoAxisCur, 0);
  if (ModbusMakerCommand(NoAxisCur, CmdSetAxisNo, NoAxisNew, 0, 0, 0, kModbusQueBulk) != 0) return -1;
  run_.Go(EStep::kModbusWaitReply);
  return 0;
}

int CAxisNoChange::StepModbusWaitReply() {
  if (IsAxisNoChgDone(NoAxisCur)) {
    SetAxisNoChgDone(NoAxisCur, 0);
    Finish();
    return 0;
  }
  if (IsAxisNoChgFail(NoAxisCur) || IsAxisCommErr(NoAxisCur)) return -1;
  return Expired() ? -1 : 0;
}

void CAxisNoChange::Finish() {
  if (NoAxisCur != NoAxisNew) {
    // The record moves with every flag; the connected flag is moved through
    // its setter so that the count of connected axes stays right.
    const uint8_t cnct = IsAxisCnct(NoAxisCur) ? 1 : 0;
    // After the ASCII path both numbers are marked connected and counted. Clearing both before the
    // copy, then setting one, leaves the controller counted once.
    SetAxisCnct(NoAxisCur, 0);
    SetAxisCnct(NoAxisNew, 0);
    CopyAxisData(NoAxisCur, NoAxisNew);
    ClearAxisData(NoAxisCur);
    SetAxisCnct(NoAxisNew, cnct);
    // Cur() now gives the new number, and a later Start compares against it: after 2 to 5, a
    // change to 5 is refused.
    NoAxisCur = NoAxisNew;
  }
  run_.Halt();
  result_ = ESeq::kDone;
}

void CAxisNoChange::Abandon(EStep step) {
  // Under ASCII the new number was marked connected only to take the
  // answer; nothing answers there after a failure.
  const bool ascii = step >= EStep::kAsciiSend && step <= EStep::kAsciiWaitStore;
  if (ascii && NoAxisNew != NoAxisCur) SetAxisCnct(NoAxisNew, 0);
}

}  // namespace tavi
