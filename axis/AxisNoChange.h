#pragma once
// Giving the single connected controller a new axis number (its station
// address) and moving the PC-side record of the axis to the new number.
//
// CAxisNoChange is the step table of the change, free of widgets: the
// dialog calls Tick() on its 200 ms timer. Under Modbus the maker command
// "set axis number" goes to the old address; under the ASCII frame
// protocol the broadcast axis-number frame is sent and the change is then
// stored in the controller under the new number. Every wait has a deadline
// of its own besides the link's time-outs, so the sequence always ends.
#include <QString>

#include <cstdint>

#include "common/StepRunner.h"

namespace tavi {

// The ASCII frames the change needs (by default the ASCII link's
// operations; tests put a stand-in in their place).
class IAxisNoAsciiLink {
 public:
  virtual ~IAxisNoAsciiLink() = default;
  // "Q1": select area (0 parameters, 1 positions), element n.
  virtual int SelArea(int axis, int area, int n) = 0;
  // The broadcast axis-number frame carrying the new number 0..15.
  virtual int SetAxisNo(int newNo) = 0;
  // "V5": store the selected area element.
  virtual int StoreArea(int axis, int area, int n) = 0;
};

// The frames in use; nullptr restores the ASCII link's.
IAxisNoAsciiLink& AxisNoAsciiLink();
void SetAxisNoAsciiLink(IAxisNoAsciiLink* link);

// Which axis the axis-number action may work on: 0 with *axis set when
// exactly one axis 0..15 is connected and it is not above the highest
// axis number axisMax; 281 (several axes connected) or 282 (none, or the
// one above axisMax), the alarm codes the action shows.
int FindAxisForNumbering(int axisMax, int* axis);

// Highest number that may be assigned to an axis of the model: the model's
// station count - 1, lowered to the settings' highest axis number.
int AxisNoMax(int modelIdx, int axisMax);

// Checks the entered number: 0 with *value set; 290 when the text is not
// a decimal integer, 260 below 0, 261 above max.
int CheckAxisNoEntry(const QString& text, int max, int* value);

class CAxisNoChange {
 public:
  // The steps of the change, numbered as the progress bar shows them.
  enum class EStep : int {
    kIdle = 0,
    kAsciiSend = 1,
    kAsciiWaitAnswer = 2,
    kAsciiWaitStore = 3,
    kModbusSend = 4,
    kModbusWaitReply = 5,
    kCount
  };
  // Longest wait for one answer of the controller.
  static constexpr uint32_t kReplyLimitMs = 20000;

  explicit CAxisNoChange(int curAxis);

  // Starts the change to newNo under protocol prt (0 ASCII, 1 Modbus).
  // false (nothing sent) when newNo is the current number or the
  // sequence already runs.
  bool Start(int newNo, int prt);

  // One step of the table: kRunning while idle or while a step waits;
  // kDone (the change is complete) and kFailed come once, in the tick that
  // ends the change, and leave the sequence idle; after kDone Cur() is the
  // new number.
  [[nodiscard]] ESeq Tick();

  int StepNo() const { return static_cast<int>(run_.Step()); }
  int Cur() const { return NoAxisCur; }
  int New() const { return NoAxisNew; }
  void SetReplyLimitMs(uint32_t ms) { replyLimitMs_ = ms; }

 private:
  int StepAsciiSend();
  int StepAsciiWaitAnswer();
  int StepAsciiWaitStore();
  int StepModbusSend();
  int StepModbusWaitReply();
  bool Expired() const;
  void Finish();
  void Abandon(EStep step);

  int32_t NoAxisCur;
  int32_t NoAxisNew = -1;
  TStepRunner<EStep> run_;
  ESeq result_ = ESeq::kRunning;  // what this tick ends with
  uint32_t replyLimitMs_ = kReplyLimitMs;
};

}  // namespace tavi
