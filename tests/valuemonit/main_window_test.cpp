// The value monitors opened from the main window's menu, connected to
// simulated controllers: the gateway monitor whose block the main window
// polls, the analog and velocity/current monitors as child windows, and
// the data-monitor action of the old protocol opening the direct register
// monitor.
#include <gtest/gtest.h>

#include <QAction>
#include <QToolButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>

#include "app/AxisWindows.h"
#include "monitor/ui/DirectForm.h"
#include "monitor/ui/MonitADForm.h"
#include "monitor/ui/MonitDatGwForm.h"
#include "monitor/ui/MonitVelCurForm.h"
#include "tests/valuemonit/MainSession.h"

namespace tavi::test {
namespace {

TEST(ValueMonitMainWindow, ModbusMonitorsFromTheMenu) {
  SimLine line;
  sim::SAxisConfig c;
  c.Station = 1;
  c.TypeCode = 0xAC35;  // a model that works behind a gateway: the scan looks for one
  sim::CSimAxis& ax = line.Bus().AddAxis(c);
  line.Bus().AddGateway(true);
  MainSession s;
  ASSERT_TRUE(s.Connect(line, 1));

  // The gateway monitor: one window in all, its block kept current by the
  // main window's polling.
  QAction* gw = s.w->Act(QStringLiteral("MoniGw"));
  ASSERT_TRUE(WaitFor([&] { return gw->isEnabled(); }, kUpTo));
  gw->trigger();
  auto* gwForm = s.WaitWindow<TMonitDatGwForm>();
  ASSERT_NE(gwForm, nullptr);
  EXPECT_EQ(MonitDatGwForm.data(), gwForm);
  gw->trigger();
  EXPECT_EQ(s.w->findChildren<TMonitDatGwForm*>().size(), 1);
  QTest::mouseClick(gwForm->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return gwForm->Model().CellText(0) == QStringLiteral("0.150"); }, kUpTo));
  ax.SetItemLong(13, 9, 0, 250);  // the axis draws more
  EXPECT_TRUE(WaitFor([&] { return gwForm->Model().CellText(0) == QStringLiteral("0.400"); }, kUpTo));
  FrameOf(gwForm)->close();
  EXPECT_TRUE(WaitFor([] { return MonitDatGwForm.isNull(); }, 2000));

  // The analog monitor shows the axis's values.
  s.w->Act(QStringLiteral("MoniAnalog"))->trigger();
  auto* ad = s.WaitWindow<TMonitADForm>();
  ASSERT_NE(ad, nullptr);
  EXPECT_TRUE(WaitFor([&] { return ad->Panel(kAdCtlVolt)->text() == QStringLiteral("   24.1"); }, kUpTo));

  // The velocity/current monitor of the one axis, entered per axis.
  s.w->Act(QStringLiteral("MoniVelCur"))->trigger();
  auto* vc = s.WaitWindow<TMonitVelCurForm>();
  ASSERT_NE(vc, nullptr);
  EXPECT_EQ(vc->Axis(), 0);
  EXPECT_TRUE(AxisWins().IsOpen(AxisWinKind::MonitVelCur, 0));
  EXPECT_EQ(MonitVelCurForm[0].data(), vc);
}

TEST(ValueMonitMainWindow, OldProtocolDataMonitorIsTheDirectMonitor) {
  SimLine line;
  sim::SAsciiAxisConfig c;
  c.Station = 1;
  sim::CSimAsciiAxis& ax = line.Ascii().AddAxis(c);
  ax.SetMem(0x0700, 0x1234);
  MainSession s;
  ASSERT_TRUE(s.Connect(line, 1, true));
  QAction* dat = s.w->Act(QStringLiteral("MoniDat"));
  ASSERT_TRUE(WaitFor([&] { return dat->isEnabled(); }, kUpTo));
  QString shown;
  bool wasDirect = false;
  OnNextModal([&](QDialog* d) {
    auto* f = qobject_cast<TDirectForm*>(d);
    wasDirect = f != nullptr;
    if (!f) {
      d->reject();
      return;
    }
    f->AxisBox()->setCurrentIndex(0);
    QTest::keyClicks(f->AddrEdit(), QStringLiteral("700"));
    QTest::keyClick(f->AddrEdit(), Qt::Key_Return);
    WaitFor([&] { return f->DataPanel()->text() == QStringLiteral("00001234"); }, kUpTo);
    shown = f->DataPanel()->text();
    f->close();
  });
  dat->trigger();
  EXPECT_TRUE(wasDirect);
  EXPECT_EQ(shown, QStringLiteral("00001234"));
  EXPECT_TRUE(DirectForm.isNull());
}

}  // namespace
}  // namespace tavi::test
