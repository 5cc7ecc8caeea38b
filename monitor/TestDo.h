#pragma once
// The output test without its dialog: the captions of the output check
// boxes, the output pattern, and ending the test so that no output stays
// forced on.
#include <QString>

#include <cstdint>
#include <functional>

namespace tavi {

constexpr int kQntTestDoOut = 16;

// Controller command 17: p1 2 forces the pattern in p2, p1 0 ends the test.
constexpr int kTestDoForce = 2;
constexpr int kTestDoEnd = 0;

// Name of an output function code: its mnemonic, "????" past the table.
QString OutFncName(int code);

// Caption of output check box `port` from its function word (low byte one
// function, high byte the other): "OUT n : A", or "OUT n : A/B" when the
// two differ (*both set).
QString TestDoCaption(int port, uint16_t word, bool* both = nullptr);

// The pattern of the ticked boxes among the first `count`.
uint16_t TestDoPattern(const bool* ticked, int count);

// Ends the output test of an axis: queues command 17 (0, 0) and, when it
// could not be queued, tries again on each later tick until it is queued
// or the axis is gone. Tick() is called once at once and then by a timer
// until it reports the end.
class CTestDoEnd {
 public:
  struct Env {
    std::function<int(int axis, int cmd, int p1, int p2)> send;  // 0 when queued (priority queue)
    std::function<bool(int axis)> connected;
  };
  enum class State { Pending, Sent, Lost, Skipped };

  CTestDoEnd(int axis, Env env) : axis_(axis), env_(std::move(env)) {}
  // One attempt: Sent once queued; Lost when the axis went away after an
  // attempt had failed; Skipped when the axis was gone before the first.
  State Tick();
  State state() const { return state_; }
  int attempts() const { return attempts_; }
  int axis() const { return axis_; }

 private:
  int axis_;
  Env env_;
  State state_ = State::Pending;
  int attempts_ = 0;
};

// The text shown when the end of a test could not be sent.
QString TestDoEndLostText(int axis);

}  // namespace tavi
