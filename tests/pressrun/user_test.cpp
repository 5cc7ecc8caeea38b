// The press run window as a new user meets it: the program started as its
// entry starts it, a settings file that names only the port device, the
// simulator program with the options a user gives it, the main window's
// menu and every question answered as a user does, on a 1280 x 800 screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "app/SrvBufHooks.h"
#include "axis/SelectForm.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "press/monitor/MonitSrvPrs.h"
#include "press/run/SrvPrssCtrlForm.h"
#include "record/ui/MonitSrvBuf.h"
#include "record/ui/SetFileSavForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/FrameClose.h"
#include "tests/app/SimLate.h"
#include "tests/app/SimProgram.h"
#include "tests/scan/ScanLine.h"
#include "tests/support/InSight.h"

namespace tavi {
namespace {

using Stp = CSrvPrssMove::EStep;

using test::WaitFor;

constexpr int kMsgJdgTotal = 1264, kMsgJdgOk = 1265, kMsgJdgNg = 1266;
constexpr int kMsgAskInvalidate = 1282, kMsgAskPairServoOff = 1281, kMsgInvalidateFailed = 1283;
constexpr int kMsgAskEnblOff = 1892;

class NewUserPress : public ::testing::Test {
 protected:
  // The simulator program with args and the program connected to it as
  // scripts/run.sh starts them, maximised on its screen after the scan.
  void Start(const QStringList& args, int axes) {
    ASSERT_TRUE(sim.Start(args)) << "the simulator did not start";
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    CommUnit().SetLine(nullptr);  // the real serial line
    home.WriteSettings(QStringLiteral("PortDev:%1\r\n").arg(sim.link));
    home.boxes.answer = kIdNo;  // no question of the connection goes on by itself
    // As the program's entry does.
    InstallLink();
    InstallScanHooks();
    InstallSrvBufHooks();
    // The dialogs a user meets on the way, answered as a user does.
    QObject::connect(&modal, &QTimer::timeout, [this] {
      QWidget* m = QApplication::activeModalWidget();
      if (auto* d = qobject_cast<TSlctModeManuForm*>(m)) {
        ++manuAnswers;
        d->accept();
      } else if (auto* d = qobject_cast<TLowSpeedWarnForm*>(m)) {
        ++lowSpeedWarnings;
        d->btnYes->click();
      } else if (qobject_cast<TSelectForm*>(m) && chooseRow >= 0) {
        ++axisChoices;
        // The axis choice: the row-th offered axis, then OK.
        m->findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(chooseRow);
        m->findChild<QPushButton*>(QStringLiteral("bSelectOne"))->click();
        m->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
      } else if (auto* d = qobject_cast<TSetFileSav_MonitSrvBufForm*>(m)) {
        // Both formats.
        d->chkSlct_bsmks->setChecked(true);
        d->chkSlct_csv->setChecked(true);
        d->btnOK->click();
      }
    });
    modal.start(5);
    w = std::make_unique<TMainForm>(MainFormOptions{});
    InstallSrvBufWindows(*w);
    w->show();
    ASSERT_TRUE(test::WaitScanFound(
        *w, [this] { return test::ScanMark{manuAnswers, scans.scansEnded}; }, {}, axes,
        [this] { return test::AxisTreeNodes(*w); }, 30000, &sim.late));
    EXPECT_EQ(ConnectedAxes(), axes);
    ASSERT_TRUE(WaitFor([&] { return IsModeTeach(0) != 0; }, 10000));
    // The connection asks whether to switch the controllers' enable
    // function off; the user keeps it.
    EXPECT_TRUE(WaitFor([&] { return Shown(MsgTextAbs(kMsgAskEnblOff)); }, 10000));
    home.boxes.boxes.clear();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      w->setGeometry(w->screen()->availableGeometry());
  }
  void TearDown() override {
    modal.stop();
    SetFileDlgRunner({});
    if (w) {
      for (QMdiSubWindow* s : w->MdiArea()->subWindowList()) delete s;
      w->close();
    }
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static int ConnectedAxes() {
    int n = 0;
    for (int a = 0; a < kQntAxis; ++a) n += IsAxisCnct(a) != 0;
    return n;
  }
  // ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑ > 運転/ﾓﾆﾀ, the row-th offered axis (when asked), OK;
  // without a window, noWindow tells where things stood.
  TSrvPrssCtrlForm* OpenRunWindow(int row) {
    chooseRow = row;
    QAction* act = w->Act(QStringLiteral("PrgMonit"));
    // The menu follows the connected axes at the main window's next idle
    // update: the bound is a backstop, a met wait returns at once.
    const int choicesBefore = axisChoices;
    if (!WaitFor([&] { return act->isVisible() && act->isEnabled(); }, 30000)) {
      noWindow = "the menu item never came: " + Standing(act, choicesBefore);
      return nullptr;
    }
    // The window opens inside the action (the axis choice is modal).
    act->trigger();
    if (!RunWindow()) noWindow = "the menu opened no window: " + Standing(act, choicesBefore);
    return RunWindow();
  }
  // Where the opening stood: the menu item, the axis choice, the axes, the
  // boxes shown and what the simulator last took in and answered.
  std::string Standing(QAction* act, int choicesBefore) const {
    std::ostringstream s;
    s << "the item " << (act->isVisible() ? "shown" : "hidden") << " and " << (act->isEnabled() ? "enabled" : "disabled")
      << "; the axis choice asked " << axisChoices - choicesBefore << " times; axes connected:";
    for (int a = 0; a < kQntAxis; ++a)
      if (IsAxisCnct(a)) s << ' ' << a;
    s << ", held by a job: mask " << AxisBusyMask.load() << "; boxes: " << home.boxes.Texts() << "; "
      << test::SimLastText(sim.late);
    return s.str();
  }
  TSrvPrssCtrlForm* RunWindow() const {
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
      if (auto* f = dynamic_cast<TSrvPrssCtrlForm*>(s->widget())) return f;
    return nullptr;
  }
  // Connect pressed once more, as a user connects again: the main window,
  // maximised since the first scan, builds its axis tree anew at a fifth
  // of its width, wider than the first tree, built before the window was
  // maximised.
  void Reconnect(int axes) {
    auto* connect = w->findChild<QAbstractButton*>(QStringLiteral("tbConnect"));
    ASSERT_NE(connect, nullptr);
    ASSERT_TRUE(WaitFor([&] { return connect->isEnabled() && !QApplication::activeModalWidget(); }, 10000));
    test::ScanMark mark{manuAnswers, scans.scansEnded, TimeGetUs()};
    connect->click();
    ASSERT_TRUE(test::WaitScanFound(
        *w, [this] { return test::ScanMark{manuAnswers, scans.scansEnded}; }, mark, axes,
        [this] { return test::AxisTreeNodes(*w); }, 30000, &sim.late));
  }
  bool Shown(const QString& text) const { return home.boxes.Shown(text); }
  // Where the press run of window f stands: its program step, the axis's
  // connection, servo, home and position as the status polls bring them,
  // and the judgement shown.
  static std::string MoveState(const QPointer<TSrvPrssCtrlForm>& f) {
    if (!f) return "the window closed";
    const int a = f->Axis();
    std::ostringstream s;
    s << "step " << int(f->Move().Step()) << (IsAxisCnct(a) ? ", connected" : ", lost")
      << (IsServoOn(a) ? ", servo on" : ", servo off") << (IsHomeCmplt(a) ? ", home" : ", no home") << ", position "
      << MapItemLong(a, mi::PNOW) << ", judgement \"" << f->Panel("pnlJdgMove")->text().toStdString() << '"';
    return s.str();
  }
  // Waits until done() while the press run of window f moves on
  // (MoveState changes); false once it stood still longer than twice the
  // link's longest wait (a request's tries, after which the axis is lost).
  static bool WaitWhileMoving(TSrvPrssCtrlForm* f, const std::function<bool()>& done) {
    test::StillWatch watch(2 * test::kLinkTries * SCommTimes{}.Modbus);
    const QPointer<TSrvPrssCtrlForm> p(f);
    bool met = false;
    test::PumpUntil([&] { return (met = done()) || watch.Still(MoveState(p), -1); }, INT32_MAX);
    return met;
  }
  std::string Where(TSrvPrssCtrlForm* f) const {
    return MoveState(f) + "; boxes: " + home.boxes.Texts() + "; " + test::SimLastText(sim.late);
  }
  // Waits until done() while the recording moves on (the engine's records
  // or its state change); false once it stood still longer than twice the
  // engine's longest wait (each of its wait states ends at its stall limit
  // of 30 s), which its own deadlines never let it do.
  static bool WaitWhileRecording(const CPrssMonitCore& core, const std::function<bool()>& done) {
    test::StillWatch watch(60000);
    bool met = false;
    test::PumpUntil(
        [&] {
          return (met = done()) ||
                 watch.Still(std::to_string(core.GetRecordsStored()) + (core.IsDoneErr() ? " err" : ""),
                             int(core.GetState()));
        },
        INT32_MAX);
    return met;
  }
  void Shot(const QString& name) const { test::ShotOfScreen(w.get(), name); }

  test::SimProgram sim;
  test::TempHome home;
  std::unique_ptr<TMainForm> w;
  QTimer modal;
  test::ScanEndCounter scans;
  int manuAnswers = 0;
  int chooseRow = -1;
  int axisChoices = 0;
  std::string noWindow;  // why OpenRunWindow opened none
  int lowSpeedWarnings = 0;
};

// A two-axis press board has no press monitor: its run window opens through
// the menu without the monitor panel, runs a program to its judgement, and
// the board's load cell is invalidated after both servos are switched off
// on the user's answer.
TEST_F(NewUserPress, TwoAxisBoardRunsAProgramToItsJudgement) {
  Start({QStringLiteral("--axes"), QStringLiteral("2"), QStringLiteral("--press"), QStringLiteral("--type"),
         QStringLiteral("AA06")},
        2);
  TSrvPrssCtrlForm* f = OpenRunWindow(0);
  ASSERT_NE(f, nullptr) << noWindow;
  EXPECT_EQ(f->Axis(), 0);
  EXPECT_EQ(lowSpeedWarnings, 0) << "nothing is recorded, so nothing is warned of";
  EXPECT_EQ(f->Monit(), nullptr);
  EXPECT_FALSE(f->MonitPanel()->isVisible());
  EXPECT_TRUE(home.boxes.boxes.empty()) << home.boxes.Texts();

  // Servo on, home, program 0 started with ▶.
  f->Btn("sbServoP")->click();
  ASSERT_TRUE(WaitWhileMoving(f, [&] { return IsServoOn(0) != 0; })) << Where(f);
  f->Btn("sbHomeP")->click();
  ASSERT_TRUE(WaitWhileMoving(f, [&] { return IsHomeCmplt(0) != 0 && f->Btn("sbPlay")->isEnabled(); })) << Where(f);
  QLabel* total = f->Panel("pnlJdgMove");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->text(), MsgText(kMsgJdgTotal));
  f->PrgCombo()->setCurrentIndex(0);
  f->Btn("sbPlay")->click();
  ASSERT_TRUE(WaitWhileMoving(f, [&] { return total->text() != MsgText(kMsgJdgTotal); }))
      << "no judgement: " << Where(f);
  EXPECT_TRUE(total->text() == MsgText(kMsgJdgOk) || total->text() == MsgText(kMsgJdgNg));
  EXPECT_TRUE(test::WhollyInSight(total)) << "the judgement is in sight";

