#include "app/CommCtl.h"

#include <algorithm>

#include "link/NestedWait.h"

namespace tavi {
namespace {

class NoLink final : public ICommCtl {
 public:
  void SetAbort(int on) override { abort_ = on; }
  int IsAbort() const override { return abort_; }
  void SetCnctChk(int on) override { cnctChk_ = on; }
  int IsCnctChk() const override { return cnctChk_; }
  bool ThreadExists() const override { return false; }
  void RequestTerminate() override {}

 private:
  int abort_ = 0;
  int cnctChk_ = 0;
};

NoLink g_noLink;
ICommCtl* g_ctl = nullptr;

}  // namespace

void SetCommCtl(ICommCtl* ctl) { g_ctl = ctl; }
ICommCtl& CommCtl() { return g_ctl ? *g_ctl : g_noLink; }

bool StopCommThread(ICommCtl& ctl, int deadlineMs) {
  if (!ctl.ThreadExists()) return true;
  ctl.RequestTerminate();
  // The window stays painted and its timers run while the thread drains
  // its queues; the deadline keeps a stuck line from hanging the program.
  SNestedWait how;
  how.deadlineMs = uint32_t(std::max(deadlineMs, 0));
  how.intervalMs = 5;
  how.noUserInput = true;
  (void)WaitNested(how, [&] { return !ctl.ThreadExists(); });
  return !ctl.ThreadExists();
}

}  // namespace tavi
