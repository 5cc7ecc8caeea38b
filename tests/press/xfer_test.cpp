// The press program table's transfers against the simulated servo press
// over a pseudo-terminal: the read of all programs, a write of one changed
// program with the save handshake, a file's table written to an axis with
// fewer programs, a write whose acknowledgements never come, and a
// controller that never gets ready again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>

#include <mutex>
#include <string>
#include <vector>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"
#include "data/CntlrModel.h"
#include "data/files/RegDump.h"
#include "link/CommUnit.h"
#include "press/PrssPrgXfer.h"
#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/press/PrssSimRig.h"

namespace tavi {
namespace {

using test::PrssXferSim;
using test::Frame;

TEST_F(PrssXferSim, ReadsAllProgramsWithTheirLimits) {
  Start(Config());
  Open();
  ASSERT_TRUE(ReadAll());
  EXPECT_EQ(table->Count(), 64);
  EXPECT_EQ(ui.reads, 1);
  EXPECT_FALSE(ui.progressOn);
  EXPECT_EQ(ui.progress, ui.progressMax);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_EQ(Frames(3).size() >= 64u, true);
  for (int p : {0, 3, 47, 48, 63}) EXPECT_EQ(table->Mode[p], SimMode(p)) << p;
  EXPECT_EQ(table->Cell[0][kPiCmnt], "PRG00");
  EXPECT_EQ(table->Cell[48][kPiMode], "");
  // Limits from the simulator's parameters: MXPF 5000 N, LCAP 2000.
  EXPECT_EQ(table->Lmt[0][kPiJdgLoadMax].Max, 550000);
  EXPECT_EQ(table->Lmt[0][kPiDprsEndLoad].Min, 100);
  EXPECT_FALSE(table->AnyChg);
}

TEST_F(PrssXferSim, NoProgramsGiveNoColumns) {
  sim::SAxisConfig c = Config();
  c.PressPrograms = 0;
  Start(c);
  Open();
  ASSERT_TRUE(ReadAll());
  EXPECT_EQ(table->Count(), 0);
  EXPECT_EQ(ui.reads, 1);
}

TEST_F(PrssXferSim, WritesOnlyTheChangedProgramAndStoresIt) {
  Start(Config());
  Ctl()->SetSaveBusyMs(300);
  Open();
  ASSERT_TRUE(ReadAll());
  // Program 3's mode changes; its press end must now hold as a distance.
  ASSERT_EQ(table->Mode[3], 4);
  ASSERT_TRUE(table->ChooseMode(3, 2));
  table->Cell[3][kPiPrssEnd] = "999";  // above the span: the mode's limits are checked
  ASSERT_TRUE(xfer->StartWrite(0));
  ASSERT_TRUE(Run(true));
  ASSERT_EQ(ui.prgErrs.size(), 1u);
  EXPECT_EQ(ui.prgErrs[0], std::make_pair(261, 3));
  EXPECT_EQ(ui.cells.back(), std::make_pair(3, int(kPiPrssEnd)));
  EXPECT_TRUE(Frames(0x10).empty());

  table->Cell[3][kPiPrssEnd] = "1";
  ClearFrames();
  ASSERT_TRUE(xfer->StartWrite(0));
  ASSERT_TRUE(Run(true));
  EXPECT_TRUE(ui.errs.empty());
  EXPECT_EQ(xfer->Written(), std::vector<int>{3});
  const auto writes = Requests(0x10);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].start, 0x1000u + 128 * 3);
  EXPECT_EQ(writes[0].count, 120u);
  EXPECT_EQ(SimMode(3), 2);
  EXPECT_EQ(int32_t(Ctl()->Long(0x1000 + 128 * 3 + 24)), 1000);
  EXPECT_EQ(Requests(0x05).size(), 1u);  // the save coil
  EXPECT_FALSE(table->AnyChg);
  EXPECT_EQ(ui.cleared, 1);
  // Record 3 is read again after the store.
  const uint32_t t0 = TimeGetMs();
  bool reread = false;
  while (!reread && DiffTimeMs(TimeGetMs(), t0) < 3000) {
    for (const Frame& f : Frames(3))
      if (f.start == 0x1000u + 128 * 3) reread = true;
    SleepMs(5);
  }
  EXPECT_TRUE(reread);
}

TEST_F(PrssXferSim, FileTableToAnAxisWithFewerPrograms) {
  sim::SAxisConfig c = Config();
  c.PressPrograms = 5;
  Start(c, test::kGiveUpSoonMs);  // the lost reply costs a short time-out
  Open(false, 64);
  for (int p = 0; p < 64; ++p) {
    table->Rec[p].ModePrss = -1;
    table->Mode[p] = -1;
  }
  table->ChooseMode(1, 0);
  table->ClearPrssCellChg();
  // The reply to one write is lost: the link asks again after its
  // time-out, which the transfer waits for on the line, not on its clock.
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("noreply fc=16 count=1", &f, &why)) << why;
  bus->AddFault(f);
  ASSERT_TRUE(xfer->StartWrite(0));
  ASSERT_TRUE(Run(true));
  EXPECT_TRUE(ui.errs.empty());
  EXPECT_EQ(xfer->Written(), (std::vector<int>{0, 1, 2, 3, 4}));
  // Five writes from the program; on the wire the lost one twice (and any
  // whose reply a loaded machine held back past the short time-out again).
  EXPECT_GE(Frames(0x10).size(), 6u);
  std::vector<uint32_t> starts;
  for (const Frame& w : Requests(0x10)) starts.push_back(w.start);
  EXPECT_EQ(starts, (std::vector<uint32_t>{0x1000, 0x1080, 0x1100, 0x1180, 0x1200}));
  EXPECT_EQ(SimMode(0), -1);
  EXPECT_EQ(SimMode(1), 0);
  EXPECT_EQ(SimMode(5), 1 + 5 % 8);  // untouched
}

