// The velocity and current monitor window against simulated controllers:
// sampling from the polled status block, rolling, the record count, the
// CSV file through the save dialog, the old protocol without deviation,
// and the portrait print of the charts.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <utility>

#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "data/RegImage.h"
#include "record/MonitFileDlg.h"
#include "monitor/ui/MonitVelCurForm.h"
#include "chart/CustomChart.h"
#include "tests/valuemonit/ValueMonitRig.h"

namespace tavi::test {
namespace {

constexpr MapItemRef kVnow{13, 8}, kCnow{13, 9}, kDevi{13, 10}, kCnwf{13, 18}, kMcur{3, 4}, kMaxv{6, 3},
    kEpls{8, 11};

// The save dialog of the main window, answered by the test.
struct SaveDialog {
  explicit SaveDialog(const QString& path) {
    MonitFileDlg().saveDialog = [this, path](const QString& ext, const QString& filter, const QString& name,
                                             QString* out) {
      asked.push_back(ext + u'|' + filter + u'|' + name);
      *out = path;
      return 0;
    };
    MonitFileDlg().setFolderDat = [this](const QString& f) { folder = f; };
  }
  ~SaveDialog() { MonitFileDlg() = SMonitFileDlg{}; }
  QStringList asked;
  QString folder;
};

QStringList CsvLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
}

class VelCurWindowModbus : public ValueMonitRig<SimLinkFixture> {
 protected:
  void SetUp() override {
    ValueMonitRig::SetUp();
    a = &AddAxis(0);
    Set(kMcur, 1000);
    Set(kMaxv, 50000);
    Set(kEpls, 800);
    InstallSimMap(0, *a);  // the image holds the scales, as after the connection
    SetPollStatRcvd(0, 1);
    StartLink();
    host.SetOpen(PollWin::MonitVelCur, 0);
    pollTimer.start();
  }
  void Set(MapItemRef it, int32_t v) { a->SetItemLong(it.Area, it.Item, 0, uint32_t(v)); }
  // The poll has brought the value of the item into the image.
  bool Polled(MapItemRef it, int32_t v) {
    return PumpUntil(
        [&] {
          int32_t got = 0;
          return GetMapItemLong(0, it.Area, it.Item, 0, &got) == 0 && got == v;
        },
        2 * kProgramReplyMs);
  }
  sim::CSimAxis* a = nullptr;
};

// Started, the window samples the status block every 100 ms: the command
// and feedback currents, the velocity in mm/s and the deviation.
TEST_F(VelCurWindowModbus, SamplesThePolledStatusBlock) {
  Set(kVnow, -25000);  // -250.00 mm/s
  Set(kCnow, 300);
  Set(kCnwf, 320);
  Set(kDevi, -12);
  TMonitVelCurForm form(nullptr, 0);
  form.show();
  EXPECT_EQ(form.Model().Scales().curFull, 1000u);
  EXPECT_TRUE(form.ChartPanel(2)->isVisibleTo(&form));
  double lo = 0, hi = 0;
  form.Chart(0).GetRangeY(&lo, &hi);
  EXPECT_EQ(hi, 2200);
  for (auto [it, v] : {std::pair{kVnow, -25000}, {kCnow, 300}, {kCnwf, 320}, {kDevi, -12}})
    ASSERT_TRUE(Polled(it, v)) << "the poll brings the status block into the image: " << it.Area << "," << it.Item;
  QTest::mouseClick(form.StartButton(), Qt::LeftButton);
  EXPECT_FALSE(form.SaveButton()->isEnabled());
  EXPECT_FALSE(form.PrintButton()->isEnabled());
  EXPECT_FALSE(form.RatioBox()->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return form.Model().Samples() >= 3; }, 3000));
  QTest::mouseClick(form.StopButton(), Qt::LeftButton);
  EXPECT_TRUE(form.SaveButton()->isEnabled());
  EXPECT_FALSE(form.StartButton()->isChecked());
  double x = 0, y = 0;
  ASSERT_EQ(form.Chart(0).GetPoint(0, 1, &x, &y), 0);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 320) << "the feedback current";
  form.Chart(1).GetPoint(0, 1, &x, &y);
  EXPECT_EQ(y, 250);
  form.Chart(2).GetPoint(0, 1, &x, &y);
  EXPECT_EQ(y, 12);
}

