// The press run window against the simulated servo press, driven through
// its buttons as a user would: every way a held jog can lose its release
// stops the axis, closing while a program runs asks first, the stage
// diagram and the judgement follow the controller, a lost axis closes it.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "common/MsgText.h"
#include "data/AxisPred.h"
#include "press/run/SrvPrssCtrlForm.h"
#include "tests/pressrun/PrssRunRig.h"

namespace tavi::test {
namespace {

using Stp = CSrvPrssMove::EStep;

// Time in these tests moves by hand: Ticks advances one clock for the window's move logic and one
// for the simulator, and calls the move timer itself. The window is held by a QPointer, so a test
// can see that it has been deleted, because the pointer then reads null.
class PrssRunWindow : public PrssRunSim {
 public:
  void OpenWindow() {
    w = new TSrvPrssCtrlForm(nullptr, 0);
    w->Move().SetNowMs([this] { return now; });
    // With this timer stopped, a test that needs a timed refresh calls DspStat or TimerStatTimer
    // itself, at a known moment.
    w->StatTimer()->stop();
    w->show();
  }
  void TearDown() override {
    // A test may end with the window already gone. Otherwise motion is stopped first, and the
    // per-axis flags, which are reached by axis number and not through the window, are cleared for
    // the next test.
    if (w) {
      w->Move().StopClick();
      SetPcMotionActive(0, 0);
      AxisMotionOf(0)->StepMove = 0;
      delete w.data();
    }
    PrssRunSim::TearDown();
  }
  // Ticks of the window's move timer with the main window's polls.
  template <class F>
  bool Ticks(uint32_t ms, F done) {
    for (uint32_t t = 0; t < ms; t += 10) {
      now += 10;
      simNow += 10;
      // Polls on the first step and then every eighth: 300 ms gives 30 steps, with polls at t = 0,
      // 80, 160 and 240.
      if (t % 80 == 0) Poll();
      // The window can be deleted during a poll, and its timer method must not be called after
      // that.
      if (!w) return done();
      w->TimerMoveTimer();
      if (done()) return true;
    }
    return done();
  }
  QPointer<TSrvPrssCtrlForm> w;
};

TEST_F(PrssRunWindow, EveryLostReleaseStopsAHeldJog) {
  struct Trigger {
    const char* name;
    std::function<void(PrssRunWindow&, QPushButton*)> act;
  } triggers[] = {
      {"release", [](PrssRunWindow&, QPushButton* b) { QTest::mouseRelease(b, Qt::LeftButton); }},
      {"deactivation",
       [](PrssRunWindow& t, QPushButton*) {
         QEvent e(QEvent::WindowDeactivate);
         QApplication::sendEvent(t.w, &e);
       }},
      {"hide", [](PrssRunWindow& t, QPushButton*) { t.w->hide(); }},
      {"modal box",
       [](PrssRunWindow& t, QPushButton*) {
         // Shown with show() and not exec(), so the trigger returns at once; the queued close runs
         // when events are next processed, and the dialog then deletes itself.
         auto* d = new QDialog(t.w);
         d->setAttribute(Qt::WA_DeleteOnClose);
         d->setModal(true);
         d->show();
         QTimer::singleShot(0, d, &QDialog::close);
       }},
      {"close", [](PrssRunWindow& t, QPushButton*) { t.w->close(); }},
      {"grab loss", [](PrssRunWindow&, QPushButton* b) { b->setDown(false); }},
  };
  Ctl()->Place(1000, true, false);
  ASSERT_TRUE(Poll());
  OpenWindow();
  w->Pages()->setCurrentIndex(1);
  for (const Trigger& tr : triggers) {
    SCOPED_TRACE(tr.name);
    // The hide and close triggers leave the window hidden, and the next press needs it visible.
    if (!w->isVisible()) w->show();
    QPushButton* jog = w->Btn("sbJogF");
    // Counted before the press, so that a stop order left from an earlier trigger cannot satisfy
    // the check below.
    const size_t stops = Orders('S').size();
    QTest::mousePress(jog, Qt::LeftButton);
    ASSERT_EQ(w->Move().Step(), Stp::kJogHold);
    // The trigger must hit an axis that is really moving, not a jog that has only been ordered.
    ASSERT_TRUE(Ticks(300, [&] { return Ctl()->Moving(); }));
    tr.act(*this, jog);
    ASSERT_TRUE(Ticks(3000, [&] { return w->Move().Step() == Stp::kIdle && !Ctl()->Moving(); }));
    EXPECT_GT(Orders('S').size(), stops);
    EXPECT_EQ(Ctl()->Speed(), 0);
    ASSERT_TRUE(w) << "the window closed with the jog held";
    // Most triggers never send a mouse release, so the button is let go here before the next round
    // presses it.
    if (jog->isDown()) QTest::mouseRelease(jog, Qt::LeftButton);
  }
}

TEST_F(PrssRunWindow, JogSpeedAboveTheCapShowsMinv) {
  Ctl()->Place(1000, true, false);
  ASSERT_TRUE(Poll());
  OpenWindow();
  w->Pages()->setCurrentIndex(1);
  w->Edt(kEdtJogVel)->setText(QStringLiteral("150.00"));
  QTest::mousePress(w->Btn("sbJogF"), Qt::LeftButton);
  // Checked while the button is still held: the press itself rewrites the box, not the release.
  EXPECT_EQ(w->Edt(kEdtJogVel)->text(), ScaledText(MapItemLong(0, mi::MINV), 2));
  QTest::mouseRelease(w->Btn("sbJogF"), Qt::LeftButton);
  ASSERT_TRUE(Ticks(3000, [&] { return w->Move().Step() == Stp::kIdle; }));
}

TEST_F(PrssRunWindow, EscRestoresABoxAndBadTextIsRefused) {
  OpenWindow();
  QLineEdit* e = w->Edt(kEdtDirctVel);
  const QString before = e->text();
  QFocusEvent in(QEvent::FocusIn);
  // Focus events are sent directly, so the test does not depend on the platform giving the window
  // focus.
  QApplication::sendEvent(e, &in);
  QTest::keyClicks(e, QStringLiteral("x9"));
  EXPECT_EQ(e->text(), before);  // a letter, and a third decimal, are dropped
  e->setText(QStringLiteral("12"));
  QTest::keyClick(e, Qt::Key_Escape);
  EXPECT_EQ(e->text(), before);
  // setText bypasses the filtering of typed keys, so the bad text really is in the box when focus
  // leaves.
  e->setText(QStringLiteral("abc"));
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(e, &out);
  EXPECT_EQ(e->text(), before);
}

TEST_F(PrssRunWindow, AStatusReplyIsShownWithoutWaitingForTheStatusTimer) {
  OpenWindow();  // its status timer stopped
  const QString before = w->StatGrid()->item(0, 1)->text();
  Ctl()->Place(7000, true, true);
  ASSERT_TRUE(Poll());
  EXPECT_TRUE(WaitFor([&] { return w->StatGrid()->item(0, 1)->text() != before; }, 1000));
}

TEST_F(PrssRunWindow, ProgramRunLightsTheStagesAndShowsTheJudgement) {
  Ctl()->Place(5000, true, true);
  ASSERT_TRUE(Poll());
  OpenWindow();
  w->PrgCombo()->setCurrentIndex(2);
  QTest::mouseClick(w->Btn("sbHomePrgrm"), Qt::LeftButton);
  ASSERT_TRUE(Ticks(10000, [&] { return w->Move().Step() == Stp::kIdle; }));
  QTest::mouseClick(w->Btn("sbPlay"), Qt::LeftButton);
  EXPECT_FALSE(w->Btn("sbHomeP")->isEnabled());  // locked while it runs
  std::vector<int> lit;
  ASSERT_TRUE(Ticks(3000, [&] {
    // A stage is recorded when it turns red and differs from the last one recorded, so one that
    // stays red for 20 ticks counts once. Two stages red together for two ticks would be recorded
    // as a, b, a, b and fail the comparison.
    for (int e = 0; e < kQntStgElem; ++e)
      if (w->StageColor(0, e) == kPrunRed && (lit.empty() || lit.back() != e)) lit.push_back(e);
    return w->Move().Step() == Stp::kIdle;
  }));
  EXPECT_EQ(lit, (std::vector<int>{kStgApproach, kStgExplore, kStgPress, kStgPressStop, kStgDepress, kStgReturn,
                                   kStgStandby}));
  w->DspStat(false);
  // The expected judgement comes from the simulator's own item, so the panels are checked against
  // the controller and not against the window's copy.
  const uint16_t ppjd = uint16_t(Ctl()->ItemLong(13, 24));
  EXPECT_EQ(w->Panel("pnlJdgMove")->text(), PrssJudgePanel(ppjd, 0).Text);
  EXPECT_EQ(w->Panel("pnlJdgForce")->text(), PrssJudgePanel(ppjd, 2).Text);
  EXPECT_EQ(w->Panel("pnlNoPrgrm")->text(), QStringLiteral("2"));
  EXPECT_TRUE(w->Btn("sbHomeP")->isEnabled());
}

TEST_F(PrssRunWindow, ClosingWhileAProgramRunsAsksAndNeverClosesInTheSameClick) {
  Ctl()->Place(5000, true, true);
  ASSERT_TRUE(Poll());
  OpenWindow();
  QTest::mouseClick(w->Btn("sbPlay"), Qt::LeftButton);
  // Waits for the polled status bit as well as the simulator, since the window learns of the run
  // through polling.
  ASSERT_TRUE(Ticks(300, [&] { return Ctl()->PressRunning() && (MapItemVal(0, mi::PPST) & 2u); }));
  // No comes first: the program must survive it, so that Yes still has a run to stop.
  for (int answer : {int(kIdNo), int(kIdYes)}) {
    bool asked = false;
    // Queued before close() because that call blocks while the question is open; the answer has to
    // come from inside its event loop.
    QTimer::singleShot(0, [&] {
      asked = w->CloseAsk().IsOpen();
      w->CloseAsk().End(answer);
    });
    // Even Yes returns false: it stops the program, and a later close, once the move is idle,
    // succeeds.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(asked);
    ASSERT_TRUE(w);
    // The condition is never true, so this runs the full 200 ms, giving the answer time to take
    // effect.
    Ticks(200, [] { return false; });
    EXPECT_EQ(Ctl()->PressRunning(), answer == kIdNo);
  }
  ASSERT_TRUE(Ticks(3000, [&] { return w->Move().Idle(); }));
  EXPECT_TRUE(w->close());
}

TEST_F(PrssRunWindow, ALostAxisAnswersTheOutputTestQuestionNoAndCloses) {
  OpenWindow();
  QTimer::singleShot(0, [&] {
    SetAxisCnct(0, 0);
    w->TimerStatTimer();  // answers the open question
  });
  w->TestDOClick();
  // The window must outlive the question, as TestDOClick was still running when the axis was lost;
  // the next status tick closes it.
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->TestDoAsk().IsOpen());
  w->TimerStatTimer();
  // Deferred deletes wait for an event loop, so they are flushed here before the pointer is
  // checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(w);
}

TEST_F(PrssRunWindow, AnAlarmIsShownByItsClass) {
  OpenWindow();
  // The two codes are neighbours, 127 and 128, and so pin the exact border between yellow and red.
  for (const auto& [code, bg] : std::vector<std::pair<int, uint32_t>>{{0x7F, kPrunYellow}, {0x80, kPrunRed}}) {
    Ctl()->SetAlarm(code, 0);
    ASSERT_TRUE(Poll());
    w->DspStat(false);
    EXPECT_EQ(w->Panel("pnlAlrm")->text(), AlmcText(uint16_t(code)));
    EXPECT_EQ(w->Stat().View().Almc, code);
    uint32_t b = 0, f = 0;
    AlmcColors(uint16_t(code), &b, &f);
    EXPECT_EQ(b, bg);
  }
}

}  // namespace
}  // namespace tavi::test
