#pragma once
// The desktop ends the program with SIGTERM (a logout, a shutdown) and
// SIGHUP (its session or terminal gone). The handler only writes a byte
// into a socket pair; the event loop reads it and runs `quit`, which ends
// the program as its exit action does.
#include <functional>

namespace tavi {

// Installs the handlers of both signals (once; a later call replaces
// `quit`). False when the socket pair or a handler cannot be had.
bool InstallQuitSignals(std::function<void()> quit);

}  // namespace tavi
