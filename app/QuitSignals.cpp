/*
 * Carries a signal out of its handler, where few calls are allowed, into the Qt event loop, where
 * the stored function can run freely.
 */
#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tavi {

namespace {

int gFds[2] = {-1, -1};

std::function<void()>& QuitFn() {
  static std::function<void()> fn;
  return fn;
}

extern "C" void OnQuitSignal(int) {
  // write() may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  const char b = 1;
  (void)!::write(gFds[0], &b, 1);
  errno = saved;
}

}  // namespace

bool InstallQuitSignals(std::function<void()> quit) {
  QuitFn() = std::move(quit);
  // The socket pair exists already, so only the function changes.
  if (gFds[0] >= 0) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gFds) != 0) return false;
  auto* notifier = new QSocketNotifier(gFds[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char buf[16];
    // The socket does not block: reading ends when it is empty, and signals close together share
    // one call.
    while (::read(gFds[1], buf, sizeof buf) > 0) {
    }
    if (QuitFn()) QuitFn()();
  });
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGHUP, &sa, nullptr) == 0;
}

}  // namespace tavi
