// Calibrating and invalidating the load cell through the main window's
// actions against simulated servo-press controllers: one axis, a two-axis
// board, the refusals, lost axes and the controller's restart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

#include "app/LoadCellActions.h"
#include "axis/SelectForm.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "press/loadcell/LoadCellForms.h"
#include "sim/SimStation.h"
#include "tests/monitor/MonitRig.h"

namespace tavi {
namespace {

using test::WaitFor;

constexpr uint16_t kTypeSingle = 0xAC00;
constexpr uint16_t kTypePair = 0xAA06;  // two axes per board
constexpr int kTimeScale = 10;          // the dialogs' clock runs ten times as fast

class LoadCellWindow : public ::testing::Test, public test::MonitSession {
 protected:
  void TearDown() override {
    SetMsgBoxHook({});
    AxisBusyMask = 0;
    Close();
  }

  // Servo-press controllers at stations 1..n (cfg adjusts each before the
  // line starts), connected, with every later box recorded and answered by
  // answerFor (Yes by default).
  void Connect(test::SimLine& line, int n, uint16_t type, const std::function<void(sim::SAxisConfig&)>& cfg = {},
               bool gateway = false) {
    for (int s = 1; s <= n; ++s) {
      sim::SAxisConfig c;
      c.Station = s;
      c.TypeCode = type;
      c.ServoPress = true;
      c.CalibrationMs = 300;
      if (cfg) cfg(c);
      ctl.push_back(&line.Bus().AddAxis(c));
    }
    if (gateway) gw = &line.Bus().AddGateway();
    // Boxes of the connection are answered No, as the session does.
    SetMsgBoxHook([](const MsgBoxRequest&) { return kIdNo; });
    line.Start();
    Open(QStringLiteral("00000001"));
    ASSERT_TRUE(WaitConnected(n));
    // Both axes of a board polled at least once.
    ASSERT_TRUE(WaitFor([&] { return IsModeTeach(0) && (n < 2 || IsModeTeach(1)); }, 5000));
    // The load-cell boxes are recorded and answered; any other (the
    // connection's own questions that may still come) is answered No.
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      if (!IsLoadCellBox(r.text)) return int(kIdNo);
      texts.push_back(r.text);
      return answerFor ? answerFor(r.text) : int(kIdYes);
    });
  }
  static bool IsLoadCellBox(const QString& text) {
    for (int n : {215, 1212, 1279, 1281, 1282, 1283, 1928, 1929, 1930}) {
      const QString m = MsgText(n);
      if (text.contains(m.left(m.indexOf(QLatin1Char('%')) < 0 ? m.size() : m.indexOf(QLatin1Char('%')))))
        return true;
    }
    return false;
  }
  // The dialogs measure time on a clock ten times as fast (the simulator's
  // restart is shortened by its own factor).
  void ScaleDialogTime() {
    SLoadCellHost h = LoadCellHost();
    h.clock = [] { return TimeGetMs() * kTimeScale; };
    h.holdPoll = [this, inner = h.holdPoll](int32_t mask) {
      holds.push_back({mask, TimeGetMs() * kTimeScale});
      if (inner) inner(mask);
    };
    SetLoadCellHost(h);
  }
  void Trigger(const char* action) { w->Act(QString::fromLatin1(action))->trigger(); }
  bool Shown(int msg) const {
    for (const QString& t : texts)
      if (t == MsgText(msg)) return true;
    return false;
  }
  QString Last() const { return texts.empty() ? QString() : texts.back(); }
  // Chooses the row-th offered axis in the next axis selection dialog.
  static void ChooseInNextSelection(int row) {
    test::OnNextModal([row](QDialog* d) {
      d->findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(row);
      d->findChild<QPushButton*>(QStringLiteral("bSelectOne"))->click();
      d->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
    });
  }
  static int32_t Stat(int axis) {
    int32_t v = 0;
    GetMapItemLong(axis, mi::STAT.Area, mi::STAT.Item, 0, &v);
    return v;
  }

