// The actuator change, the fan replacement and the clearing of the paired
// encoder ID through the main window against simulated controllers: what
// reaches the controller, in which order, the questions, and what each
// action says when the controller refuses, does not answer or drops.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include "alarm/ErrDef.h"
#include "app/maintact/MaintActs.h"
#include "axis/EditInfoProductForm.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegMap.h"
#include "sim/SimFault.h"
#include "sim/SimStation.h"
#include "tests/monitor/MonitRig.h"

namespace tavi {
namespace {

using test::WaitFor;
using Writes = std::vector<std::pair<int, uint32_t>>;

constexpr uint32_t kTlmc = 123456;   // movements of the old actuator
constexpr uint32_t kOdom = 7890123;  // its distance
constexpr int kRefusedCode = 3;      // the simulated controller's refusal

// The messages of these actions; every other box is left out of Seq().
constexpr int kMsgs[] = {1928, 1186, 1188, 1187, 1140, 1241, 2010, 2011, 1962};

class MaintActWindow : public ::testing::Test, public test::MonitSession {
 protected:
  void SetUp() override {
    QObject::connect(&codeTimer, &QTimer::timeout, [this] {
      if (!PasswordForm || !PasswordForm->isVisible()) return;
      ++codesAsked;
      if (!cancelCode) {
        PasswordForm->Edit->setText(code);
        PasswordForm->bbOk->click();
      }
      if (PasswordForm && PasswordForm->isVisible()) PasswordForm->bbCancel->click();
    });
    codeTimer.start(5);
  }
  void TearDown() override {
    codeTimer.stop();
    SetMsgBoxHook({});
    Close();
  }

  // Register controllers with maintenance information at stations 1..n
  // (cfg adjusts each before the line starts), connected, in a teach mode;
  // every later box is recorded and answered by answerFor (Yes and OK by
  // default). Its failures are fatal: call it under ASSERT_NO_FATAL_FAILURE.
  void Connect(test::SimLine& line, int n, const std::function<void(sim::SAxisConfig&)>& cfg = {}) {
    for (int s = 1; s <= n; ++s) {
      sim::SAxisConfig c;
      c.Station = s;
      c.MainteValues = true;
      if (cfg) cfg(c);
      sim::CSimAxis& a = line.Bus().AddAxis(c);
      a.SetItemLong(17, mi::TLMC.Item, 0, kTlmc);
      a.SetItemLong(17, mi::ODOM.Item, 0, kOdom);
      ctl.push_back(&a);
    }
    SetMsgBoxHook([](const MsgBoxRequest&) { return kIdNo; });
    line.Start();
    // Only the stations there are probed: the connection takes less time.
    Open(QStringLiteral("00000001"), {{QStringLiteral("Axis:"), QString::number(n - 1)}});
    ASSERT_TRUE(WaitConnected(n));
    for (int a = 0; a < n; ++a) ASSERT_TRUE(WaitTeachAndIdle(a, 5000));
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      if (onBox) onBox(r.text);
      if (answerFor) return answerFor(r.text);
      return (r.flags & 0xF) == kMbYesNo ? int(kIdYes) : int(kIdOk);
    });
    SMaintActHost h = MaintActHost();
    h.replyLimitMs = 3000;
    SetMaintActHost(h);
  }
  // The action once it is enabled (fatal when it never is).
  void Trigger(const char* name) {
    QAction* a = w->Act(QString::fromLatin1(name));
    ASSERT_TRUE(WaitFor([a] { return a->isEnabled(); }, 3000)) << "the action " << name << " stayed disabled";
    a->trigger();
  }
  static bool Has(const QString& text, int msg) { return text.contains(MsgTextAbs(msg)); }
  // The boxes of these actions, as message numbers in the order shown.
  std::vector<int> Seq() const {
    std::vector<int> s;
    for (const QString& t : boxes)
      for (int m : kMsgs)
        if (Has(t, m)) {
          s.push_back(m);
          break;
        }
    return s;
  }
  bool Shown(int msg) const {
    for (const QString& t : boxes)
      if (Has(t, msg)) return true;
    return false;
  }
  // Boxes that name the controller's refusal code.
  int CodeBoxes() const {
    const QString line = ComposeTextMsgErr(kRefusedCode, -1, -1).section(u'\n', 0, 0);
    int n = 0;
    for (const QString& t : boxes)
      if (t.contains(line)) ++n;
    return n;
  }
  // Lets the main window's timers run (an alarm box would show by then).
  static void Settle(int ms = 700) { WaitFor([] { return false; }, ms); }
  void Fault(const char* text) {
    sim::SFault f;
    std::string why;
    ASSERT_TRUE(sim::ParseFault(text, &f, &why)) << why;
    line_->Bus().AddFault(f);
  }
  static int MainteWriteCmds(const sim::CSimAxis& a) {
    int n = 0;
    for (int cmd = 0x20; cmd <= 0x4A; ++cmd) n += a.CommandUses(cmd);
    return n;
  }