  // The window closed with its frame's X once the program has ended, then
  // 設定 > ｺﾝﾄﾛｰﾗ設定 > ﾛｰﾄﾞｾﾙ無効化 on the same axis: the board's servos are
  // on, so the user is asked to switch both off; Yes does, and the load
  // cell goes.
  // (The window refuses a close while its run step still waits for the
  // status that ends it, a moment after the buttons are free again.)
  ASSERT_TRUE(WaitWhileMoving(f, [&] { return f->Move().Step() == Stp::kIdle && !IsPcMotionActive(0); })) << Where(f);
  ASSERT_TRUE(test::ClickFrameClose(w->MdiArea()->subWindowList().front()));
  ASSERT_TRUE(WaitFor([&] { return w->MdiArea()->subWindowList().isEmpty(); }, 5000));
  home.boxes.boxes.clear();
  home.boxes.answer = kIdYes;
  chooseRow = 0;
  QAction* invalidate = w->Act(QStringLiteral("InvldLC"));
  ASSERT_TRUE(WaitFor([&] { return invalidate->isVisible() && invalidate->isEnabled(); }, 5000));
  invalidate->trigger();
  EXPECT_TRUE(Shown(MsgText(kMsgAskInvalidate).left(10)));
  EXPECT_TRUE(Shown(FormatMsg(MsgText(kMsgAskPairServoOff), {0, 1, 0, 1}))) << "the pair question";
  EXPECT_FALSE(Shown(MsgText(kMsgInvalidateFailed))) << "the load cell was invalidated";
  EXPECT_TRUE(WaitFor([] { return IsAxisCnct(0) && IsAxisCnct(1) && !IsServoOn(0) && !IsServoOn(1); }, 10000));
}

// A board that reports four recorder channels but has no press channel
// items: the menu tells why and opens nothing, without warning first about
// a recording that will not be.
TEST_F(NewUserPress, BoardWithoutPressChannelsIsToldWhy) {
  Start({QStringLiteral("--axes"), QStringLiteral("2"), QStringLiteral("--press"), QStringLiteral("--type"),
         QStringLiteral("AA06"), QStringLiteral("--channels"), QStringLiteral("4")},
        2);
  EXPECT_EQ(OpenRunWindow(1), nullptr);
  EXPECT_EQ(lowSpeedWarnings, 0);
  ASSERT_EQ(home.boxes.boxes.size(), 1u) << home.boxes.Texts();
  EXPECT_EQ(home.boxes.boxes.front().text, MsgTextErr(327));
  EXPECT_TRUE(w->MdiArea()->subWindowList().isEmpty()) << "no empty frame";
}


// The press monitor's save: both formats chosen, the save dialog offers the
// press monitor data with each pattern once.
TEST_F(NewUserPress, SaveDialogNamesEachPatternOnce) {
  Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--press")}, 1);
  TSrvPrssCtrlForm* f = OpenRunWindow(0);
  ASSERT_NE(f, nullptr) << noWindow;
  EXPECT_EQ(lowSpeedWarnings, 1);
  QToolButton* save = f->Tool("tbSaveMonit");
  ASSERT_TRUE(WaitWhileRecording(f->Monit()->Core(), [&] { return save->isEnabled(); }))
      << "the channel setup did not end: " << Where(f);
  QStringList filters;
  SetFileDlgRunner([&](QFileDialog& d) {
    filters = d.nameFilters();
    return int(QDialog::Rejected);
  });
  save->click();
  ASSERT_EQ(filters.size(), 1);
  EXPECT_EQ(filters.front().toStdString(), (MsgText(1492) + QStringLiteral("(*.psmks *.csv)")).toStdString());
}

// A program run with the recording linked to it (as the window opens): the
// recorded stroke is the program's. Program 0 of the simulated press
// approaches to 10 mm at 100 mm/s, explores to 19 mm at 5 mm/s and presses
// to its end at 20 mm with its press load of 2000 N, and stays there.
TEST_F(NewUserPress, RecordedStrokeFollowsTheProgram) {
  Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--press")}, 1);
  TSrvPrssCtrlForm* f = OpenRunWindow(0);
  ASSERT_NE(f, nullptr) << noWindow;
  ASSERT_NE(f->Monit(), nullptr);
  ASSERT_TRUE(WaitWhileRecording(f->Monit()->Core(), [&] { return f->Tool("tbSaveMonit")->isEnabled(); }))
      << "the channel setup did not end: " << Where(f);
  EXPECT_TRUE(f->LinkBox()->isChecked());
  f->Btn("sbServoP")->click();
  ASSERT_TRUE(WaitWhileMoving(f, [&] { return IsServoOn(0) != 0; })) << Where(f);
  f->Btn("sbHomeP")->click();
  ASSERT_TRUE(WaitWhileMoving(f, [&] { return IsHomeCmplt(0) != 0 && f->Btn("sbPlay")->isEnabled(); })) << Where(f);
  f->PrgCombo()->setCurrentIndex(0);
  QElapsedTimer run;
  run.start();
  f->Btn("sbPlay")->click();
  QLabel* total = f->Panel("pnlJdgMove");
  ASSERT_TRUE(WaitWhileMoving(f, [&] { return total->text() != MsgText(kMsgJdgTotal); })) << Where(f);
  EXPECT_EQ(total->text(), MsgText(kMsgJdgOk)) << "the program's own judgement bands";
  // The recording has read past the run's end: the controller samples as
  // time goes by from the start, which came after the click, so records
  // of all the time from the click to the judgement and then some hold the
  // whole run; a recording that filled its buffer first ends with all its
  // records. However long a busy machine takes to read them, the read is
  // followed while it moves on.
  const CPrssMonitCore& core = f->Monit()->Core();
  const SMonitPrssDat& d = *core.GetDat();
  const qint64 ranMs = run.elapsed();
  const auto where = [&] {
    std::ostringstream s;
    s << "the engine at state " << int(core.GetState()) << (core.IsDoneOk() ? ", done" : "")
      << (core.IsDoneErr() ? ", ended with an error" : "") << ", " << d.RcrdStored << " records of " << d.BfCy
      << " ms read of " << d.Rcrd << " at most, the run took " << ranMs << " ms; " << test::SimLastText(sim.late);
    return s.str();
  };
  ASSERT_TRUE(WaitWhileRecording(core, [&] {
    return qint64(core.GetRecordsStored()) * core.GetCycle() > ranMs + 200 || core.IsDoneOk() || core.IsDoneErr();
  })) << where();
  ASSERT_FALSE(core.IsDoneErr()) << where();
  double posMax = -1e9, speedMax = 0, loadMax = 0;
  for (uint32_t j = 0; j < d.RcrdStored; ++j)
    for (int c = 0; c < 4; ++c) {
      const double v = core.ScaleSample(d.ChItem[c], d.Smpl[c][j]);
      if (d.ChItem[c] == 2) posMax = std::max(posMax, v);
      if (d.ChItem[c] == 5) speedMax = std::max(speedMax, std::abs(v));
      if (d.ChItem[c] == 8) loadMax = std::max(loadMax, v);
    }
  EXPECT_NEAR(posMax, 20.0, 0.05) << "mm";
  EXPECT_NEAR(speedMax, 100.0, 1.0) << "mm/s";
  EXPECT_NEAR(loadMax, 2000.0, 1.0) << "N";
  // With the legend of what was recorded.
  f->findChild<QCheckBox*>(QStringLiteral("chkDspLegend"))->click();
  Shot(QStringLiteral("pressrun-press-recorded"));
  const double lastPos = core.ScaleSample(2, d.Smpl[0][d.RcrdStored - 1]);
  EXPECT_NEAR(lastPos, 20.0, 0.05) << "the press stays at its end (no return stage)";
}

// A position typed into the test-run page's direct-value box and started
// with its button: the press travels there (past the tenth of its stroke a
// unit too coarse would stop at), and the run window shows it standing
// there, in 0.001 mm.
TEST_F(NewUserPress, DirectMoveStandsWhereTyped) {
  Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--press")}, 1);
  TSrvPrssCtrlForm* f = OpenRunWindow(0);
  ASSERT_NE(f, nullptr) << noWindow;
  f->Pages()->setCurrentIndex(1);
  f->Btn("sbServoT")->click();
  ASSERT_TRUE(WaitWhileMoving(f, [&] { return IsServoOn(0) != 0; })) << Where(f);
  f->Btn("sbHomeT")->click();
  ASSERT_TRUE(WaitWhileMoving(f, [&] { return IsHomeCmplt(0) != 0 && f->Btn("sbPlayTeach")->isEnabled(); })) << Where(f);
  QLineEdit* target = f->Edt(kEdtDirctPos);
  target->activateWindow();
  QTest::mouseClick(target, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return target->hasFocus(); }, 2000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ShiftModifier);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123.456"));
  ASSERT_EQ(target->text(), QStringLiteral("123.456"));
  f->Btn("sbPlayTeach")->click();
  QTableWidgetItem* shown = f->StatGrid()->item(0, 1);
  EXPECT_TRUE(WaitWhileMoving(f, [&] { return shown->text() == QStringLiteral("123.456"); }))
      << shown->text().toStdString() << "; " << Where(f);
  EXPECT_TRUE(WaitWhileMoving(f, [&] { return f->Move().Step() == Stp::kIdle && !IsPcMotionActive(0); })) << Where(f);
  EXPECT_EQ(shown->text(), QStringLiteral("123.456")) << "the press stays where it was sent";
}

// How a grid cell is painted: its fill (read beside its edge, inside the
// raised frame of a fixed cell) and where its text stands across it.
struct SCellLook {
  QColor fill;
  int left = -1, right = -1;  // the text's first and last column of pixels, in the cell; -1: no text
  int width = 0;
};
SCellLook LookOf(QTableWidget* g, const QImage& shown, int row, int col) {
  const QRect cell = g->visualItemRect(g->item(row, col));
  SCellLook k;
  k.fill = shown.pixelColor(cell.left() + 3, cell.top() + 3);
  k.width = cell.width();
  for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
      if (shown.pixelColor(x, y) != k.fill) {
        if (k.left < 0) k.left = x - cell.left();
        k.right = x - cell.left();
        break;
      }
  return k;
}

// A port input switched on at the controller (the simulator's control
// line) shows "ON" on lime in the run window's input grid, centred as
// every port state; the header row and the number and name columns in the
// button face; the status values right-aligned beside their labels.
TEST_F(NewUserPress, PortAndStatusGridsArePaintedByKind) {
  QTemporaryDir dir;
  const QString control = dir.filePath(QStringLiteral("simctl"));
  Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--press"), QStringLiteral("--control"), control},
        1);
  TSrvPrssCtrlForm* f = OpenRunWindow(0);
  ASSERT_NE(f, nullptr) << noWindow;
  QPushButton* io = f->Btn("sbDspInOut");
  if (!io->isChecked()) io->click();
  auto* in = f->findChild<QTableWidget*>(QStringLiteral("PinGrid"));
  ASSERT_NE(in, nullptr);
  ASSERT_TRUE(WaitFor([&] { return in->isVisible(); }, 2000));
  ASSERT_GE(in->rowCount(), 3);
  {
    QFile fifo(control);
    ASSERT_TRUE(fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ASSERT_GT(fifo.write("bits station=1 item=DIPM set=1 clear=0\n"), 0);
  }
  ASSERT_TRUE(WaitFor([&] { return in->item(1, 2)->text() == MsgText(228); }, 5000)) << "PC1 never showed ON";
  QApplication::processEvents();
  Shot(QStringLiteral("pressrun-port-on"));
  const QColor face = in->palette().color(QPalette::Button);
  const QColor base = in->palette().color(QPalette::Base);
  const QImage ports = in->viewport()->grab().toImage();
  const SCellLook on = LookOf(in, ports, 1, 2), off = LookOf(in, ports, 2, 2);
  const auto name = [](const QColor& c) { return c.name().toStdString(); };
  EXPECT_EQ(name(on.fill), name(QColor(0x00, 0xFF, 0x00)));
  EXPECT_EQ(name(off.fill), name(base));
  for (const SCellLook& k : {on, off}) {
    ASSERT_GE(k.left, 0) << "no text";
    EXPECT_LE(std::abs((k.left + k.right) - k.width), 4) << "not centred: " << k.left << ".." << k.right << " of " << k.width;
  }
  for (const auto& [row, col] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {1, 1}}) {
    EXPECT_EQ(name(LookOf(in, ports, row, col).fill), name(face)) << row << ',' << col;
  }
  QTableWidget* stat = f->StatGrid();
  const QImage status = stat->viewport()->grab().toImage();
  const SCellLook label = LookOf(stat, status, 0, 0), value = LookOf(stat, status, 0, 1);
  EXPECT_EQ(name(label.fill), name(face));
  EXPECT_EQ(name(value.fill), name(base));
  ASSERT_GE(value.left, 0) << "no position shown";
  EXPECT_GE(value.right, value.width - 8) << "the value is not right-aligned: " << value.left << ".." << value.right;
  EXPECT_LE(label.left, 8) << "the label is not left-aligned";
}

