#pragma once
// The main window's view of the communication link: the port object's
// abort and connection-scan flags and the communication thread.
#include "app/CommCtl.h"

namespace tavi {

class LinkCommCtl final : public ICommCtl {
 public:
  void SetAbort(int on) override;
  int IsAbort() const override;
  void SetCnctChk(int on) override;
  int IsCnctChk() const override;
  // True while the thread runs; a thread that has ended is freed here.
  bool ThreadExists() const override;
  void RequestTerminate() override;
};

// Installs the link for the main window and the data store: the link
// object above and the request builders the data store queues through.
void InstallLink();

}  // namespace tavi
