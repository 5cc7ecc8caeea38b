#pragma once
// Helpers of the dialog tests: showing a dialog as the active window, and
// running one modally with a watchdog so that a dialog that never closes
// fails the test instead of hanging it.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tavi::test {

constexpr int kWatchdogResult = 99;

inline void ShowActive(QWidget* w) {
  w->show();
  QApplication::setActiveWindow(w);
  (void)QTest::qWaitForWindowActive(w);
}

// Runs dlg.exec(); `during` runs once the modal loop has started. When the
// dialog is still open after watchdogMs it is ended with kWatchdogResult.
inline int ExecWith(QDialog* dlg, std::function<void()> during, int watchdogMs = 5000) {
  QPointer<QDialog> guard(dlg);
  if (during) QTimer::singleShot(0, dlg, during);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [guard] {
    if (guard && guard->isVisible()) guard->done(kWatchdogResult);
  });
  watchdog.start(watchdogMs);
  return dlg->exec();
}

}  // namespace tavi::test
