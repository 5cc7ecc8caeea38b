// The axis tree's comment, copy and delete dialog against the simulated
// servo press: what each mode writes and saves, its refusals with nothing
// on the wire, the controller refusing a delete, a copy whose write cannot
// be queued, and the ends of a wait (axis gone, deadline).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <functional>

#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisPred.h"
#include "platform/CodePage.h"
#include "press/tree/EditPrgTreeViewForm.h"
#include "tests/press/PrssSimRig.h"
#include "tests/support/EventWait.h"

namespace tavi {
namespace {

constexpr int kCmntReg = 84;  // first comment register of a program record
const QString kFailTitle = MsgTextAbs(kMsgSliceErr + 418);  // writing the press program failed

class PrgTreeSim : public test::PrssXferSim {
 protected:
  void SetUp() override { Arrange(Config()); }
  void Arrange(const sim::SAxisConfig& cfg) {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      if (answer) return answer(r.text);
      const unsigned b = r.flags & 0xF;
      return b == kMbYesNo || b == kMbYesNoCancel ? int(kIdYes) : int(kIdOk);
    });
    Start(cfg);
    // The programs in the register image, as the main window's reads leave them.
    Open();
    ASSERT_TRUE(ReadAll());
    ClearFrames();
  }
  void TearDown() override {
    dlg.reset();
    SetMsgBoxHook(nullptr);
    SetPcMotionActive(0, 0);
    test::PrssXferSim::TearDown();
  }
  TEditPrgTreeViewForm& Dialog(int prg, int mode, TEditPrgTreeViewForm::EditorOpenFn open = {}) {
    dlg = std::make_unique<TEditPrgTreeViewForm>(nullptr, 0, prg, mode, std::move(open));
    dlg->SetTimerDriven(true);
    dlg->Steps().SetNowMs([this] { return now; });
    return *dlg;
  }
  // Ticks the dialog's timer until it ends (true). Its clock moves 100 ms a
  // tick while the line is settled, or once the axis is off line: a reply a
  // loaded machine holds back costs real time, not the dialog's own time
  // limits. It fails (false) only past the dialog's own limits: its step
  // unchanged for twice the stall limit that ends a standing step, by the
  // dialog's clock, or its clock, its step and the line all standing (no
  // frame written or taken in) for as long as one request's tries take.
  bool RunDlg() {
    const uint32_t stepLimitMs = 2 * CStallWatch::kDefaultLimitMs;
    test::StillWatch line(test::kProgramRequestMs + 1000);
    int step = dlg->NoStep();
    uint32_t stepAt = now;
    while (!dlg->Finished()) {
      if (dlg->NoStep() != step) {
        step = dlg->NoStep();
        stepAt = now;
      }
      if (now - stepAt > stepLimitMs) return false;
      if (line.Still(std::to_string(now) + "/" + std::to_string(step) + "/" + std::to_string(commUi.LogSize()) + "/" +
                         std::to_string(server->FramesIn()),
                     -1))
        return false;
      const bool settled = !IsAxisCnct(0) || LinkSettled(200);
      QCoreApplication::processEvents();
      SleepMs(2);
      if (settled) now += 100;
      dlg->Timer1Timer();
    }
    return true;
  }
  bool Boxed(const QString& part) const {
    for (const QString& b : boxes)
      if (b.contains(part)) return true;
    return false;
  }
  QByteArray SimCmnt(int prg) {
    QByteArray out;
    for (int r = 0; r < 32; ++r) {
      const uint16_t v = Ctl()->Reg(0x1000 + 128 * prg + kCmntReg + r);
      out.append(char(v >> 8)).append(char(v & 0xFF));
    }
    return out;
  }
  // Waits until the image holds what the simulator holds for a program.
  bool ImageFollows(int prg) {
    const uint32_t t0 = TimeGetMs();
    SPrssPrg img{};
    while (DiffTimeMs(TimeGetMs(), t0) < 3000) {
      QCoreApplication::processEvents();
      GetPrssPrgFromImg(0, prg, &img);
      if (img.ModePrss == SimMode(prg)) return true;
      SleepMs(5);
    }
    return false;
  }

  std::unique_ptr<TEditPrgTreeViewForm> dlg;
  std::vector<QString> boxes;
  std::function<int(const QString&)> answer;
};