  std::vector<sim::CSimAxis*> ctl;
  std::vector<QString> boxes;
  std::function<int(const QString&)> answerFor;
  std::function<void(const QString&)> onBox;
  QString code = QStringLiteral("0946");
  bool cancelCode = false;
  int codesAsked = 0;
  QTimer codeTimer;
  test::SimLine* line_ = nullptr;
};

// ---- Actuator change -----------------------------------------------------------------------

TEST_F(MaintActWindow, ActuatorChangeKeepsTheOldCountsRestartsThemAndClearsThePairing) {
  test::SimLine line;
  ASSERT_NO_FATAL_FAILURE(Connect(line, 1, [](sim::SAxisConfig& c) { c.PairingId = true; }));
  const uint32_t timn = ctl[0]->ItemLong(17, mi::TIMN_17.Item);
  bool editorShown = false;
  int clearsAt2010 = -1;
  onBox = [&](const QString& t) {
    if (Has(t, 1188)) {
      // Yes opens the product information editor; it is closed unchanged.
      test::OnNextModal([&](QDialog* d) {
        editorShown = qobject_cast<TEditInfoProductForm*>(d) != nullptr;
        d->reject();
      });
    }
    if (Has(t, 2010)) clearsAt2010 = ctl[0]->PairingIdClears();
  };
  ASSERT_NO_FATAL_FAILURE(Trigger("ChangeAct"));
  ASSERT_TRUE(WaitFor([&] { return Shown(1187); }, 10000));
  EXPECT_EQ(codesAsked, 1);
  EXPECT_EQ(Seq(), (std::vector<int>{1186, 1188, 1241, 2010, 1187}));
  EXPECT_TRUE(editorShown);
  EXPECT_EQ(clearsAt2010, 1);  // said only once the controller had done it
  const Writes want = {{22, kTlmc}, {23, kOdom}, {0, 0}, {1, 0}, {24, timn}};
  EXPECT_EQ(ctl[0]->MainteWrites(), want);
  EXPECT_EQ(ctl[0]->ItemLong(17, mi::TLM3.Item), kTlmc);
  EXPECT_EQ(ctl[0]->ItemLong(17, mi::TLMC.Item), 0u);
  EXPECT_TRUE(IsAxisCnct(0));
}

TEST_F(MaintActWindow, ActuatorChangeWithoutPairingIdAsksNoPairingQuestion) {
  test::SimLine line;
  ASSERT_NO_FATAL_FAILURE(Connect(line, 1));
  answerFor = [](const QString& t) { return Has(t, 1188) ? int(kIdNo) : int(kIdYes); };
  ASSERT_NO_FATAL_FAILURE(Trigger("ChangeAct"));
  ASSERT_TRUE(WaitFor([&] { return Shown(1187); }, 10000));
  EXPECT_EQ(Seq(), (std::vector<int>{1186, 1188, 1187}));
  EXPECT_EQ(ctl[0]->MainteWrites().size(), 5u);
  EXPECT_EQ(ctl[0]->CommandUses(0x1D), 0);
}

