// Axis names: packing the name into the three items, writing it into the
// simulated controller, the name dialog's rules, and the display options.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <vector>

#include "alarm/ErrDef.h"
#include "axis/AxisNameWrite.h"
#include "axis/SetNameAxisForm.h"
#include "axis/SlctDspNameAxisForm.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi::test {
namespace {

using Words = std::array<uint32_t, 3>;

TEST(AxisNamePack, BytesGoIntoTheItemsMostSignificantFirst) {
  const QString fw6 = QString::fromUtf8("軸名称設定画");  // six double-byte characters
  struct Case {
    QString name;
    Words words;
  } cases[] = {
      {QStringLiteral("ABCD"), {0x41424344u, 0, 0}},
      {QStringLiteral("ABCDE"), {0x41424344u, 0x45000000u, 0}},
      {QString(), {0, 0, 0}},
      {QStringLiteral("ABCDEFGHIJKL"), {0x41424344u, 0x45464748u, 0x494A4B4Cu}},
      {QStringLiteral("ABCDEFGHIJKLMN"), {0x41424344u, 0x45464748u, 0x494A4B4Cu}},
      // Eleven bytes and a double-byte character: the character is left out.
      {QStringLiteral("ABCDEFGHIJK") + QString::fromUtf8("軸"), {0x41424344u, 0x45464748u, 0x494A4B00u}},
  };
  for (const Case& c : cases) EXPECT_EQ(PackAxisName(c.name), c.words) << c.name.toStdString();
  // Six characters of two bytes each fill the twelve bytes exactly, so a non-zero lowest byte in
  // the third word shows that the sixth character went in whole. A seventh has no room left and
  // must change none of the words.
  const Words w = PackAxisName(fw6);
  EXPECT_NE(w[2] & 0xFFu, 0u);  // all twelve bytes used
  EXPECT_EQ(PackAxisName(fw6 + QString::fromUtf8("軸")), w);
}

class AxisNameTest : public SimLinkFixture {
 protected:
  // Ticks the sequence from the predicate of PumpUntil until a tick returns something other than
  // kRunning, and hands back that last result. PumpUntil's own result is dropped: if ms runs out
  // first, r is still kRunning, so a caller that expects a final state fails there.
  ESeq RunToEnd(CAxisNameWrite& seq, uint32_t ms = 5000) {
    ESeq r = ESeq::kRunning;
    PumpUntil([&] { return (r = seq.Tick()) != ESeq::kRunning; }, ms);
    return r;
  }
  // Reads the simulated controller's own item, not the program's image of it, so a match shows
  // that the words really crossed the link.
  static uint32_t ItemOf(const sim::CSimAxis& ctl, MapItemRef it) { return ctl.ItemLong(it.Area, it.Item); }
};

TEST_F(AxisNameTest, NameReachesTheControllerAndReadsBack) {
  sim::CSimAxis& ctl = AddAxis(0);
  ASSERT_NE(ctl.ItemAddr(mi::ANA3.Area, mi::ANA3.Item), 0);
  StartLink();
  CAxisNameWrite seq(0);
  ASSERT_TRUE(seq.Start(PackAxisName(QStringLiteral("ABCDE"))));
  EXPECT_EQ(RunToEnd(seq), ESeq::kDone);
  // Step 0 is the idle state; the tests expect it again after success, loss of the axis and
  // time-out alike.
  EXPECT_EQ(seq.StepNo(), 0);
  // "ABCDE" is 41 42 43 44 and 45: four bytes fill ANA1, the fifth goes to the top of ANA2, and
  // the rest is zero.
  EXPECT_EQ(ItemOf(ctl, mi::ANA1), 0x41424344u);
  EXPECT_EQ(ItemOf(ctl, mi::ANA2), 0x45000000u);
  EXPECT_EQ(ItemOf(ctl, mi::ANA3), 0u);
  EXPECT_EQ(AxisNameText(0), QStringLiteral("ABCDE"));
  EXPECT_EQ(ctl.ItemLong(mi::DRGE.Area, mi::DRGE.Item) & (1u << 11), 0u);  // back to normal
}

TEST_F(AxisNameTest, ControllerWithoutAna3GetsEightBytes) {
  sim::CSimAxis& ctl = AddAxis(0);
  // The marker goes into the simulator's memory, while the zero definition below takes ANA3 out of
  // the program's map only. The simulator still has the item, so a write sent to it anyway would
  // overwrite 0x5A5A5A5A and show.
  ctl.SetItemLong(mi::ANA3.Area, mi::ANA3.Item, 0, 0x5A5A5A5Au);
  SetMapItemDef(0, mi::ANA3.Area, mi::ANA3.Item, 0, 0);
  StartLink();
  CAxisNameWrite seq(0);
  ASSERT_TRUE(seq.Start(PackAxisName(QStringLiteral("ABCDEFGHIJKL"))));
  EXPECT_EQ(RunToEnd(seq), ESeq::kDone);
  EXPECT_EQ(ItemOf(ctl, mi::ANA2), 0x45464748u);
  EXPECT_EQ(ItemOf(ctl, mi::ANA3), 0x5A5A5A5Au);
  EXPECT_EQ(AxisNameText(0), QStringLiteral("ABCDEFGH"));
}

TEST_F(AxisNameTest, LostAxisEndsSilentlyAndUnqueuedRequestFails) {
  AddAxis(0);
  CAxisNameWrite seq(0);
  ASSERT_TRUE(seq.Start(PackAxisName(QStringLiteral("A"))));
  // No link runs, so the request stays unanswered and the sequence is still waiting when the
  // connection flag is cleared. The next tick must then report kLost, which is distinct from
  // kFailed.
  EXPECT_EQ(seq.Tick(), ESeq::kRunning);
  SetAxisCnct(0, 0);
  EXPECT_EQ(seq.Tick(), ESeq::kLost);
  EXPECT_EQ(seq.StepNo(), 0);

  SetAxisCnct(3, 1);  // connected, but without a register map: no coil to write
  CAxisNameWrite bare(3);
  ASSERT_TRUE(bare.Start(PackAxisName(QStringLiteral("A"))));
  // The failure comes on the very first tick, without waiting for the deadline, and as kFailed
  // because the axis still counts as connected.
  EXPECT_EQ(bare.Tick(), ESeq::kFailed);
}

TEST_F(AxisNameTest, SilentControllerEndsAtTheDeadline) {
  AddAxis(0);  // no link: nothing is ever answered
  CAxisNameWrite seq(0);
  // The limit is far below the 2000 ms given to RunToEnd, so kFailed can only come from the
  // sequence's own deadline; without one the result would be kRunning.
  seq.SetWaitLimitMs(100);
  ASSERT_TRUE(seq.Start(PackAxisName(QStringLiteral("A"))));
  EXPECT_EQ(RunToEnd(seq, 2000), ESeq::kFailed);
  EXPECT_EQ(seq.StepNo(), 0);
}

// ---- The name dialog ------------------------------------------------------------------

class SetNameAxisFormTest : public AxisNameTest {
 protected:
  void SetUp() override {
    AxisNameTest::SetUp();
    // Each message box is recorded and answered here instead of waiting for a user. The hook reads
    // answer at the time of each box, so a test can change it between two clicks.
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r);
      return answer;
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it has to go before the fixture does.
    SetMsgBoxHook(nullptr);
    AxisNameTest::TearDown();
  }
  std::vector<MsgBoxRequest> boxes;
  int answer = kIdOk;
};

