// The status monitor, the output test and the field-bus monitor through the
// main window, against simulated controllers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "app/PollTimers.h"
#include "common/MsgText.h"
#include "data/PioSig.h"
#include "data/RegMap.h"
#include "link/CommThread.h"
#include "monitor/ui/MonitAxisForm.h"
#include "monitor/ui/MonitFBForm.h"
#include "monitor/ui/MonitHooks.h"
#include "monitor/ui/MonitWidgets.h"
#include "monitor/ui/TestDOForm.h"
#include "tests/monitor/MonitRig.h"

namespace tavi {
namespace {

using test::WaitFor;

class MonitWindows : public ::testing::Test, public test::MonitSession {
 protected:
  void TearDown() override { Close(); }
  TMonitAxisForm* OpenMonit() {
    w->Act(QStringLiteral("MoniStat"))->trigger();
    TMonitAxisForm* f = nullptr;
    WaitFor([&] { return (f = w->findChild<TMonitAxisForm*>()) != nullptr; }, 3000);
    return f;
  }
  static QString Text(TMonitAxisForm* f, StCell c) { return f->Cell(c)->text(); }
  static QColor Bg(QLabel* l) { return l->palette().color(QPalette::Window); }
  static QColor Fg(QLabel* l) { return l->palette().color(QPalette::WindowText); }
  static QString GridText(QTableWidget* g, int r, int c) {
    const QTableWidgetItem* it = g->item(r, c);
    return it ? it->text() : QString();
  }
};

TEST_F(MonitWindows, ModbusAxisPanelsFollowTheController) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectModbus(line);
  ASSERT_TRUE(connected);
  TMonitAxisForm* f = OpenMonit();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->windowTitle().startsWith(MsgText(56)));
  EXPECT_TRUE(IsAxisMonitOpen(0));

  // The position and the speed follow a move.
  ctl.Move(10000, 5000);  // to 100.00 mm at 50.00 mm/s
  EXPECT_TRUE(WaitFor([&] { return Text(f, StCell::Vnow) == QStringLiteral("50.00"); }, 3000));
  EXPECT_TRUE(WaitFor([&] {
    const double p = Text(f, StCell::Pnow).toDouble();
    return p > 0.5 && p < 99.5;
  }, 3000));
  EXPECT_TRUE(WaitFor([&] { return Text(f, StCell::Pnow) == QStringLiteral("100.00"); }, 5000));
  EXPECT_TRUE(WaitFor([&] { return Text(f, StCell::Vnow) == QStringLiteral("0.00"); }, 3000));

  // Alarm colours.
  struct Case {
    int code;
    QColor bg, fg;
  } cases[] = {{127, QColor(255, 255, 0), Qt::black}, {128, QColor(255, 0, 0), Qt::white}, {0, Qt::white, Qt::black}};
  for (const Case& c : cases) {
    ctl.SetAlarm(c.code);
    QLabel* a = f->Cell(StCell::Alarm);
    EXPECT_TRUE(WaitFor([&] { return a->text() == QString::asprintf("%03X", c.code); }, 3000)) << c.code;
    EXPECT_EQ(Bg(a), c.bg) << c.code;
    EXPECT_EQ(Fg(a), c.fg) << c.code;
  }

  // Emergency stop over a motor-voltage drop.
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Dsse, 0xC000, 0);
  QLabel* emg = f->Cell(StCell::Emg);
  EXPECT_TRUE(WaitFor([&] { return emg->isVisible() && emg->text() == MsgText(546); }, 3000));
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Dsse, 0, 0xC000);
  EXPECT_TRUE(WaitFor([&] { return !emg->isVisible(); }, 3000));

  // Status bit 18 switches the port names (port 0 names functions 1 and 13).
  QTableWidget* pin = f->Grid(kGridIn);
  const QString v0 = QString::fromUtf16(PioInSigTbl[1].Mnem), v1 = QString::fromUtf16(PioInSigTbl[13].Mnem);
  EXPECT_EQ(GridText(pin, 1, 1), v0);
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Stat, 1u << 18, 0);
  EXPECT_TRUE(WaitFor([&] { return GridText(pin, 1, 1) == v1; }, 3000));
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Stat, 0, 1u << 18);
  EXPECT_TRUE(WaitFor([&] { return GridText(pin, 1, 1) == v0; }, 3000));
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Dipm, 1u << 2, 0);
  EXPECT_TRUE(WaitFor([&] { return GridText(pin, 3, 2) == MsgText(228); }, 3000));
}