TEST_F(MaintActWindow, ActuatorChangeThatStopsBeforeSendingSendsNothing) {
  test::SimLine line;
  ASSERT_NO_FATAL_FAILURE(Connect(line, 1, [](sim::SAxisConfig& c) { c.PairingId = true; }));
  struct Case {
    const char* name;
    std::function<void()> before, after;
    std::vector<int> seq;
  };
  const std::vector<Case> cases = {
      {"wrong access code", [this] { code = QStringLiteral("0000"); }, [this] { code = QStringLiteral("0946"); }, {}},
      {"access code cancelled", [this] { cancelCode = true; }, [this] { cancelCode = false; }, {}},
      {"question answered No", [this] { answerFor = [](const QString&) { return int(kIdNo); }; },
       [this] { answerFor = {}; }, {1186}},
      {"outside teach mode",
       [this] {
         // The PIO may start the axis: a monitor mode, not a teach mode.
         ctl[0]->SetLiveBits(sim::CSimAxis::LiveItem::Dsse, 0, 1u << 8);
         ASSERT_TRUE(WaitFor([] { return !IsModeTeach(0); }, 3000));
       },
       [this] {
         ctl[0]->SetLiveBits(sim::CSimAxis::LiveItem::Dsse, 1u << 8, 0);
         ASSERT_TRUE(WaitFor([] { return IsModeTeach(0) != 0; }, 3000));
       },
       {1928}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(c.before());
    ASSERT_NO_FATAL_FAILURE(Trigger("ChangeAct"));
    Settle();
    EXPECT_EQ(Seq(), c.seq);
    EXPECT_EQ(MainteWriteCmds(*ctl[0]), 0);
    ASSERT_NO_FATAL_FAILURE(c.after());
  }
}

TEST_F(MaintActWindow, ActuatorChangeNoOnTheLowerOfTwoAxesSendsToNeither) {
  test::SimLine line;
  ASSERT_NO_FATAL_FAILURE(Connect(line, 2));
  SMaintActHost h = MaintActHost();
  h.selectAxes = [](QWidget*, int) { return int32_t(0b11); };
  SetMaintActHost(h);
  answerFor = [](const QString&) { return int(kIdNo); };
  ASSERT_NO_FATAL_FAILURE(Trigger("ChangeAct"));
  Settle();
  EXPECT_EQ(Seq(), (std::vector<int>{1186}));
  EXPECT_TRUE(boxes.at(0).contains(ComposeTextAxisPnt(1186, -1, 0, -1)));
  EXPECT_EQ(MainteWriteCmds(*ctl[0]), 0);
  EXPECT_EQ(MainteWriteCmds(*ctl[1]), 0);
}

TEST_F(MaintActWindow, ActuatorChangeRefusedKeepsTheCountersAndSaysSoOnce) {
  test::SimLine line;
  // The second write (ODO3) is refused.
  ASSERT_NO_FATAL_FAILURE(Connect(line, 1, [](sim::SAxisConfig& c) { c.RefuseCommandUse = {{0x37, 1}}; }));
  ASSERT_NO_FATAL_FAILURE(Trigger("ChangeAct"));
  ASSERT_TRUE(WaitFor([&] { return Shown(1962); }, 10000));
  Settle();
  EXPECT_EQ(Seq(), (std::vector<int>{1186, 1962}));
  EXPECT_EQ(ctl[0]->MainteWrites(), (Writes{{22, kTlmc}}));
  EXPECT_EQ(ctl[0]->ItemLong(17, mi::TLMC.Item), kTlmc);  // not cleared
  EXPECT_EQ(ctl[0]->ItemLong(17, mi::ODOM.Item), kOdom);
  EXPECT_EQ(ctl[0]->CommandUses(0x20), 0);
}

TEST_F(MaintActWindow, ActuatorChangeOfAnAxisLostBeforeItsDataArriveSendsNothing) {
  test::SimLine line;
  ASSERT_NO_FATAL_FAILURE(Connect(line, 1));
  // The axis goes off line right after the Yes, before region 17 is read.
  onBox = [](const QString& t) {
    if (Has(t, 1186)) SetAxisCnct(0, 0);
  };
  ASSERT_NO_FATAL_FAILURE(Trigger("ChangeAct"));
  Settle();
  EXPECT_EQ(Seq(), (std::vector<int>{1186}));
  EXPECT_EQ(MainteWriteCmds(*ctl[0]), 0);
  // Back on line, its data arrive again: the change is not taken up.
  SetAxisCnct(0, 1);
  Settle();
  EXPECT_EQ(MainteWriteCmds(*ctl[0]), 0);
}

// ---- Fan replacement ----------------------------------------------------------------------

TEST_F(MaintActWindow, FanReplacementResetsTheFanTimeOnlyAfterTheRightCodeAndYes) {
  test::SimLine line;
  ASSERT_NO_FATAL_FAILURE(Connect(line, 1));
  const uint32_t tfan = ctl[0]->ItemLong(17, mi::TFAN.Item);
  ASSERT_NE(tfan, 0u);
  struct Case {
    const char* name;
    QString code;
    bool cancel;
    int answer;
    std::vector<int> seq;
  };
  const Case cases[] = {
      {"wrong code", QStringLiteral("0739"), false, kIdYes, {}},
      {"cancelled", QStringLiteral("0946"), true, kIdYes, {}},
      {"question answered No", QStringLiteral("0946"), false, kIdNo, {1140}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    code = c.code;
    cancelCode = c.cancel;
    answerFor = [&c](const QString&) { return c.answer; };
    ASSERT_NO_FATAL_FAILURE(Trigger("ReplaceFAN"));
    Settle(300);
    EXPECT_EQ(Seq(), c.seq);
    EXPECT_EQ(ctl[0]->CommandUses(0x39), 0);
  }
  code = QStringLiteral("0946");
  cancelCode = false;
  answerFor = {};
  boxes.clear();
  ASSERT_NO_FATAL_FAILURE(Trigger("ReplaceFAN"));
  ASSERT_TRUE(WaitFor([&] { return ctl[0]->CommandUses(0x39) == 1; }, 5000));
  Settle();
  EXPECT_EQ(ctl[0]->ItemLong(17, mi::TFAN.Item), 0u);
  EXPECT_EQ(Seq(), (std::vector<int>{1140}));
}

TEST_F(MaintActWindow, FanReplacementRefusedIsReportedOnceWithTheCode) {
  test::SimLine line;
  ASSERT_NO_FATAL_FAILURE(Connect(line, 1));
  const uint32_t tfan = ctl[0]->ItemLong(17, mi::TFAN.Item);
  ctl[0]->SetMainteRefusals(false, true);
  ASSERT_NO_FATAL_FAILURE(Trigger("ReplaceFAN"));
  ASSERT_TRUE(WaitFor([&] { return Shown(1962); }, 5000));
  Settle();
  EXPECT_EQ(Seq(), (std::vector<int>{1140, 1962}));
  EXPECT_EQ(CodeBoxes(), 1);
  EXPECT_TRUE(boxes.back().contains(MsgTextAbs(1962) + FormatMsg(MsgText(107), {0})));
  EXPECT_EQ(ctl[0]->ItemLong(17, mi::TFAN.Item), tfan);
}

// ---- Pairing ID ---------------------------------------------------------------------------

TEST_F(MaintActWindow, PairingIdClearedIsSaidOnlyAfterTheControllerAccepted) {
  test::SimLine line;
  line_ = &line;
  ASSERT_NO_FATAL_FAILURE(Connect(line, 1, [](sim::SAxisConfig& c) { c.PairingId = true; }));
  // What the controller had received when the result was said, and
  // whether the axis was still connected.
  int usesAtResult = -1, clearsAtResult = -1;
  bool cnctAtResult = false;
  onBox = [&](const QString& t) {
    if (Has(t, 2010) || Has(t, 2011)) {
      usesAtResult = ctl[0]->CommandUses(0x1D);
      clearsAtResult = ctl[0]->PairingIdClears();
      cnctAtResult = IsAxisCnct(0) != 0;
    }
  };
  auto replyLimit = [](uint32_t ms) {
    SMaintActHost h = MaintActHost();
    h.replyLimitMs = ms;
    SetMaintActHost(h);
  };
  struct Case {
    const char* name;
    std::function<void()> before;
    int said;
    int codeBoxes;  // boxes naming the refusal code
    bool cnct;      // the axis connected when the result is said
    int waitMs;     // for the result
  };
  const std::vector<Case> cases = {
      {"accepted", [] {}, 2010, 0, true, 5000},
      {"refused", [this] { ctl[0]->SetMainteRefusals(true, false); }, 2011, 1, true, 5000},
      {"no answer before the deadline",
       [&] {
         ctl[0]->SetMainteRefusals(false, false);
         replyLimit(150);
         ASSERT_NO_FATAL_FAILURE(Fault("late fc=0x45 ms=600"));
       },
       2011, 0, true, 5000},
      // The controller falls silent as the command arrives: the link gives
      // it up after its tries and drops the axis, well before the deadline.
      {"axis dropped while waiting",
       [&] {
         // The late answer of the case before has come in meanwhile.
         ASSERT_TRUE(WaitFor([] { return IsPairIdClrDone(0) != 0; }, 3000));
         replyLimit(60000);
         ASSERT_NO_FATAL_FAILURE(Fault("drop station=1 fc=0x45"));
       },
       2011, 0, false, 30000},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(c.before());
    ASSERT_NO_FATAL_FAILURE(Trigger("ClrPairingID"));
    ASSERT_TRUE(WaitFor([&] { return Shown(c.said); }, c.waitMs));
    Settle(300);
    EXPECT_EQ(Seq(), (std::vector<int>{1241, c.said}));
    EXPECT_EQ(CodeBoxes(), c.codeBoxes);
    EXPECT_EQ(cnctAtResult, c.cnct);
    if (i < 2) {
      // Said once the controller had answered, not when it was queued.
      EXPECT_EQ(usesAtResult, int(i) + 1);
      EXPECT_EQ(clearsAtResult, 1);
    }
  }
}

}  // namespace
}  // namespace tavi