// Every column of a grid in sight across: the grid needs no scrolling
// sideways, each column ends inside its view, and nothing that holds the
// grid up to its window cuts it off at either side. "" or what is wrong.
QString ColumnsCut(const QTableWidget* g) {
  if (g->verticalScrollBar()->maximum() > 0) return QStringLiteral("scrolls");
  if (!g->isVisible()) return QStringLiteral("hidden");
  if (g->horizontalScrollBar()->maximum() > 0) return QStringLiteral("scrolls sideways");
  for (int c = 0; c < g->columnCount(); ++c) {
    const int x = g->columnViewportPosition(c);
    if (x < 0 || x + g->columnWidth(c) > g->viewport()->width()) return QStringLiteral("column %1 cut").arg(c);
  }
  int x0 = 0, x1 = g->width();
  for (const QWidget* p = g; !p->isWindow(); p = p->parentWidget()) {
    x0 += p->x();
    x1 += p->x();
    if (x0 < 0 || x1 > p->parentWidget()->width())
      return QStringLiteral("cut off by %1").arg(p->parentWidget()->objectName());
  }
  return QString();
}

// The grid's first two rows in sight, up to its window.
bool TopInSight(const QTableWidget* g) {
  if (!g->isVisible() || g->rowCount() < 2) return false;
  QRect r(0, 0, g->width(), g->viewport()->y() + g->rowViewportPosition(1) + g->rowHeight(1));
  const QSize want = r.size();
  for (const QWidget* p = g; !p->isWindow(); p = p->parentWidget()) r = r.translated(p->pos()).intersected(p->parentWidget()->rect());
  return r.size() == want;
}