  std::vector<sim::CSimAxis*> ctl;
  sim::CSimGateway* gw = nullptr;
  std::vector<QString> texts;
  std::function<int(const QString&)> answerFor;
  struct Hold {
    int32_t mask;
    uint32_t scaledMs;
  };
  std::vector<Hold> holds;
};

// ---- Calibration ------------------------------------------------------------------------------

TEST_F(LoadCellWindow, CalibrationEndsWithCompletedOnceTheControllerReportsItDone) {
  test::SimLine line;
  Connect(line, 1, kTypeSingle);
  const uint32_t t0 = TimeGetMs();
  Trigger("ClbLoadCell");
  const uint32_t took = DiffTimeMs(TimeGetMs(), t0);
  EXPECT_GE(took, 300u);    // not before the controller was done
  EXPECT_LT(took, 10000u);  // but as soon as a status read shows it
  EXPECT_EQ(ctl[0]->Calibrations(), 1);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0].contains(MsgText(1212)));
  EXPECT_EQ(texts[1], MsgText(1930));
  EXPECT_TRUE(IsAxisCnct(0));
}

TEST_F(LoadCellWindow, CalibrationFailuresSayFailedAndOutsideTeachModeNothingIsSent) {
  test::SimLine line;
  Connect(line, 1, kTypeSingle, [](sim::SAxisConfig& c) { c.CalibrationMs = 20000; });
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<void()> during;  // 1 s after the dialog opened
    std::function<void()> after;
    int last;
    int calibrations;  // the controller's count afterwards
  };
  const std::vector<Case> cases = {
      {"refused", [this] { ctl[0]->SetLoadCellRefusals(true, false); }, {},
       [this] { ctl[0]->SetLoadCellRefusals(false, false); }, 1929, 0},
      {"outside teach mode",
       [this] {
         // The PIO may start the axis: a monitor mode, not a teach mode.
         ctl[0]->SetLiveBits(sim::CSimAxis::LiveItem::Dsse, 0, 1u << 8);
         ASSERT_TRUE(WaitFor([] { return !IsModeTeach(0); }, 3000));
       },
       {},
       [this] {
         ctl[0]->SetLiveBits(sim::CSimAxis::LiveItem::Dsse, 1u << 8, 0);
         ASSERT_TRUE(WaitFor([] { return IsModeTeach(0) != 0; }, 3000));
       },
       1928, 0},
      {"axis dropped while calibrating", {}, [] { SetAxisCnct(0, 0); }, {}, 1929, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    texts.clear();
    if (c.before) c.before();
    if (c.during) test::OnNextModal([&c](QDialog*) { QTimer::singleShot(1000, [&c] { c.during(); }); });
    Trigger("ClbLoadCell");
    EXPECT_EQ(Last(), MsgText(c.last));
    EXPECT_EQ(ctl[0]->Calibrations(), c.calibrations);
    EXPECT_EQ(ClbLoadCellForm, nullptr);
    if (c.after) c.after();
  }
}

// ---- Invalidation, one axis -----------------------------------------------------------------

TEST_F(LoadCellWindow, InvalidationWaitsTheCappedRestartTimeThenReadsTheAxisAgain) {
  test::SimLine line;
  Connect(line, 1, kTypeSingle, [](sim::SAxisConfig& c) { c.RestartScale = 0.05; });  // 2.25 s of silence
  ctl[0]->SetItemLong(mi::SRWT.Area, mi::SRWT.Item, 0, 45000);
  SetMapItemLong(0, mi::SRWT.Area, mi::SRWT.Item, 0, 45000);
  ScaleDialogTime();
  ctl[0]->SetItemLong(mi::INP.Area, mi::INP.Item, 0, 4321);  // changed in the controller
  Trigger("InvldLC");
  ASSERT_EQ(texts.size(), 1u);  // only the question
  EXPECT_TRUE(texts[0].contains(MsgText(1282)));
  EXPECT_EQ(ctl[0]->LcInvalidations(), 1);
  ASSERT_EQ(holds.size(), 2u);
  EXPECT_EQ(holds[0].mask, 1);
  EXPECT_EQ(holds[1].mask, 0);
  const uint32_t held = holds[1].scaledMs - holds[0].scaledMs;
  EXPECT_GE(held, 30000u);
  EXPECT_LT(held, 45000u);
  int32_t inp = 0;
  GetMapItemLong(0, mi::INP.Area, mi::INP.Item, 0, &inp);
  EXPECT_EQ(inp, 4321);
  EXPECT_TRUE(IsAxisCnct(0));
  EXPECT_TRUE(WaitFor([] { return (Stat(0) >> 26) & 1; }, 3000));
}