TEST_F(SetNameAxisFormTest, TypingStopsAtTwelveBytes) {
  sim::CSimAxis& ctl = AddAxis(0);
  ctl.SetItemLong(mi::ANA1.Area, mi::ANA1.Item, 0, 0x41424300u);
  // Installed after the name was put into the simulator's memory, since no link runs in this test
  // to fetch it later.
  InstallSimMap(0, ctl);
  TSetNameAxisForm dlg(nullptr, 0);
  dlg.show();
  auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("edtNameAxis"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("ABC"));  // the controller's name
  EXPECT_EQ(dlg.windowTitle(), FormatMsg(MsgText(1343), {0}));
  EXPECT_GE(dlg.font().pointSize(), 12);
  edit->setFocus();
  edit->end(false);
  // Three bytes are there and thirteen are typed: D to L fill the remaining nine, and M to P are
  // refused.
  QTest::keyClicks(edit, QStringLiteral("DEFGHIJKLMNOP"));
  EXPECT_EQ(edit->text(), QStringLiteral("ABCDEFGHIJKL"));
  // A double-byte character that would cross the limit is cut back.
  edit->setText(QStringLiteral("ABCDEFGHIJK"));
  edit->end(false);
  edit->insert(QString::fromUtf8("軸"));
  EXPECT_EQ(edit->text(), QStringLiteral("ABCDEFGHIJK"));
  // A paste that is too long is cut, with the notice.
  edit->clear();
  QApplication::clipboard()->setText(QStringLiteral("0123456789ABCDEF"));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("0123456789AB"));
  // Exactly one box also proves that the typing and the insertion above were cut without a notice.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, MsgTextAbs(2092));
}