struct SPressKind {
  const char* name;
  std::vector<const char*> simArgs;
  int axes;
  bool reconnect = false;  // connect pressed once more before the window opens
};

class NewUserPressLayout : public NewUserPress, public ::testing::WithParamInterface<SPressKind> {};

// On the smallest screen the program is made for, the run window opens
// with its stage diagram and judgement in sight, and I/Oﾓﾆﾀ表示 shows the
// input, output and special input ports with every column in sight, in
// the window as it opens and maximised; also beside the wider axis tree of
// a second connection.
TEST_P(NewUserPressLayout, DiagramJudgementAndPortColumnsInSight) {
  QStringList args;
  for (const char* a : GetParam().simArgs) args << QString::fromLatin1(a);
  Start(args, GetParam().axes);
  if (GetParam().reconnect) {
    ASSERT_NO_FATAL_FAILURE(Reconnect(GetParam().axes));
  }
  // The census's screen here; a display server (docs/screenshots) has its own.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    ASSERT_EQ(w->screen()->size(), QSize(1280, 800));
  }
  TSrvPrssCtrlForm* f = OpenRunWindow(0);
  ASSERT_NE(f, nullptr) << noWindow;
  QMdiSubWindow* frame = w->MdiArea()->subWindowList().front();
  ASSERT_TRUE(WaitFor([&] { return f->isVisible(); }, 2000));
  QApplication::processEvents();
  const auto expectDiagramAndJudgement = [&](const char* how) {
    for (const char* name : {"pnlStageCtlP", "pnlJdgMove", "pnlJdgPosDist", "pnlJdgForce"})
      EXPECT_TRUE(test::WhollyInSight(f->findChild<QWidget*>(QString::fromLatin1(name)))) << how << ' ' << name;
  };
  expectDiagramAndJudgement("as opened");
  auto* part = f->findChild<QScrollArea*>(QStringLiteral("scrollBody"));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->horizontalScrollBar()->maximum(), 0) << "the controls need no scrolling sideways";
  Shot(QStringLiteral("pressrun-%1-open").arg(QLatin1String(GetParam().name)));
  // The test-run page, its diagram and jog buttons in sight too.
  f->Pages()->setCurrentIndex(1);
  QApplication::processEvents();
  for (const char* name : {"pnlStageCtlT", "sbJogB", "sbJogF", "sbPlayTeach", "edtDirctVel"})
    EXPECT_TRUE(test::WhollyInSight(f->findChild<QWidget*>(QString::fromLatin1(name)))) << name;
  Shot(QStringLiteral("pressrun-%1-teach").arg(QLatin1String(GetParam().name)));
  f->Pages()->setCurrentIndex(0);
  frame->showMaximized();
  QApplication::processEvents();
  expectDiagramAndJudgement("maximised");
  frame->showNormal();
  QApplication::processEvents();

  QPushButton* io = f->Btn("sbDspInOut");
  if (!io->isChecked()) io->click();
  QApplication::processEvents();
  const auto expectColumns = [&](const char* how) {
    for (QTableWidget* g : f->findChildren<QTableWidget*>()) {
      if (g->objectName() == QLatin1String("sgStatAxis") || g->isHidden() || g->parentWidget()->isHidden()) continue;
      EXPECT_EQ(ColumnsCut(g).toStdString(), "") << how << ' ' << g->objectName().toStdString();
    }
  };
  EXPECT_TRUE(f->IoPanel()->isVisible());
  expectColumns("as opened");
  // The ports come into sight: the first grid's header and first port.
  QTableWidget* first = nullptr;
  for (const char* name : {"PinGrid", "PoutGrid", "SipmGrid"}) {
    auto* g = f->findChild<QTableWidget*>(QString::fromLatin1(name));
    if (!first && g->isVisibleTo(f)) first = g;
  }
  ASSERT_NE(first, nullptr) << "no ports";
  EXPECT_TRUE(WaitFor([&] { return TopInSight(first); }, 2000)) << first->objectName().toStdString();
  Shot(QStringLiteral("pressrun-%1-io").arg(QLatin1String(GetParam().name)));
  frame->showMaximized();
  QApplication::processEvents();
  expectColumns("maximised");
  Shot(QStringLiteral("pressrun-%1-io-maximised").arg(QLatin1String(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(Kinds, NewUserPressLayout,
                         ::testing::Values(SPressKind{"press", {"--axes", "1", "--press"}, 1},
                                           SPressKind{"board", {"--axes", "2", "--press", "--type", "AA06"}, 2},
                                           SPressKind{"pressReconnected", {"--axes", "1", "--press"}, 1, true},
                                           SPressKind{"boardReconnected", {"--axes", "2", "--press", "--type", "AA06"}, 2,
                                                      true}),
                         [](const ::testing::TestParamInfo<SPressKind>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tavi