TEST_F(LoadCellWindow, WithoutSrwtTheDataAreReadRightAfterTheAcknowledgement) {
  test::SimLine line;
  Connect(line, 1, kTypeSingle, [](sim::SAxisConfig& c) { c.Region2Missing = {mi::SRWT.Item}; });
  ScaleDialogTime();
  Trigger("InvldLC");
  EXPECT_EQ(texts.size(), 1u);
  ASSERT_EQ(holds.size(), 2u);
  // Released at the tick after the acknowledgement: the acknowledgement
  // (with the link's pause after a restart) and one tick.
  EXPECT_LT(holds[1].scaledMs - holds[0].scaledMs, 2500u * kTimeScale);
  EXPECT_TRUE(IsAxisCnct(0));
}

TEST_F(LoadCellWindow, InvalidationFailuresSayCannotInvalidate) {
  test::SimLine line;
  Connect(line, 1, kTypeSingle, [](sim::SAxisConfig& c) { c.RestartScale = 0.05; });
  ctl[0]->SetItemLong(mi::SRWT.Area, mi::SRWT.Item, 0, 20000);
  SetMapItemLong(0, mi::SRWT.Area, mi::SRWT.Item, 0, 20000);
  ScaleDialogTime();
  struct Case {
    const char* name;
    bool refuse;
    int dropAfterMs;  // the axis is taken off line this long after the start, -1 never
    int invalidations;
  };
  const Case cases[] = {
      {"command refused", true, -1, 0},
      {"axis dropped during the restart wait", false, 1500, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    texts.clear();
    holds.clear();
    ctl[0]->SetLoadCellRefusals(false, c.refuse);
    if (c.dropAfterMs >= 0) QTimer::singleShot(c.dropAfterMs, [] { SetAxisCnct(0, 0); });
    Trigger("InvldLC");
    EXPECT_EQ(Last(), MsgText(1283));
    EXPECT_EQ(ctl[0]->LcInvalidations(), c.invalidations);
    EXPECT_EQ(InvalidLCForm, nullptr);
    ASSERT_FALSE(holds.empty());
    EXPECT_EQ(holds.back().mask, 0);  // polling again
  }
}

// The controller is silent for the whole 30 s; the main window keeps
// polling the other axes and does not take this one off line.
TEST_F(LoadCellWindow, SlowFullRestartDoesNotLoseTheAxis) {
  test::SimLine line;
  Connect(line, 1, kTypeSingle);
  ctl[0]->SetItemLong(mi::SRWT.Area, mi::SRWT.Item, 0, 30000);
  SetMapItemLong(0, mi::SRWT.Area, mi::SRWT.Item, 0, 30000);
  const uint32_t t0 = TimeGetMs();
  Trigger("InvldLC");
  EXPECT_GE(DiffTimeMs(TimeGetMs(), t0), 30000u);
  EXPECT_EQ(texts.size(), 1u) << (texts.empty() ? "" : qPrintable(texts.back()));
  EXPECT_FALSE(ctl[0]->Restarting());
  EXPECT_TRUE(IsAxisCnct(0));
  EXPECT_TRUE(WaitFor([] { return (Stat(0) >> 26) & 1; }, 3000));
  EXPECT_EQ(AxisNodes(), 1);
}

// ---- Invalidation, two-axis board -----------------------------------------------------------

class LoadCellPairWindow : public LoadCellWindow {
 protected:
  void ConnectBoard() {
    Connect(line, 2, kTypePair, [](sim::SAxisConfig& c) { c.RestartScale = 0.05; }, true);
    for (sim::CSimAxis* a : ctl) a->SetItemLong(mi::SRWT.Area, mi::SRWT.Item, 0, 5000);
    SetMapItemLong(1, mi::SRWT.Area, mi::SRWT.Item, 0, 5000);
    ScaleDialogTime();
  }
  test::SimLine line;
};

TEST_F(LoadCellPairWindow, SettlingBoardIsAskedBothServosOffThenJudgedAgainAndBothAxesAreReadAgain) {
  ConnectBoard();
  const int coils = gw->ResetCoilWrites(), queries = ctl[1]->PairStatQueries();
  ctl[1]->SetPairBusyReplies(1);  // bit 5 in the first answer
  ctl[0]->SetItemLong(mi::INP.Area, mi::INP.Item, 0, 1111);
  ctl[1]->SetItemLong(mi::INP.Area, mi::INP.Item, 0, 2222);
  ChooseInNextSelection(1);
  Trigger("InvldLC");
  const QString ask = FormatMsg(MsgText(1281), {0, 1, 0, 1});
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1], ask);
  EXPECT_EQ(ctl[1]->PairStatQueries() - queries, 2);  // before the dialog and after the servos went off
  EXPECT_EQ(ctl[1]->LcInvalidations(), 1);
  EXPECT_EQ(gw->ResetCoilWrites() - coils, 2);
  ASSERT_EQ(holds.size(), 2u);
  EXPECT_EQ(holds[0].mask, 3);
  int32_t inp0 = 0, inp1 = 0;
  GetMapItemLong(0, mi::INP.Area, mi::INP.Item, 0, &inp0);
  GetMapItemLong(1, mi::INP.Area, mi::INP.Item, 0, &inp1);
  EXPECT_EQ(inp0, 1111);
  EXPECT_EQ(inp1, 2222);
  EXPECT_TRUE(IsAxisCnct(0));
  EXPECT_TRUE(IsAxisCnct(1));
}