TEST_F(PrssXferSim, AxisLostWhileWriting) {
  Start(Config());
  Open();
  ASSERT_TRUE(ReadAll());
  // For the write, the link gives a silent axis up after a short time-out,
  // before the transfer's own deadline.
  thread.reset();
  ASSERT_EQ(CommUnit().Open(link, 4), 0);  // the thread closed the port when it ended
  thread = test::StartThread(test::kGiveUpSoonMs, &commUi);
  table->Cell[0][7] = "1.5";
  ASSERT_EQ(table->CommitPrssCell(0, 7, "0.0"), 0);
  sim::SFault f;
  std::string why;
  ASSERT_TRUE(sim::ParseFault("noreply fc=16 count=-1", &f, &why)) << why;
  bus->AddFault(f);
  ASSERT_TRUE(xfer->StartWrite(0));
  ASSERT_TRUE(Run(true));
  EXPECT_TRUE(ui.disabled);
  EXPECT_TRUE(xfer->XferDisabled());
  EXPECT_FALSE(ui.progressOn);
  EXPECT_TRUE(table->Chg[0][7]);
  EXPECT_FALSE(xfer->StartRead());
  EXPECT_FALSE(xfer->StartWrite(0));
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

// A read whose first request cannot be queued ends at once: the transfer
// is idle again and a later read goes through.
TEST_F(PrssXferSim, ReadThatCannotBeQueuedLeavesTheTransferIdle) {
  Start(Config());
  Open();
  thread.reset();  // the line stops; the bulk queue is then filled
  for (size_t n : {1000, 100, 10, 1}) {
    const std::string chunk = std::string(n, 'A') + '\x03';
    while (CommUnit().PushBulk(chunk.data(), chunk.size()) == 0) {
    }
  }
  EXPECT_FALSE(xfer->StartRead());
  EXPECT_TRUE(xfer->Idle());
  EXPECT_EQ(AxisBusyMask.load(), 0);
  CommUnit().ClearQueues();
  // The thread closed the port when it ended.
  ASSERT_EQ(CommUnit().Open(link, 4), 0);
  thread = test::StartThread(test::kProgramReplyMs, &commUi);
  EXPECT_TRUE(ReadAll());
  EXPECT_EQ(ui.reads, 1);
  EXPECT_TRUE(ui.errs.empty());
}

TEST_F(PrssXferSim, ControllerNeverReadyEndsAtTheDeadline) {
  Start(Config());
  Ctl()->SetSaveBusyMs(-1);
  Open();
  ASSERT_TRUE(ReadAll());
  xfer->SetStallLimitMs(3000);
  table->Cell[0][7] = "2";
  ASSERT_EQ(table->CommitPrssCell(0, 7, "0.0"), 0);
  ASSERT_TRUE(xfer->StartWrite(0));
  // The store never ends: the status is asked for again and again until
  // the deadline.
  ASSERT_TRUE(Run(true));
  ASSERT_FALSE(ui.errs.empty());
  EXPECT_EQ(ui.errs.back(), int(kErrRecvTimeout));
  EXPECT_TRUE(table->Chg[0][7]);
  EXPECT_FALSE(ui.progressOn);
  EXPECT_TRUE(xfer->Idle());
}

}  // namespace
}  // namespace tavi

namespace tavi {
namespace {

// Writes the press backup fixture from the simulator's registers (run with
// TAVI_WRITE_FIXTURES=1 after the simulator's press changes).
TEST_F(PrssXferSim, WriteBackupFixture) {
  if (qEnvironmentVariableIntValue("TAVI_WRITE_FIXTURES") != 1) GTEST_SKIP() << "TAVI_WRITE_FIXTURES=1 writes it";
  Start(Config());
  const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));
  ASSERT_EQ(WriteRegDumpFile(0, QStringLiteral(TAVI_PRESS_FIXTURES "/ct37.bkx35"), &when), 0);
  // A small controller (model row 20) with three positions, for the
  // backup print.
  sim::SAxisConfig small;
  small.Station = 2;
  small.TypeCode = 0xAE28;
  small.Positions = 3;
  test::InstallSimMap(1, bus->AddAxis(small));
  const QString ext = QString::fromUtf16(CntlrModelTbl[20].ExtBkup);
  ASSERT_EQ(WriteRegDumpFile(1, QStringLiteral(TAVI_PRESS_FIXTURES "/small3") + ext, &when), 0);
}

}  // namespace
}  // namespace tavi