TEST_F(SetNameAxisFormTest, WriteClosesTheDialogAndClosingIsRefusedMeanwhile) {
  sim::CSimAxis& ctl = AddAxis(0);
  StartLink();
  auto* dlg = new TSetNameAxisForm(nullptr, 0);
  dlg->show();
  dlg->findChild<QLineEdit*>(QStringLiteral("edtNameAxis"))->setText(QStringLiteral("Gantry X"));
  auto* btn = dlg->findChild<QPushButton*>(QStringLiteral("btnSetNameAxis"));
  btn->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, MsgTextAbs(2104));
  EXPECT_FALSE(btn->isEnabled());
  EXPECT_FALSE(dlg->close());  // refused while writing
  EXPECT_TRUE(dlg->isVisible());
  // The dialog closes itself once the write is done; Accepted tells this from the refused close()
  // above.
  ASSERT_TRUE(PumpUntil([&] { return dlg->result() == QDialog::Accepted && !dlg->isVisible(); }, 5000));
  EXPECT_EQ(boxes.back().text, MsgTextAbs(2103));
  EXPECT_EQ(AxisNameText(0), QStringLiteral("Gantry X"));
  // The second four bytes of "Gantry X" are "ry X": 72 79 20 58.
  EXPECT_EQ(ItemOf(ctl, mi::ANA2), 0x72792058u);
  delete dlg;
}

TEST_F(SetNameAxisFormTest, CancelledQuestionSendsNothingAndFailureShowsTheAlarm) {
  SetAxisCnct(3, 1);  // no register map: the first request cannot be formed
  TSetNameAxisForm dlg(nullptr, 3);
  dlg.show();
  auto* btn = dlg.findChild<QPushButton*>(QStringLiteral("btnSetNameAxis"));
  answer = kIdCancel;
  btn->click();
  EXPECT_TRUE(btn->isEnabled());
  EXPECT_EQ(dlg.StepNo(), 0);
  answer = kIdOk;
  // Emptied so that the question is box 0 again and the alarm box 1.
  boxes.clear();
  btn->click();
  ASSERT_TRUE(PumpUntil([&] { return boxes.size() >= 2; }, 2000));
  EXPECT_EQ(boxes[1].text, ComposeTextMsgErr(296, 3, -1));
  EXPECT_TRUE(PumpUntil([&] { return btn->isEnabled(); }, 2000));  // idle again
  EXPECT_TRUE(dlg.isVisible());
}

TEST_F(SetNameAxisFormTest, OutsideTeachModeTheActionWarns) {
  EnvSetting.Prt = 1;
  AddAxis(0);
  SetMapItemLong(0, mi::DSSE.Area, mi::DSSE.Item, 0, 0);  // not ready for the PC
  // A precondition of the test: in teach mode the warning expected below would have no cause.
  ASSERT_FALSE(IsModeTeach(0)) << "the simulated controller must need a teach mode here";
  EXPECT_EQ(ExecSetNameAxisForm(nullptr, 0), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, MsgText(1928));
}

// ---- Display options -------------------------------------------------------------------

