#pragma once
// Shared pieces of the parameter editors' sequence tests: the answers of
// the store's end as a fake window gives them, and the window's timer.
#include <QCoreApplication>

#include <cstdint>
#include <vector>

#include "platform/Clock.h"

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

// Ticks the sequence as the window's timer does until it is idle: false
// when it is still running after ms.
template <class Seq>
bool RunSeq(Seq& seq, uint32_t ms) {
  const uint32_t start = TimeGetMs();
  while (!seq.Idle()) {
    if (DiffTimeMs(TimeGetMs(), start) > ms) return false;
    QCoreApplication::processEvents();
    SleepMs(10);
    seq.Tick();
  }
  return true;
}

}  // namespace tavi::test
