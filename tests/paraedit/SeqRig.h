#pragma once
// Shared pieces of the parameter editors' sequence tests: the answers of
// the store's end as a fake window gives them, and the window's timer.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/StallWatch.h"
#include "platform/Clock.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/support/EventWait.h"

namespace tavi::test {

// The restart question answered restartYes; the notice, the store's end
// and the restarts counted (the window survives them).
template <class Ui>
struct StoreAnswers : Ui {
  bool AskRestart() override {
    ++asked;
    return restartYes;
  }
  void TellStored() override { ++told; }
  void Stored(bool restarting) override { stored.push_back(restarting); }
  bool Restart(int axis) override {
    restarts.push_back(axis);
    return true;
  }

  bool restartYes = false;
  int asked = 0, told = 0;
  std::vector<bool> stored;
  std::vector<int> restarts;
};

// How long a sequence's run may stand still before the test gives it up:
// the sequence's own stall limit, counted from its last progress, which
// comes at the latest one request's tries after the last request went.
constexpr uint32_t kSeqStillMs = CStallWatch::kDefaultLimitMs + kProgramRequestMs + 5000;

// Ticks the sequence as the window's timer does until it is idle. It ends
// by itself (done, its axis dropped, or stalled), however slowly a busy
// machine runs it, so the wait fails only when neither its step nor the
// requests the simulator took in (line()) have moved for stillMs, which
// the caller sets above the sequence's own stall limit.
template <class Seq>
::testing::AssertionResult RunSeq(Seq& seq, const std::function<uint64_t()>& line, uint32_t stillMs = kSeqStillMs) {
  StillWatch watch(static_cast<int>(stillMs));
  while (!seq.Idle()) {
    const int step = static_cast<int>(seq.Step());
    const uint64_t requests = line();
    if (watch.Still(std::to_string(step) + "/" + std::to_string(requests), -1))
      return ::testing::AssertionFailure() << "the sequence stands at step " << step << " and the simulator took in no "
                                           << "request for " << stillMs << " ms (" << requests << " in all)";
    QCoreApplication::processEvents();
    SleepMs(10);
    seq.Tick();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tavi::test