// ASOF: the RUN lamp alternates white and aqua, each held at least 500 ms.
TEST_F(MonitWindows, RunLampBlinksNoFasterThanHalfASecond) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectModbus(line);
  ASSERT_TRUE(connected);
  TMonitAxisForm* f = OpenMonit();
  ASSERT_NE(f, nullptr);
  QLabel* run = f->Cell(StCell::Run);
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Stat, 1u << 17, 0);
  ASSERT_TRUE(WaitFor([&] { return Fg(run) == QColor(255, 0, 0); }, 3000));
  QElapsedTimer clock;
  clock.start();
  QColor last = Bg(run);
  std::vector<qint64> changes;
  // Three changes, looked at as the event loop runs them: each comes 500 ms
  // after the one before, so ten of those are plenty on a busy machine.
  WaitFor(
      [&] {
        if (Bg(run) != last) {
          last = Bg(run);
          changes.push_back(clock.elapsed());
        }
        return changes.size() >= 3;
      },
      10 * 500);
  std::string seen;
  for (qint64 at : changes) seen += " " + std::to_string(at) + " ms";
  ASSERT_GE(changes.size(), 3u) << "the lamp changed at" << seen;
  // Each state is held 500 ms by the window's clock; what is seen here
  // also carries the event loop's lateness on a busy machine.
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_GE(changes[i] - changes[i - 1], 350) << i << ":" << seen;
  ctl.SetLiveBits(sim::CSimAxis::LiveItem::Stat, 0, 1u << 17);
  EXPECT_TRUE(WaitFor([&] { return Fg(run) == QColor(Qt::black); }, 3000));
}

TEST_F(MonitWindows, PanelButtonsLayTheWindowOutAndTheChoiceIsSaved) {
  test::SimLine line;
  ConnectModbus(line);
  ASSERT_TRUE(connected);
  TMonitAxisForm* f = OpenMonit();
  ASSERT_NE(f, nullptr);
  const QSize full = f->size();
  QToolButton* pin = f->PanelButton(kPnlPin);
  ASSERT_TRUE(pin->isChecked());
  EXPECT_TRUE(f->Panel(kPnlPin)->isVisible());
  pin->click();
  EXPECT_FALSE(f->Panel(kPnlPin)->isVisible());
  EXPECT_EQ(EnvSetting.MntAxis & 0x7F, 0x77);
  f->PanelButton(kPnlPout)->click();
  f->PanelButton(kPnlSipm)->click();
  EXPECT_LT(f->height(), full.height());  // no second row left
  f->PanelButton(kPnlNetwork)->click();
  EXPECT_LT(f->width(), full.width());
  f->PanelButton(kPnlPout)->click();
  EXPECT_TRUE(f->Panel(kPnlPout)->isVisible());
  EXPECT_EQ(EnvSetting.MntAxis & 0x7F, 0x17);
  w->close();
  w.reset();
  EXPECT_TRUE(home.ReadSettings().contains(QStringLiteral("MntAxis:FFFFFF97"))) << home.ReadSettings().toStdString();
}