// Rolling once 100 samples are in, then the record count lowered from 100
// to 50 after 300 samples: samples 250-299 remain and the CSV holds 50
// lines numbered 0-49.
TEST_F(VelCurWindowModbus, RollingShrinkAndCsv) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("vc.csv"));
  SaveDialog dlg(path);
  TMonitVelCurForm form(nullptr, 0);
  form.show();
  QTest::mouseClick(form.StartButton(), Qt::LeftButton);
  form.SampleTimer()->stop();  // the test takes the samples itself
  for (int i = 0; i < 150; ++i) {
    form.Timer1Timer();
    form.SampleTimer()->stop();
  }
  EXPECT_EQ(form.Chart(0).Axis(kAxisBottom).min, 50);
  EXPECT_EQ(form.Chart(0).GetPointCount(0), 100);
  for (int i = 150; i < 300; ++i) {
    form.Timer1Timer();
    form.SampleTimer()->stop();
  }
  QTest::mouseClick(form.StopButton(), Qt::LeftButton);
  for (int k = 0; k < 5; ++k) form.RecordGroup()->Step(-1);
  EXPECT_EQ(form.RecordGroup()->Value(), 50);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(form.Chart(c).Axis(kAxisBottom).min, 250) << c;
    EXPECT_EQ(form.Chart(c).Axis(kAxisBottom).max, 299) << c;
    EXPECT_EQ(form.Chart(c).GetPointCount(0), 50) << c;
  }
  QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
  ASSERT_EQ(dlg.asked.size(), 1);
  EXPECT_TRUE(dlg.asked[0].startsWith(QStringLiteral("csv|"))) << dlg.asked[0].toStdString();
  EXPECT_EQ(dlg.folder, dir.path() + u'/');
  const QStringList lines = CsvLines(path);
  ASSERT_EQ(lines.size(), 9 + 50 + 1);  // head, data, the empty text after the last CR LF
  EXPECT_TRUE(lines[9].startsWith(QStringLiteral("0,")));
  EXPECT_TRUE(lines[58].startsWith(QStringLiteral("49,")));
  EXPECT_TRUE(boxes.empty());

  // The record count steps by 10 within 10..1000.
  for (int k = 0; k < 10; ++k) form.RecordGroup()->Step(-1);
  EXPECT_EQ(form.RecordGroup()->Value(), 10);
}

// A file that cannot be written: error 0x103, no file, nothing remembered.
TEST_F(VelCurWindowModbus, SaveFailureShowsTheWriteError) {
  QTemporaryDir dir;
  SaveDialog dlg(dir.filePath(QStringLiteral("no/such/folder/vc.csv")));
  TMonitVelCurForm form(nullptr, 0);
  QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("ﾌｧｲﾙﾗｲﾄｴﾗｰ"))) << boxes[0].text.toStdString();
  EXPECT_TRUE(dlg.folder.isEmpty());
}

// The magnification table: 1,000 mA rated current gives 0..2,200 at x1
// and 0..734 at x3; the ratio display 0..660 %.
TEST_F(VelCurWindowModbus, MagnificationAndRatio) {
  TMonitVelCurForm form(nullptr, 0);
  double lo = 0, hi = 0;
  form.MagGroup(0)->Step(+1);
  form.MagGroup(0)->Step(+1);
  EXPECT_EQ(form.MagGroup(0)->Panel()->text(), QStringLiteral("x3"));
  form.Chart(0).GetRangeY(&lo, &hi);
  EXPECT_EQ(hi, 734);
  form.MagGroup(0)->Step(-1);
  form.MagGroup(0)->Step(-1);
  form.MagGroup(0)->Step(-1);  // refused below 1
  EXPECT_EQ(form.MagGroup(0)->Value(), 1);
  form.Chart(0).GetRangeY(&lo, &hi);
  EXPECT_EQ(hi, 2200);
  QTest::mouseClick(form.RatioBox(), Qt::LeftButton);
  form.Chart(0).GetRangeY(&lo, &hi);
  EXPECT_EQ(hi, 660);
  EXPECT_EQ(form.Chart(0).ChartTitle(), QStringLiteral("定格電流比"));
}

// Pulse display (pulse-train mode, display in pulses): the velocity keeps
// its sign on an axis from -range to +range.
TEST_F(VelCurWindowModbus, PulseDisplaySigned) {
  Set({0, 0}, 1 << 10);        // SUPT: pulse-train mode
  Set({13, 17}, -4000);        // VNWP
  InstallSimMap(0, *a);
  const uint32_t flg0 = EnvSetting.Flg0;
  EnvSetting.Flg0 = flg0 | kFlg0UnitPulse;
  TMonitVelCurForm form(nullptr, 0);
  EnvSetting.Flg0 = flg0;
  EXPECT_TRUE(form.Model().Scales().pulse);
  double lo = 0, hi = 0;
  form.Chart(1).GetRangeY(&lo, &hi);
  EXPECT_EQ(lo, -hi);
  EXPECT_EQ(hi, 88000);  // 800 x 500 / 10 pulse/s x 2.2
  ASSERT_TRUE(Polled({13, 17}, -4000));
  form.Timer1Timer();
  double x = 0, y = 0;
  ASSERT_EQ(form.Chart(1).GetPoint(0, 0, &x, &y), 0);
  EXPECT_EQ(y, -4000);
}

