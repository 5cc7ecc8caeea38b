// The backup sequence without its window against simulated controllers: a
// register controller backed up to a file and restored from it, and runs
// that cannot complete (the line unplugged, a controller that never gets
// ready) ending once, failed, with their busy bits given back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>

#include "BkupTestUtil.h"
#include "tests/support/EventWait.h"
#include "common/ErrCodes.h"
#include "common/StallWatch.h"
#include "common/MsgText.h"
#include "common/MsgUi.h"
#include "data/AxisText.h"
#include "data/files/RegDump.h"
#include "parameter/BkupChk.h"
#include "parameter/BkupSeq.h"

namespace tavi {
namespace {

using test::SimLine;

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "backup_seq_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// What the run showed.
struct FakeUi : IBkupUi {
  QString caption;
  std::vector<QString> texts;
  int gaugeMax = 0;
  std::vector<int> gauge;
  bool gaugeShown = false;
  int ends = 0;
  int finished = 0;
  bool completed = false;
  int errCode = -1;
  int errAxis = -1;

  void SetCaption(const QString& text) override { caption = text; }
  void SetText(const QString& text) override { texts.push_back(text); }
  void ShowGauge(int maximum) override {
    gaugeMax = maximum;
    gaugeShown = true;
  }
  void SetGauge(int value) override { gauge.push_back(value); }
  void HideGauge() override { gaugeShown = false; }
  void ShowEnd() override { ++ends; }
  void Finished(bool ok, int code, int axis) override {
    ++finished;
    completed = ok;
    errCode = code;
    errAxis = axis;
  }
};

// Runs the sequence until it is over (or 30 s past its stall limit, the
// program's own unless a test is about it); true when it completed.
bool RunSeq(CBkupSeq& seq, FakeUi& ui, uint32_t stallMs = CStallWatch::kDefaultLimitMs) {
  App();
  seq.SetTickMs(20);
  seq.SetStallLimitMs(stallMs);
  if (!seq.Prepare()) return false;
  seq.Start();
  test::PumpUntil([&] { return ui.finished != 0; }, static_cast<int>(stallMs) + 30000);
  // Nothing ticks after the end.
  const int seen = ui.finished;
  test::PumpFor(100);
  EXPECT_EQ(ui.finished, seen);
  return ui.finished == 1 && ui.completed;
}

// Boxes of code without widgets, kept (the sequence shows none itself).
struct MsgRecorder : IMsgUi {
  MsgRecorder() { SetMsgUi(this); }
  ~MsgRecorder() override { SetMsgUi(nullptr); }
  int ShowMsgBox(const QString& text, int) override {
    texts.push_back(text);
    return kIdNo;
  }
  std::vector<QString> texts;
};

const QDateTime kWhen(QDate(2024, 5, 6), QTime(7, 8, 9));

struct Case {
  const char* name;
  int positions;
  bool press;
};

class SeqRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(SeqRoundTrip, BackupToAFileThenRestoreGivesTheControllerBack) {
  const Case& c = GetParam();
  sim::SAxisConfig cfg;
  cfg.Positions = c.positions;
  cfg.ServoPress = c.press;
  SimLine line({cfg});
  sim::CSimAxis& ctl = *line.ctls[0];
  test::FillController(ctl, c.positions, c.press, 1);
  MsgRecorder boxes;
  QTemporaryDir dir;

  // Backup.
  const QString path = dir.filePath(QStringLiteral("Axis00.bkx"));
  {
    FakeUi ui;
    CBkupSeq seq(ui, kBkupRead, c.positions, 0);
    ASSERT_TRUE(RunSeq(seq, ui));
    EXPECT_EQ(ui.caption, AxisCaptionText(0, 394));
    ASSERT_GE(ui.texts.size(), 2u);
    EXPECT_EQ(ui.texts.front(), MsgText(396));  // "ﾃﾞｰﾀ読込み中"
    EXPECT_EQ(ui.texts.back(), MsgText(398));   // "ﾃﾞｰﾀ読込み完了"
    EXPECT_EQ(ui.ends, 1);
    EXPECT_EQ(ui.errCode, 0);
    ASSERT_FALSE(ui.gauge.empty());
    EXPECT_TRUE(std::is_sorted(ui.gauge.begin(), ui.gauge.end()));
    EXPECT_EQ(ui.gauge.back(), ui.gaugeMax);
    EXPECT_FALSE(ui.gaugeShown);
    EXPECT_EQ(AxisBusyMask.load(), 0);
  }
  ASSERT_EQ(WriteRegDumpFile(0, path, &kWhen), 0);
  const std::vector<uint16_t> before = test::SimRegs(ctl);

  // Everything the restore writes is changed on the controller.
  test::FillController(ctl, c.positions, c.press, 2);
  ASSERT_NE(test::SimRegs(ctl), before);