// The output test: warning box, all outputs off at opening, the ticked
// pattern, and the end when the controller is switched to AUTO.
TEST_F(MonitWindows, OutputTestForcesOutputsUntilTheControllerLeavesManu) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectModbus(line);
  ASSERT_TRUE(connected);
  TMonitAxisForm* f = OpenMonit();
  ASSERT_NE(f, nullptr);
  QToolButton* testDo = f->findChild<QToolButton*>(QStringLiteral("TestDO"));
  ASSERT_TRUE(WaitFor([&] { return testDo->isVisible() && testDo->isEnabled(); }, 3000));
  home.boxes.answer = kIdYes;
  using Cmds = std::vector<std::pair<uint16_t, uint16_t>>;
  bool ran = false;
  test::OnNextModal([&](QDialog* d) {
    auto* dlg = qobject_cast<TTestDOForm*>(d);
    ASSERT_NE(dlg, nullptr);
    ran = true;
    EXPECT_TRUE(WaitFor([&] { return ctl.TestDoCommands() == Cmds{{2, 0}}; }, 2000));
    EXPECT_EQ(dlg->QntOut(), 16);
    dlg->OutBox(0)->click();
    dlg->OutBox(3)->click();
    EXPECT_TRUE(WaitFor([&] { return ctl.TestDoCommands().back() == std::make_pair<uint16_t, uint16_t>(2, 9); }, 2000));
    EXPECT_TRUE(WaitFor([&] { return Text(f, StCell::Pnow).size() > 0 && f->Grid(kGridOut)->item(4, 2)->text() == MsgText(228); }, 3000));
    dlg->OutBox(0)->click();
    EXPECT_TRUE(WaitFor([&] { return ctl.TestDoCommands().back() == std::make_pair<uint16_t, uint16_t>(2, 8); }, 2000));
    ctl.SetManu(false);
    // The program sees AUTO in a status poll and ends the test itself; one
    // that has not within two polls' time and reply time-outs fails here,
    // its window closed as a user would.
    QTimer::singleShot(2 * (kPollSlowMs + SCommTimes{}.Modbus), [open = QPointer<QDialog>(d)] {
      if (!open) return;
      ADD_FAILURE() << "the output test is still open, though the controller left MANU";
      open->reject();
    });
  });
  f->TestDOClick();
  EXPECT_TRUE(ran);
  const auto warn = std::find_if(home.boxes.boxes.begin(), home.boxes.boxes.end(),
                                 [](const MsgBoxRequest& b) { return b.text.startsWith(QStringLiteral("DO出力ﾃｽﾄ画面を開くと")); });
  ASSERT_NE(warn, home.boxes.boxes.end());
  EXPECT_EQ(warn->caption, MsgText(936) + QStringLiteral("[軸No.0]"));
  EXPECT_EQ(warn->flags, unsigned(kMbYesNo | kMbIconWarning | kMbDefButton2 | kMbTopMost));
  EXPECT_TRUE(home.boxes.Shown(QStringLiteral("ｺﾝﾄﾛｰﾗがAUTOﾓｰﾄﾞに切り替えられました。")));
  EXPECT_TRUE(WaitFor([&] { return ctl.TestDoCommands().back() == std::make_pair<uint16_t, uint16_t>(0, 0); }, 2000));
  EXPECT_EQ(ctl.TestDoPattern(), -1);
  EXPECT_TRUE(TestDOForm.isNull());
  EXPECT_TRUE(WaitFor([&] { return !testDo->isEnabled(); }, 2000));  // AUTO: blocked
}

// The axis drops while the warning box is open: the box ends as "No" and
// the window closes on the next tick; nothing is forced.
TEST_F(MonitWindows, AxisLostWhileTheWarningIsOpen) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectModbus(line);
  ASSERT_TRUE(connected);
  QPointer<TMonitAxisForm> f = OpenMonit();
  ASSERT_FALSE(f.isNull());
  SetMsgBoxHook({});  // a real box this time
  QPointer<QMessageBox> box;
  QTimer drop;
  QObject::connect(&drop, &QTimer::timeout, [&] {
    if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      drop.stop();
      box = b;
      SetAxisCnct(0, 0);  // the link gave the axis up
    }
  });
  drop.start(20);
  f->TestDOClick();
  EXPECT_TRUE(box.isNull() || !box->isVisible());  // ended as "No"
  EXPECT_TRUE(TestDOForm.isNull());
  EXPECT_TRUE(WaitFor([&] { return f.isNull(); }, 2000));
  EXPECT_TRUE(ctl.TestDoCommands().empty());
  EXPECT_FALSE(IsAxisMonitOpen(0));
}

