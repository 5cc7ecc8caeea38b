// bench_press_print: the press program prints.
//
//   - The press program report of 64 defined programs (64 pages) to a PDF
//     file: goal under 1 s.
//   - A full print of the simulator's press backup from the main window's
//     action, in maker mode (programs, system and user parameters: every
//     job such a backup gives) to numbered PDF files, the dialogs answered
//     at once: goal under 2 s.
//
//   bench_press_print [runs]   (default 3)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "app/BackupPrint.h"
#include "app/MainForm.h"
#include "app/PrintWindows.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "print/PrintDev.h"
#include "print/SetPrintForm.h"

using namespace tavi;

namespace {

// Takes its samples by value, so sorting leaves the caller's vector alone, and needs at least one,
// since it reads front() and divides by the size. The verdict rests on the worst run: 900, 950 and
// 1100 ms against 1000 average 983 but print ABOVE.
void Report(const char* what, std::vector<double> ms, double bound) {
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%-44s best %8.1f ms  mean %8.1f ms  worst %8.1f ms  goal %7.0f ms  %s\n", what, ms.front(),
              sum / double(ms.size()), ms.back(), bound, ms.back() <= bound ? "within" : "ABOVE");
}

// Builds varied records so that pages differ. Every third program links to its successor and the
// rest hold -1; at 63 the modulo wraps the link to 0. The flag mask clears bits 9 and 10 by n % 4:
// 1 gives 0xD00, 2 gives 0xB00, 3 gives 0x900.
std::array<SPrssPrg, kQntPrssPrgMax> Programs() {
  std::array<SPrssPrg, kQntPrssPrgMax> p{};
  for (int n = 0; n < kQntPrssPrgMax; ++n) {
    SPrssPrg& r = p[size_t(n)];
    std::memset(&r, 0, sizeof r);
    r.ModePrss = int16_t(n % 10);
    r.NoPrgLink = int16_t(n % 3 ? -1 : (n + 1) % 64);
    r.FlgPrg = 0xF00u & ~((n % 4) << 9);
    r.PosOrg = 1000 * n;
    r.VelAprch = 100 * n;
    std::snprintf(reinterpret_cast<char*>(r.Cmnt), sizeof r.Cmnt, "PROGRAM %02d", n);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // atoi gives 0 for text that is no number, so the floor of 1 also keeps Report from getting an
  // empty vector.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  SetMsgBoxHook([](const MsgBoxRequest&) { return int(kIdOk); });

  std::vector<double> report;
  const auto progs = Programs();
  for (int i = 0; i < runs; ++i) {
    // Declaration order matters: the report goes first, then the device it points to, then the
    // directory holding the file.
    QTemporaryDir dir;
    CPdfDevice pdf(dir.filePath(QStringLiteral("press.pdf")));
    CDRPrint r;
    r.SetDevice(&pdf);
    r.SetPrssItemTable(PrssReportTable());
    QElapsedTimer t;
    t.start();
    r.SetPressPrograms(-1, 0, 63, progs.data(), QStringLiteral("press.prg"));
    const int rc = r.PrintPressProgram();
    report.push_back(double(t.nsecsElapsed()) / 1e6);
    if (rc != 0 || r.GetPageNumber() != 64) std::printf("report failed: rc %d, %d pages\n", rc, r.GetPageNumber());
  }
  Report("press report, 64 pages to PDF", report, 1000);

  QTemporaryDir home;
  // Set before the main window is built, so that paths it derives from these variables land in the
  // temporary folder.
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
  MainFormOptions opt;
  opt.programFolder = home.path();
  TMainForm w(opt);
  EnvSetting.ModeMaker = 1;
  const QString backup = QStringLiteral(TAVI_PRESS_FIXTURES "/ct37.bkx35");
  SetFileDlgRunner([&](QFileDialog& d) {
    d.selectFile(backup);
    return int(QDialog::Accepted);
  });
  // Runs the range dialog's own OK handler without showing it; every other dialog sent here counts
  // as cancelled.
  SetPrssDlgRunner([](QDialog& d) {
    if (auto* range = qobject_cast<TSetRangeNoPrgForm*>(&d)) {
      range->btOkClick();
      return range->result();
    }
    return int(QDialog::Rejected);
  });
  std::vector<double> full;
  int jobs = 0;
  for (int i = 0; i < runs; ++i) {
    QTemporaryDir out;
    CPrinterDevice::SetPdfPrefix(out.filePath(QStringLiteral("job")));
    // Queued before the blocking call below, so it fires once an event loop runs inside that call;
    // with no print dialog open then, it does nothing.
    QTimer::singleShot(0, [] {
      if (SetPrintForm) SetPrintForm->bPrint->click();
    });
    QElapsedTimer t;
    t.start();
    FileBackupPrintExecute(w.FileHost());
    full.push_back(double(t.nsecsElapsed()) / 1e6);
    // The directory is new for each run, so the count covers this run alone; the label below shows
    // the last one.
    jobs = int(QDir(out.path()).entryList({QStringLiteral("job*.pdf")}, QDir::Files).size());
  }
  CPrinterDevice::SetPdfPrefix(QString());
  char what[64];
  std::snprintf(what, sizeof what, "press backup print, %d jobs to PDF", jobs);
  Report(what, full, 2000);
  SetPrssDlgRunner(nullptr);
  // The runner holds a reference to backup, so it is dropped before that string goes out of scope.
  SetFileDlgRunner({});
  SetMsgBoxHook(nullptr);
  return 0;
}
