#pragma once
// Plugs the connection scan and the raw command window into the main
// window: the connect action runs the scan window modally over the
// configured port, the scan creates the communication thread with the main
// window as the thread's UI, and the window maximises once the first scan
// window has closed.
#include "link/CnctChk.h"

namespace tavi {

struct ScanHookOptions {
  SCnctChkTiming timing;  // the scan's pauses (tests shorten them)
  SCommTimes times;       // time limits of the thread the scan creates
};

void InstallScanHooks(const ScanHookOptions& options = ScanHookOptions{});

}  // namespace tavi