TEST(DspNameAxisOpts, BitsRoundTripAndOtherBitsStay) {
  const uint32_t other = 0xFFF807FFu;  // every bit outside 11-18
  for (int tree = 0; tree < 3; ++tree)
    for (int cap = 0; cap < 3; ++cap) {
      SDspNameAxisOpts o;
      o.Tree = tree;
      o.Caption = cap;
      // Runs against Caption (0 with 2, 2 with 0), so that two fields exchanged in the packing
      // would show.
      o.FileName = 2 - cap;
      o.ShowTypeTV = tree != 1;
      o.ShowTimeTV = cap != 1;
      const uint32_t f = DspNameAxisOptsToFlg0(other, o);
      EXPECT_EQ(f & other, other);
      const SDspNameAxisOpts b = DspNameAxisOptsFromFlg0(f);
      EXPECT_EQ(b.Tree, tree);
      EXPECT_EQ(b.Caption, cap);
      EXPECT_EQ(b.FileName, 2 - cap);
      EXPECT_EQ(b.ShowTypeTV, tree != 1);
      EXPECT_EQ(b.ShowTimeTV, cap != 1);
    }
  // Default options pack to zero, and the two show flags are stored inverted: a set bit 13 hides
  // the type.
  EXPECT_EQ(DspNameAxisOptsToFlg0(0, SDspNameAxisOpts{}), 0u);
  EXPECT_EQ(DspNameAxisOptsFromFlg0(1u << 13).ShowTypeTV, false);
}

TEST(DspNameAxisForm, ShowsTheBitsOkWritesCancelKeeps) {
  // Bits 11-12 hold tree choice 1, bits 15-16 caption choice 0 and bits 17-18 file name choice 2.
  // Bit 13 is clear, so the type is shown; bit 14 is set, so the time is not. Bits 31 and 0 lie
  // outside the options and must survive every OK.
  const uint32_t start = (1u << 11) | (1u << 14) | (2u << 17) | (1u << 31) | 1u;
  EnvSetting.Flg0 = start;
  {
    TSlctDspNameAxisForm dlg(nullptr, QApplication::font());
    auto* tv = dlg.findChild<CRadioGroup*>(QStringLiteral("rgDspNameAxisTV"));
    auto* cap = dlg.findChild<CRadioGroup*>(QStringLiteral("rgDspNameAxisCaption"));
    auto* file = dlg.findChild<CRadioGroup*>(QStringLiteral("rgDspNameAxisFileName"));
    auto* type = dlg.findChild<QCheckBox*>(QStringLiteral("chkShowTypeCtlTV"));
    auto* time = dlg.findChild<QCheckBox*>(QStringLiteral("chkShowTimeTV"));
    ASSERT_TRUE(tv && cap && file && type && time);
    EXPECT_EQ(tv->ItemIndex(), 1);
    EXPECT_EQ(cap->ItemIndex(), 0);
    EXPECT_EQ(file->ItemIndex(), 2);
    EXPECT_TRUE(type->isChecked());
    EXPECT_FALSE(time->isChecked());
    EXPECT_EQ(tv->Items().value(2), MsgText(1252) + QStringLiteral(" + ") + MsgText(1253));
    // Changed in the controls only: Cancel must leave Flg0 as it was, and the next dialog starts
    // from the stored bits again.
    cap->SetItemIndex(2);
    type->setChecked(false);
    dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    EXPECT_EQ(uint32_t(EnvSetting.Flg0), start);
  }
  {
    TSlctDspNameAxisForm dlg(nullptr, QApplication::font());
    dlg.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(uint32_t(EnvSetting.Flg0), start);  // no change rewrites the same bits
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
  }
  {
    TSlctDspNameAxisForm dlg(nullptr, QApplication::font());
    dlg.findChild<CRadioGroup*>(QStringLiteral("rgDspNameAxisCaption"))->SetItemIndex(2);
    dlg.findChild<QCheckBox*>(QStringLiteral("chkShowTypeCtlTV"))->setChecked(false);
    dlg.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    // Caption 2 lands in bits 15-16 and the unchecked type sets bit 13. Both fields were zero in
    // start, so adding the bits gives the whole expected value.
    EXPECT_EQ(uint32_t(EnvSetting.Flg0), start | (2u << 15) | (1u << 13));
  }
  // The settings are global to the program, so the bits are cleared for the tests that run
  // afterwards.
  EnvSetting.Flg0 = 0;
}

}  // namespace
}  // namespace tavi::test