TEST_F(MonitWindows, FieldBusMonitorFromTheStatusMonitor) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectModbus(line, [](sim::CSimAxis& c) {
    c.SetReg(0xC000 + 3, 0);  // positioning band 0.00: below its range
  });
  ASSERT_TRUE(connected);
  TMonitAxisForm* f = OpenMonit();
  ASSERT_NE(f, nullptr);
  QToolButton* fb = f->findChild<QToolButton*>(QStringLiteral("btnMonitFb"));
  ASSERT_TRUE(fb->isVisibleTo(f));
  fb->click();
  TMonitFBForm* m = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (m = w->findChild<TMonitFBForm*>()) != nullptr; }, 3000));
  EXPECT_EQ(m->LoadError(), 0);
  QTableWidget* in = m->InputGrid();
  EXPECT_EQ(GridText(in, 1, 0), MsgText(1571));
  EXPECT_EQ(GridText(in, 1, 2), QStringLiteral("-0.15～299.85"));  // soft limits -0.30..300.00
  EXPECT_TRUE(WaitFor([&] { return GridText(in, 1, 1) == QStringLiteral("150.00"); }, 3000));
  EXPECT_EQ(GridText(in, 2, 1), QStringLiteral("0.00"));
  EXPECT_TRUE(in->item(2, 1)->data(CMonitGridDelegate::kRoleRed).toBool());
  EXPECT_FALSE(in->item(1, 1)->data(CMonitGridDelegate::kRoleRed).toBool());
  // The controller's position reaches the PLC's words.
  ctl.Move(2500, 100000);
  EXPECT_TRUE(WaitFor([&] { return GridText(m->OutputGrid(), 1, 1) == QStringLiteral("25.00"); }, 3000));
  // A second click shows the same window.
  fb->click();
  EXPECT_EQ(w->findChildren<TMonitFBForm*>().size(), 1);
}

// A model without a description, or a mode outside it: the error box and
// the window closes.
TEST_F(MonitWindows, FieldBusMonitorRefusesUnknownModes) {
  struct Case {
    uint16_t type;
    uint32_t fmod;
    int msg;
  } cases[] = {{0xAA00, 2, 2121}, {0xAC00, 7, 2122}};
  ASSERT_TRUE(MsgTextAbs(2121).startsWith(QStringLiteral("対象のｺﾝﾄﾛｰﾗは")));
  for (const Case& c : cases) {
    test::SimLine line;
    sim::SAxisConfig cfg;
    cfg.TypeCode = c.type;
    cfg.FieldBus = true;
    sim::CSimAxis& ctl = line.Bus().AddAxis(cfg);
    ctl.SetItemLong(mi::FMOD.Area, mi::FMOD.Item, 0, c.fmod);
    line.Start();
    Open(QStringLiteral("00000001"));
    ASSERT_TRUE(WaitConnected(1));
    home.boxes.boxes.clear();
    MonitHooks().showMonitFb(0);
    EXPECT_TRUE(WaitFor([&] { return home.boxes.Shown(MsgTextAbs(c.msg)); }, 3000)) << c.msg;
    EXPECT_TRUE(WaitFor([&] { return w->findChild<TMonitFBForm*>() == nullptr; }, 3000));
    w->close();
    w.reset();
  }
}

// After the box of a field-bus network alarm, outside MANU, the main window
// opens the field-bus monitor.
TEST_F(MonitWindows, FieldBusAlarmOpensTheMonitor) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectModbus(line);
  ASSERT_TRUE(connected);
  ctl.SetManu(false);
  ctl.SetAlarm(0x0A3);
  EXPECT_TRUE(WaitFor([&] { return w->findChild<TMonitFBForm*>() != nullptr; }, 5000));
}

TEST_F(MonitWindows, OldProtocolAxisPositionAndSpeedFollow) {
  test::SimLine line;
  sim::SAsciiAxisConfig c;
  c.Station = 1;
  sim::CSimAsciiAxis& ctl = line.Ascii().AddAxis(c);
  line.Start(false, test::SimLine::kAscii);
  Open(QStringLiteral("00000000"));
  ASSERT_TRUE(WaitConnected(1, false, 20000));
  TMonitAxisForm* f = OpenMonit();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->PanelButton(kPnlNetwork)->isVisible());
  EXPECT_FALSE(f->findChild<QToolButton*>(QStringLiteral("TestDO"))->isVisible());
  ASSERT_TRUE(WaitFor([&] { return !Text(f, StCell::Pnow).isEmpty(); }, 5000));
  const QString before = Text(f, StCell::Pnow);
  ctl.Move(8000, 300);  // 2 s
  EXPECT_TRUE(WaitFor([&] { return Text(f, StCell::Vnow).toInt() > 0; }, 5000));
  EXPECT_TRUE(WaitFor([&] { return Text(f, StCell::Pnow) != before; }, 5000));
  EXPECT_TRUE(WaitFor([&] { return Text(f, StCell::Vnow) == QStringLiteral("0"); }, 15000));
}

}  // namespace
}  // namespace tavi
