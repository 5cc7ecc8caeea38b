// A user who changes the line's rate with old controllers on it. The line
// judges every byte by the rate it was written at: the controllers hear
// only what is sent at their own rate, a break brings them back to 9,600
// bps and the ENQ frame takes each to the rate it was told. So a scan that
// left a controller at another rate than the port's loses it on the next.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include <memory>
#include <vector>

#include "app/MainForm.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "link/CommUnit.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/scan/ScanLine.h"

namespace tavi {
namespace rate_change_test {
namespace {

// The program's first scan tries the new user's 230,400 bps and finds no
// register controller there; the old controllers answer on the old protocol
// at 9,600 bps and are taken to 115,200 bps, the most it can do. The user
// then chooses 38,400 bps in the settings dialog, answers Yes to the
// reconnection, and connects twice more: every scan finds both
// controllers, each controller runs at the port's rate, and the status bar
// shows that rate.
TEST(RateChangeUser, OldControllersAreFoundAtEachRateTheUserChooses) {
  test::TempHome home;
  home.boxes.answer = kIdYes;  // the reconnection after the settings
  // A new user's settings: the port device alone.
  home.WriteSettings(QStringLiteral("PortDev:/dev/ttyS0\r\n"));
  test::ResetForScan();
  CommUnit().SetCnctChk(0);
  test::SimLine line;
  std::vector<sim::CSimAsciiAxis*> ctl;
  for (int station = 1; station <= 2; ++station) {
    sim::SAsciiAxisConfig c;
    c.Station = station;
    ctl.push_back(&line.Ascii().AddAxis(c));
  }
  line.Start(false, test::SimLine::kAscii);
  test::ScanEndCounter scans;
  const auto now = [&scans] { return test::ScanMark{0, scans.scansEnded}; };
  std::unique_ptr<TMainForm> w = test::StartProgramAsEntry();
  struct End {
    std::unique_ptr<TMainForm>& w;
    ~End() { test::EndMainWindow(w); }
  } end{w};
  const auto nodes = [&w] { return test::AxisTreeNodes(*w); };
  const auto rateShown = [&w] {
    auto* l = w->findChild<QLabel*>(QStringLiteral("StatusPanel2"));
    return l ? l->text() : QString();
  };
  // Both controllers found by the scan begun after mark, at the port's rate.
  const auto foundAt = [&](test::ScanMark mark, int bps) -> ::testing::AssertionResult {
    if (auto r = test::WaitScanFound(*w, now, mark, 2, nodes, 60000, &line.late, false); !r) return r;
    if (CommUnit().Rate() != bps) return ::testing::AssertionFailure() << "the port runs at " << CommUnit().Rate();
    for (size_t i = 0; i < ctl.size(); ++i)
      if (ctl[i]->Rate() != bps)
        return ::testing::AssertionFailure() << "axis " << i << " was left at " << ctl[i]->Rate() << " bps";
    if (!rateShown().contains(QString::number(bps)))
      return ::testing::AssertionFailure() << "the status bar shows " << rateShown().toStdString();
    return ::testing::AssertionSuccess();
  };

  ASSERT_TRUE(foundAt({}, 115200));
  bool triedNewRate = false;
  for (const test::LineEvent& e : line.Events())
    triedNewRate = triedNewRate || (e.kind == test::LineEvent::Write && e.rate == 230400);
  EXPECT_TRUE(triedNewRate) << "the first scan did not try the settings' 230,400 bps";

  // The settings dialog: 38,400 typed into the rate's list, Enter, and Yes
  // to the reconnection, which runs before the dialog has gone.
  QString chosen;
  test::OnNextModal([&chosen](QDialog* d) {
    auto* baud = d->findChild<QComboBox*>(QStringLiteral("cbBaud"));
    if (!baud) {
      d->reject();
      return;
    }
    baud->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(test::KeyTarget(), QStringLiteral("38400"));
    chosen = baud->currentText();
    QTest::keyClick(test::KeyTarget(), Qt::Key_Return);
  });
  const test::ScanMark beforeSettings = now();
  w->Act(QStringLiteral("SettingAppl"))->trigger();
  ASSERT_EQ(chosen, QStringLiteral("38400"));
  ASSERT_TRUE(home.boxes.Shown(MsgText(274))) << home.boxes.Texts();
  ASSERT_TRUE(foundAt(beforeSettings, 38400));

  auto* connect = w->findChild<QAbstractButton*>(QStringLiteral("tbConnect"));
  ASSERT_NE(connect, nullptr);
  for (int again = 1; again <= 2; ++again) {
    const test::ScanMark mark = now();
    connect->click();
    ASSERT_TRUE(foundAt(mark, 38400)) << "connection " << again << " after the rate change";
  }
}

}  // namespace
}  // namespace rate_change_test
}  // namespace tavi
