/*
 * Passes the main window's link requests to the port object and the communication thread, and
 * registers the link and alarm adapters.
 */
#include "app/LinkCommCtl.h"

#include "link/CommThread.h"
#include "link/CommUnit.h"
#include "link/AsciiSeq.h"
#include "alarm/AlarmHooks.h"

namespace tavi {

void LinkCommCtl::SetAbort(int on) { CommUnit().SetAbort(on); }
int LinkCommCtl::IsAbort() const { return CommUnit().IsAbort(); }
void LinkCommCtl::SetCnctChk(int on) { CommUnit().SetCnctChk(on); }
int LinkCommCtl::IsCnctChk() const { return CommUnit().IsCnctChk(); }

bool LinkCommCtl::ThreadExists() const {
  TCommThread* t = pCommThread.load();
  if (!t) return false;
  if (!t->IsFinished()) return true;
  // Asking whether the thread exists therefore also cleans up; the pointer is read again because
  // this call may have changed it.
  EndCommThread([] {}, 0);  // ended: free it
  return pCommThread.load() != nullptr;
}

void LinkCommCtl::RequestTerminate() {
  if (TCommThread* t = pCommThread.load()) t->Terminate();
}

namespace {

// The alarm box's old-protocol alarm reset.
class LinkAlarm final : public IAlarmLink {
 public:
  int AsciiAlarmRst(int axis) override { return tavi::AsciiAlarmRst(axis) == 0 ? 0 : -1; }
};

}  // namespace

void InstallLink() {
  // Static, because the addresses registered below must stay valid after the return.
  static LinkCommCtl ctl;
  static LinkAlarm alarm;
  SetCommCtl(&ctl);
  SetAlarmLink(&alarm);
}

}  // namespace tavi