TEST_F(LoadCellPairWindow, NoToTheServoQuestionSaysCannotInvalidate) {
  ConnectBoard();
  ctl[1]->SetPairBusyReplies(1);
  const QString ask = FormatMsg(MsgText(1281), {0, 1, 0, 1});
  answerFor = [ask](const QString& t) { return t == ask ? kIdNo : kIdYes; };
  ChooseInNextSelection(1);
  Trigger("InvldLC");
  EXPECT_EQ(Last(), MsgText(1283));
  EXPECT_EQ(ctl[1]->LcInvalidations(), 0);
}

TEST_F(LoadCellPairWindow, PartnerOffLineOnlyTheChosenAxisIsReadAgain) {
  ConnectBoard();
  const int coils = gw->ResetCoilWrites();
  SetAxisCnct(0, 0);
  ctl[0]->SetItemLong(mi::INP.Area, mi::INP.Item, 0, 1111);
  ctl[1]->SetItemLong(mi::INP.Area, mi::INP.Item, 0, 2222);
  Trigger("InvldLC");  // only axis 1 is offered
  EXPECT_EQ(ctl[1]->LcInvalidations(), 1);
  EXPECT_EQ(texts.size(), 1u);
  int32_t inp0 = 0, inp1 = 0;
  GetMapItemLong(0, mi::INP.Area, mi::INP.Item, 0, &inp0);
  GetMapItemLong(1, mi::INP.Area, mi::INP.Item, 0, &inp1);
  EXPECT_NE(inp0, 1111);
  EXPECT_EQ(inp1, 2222);
  EXPECT_EQ(gw->ResetCoilWrites() - coils, 2);
}

TEST_F(LoadCellPairWindow, BusyPartnerIsRefusedWithoutAQuestionToTheBoard) {
  ConnectBoard();
  const int queries = ctl[0]->PairStatQueries() + ctl[1]->PairStatQueries();
  AxisBusyMask = 1 << 0;
  ChooseInNextSelection(1);
  Trigger("InvldLC");
  EXPECT_EQ(Last(), MsgText(215));
  EXPECT_EQ(ctl[0]->PairStatQueries() + ctl[1]->PairStatQueries(), queries);
  EXPECT_TRUE(holds.empty());  // no dialog
  EXPECT_EQ(ctl[1]->LcInvalidations(), 0);
}

}  // namespace
}  // namespace tavi