TEST_F(PrgTreeSim, CommentsAreWrittenSavedAndCutAtWholeCharacters) {
  const QString dbl = QString(31, QChar(0x30A2));  // 31 full-width katakana: 62 bytes
  struct Case {
    const char* name;
    QString typed;
    bool tooLong;      // box 415 and cut on the first OK
    QByteArray written;
  };
  const Case cases[] = {
      {"exactly 64 bytes", QString(64, 'A'), false, QByteArray(64, 'A')},
      {"exactly 64 bytes of double-byte characters", dbl + QChar(0x30A2), false, EncodeText(dbl + QChar(0x30A2))},
      {"65 bytes: the double-byte character at bytes 64-65 goes whole", dbl + "A" + QChar(0x30A4), true,
       EncodeText(dbl + "A")},
      {"empty: 32 zero registers", QString(), false, QByteArray(64, '\0')},
  };
  int prg = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    ClearFrames();
    TEditPrgTreeViewForm& d = Dialog(prg, 0);
    EXPECT_EQ(d.Edit()->text(), QStringLiteral("PRG%1").arg(prg, 2, 10, QChar('0')));
    {
      const QSignalBlocker raw(d.Edit());  // past the edit's own guard, as a paste by the input method
      d.Edit()->setText(c.typed);
    }
    d.btnOKClick();
    EXPECT_EQ(Boxed(MsgTextAbs(kMsgSliceErr + 415)), c.tooLong);
    if (c.tooLong) {
      EXPECT_EQ(d.NoStep(), 0) << "the user confirms again";
      EXPECT_FALSE(d.Finished());
      EXPECT_EQ(EncodeText(d.Edit()->text()), c.written);
      d.btnOKClick();
    }
    ASSERT_TRUE(RunDlg());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const auto w = Requests(0x10);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].start, 0x1000u + 128 * prg + kCmntReg);
    EXPECT_EQ(w[0].count, 32u);
    EXPECT_EQ(Requests(0x05).size(), 1u) << "the save coil";
    EXPECT_EQ(SimCmnt(prg), c.written.leftJustified(64, '\0'));
    EXPECT_EQ(d.Bar()->value(), d.Bar()->maximum());
    ++prg;
  }
}

