// The old-protocol initialisation against a simulated controller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <string>
#include <vector>

#include "alarm/ChkErrAxis.h"
#include "alarm/DspMsgErr.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "parameter/ui/InitForm.h"
#include "parameter/AsciiInitSeq.h"
#include "tests/link/QueuedReq.h"
#include "tests/restart/SimLinkFixture.h"

namespace tavi {
namespace {

class AsciiInitSim : public test::AsciiSimLinkFixture {
 protected:
  SAsciiInitInput Usual(int model) {
    SAsciiInitInput in;
    in.model = model;
    const int32_t v[kQntInitValue] = {100, 100, 3000, 23, 30, 50, 0x1, 0x3E8};
    std::copy(v, v + kQntInitValue, in.v);
    return in;
  }
  ESeq RunToEnd(CAsciiInitSeq& seq) {
    ESeq r = ESeq::kRunning;
    test::PumpUntil([&] { return (r = seq.Tick()) != ESeq::kRunning; }, 30000);
    return r;
  }
};

TEST_F(AsciiInitSim, WritesTheRawParametersAndStoresEverything) {
  sim::CSimAsciiAxis& ctl = AddAxis(0, 1);
  StartLink();
  const SAsciiInitInput in = Usual(1);
  CAsciiInitSeq seq;
  ASSERT_TRUE(seq.Start(0, in));
  EXPECT_NE(AxisBusyMask.load() & 1, 0);
  EXPECT_EQ(RunToEnd(seq), ESeq::kDone);
  // Every word is taken: the raw parameters, and the position words, an
  // empty position that every store puts into every position.
  EXPECT_EQ(IsMemErrRplyRcvd(0), 0);
  EXPECT_EQ(IsErrRplyRcvd(0), 0);
  for (const SRawParaWrite& w : AsciiInitWrites(in)) {
    if (w.Addr < 1024) {
      EXPECT_EQ(ctl.Para(w.Addr), w.Value) << "raw " << w.Addr;
      continue;
    }
    for (int n = 0; n < ctl.Positions(); ++n)
      ASSERT_EQ(ctl.PntWord(n, static_cast<int>(w.Addr) - 1024), w.Value) << "word " << w.Addr << " position " << n;
  }
  EXPECT_EQ(ctl.Para(2), 30);  // forward, encoder 3E8: U = m
  EXPECT_EQ(ctl.Para(3), -10030);
  EXPECT_EQ(ctl.Para(16), 58);  // 23 %: written
  EXPECT_EQ(ctl.ParaStores(), 1);
  EXPECT_EQ(ctl.PntStores(), ctl.Positions());
  EXPECT_EQ(seq.Stored(), ctl.Positions());
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
}

TEST_F(AsciiInitSim, CommunicationErrorEndsItWithTheBusyBitCleared) {
  AddAxis(0, 1);
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("noreply station=1 fc=0x57 at=5 count=-1", &f, &why)) << why;
  line.AddFault(f);
  replyMs = test::kGiveUpSoonMs;  // the controller stops answering
  StartLink();
  CAsciiInitSeq seq;
  ASSERT_TRUE(seq.Start(0, Usual(1)));
  EXPECT_EQ(RunToEnd(seq), ESeq::kLost);
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
}

// A frame that cannot be queued stops the initialisation at once: it is
// not reported done and the axis is not left busy.
TEST_F(AsciiInitSim, FrameNotQueuedStopsIt) {
  AddAxis(0, 1);
  test::FillQueues();
  CAsciiInitSeq seq;
  EXPECT_FALSE(seq.Start(0, Usual(1)));
  EXPECT_FALSE(seq.Running());
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
}

TEST(InitCells, TextsAsGridValues) {
  struct Case {
    const char* text;
    int row;
    bool ok;
    int32_t value;
  } cases[] = {
      {"100", 0, true, 100}, {"10.0", 1, true, 100}, {"0.3", 4, true, 30}, {"3E8", 7, true, 0x3E8},
      {"", 0, false, 0},     {"1x", 0, false, 0},
  };
  for (const Case& c : cases) {
    int32_t v = 0;
    EXPECT_EQ(ParseInitCell(QString::fromLatin1(c.text), InitRowDef(1, c.row), &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_TRUE(InitRowDef(0, 7).Reserved);
  EXPECT_EQ(InitRowCount(0), 6);
}

// Every factor name of every model shows whole, its unit at its end
// included, in the font the window is drawn in.
TEST(InitCells, FactorNamesFitTheirColumn) {
  // The program's own font, which carries the half-width forms.
  const QFont before = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
  TInitForm f(nullptr);
  QApplication::setFont(before);
  auto* g = f.findChild<QTableWidget*>(QStringLiteral("Grid"));
  ASSERT_NE(g, nullptr);
  const QFontMetrics fm(g->font());
  for (int m : {374, 375, 376, 377, 378, 379, 383, 384, 385})
    EXPECT_LE(fm.horizontalAdvance(MsgText(m)) + 8, g->columnWidth(1)) << MsgText(m).toStdString();
}

// Through the window: the raw parameters read, a value out of range
// refused on its row, then the initialisation, which shows its completion
// box and nothing else: the main window's alarm check runs beside it as
// it does in the program, so a refused word would show its alarm box.
TEST_F(AsciiInitSim, Window) {
  sim::CSimAsciiAxis& ctl = AddAxis(0, 1);
  StartLink();
  std::vector<std::string> boxes;
  SetMsgBoxHook([&boxes](const MsgBoxRequest& r) {
    boxes.push_back(r.text.toStdString());
    return kIdOk;
  });
  QTimer alarmTick;
  QObject::connect(&alarmTick, &QTimer::timeout, [] {
    ChkErrAxisAscii(0);
    int32_t code = 0, sub = 0;
    GetPendAlm(0, &code, &sub);
    if (code == 0) return;
    ClearPendAlmIf(0, code, sub);
    DspMsgErr(code, 0, sub);
  });
  alarmTick.start(50);
  auto* f = new TInitForm(nullptr);
  QTimer::singleShot(0, [&] {
    auto* cb = InitForm->findChild<QComboBox*>(QStringLiteral("cbNoAxis"));
    cb->setCurrentIndex(cb->findText(QStringLiteral("0")));
    ASSERT_TRUE(test::PumpUntil([f] { return !f->Busy(); }, 10000));
    auto* g = InitForm->findChild<QTableWidget*>(QStringLiteral("Grid"));
    const char* values[] = {"10000", "10.0", "3000", "23", "0.30", "50", "00000001", "3E8"};
    for (int r = 0; r < kQntInitValue; ++r) g->item(r, 2)->setText(QString::fromLatin1(values[r]));
    // Home to the forward end (method 7): the limits are stored as those
    // of the forward direction.
    for (QRadioButton* b : InitForm->findChild<QGroupBox*>(QStringLiteral("rgOrg"))->findChildren<QRadioButton*>())
      if (b->text() == MsgText(366)) b->click();
    InitForm->findChild<QPushButton*>(QStringLiteral("bbInit"))->click();
    EXPECT_EQ(g->currentRow(), 0) << "the stroke's row";
    EXPECT_FALSE(f->Busy());
    g->item(0, 2)->setText(QStringLiteral("100"));
    boxes.clear();
    InitForm->findChild<QPushButton*>(QStringLiteral("bbInit"))->click();
    ASSERT_TRUE(test::PumpUntil([f] { return !f->Busy(); }, 20000));
    // A late error reply would be seen by the next checks.
    test::PumpUntil([] { return false; }, 300);
    InitForm->findChild<QPushButton*>(QStringLiteral("bbClose"))->click();
  });
  f->ShowModal();
  alarmTick.stop();
  SetMsgBoxHook(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{MsgText(360).toStdString()});
  EXPECT_EQ(ctl.PntWord(ctl.Positions() - 1, 1), 64) << "every position emptied";
  EXPECT_EQ(ctl.Para(6), 7);
  EXPECT_EQ(ctl.Para(2), 30);
  EXPECT_EQ(ctl.Para(3), -10030);
  EXPECT_EQ(ctl.Para(25), 58);
  EXPECT_EQ(ctl.Para(42), 0x3E8);
  EXPECT_EQ(GetInitSysPara(0, 7), 0x3E8);
  EXPECT_EQ(AxisBusyMask.load() & 1, 0);
}

}  // namespace
}  // namespace tavi