// The three charts printed on one portrait page, one below the other
// within the print margins, checked on the picture of the PDF.
TEST_F(VelCurWindowModbus, PortraitPrintOfThreeCharts) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("vc.pdf"));
  TMonitVelCurForm form(nullptr, 0);
  for (int i = 0; i < 100; ++i) {
    SVelCurSample s;
    s.cur1 = s.cur2 = 500 + (i % 20) * 40;
    s.vel = 100 + i * 3;
    s.dev = 2000 + (i % 10) * 300;
    form.Model().AddSample(s);
  }
  QPrinter& printer = CCustomChart::Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Landscape);
  answer = kIdYes;
  QTest::mouseClick(form.PrintButton(), Qt::LeftButton);
  printer.setOutputFileName(QString());
  ASSERT_EQ(boxes.size(), 1) << "the question before the print";
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape) << "orientation restored";

  QProcess run;
  run.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-aa"), QStringLiteral("no"),
                       QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"), pdf,
                       dir.filePath(QStringLiteral("page"))});
  ASSERT_TRUE(run.waitForFinished(30000));
  const QImage page(dir.filePath(QStringLiteral("page-1.png")));
  ASSERT_FALSE(page.isNull());
  EXPECT_LT(page.width(), page.height()) << "portrait";
  // Each third of the page holds one chart: its series colour.
  const QRgb colours[3] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 128, 0)};
  for (int c = 0; c < 3; ++c) {
    int hits = 0;
    for (int y = page.height() * c / 3; y < page.height() * (c + 1) / 3; ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb p = page.pixel(x, y);
        hits += std::abs(qRed(p) - qRed(colours[c])) < 60 && std::abs(qGreen(p) - qGreen(colours[c])) < 60 &&
                std::abs(qBlue(p) - qBlue(colours[c])) < 60;
      }
    EXPECT_GT(hits, 50) << "chart " << c;
  }

  boxes.clear();
  answer = kIdNo;
  QTest::mouseClick(form.PrintButton(), Qt::LeftButton);
  EXPECT_EQ(boxes.size(), 1);
}

// The page layout itself: the top and left margins of the print settings,
// the charts down to the page's last pixel.
TEST_F(VelCurWindowModbus, PageWithTheSettingsMargins) {
  TMonitVelCurForm form(nullptr, 0);
  for (int i = 0; i < 50; ++i) form.Model().AddSample(SVelCurSample{400, 400, 300, 2000});
  const uint8_t margins[2] = {EnvSetting.Print[0], EnvSetting.Print[1]};
  EnvSetting.Print[0] = 20;  // top, mm
  EnvSetting.Print[1] = 10;  // left, mm
  QImage page(827, 1169, QImage::Format_RGB32);  // A4 at 100 dpi
  page.setDotsPerMeterX(3937);
  page.setDotsPerMeterY(3937);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    form.PaintPage(p, page.rect());
  }
  EnvSetting.Print[0] = margins[0];
  EnvSetting.Print[1] = margins[1];
  const int left = 10 * 100 * 10 / 254, top = 20 * 100 * 10 / 254;
  auto blankRows = [&](int y0, int y1, int x0, int x1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
  };
  EXPECT_TRUE(blankRows(0, top, 0, page.width())) << "nothing above the top margin";
  EXPECT_TRUE(blankRows(0, page.height(), 0, left)) << "nothing left of the left margin";
  EXPECT_FALSE(blankRows(page.height() - 60, page.height(), left, page.width())) << "the last chart reaches the bottom";
}

using VelCurWindowAscii = ValueMonitRig<AsciiSimLinkFixture>;

// Old-protocol model rows 0-2 supply no deviation: two charts, no
// deviation group, three CSV columns.
TEST_F(VelCurWindowAscii, NoDeviationChartOnRows0To2) {
  sim::CSimAsciiAxis& a = AddAxis(0, 2);
  SetCurFullScale(0, 1000);
  SetAxisLead(0, 100);
  SetMaxRpm(0, 3000);
  a.SetVelCur(2048, -4096);
  SetPollStatRcvd(0, 1);
  StartLink();
  host.SetOpen(PollWin::MonitVelCur, 0);
  pollTimer.start();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("old.csv"));
  SaveDialog dlg(path);
  TMonitVelCurForm form(nullptr, 0);
  form.show();
  QApplication::processEvents();
  EXPECT_FALSE(form.Model().Scales().threeCharts);
  EXPECT_FALSE(form.ChartPanel(2)->isVisibleTo(&form));
  EXPECT_FALSE(form.MagGroup(2)->isVisibleTo(&form));
  ASSERT_TRUE(PumpUntil([] { return GetVelCurWord(0) != 0; }, 3000));
  QTest::mouseClick(form.StartButton(), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return form.Model().Samples() >= 2; }, 3000));
  QTest::mouseClick(form.StopButton(), Qt::LeftButton);
  double x = 0, y = 0;
  form.Chart(0).GetPoint(0, 0, &x, &y);
  EXPECT_EQ(y, 500);
  form.Chart(1).GetPoint(0, 0, &x, &y);
  EXPECT_EQ(y, 500);
  EXPECT_EQ(form.Chart(2).GetPointCount(0), 0);
  QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
  const QStringList lines = CsvLines(path);
  ASSERT_GT(lines.size(), 10);
  EXPECT_EQ(lines[9].count(u','), 2);
}

}  // namespace
}  // namespace tavi::test