TEST_F(PrgTreeSim, UnchangedCommentOrEnterWritesNothing) {
  TEditPrgTreeViewForm& d = Dialog(4, 0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(d.Edit(), &enter);
  EXPECT_FALSE(d.Finished());
  EXPECT_EQ(d.NoStep(), 0);
  d.btnOKClick();
  EXPECT_TRUE(d.Finished());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  SleepMs(50);
  EXPECT_TRUE(Frames(0x10).empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PrgTreeSim, RefusalsLeaveTheDialogIdleAndTheLineQuiet) {
  struct Case {
    const char* name;
    int mode, target;
    std::function<void()> arrange;
    QString shown;  // empty: no box
  };
  const Case cases[] = {
      {"a PC motion runs", 2, -1, [] { SetPcMotionActive(0, 1); }, MsgText(216)},
      {"a press program runs", 0, -1, [] { SetMapItemLong(0, mi::PPST.Area, mi::PPST.Item, 0, 2); }, MsgText(216)},
      {"copy without a target", 1, -1, [] {}, QString()},
      {"copy onto itself", 1, 3, [] {}, QString()},
      {"copy onto a program being edited", 1, 50, [] {}, MsgTextAbs(kMsgSliceErr + 416)},
      {"copy over a defined program, not confirmed", 1, 5, [this] { answer = [](const QString&) { return int(kIdNo); }; },
       MsgTextAbs(kMsgSliceErr + 417)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    answer = nullptr;
    TEditPrgTreeViewForm& d = Dialog(3, c.mode, [](int, int prg) { return prg == 50; });
    d.Edit()->setText(QStringLiteral("new"));
    if (c.target >= 0) d.List()->setCurrentIndex(c.target);
    c.arrange();
    d.btnOKClick();
    EXPECT_EQ(c.shown.isEmpty(), boxes.empty());
    if (!c.shown.isEmpty()) {
      EXPECT_TRUE(Boxed(c.shown));
    }
    EXPECT_EQ(d.NoStep(), 0);
    EXPECT_FALSE(d.Finished());
    EXPECT_TRUE(d.OkButton()->isEnabled());
    SetPcMotionActive(0, 0);
    SetMapItemLong(0, mi::PPST.Area, mi::PPST.Item, 0, 0);
  }
  SleepMs(50);
  EXPECT_TRUE(Frames(0x10).empty());
  EXPECT_TRUE(Frames(0x45).empty());
  EXPECT_TRUE(Frames(0x03).empty()) << "not even the source's read";
}

TEST_F(PrgTreeSim, CopiesAreWrittenSavedAndReadBack) {
  struct Case {
    const char* name;
    int target;
    bool asked;  // box 417, answered Yes
  };
  const Case cases[] = {{"onto an empty program: no question", 50, false}, {"over a defined program", 5, true}};
  ASSERT_EQ(SimMode(50), -1);
  ASSERT_GE(SimMode(5), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    ClearFrames();
    TEditPrgTreeViewForm& d = Dialog(3, 1);
    d.List()->setCurrentIndex(c.target);
    d.btnOKClick();
    EXPECT_FALSE(d.List()->isEnabled());
    ASSERT_TRUE(RunDlg());
    EXPECT_EQ(Boxed(MsgTextAbs(kMsgSliceErr + 417)), c.asked);
    EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    for (int r = 0; r < 120; ++r)
      EXPECT_EQ(Ctl()->Reg(0x1000 + 128 * c.target + r), Ctl()->Reg(0x1000 + 128 * 3 + r)) << r;
    EXPECT_EQ(Requests(0x05).size(), 1u);
    EXPECT_TRUE(ImageFollows(c.target)) << "read back";
  }
}

TEST_F(PrgTreeSim, DeleteSendsCommand99AndReadsTheProgramBack) {
  ASSERT_NE(SimMode(7), -1);
  TEditPrgTreeViewForm& d = Dialog(7, 2);
  EXPECT_TRUE(d.findChild<QLabel*>(QStringLiteral("lblMsg"))->text().contains(MsgTextAbs(kMsgSliceErr + 414)));
  d.btnOKClick();
  ASSERT_TRUE(RunDlg());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  const auto cmds = Frames(0x45);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].start & 0xFF, 0x63u);
  EXPECT_EQ(cmds[0].count, 7u) << "the program number";
  EXPECT_EQ(SimMode(7), -1);
  EXPECT_TRUE(Frames(0x05).empty()) << "no save after a delete";
  EXPECT_TRUE(ImageFollows(7));
}

TEST_F(PrgTreeSim, ARefusedDeleteFails) {
  TearDown();
  sim::SAxisConfig c = Config();
  c.RefuseCommandUse = {{0x63, 1}};
  Arrange(c);
  const int32_t mode = SimMode(7);
  TEditPrgTreeViewForm& d = Dialog(7, 2);
  d.btnOKClick();
  ASSERT_TRUE(RunDlg());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_TRUE(Boxed(kFailTitle));
  EXPECT_EQ(SimMode(7), mode);
}

TEST_F(PrgTreeSim, ACopyWhoseWriteCannotBeQueuedFails) {
  // The line stops: the source's read stays queued, then it is taken as
  // arrived while the bulk queue is full.
  thread.reset();
  TEditPrgTreeViewForm& d = Dialog(3, 1);
  d.List()->setCurrentIndex(50);
  d.btnOKClick();
  ASSERT_EQ(d.NoStep(), 3);
  for (size_t n : {1000, 100, 10, 1}) {
    const std::string chunk = std::string(n, 'A') + '\x03';
    while (CommUnit().PushBulk(chunk.data(), chunk.size()) == 0) {
    }
  }
  SetPrgRegCnt(0, 120);
  d.Timer1Timer();
  EXPECT_TRUE(d.Finished());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_TRUE(Boxed(MsgText(101) + " " + MsgTextAbs(kMsgSliceErr + 55)));
  EXPECT_TRUE(Boxed(kFailTitle));
  CommUnit().ClearQueues();
}

TEST_F(PrgTreeSim, AWaitEndsWhenTheAxisDropsOrAtItsDeadline) {
  Ctl()->SetSaveBusyMs(-1);  // the save never completes
  struct Case {
    const char* name;
    bool drop;
    QString shown;  // empty: no box of the dialog's own
  };
  const Case cases[] = {{"nothing moves for 30 s", false, QStringLiteral("受信ﾀｲﾑｱｳﾄｴﾗｰ")}, {"the simulator stops", true, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    boxes.clear();
    TEditPrgTreeViewForm& d = Dialog(k.drop ? 2 : 1, 0);
    d.Edit()->setText(QStringLiteral("waits"));
    d.btnOKClick();
    // Into the save tail.
    const uint32_t t0 = TimeGetMs();
    while (d.NoStep() != 0 && d.NoStep() < 7 && DiffTimeMs(TimeGetMs(), t0) < 5000) {
      QCoreApplication::processEvents();
      SleepMs(2);
      d.Timer1Timer();
    }
    ASSERT_GE(d.NoStep(), 7);
    EXPECT_FALSE(d.close()) << "no close while a step runs";
    if (k.drop) server->Stop();
    ASSERT_TRUE(RunDlg());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    if (k.drop) {
      EXPECT_FALSE(Boxed(kFailTitle));
    } else {
      EXPECT_TRUE(Boxed(k.shown));
    }
  }
}

}  // namespace
}  // namespace tavi
