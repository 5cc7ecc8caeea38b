// Draws the pictures of docs/screenshots/print.sh: the print settings
// dialog, the program-range dialog and one PDF of each report (the script
// turns their first pages into pictures).
//   print_screens <folder>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPixmap>

#include <array>
#include <cstring>

#include "app/PrintWindows.h"
#include "parameter/ParaDefTbl.h"
#include "print/PrintDev.h"
#include "print/SetPrintForm.h"
#include "tests/print/ReportFixtures.h"

using namespace tavi;

namespace {

// Prints one report into a PDF of its own. A new device and printer are made per call, so tables
// or titles set by one callback cannot reach the next report, and pdf is declared before r because
// r keeps using its address until the end of the call. The fixed clock gives every run the same
// date.
template <class Fn>
void Report(const QString& path, int orientation, Fn print) {
  CPdfDevice pdf(path);
  pdf.SetOrientation(orientation);
  CDRPrint r;
  r.SetDevice(&pdf);
  r.SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); });
  r.SetPntColTables(PntReportColsExt(), PntReportColsDova());
  r.SetProtocol(1);
  r.SetMakerTitle(0);
  print(r);
}

// The events are processed between show and grab so that pending layout and paint work is done
// before the picture is taken.
void Grab(QWidget& w, const QString& path) {
  w.show();
  QApplication::processEvents();
  w.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 10));
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  RegisterParaDefTbl();
  // Must come before the dialogs, which are given pDRPrint; they sit in an inner block so that
  // they are destroyed before DeleteReportPrinter.
  CreateReportPrinter();
  {
    uint8_t settings[4] = {5, 5, 2, 0};
    TSetPrintForm f(nullptr, pDRPrint, settings);
    Grab(f, out + QStringLiteral("/print-settings.png"));
    TSetPrintForm chart(nullptr, pDRPrint, settings);
    chart.DisableLayout();
    Grab(chart, out + QStringLiteral("/print-settings-chart.png"));
    int a = 0, b = 0;
    TSetRangeNoPrgForm range(nullptr, &a, &b, 64);
    Grab(range, out + QStringLiteral("/print-range.png"));
  }
  const std::vector<SPntDat> d = test::Only0And63();
  Report(out + QStringLiteral("/print-positions.pdf"), 1, [&](CDRPrint& r) {
    r.SetPositionData(-1, test::ModelOfFamily(kFamilyReg, 1), 64, d.data(), QStringLiteral("only_0_63.ptx06"));
    r.PrintPositionTableExt();
  });
  test::SysSet s;
  Report(out + QStringLiteral("/print-parameters.pdf"), 0, [&](CDRPrint& r) {
    r.PrintSysParamsModbus(-1, test::ModelOfFamily(kFamilyReg), 0, s.set, QStringLiteral("regions.prx09"));
  });
  Report(out + QStringLiteral("/print-alarms.pdf"), 0, [&](CDRPrint& r) {
    r.PrintAlarmList(2, test::ModelOfFamily(kFamilyReg), test::AlarmGrid());
  });
  // A press program with its explore stage switched off.
  std::array<SPrssPrg, kQntPrssPrgMax> prgs{};
  // A mode of -1 marks a program as undefined. Only entry 3 gets a mode below, so the range 0 to
  // 63 prints a single page.
  for (SPrssPrg& x : prgs) {
    std::memset(&x, 0, sizeof x);
    x.ModePrss = -1;
  }
  SPrssPrg& p = prgs[3];
  p.ModePrss = 9;
  p.NoPrgLink = 5;
  // 0xD00 is 0xF00 without bit 9 (0x200), the bit that enables the explore stage.
  p.FlgPrg = 0xD00u | (2u << 20) | 1u;
  // Copies the six letters without a terminator; the memset above has already zeroed the bytes
  // around them.
  std::memcpy(p.Cmnt, "SECOND", 6);
  p.PosOrg = 12345;
  p.VelAprch = 5000;
  p.AccAprch = p.DclAprch = 30;
  p.VelExpl = 100;
  p.LoadMaxPrss = 200000;
  p.PosEndPrss = 150000;
  p.TimeLmtPrg = 600;
  p.JdgLoadMax = 300000;
  Report(out + QStringLiteral("/print-press-programs.pdf"), 0, [&](CDRPrint& r) {
    r.SetPrssItemTable(PrssReportTable());
    r.SetPressPrograms(-1, 0, 63, prgs.data(), QStringLiteral("press.prg"));
    r.PrintPressProgram();
  });
  DeleteReportPrinter();
  return 0;
}
