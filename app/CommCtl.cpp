#include "app/CommCtl.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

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
  // A local loop keeps the window painted and its timers running while the
  // thread drains its queues; it looks for the thread's end often enough
  // not to add to the wait, and gives up at the deadline so that a stuck
  // line cannot hang the program.
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!ctl.ThreadExists() || clock.elapsed() >= deadlineMs) loop.quit();
  });
  poll.start(5);
  if (ctl.ThreadExists()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  return !ctl.ThreadExists();
}

}  // namespace tavi
