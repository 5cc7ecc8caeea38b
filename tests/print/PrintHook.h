#pragma once
// Runs a print of the real windows to numbered PDF files: the program's
// report printer with the clock fixed, the print settings dialog answered
// with Print (or Cancel) as soon as it shows.
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <set>

#include "app/PrintWindows.h"
#include "print/PrintDev.h"
#include "print/SetPrintForm.h"

namespace tavi::test {

struct PrintHook {
  explicit PrintHook(const QString& prefix) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    CreateReportPrinter();
    pDRPrint->SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
    pDRPrint->SetErrorHandler([this](int code) { errors.push_back(code); });
    CPrinterDevice::SetPdfPrefix(prefix);
  }
  ~PrintHook() {
    CPrinterDevice::SetPdfPrefix(QString());
    DeleteReportPrinter();
  }
  // The next print settings dialog is answered with Print (or Cancel).
  static void AnswerDialog(bool print = true) {
    QTimer::singleShot(0, [print] {
      if (SetPrintForm) (print ? SetPrintForm->bPrint : SetPrintForm->bCancel)->click();
    });
  }
  std::vector<int> errors;
};

// A fixed folder, so that file names printed in title lines stay the same.
// Test programs of other checkouts run side by side use the same folder:
// the first to take it keeps it until its process ends, the others wait.
inline QString FixedDir(const QString& name) {
  const QString d = QDir::temp().filePath(QStringLiteral("tavi-print-") + name);
  static std::set<QString> held;
  if (held.insert(d).second) {
    const int fd = ::open((d + QStringLiteral(".lock")).toLocal8Bit().constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) ::flock(fd, LOCK_EX);  // released when the process ends
  }
  QDir(d).removeRecursively();
  QDir().mkpath(d);
  return d;
}

}  // namespace tavi::test