  // Restore from the file.
  std::vector<uint16_t> val(kQntDumpReg, 0);
  std::vector<uint8_t> flg(kQntDumpReg, 0);
  uint32_t ctlId = 0;
  int32_t dec = 2;
  ASSERT_EQ(ReadRegDumpFileEx(path, val.data(), flg.data(), &ctlId, &dec), 0);
  uint16_t fmt[kQntInfoTbl] = {};
  ASSERT_EQ(ChkBkupDump(0, val.data(), ctlId, fmt), 0);
  if (!c.press) {
    std::vector<SPntDat> recs(kQntPntMax);
    const int n = DumpToPntDat(val.data(), recs.data());
    ASSERT_EQ(PntDatToDump(0, val.data(), recs.data(), n, dec), 0);
  }
  {
    FakeUi ui;
    CBkupSeq seq(ui, kBkupWrite, flg.data(), val.data(), 0);
    ASSERT_TRUE(RunSeq(seq, ui));
    EXPECT_EQ(ui.caption, AxisCaptionText(0, 395));
    EXPECT_EQ(ui.texts.back(), MsgText(399));  // "ﾃﾞｰﾀ転送完了"
    EXPECT_TRUE(std::is_sorted(ui.gauge.begin(), ui.gauge.end()));
    EXPECT_EQ(ui.gauge.back(), ui.gaugeMax);
  }
  EXPECT_EQ(test::SimRegs(ctl), before);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(boxes.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(BkupSeq, SeqRoundTrip,
                         ::testing::Values(Case{"positions", 7, false}, Case{"servo_press", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BkupSeq, RunThatCannotCompleteEndsOnceFailed) {
  struct FailCase {
    const char* name;
    int mode;
    uint32_t stallMs;
    int errCode;    // for the alarm box; 0: the link has shown its own
    bool connected; // the axis still on line at the end
  };
  const FailCase cases[] = {
      {"line unplugged during the read", kBkupRead, 3000, 0, false},
      {"controller never ready to store", kBkupWrite, 600, kErrRecvTimeout, true},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim::SAxisConfig cfg;
    cfg.Positions = 200;
    SimLine line({cfg});
    sim::CSimAxis& ctl = *line.ctls[0];
    test::PutPositions(ctl, test::MakePositions(200, 1));
    MsgRecorder boxes;
    FakeUi ui;
    if (c.mode == kBkupRead) {
      std::atomic<int> reads{0};
      line.onFrame = [&](const uint8_t* p, size_t n) {
        if (n >= 2 && p[1] == 0x03 && ++reads == 30) line.pair.SetUnplugged(true);
      };
      CBkupSeq seq(ui, kBkupRead, 200, 0);
      EXPECT_FALSE(RunSeq(seq, ui));
      line.onFrame = nullptr;
      EXPECT_GE(line.ui.ErrorCount(), 1u);
    } else {
      // The whole controller as its own dump; DRGE bit 7: parameters still
      // being stored, for ever.
      std::vector<uint16_t> val(kQntDumpReg, 0);
      std::vector<uint8_t> flg(kQntDumpReg, 0);
      {
        FakeUi readUi;
        CBkupSeq read(readUi, kBkupRead, 200, 0);
        ASSERT_TRUE(RunSeq(read, readUi));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Axis00.bkx"));
        ASSERT_EQ(WriteRegDumpFile(0, path, &kWhen), 0);
        uint32_t id = 0;
        int32_t dec = 2;
        ASSERT_EQ(ReadRegDumpFileEx(path, val.data(), flg.data(), &id, &dec), 0);
      }
      const uint16_t drge = ctl.ItemAddr(mi::DRGE.Area, mi::DRGE.Item);
      ctl.SetReg(drge, static_cast<uint16_t>(ctl.Reg(drge) | 0x80));
      CBkupSeq seq(ui, kBkupWrite, flg.data(), val.data(), 0);
      EXPECT_FALSE(RunSeq(seq, ui, c.stallMs));
    }
    EXPECT_EQ(ui.finished, 1);
    EXPECT_FALSE(ui.completed);
    EXPECT_EQ(ui.errCode, c.errCode);
    EXPECT_EQ(ui.errAxis, 0);
    EXPECT_EQ(IsAxisCnct(0) != 0, c.connected);
    EXPECT_EQ(AxisBusyMask.load(), 0);
    EXPECT_TRUE(boxes.texts.empty());  // the sequence asks nothing itself
  }
}

TEST(BkupSeq, NothingToRunIsNotPrepared) {
  test::ResetLinkState();
  FakeUi ui;
  uint32_t result = 0;
  CBkupSeq none(ui, kBkupReadMask, &result, 0u);
  EXPECT_FALSE(none.Prepare());
  CBkupSeq bad(ui, 7, 10, 0);
  EXPECT_FALSE(bad.Prepare());
  EXPECT_EQ(ui.finished, 0);
}

}  // namespace
}  // namespace tavi
