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
#include "link/CommUnit.h"
#include "press/PrssPrgXfer.h"
#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace {

struct Ui final : IPrssXferUi {
  void StartProgress(const QString& caption, int max) override {
    this->caption = caption;
    progressMax = max;
    progressOn = true;
  }
  void SetProgress(int pos) override { progress = pos; }
  void EndProgress() override { progressOn = false; }
  void DisableXfer() override { disabled = true; }
  void TableRead() override { ++reads; }
  void ShowCell(int prg, int item) override { cells.push_back({prg, item}); }
  void PrgErrBox(int code, int, int prg) override { prgErrs.push_back({code, prg}); }
  void ErrBox(int code, int) override { errs.push_back(code); }
  void ChangesCleared() override { ++cleared; }
  QString caption;
  int progressMax = 0, progress = 0, reads = 0, cleared = 0;
  bool progressOn = false, disabled = false;
  std::vector<std::pair<int, int>> cells, prgErrs;
  std::vector<int> errs;
};

struct Frame {
  int fc;
  uint32_t start, count;
};

class PrssXferSim : public ::testing::Test {
 public:
  static sim::SAxisConfig Config() {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = 0xAA0D;
    c.ServoPress = true;
    return c;
  }
  void Start(const sim::SAxisConfig& cfg) {
    test::ResetLinkState();
    AxisBusyMask = 0;
    bus = std::make_unique<sim::CSimBus>();
    bus->AddAxis(cfg);
    link = "/tmp/tavi-press-test-" + std::to_string(::getpid());
    pty = std::make_unique<sim::CSimPty>();
    std::string why;
    ASSERT_TRUE(pty->Open(link, &why)) << why;
    server = std::make_unique<sim::CSimServer>(*bus, pty->TakeMasterLine());
    server->SetTrace([this](bool rx, const uint8_t* p, size_t n) {
      if (!rx || n < 8) return;
      std::lock_guard<std::mutex> g(m);
      frames.push_back({p[1], uint32_t(p[2]) << 8 | p[3], uint32_t(p[4]) << 8 | p[5]});
    });
    server->Start();
    CommUnit().SetLine(nullptr);
    ASSERT_EQ(CommUnit().Open(link, 4), 0);
    thread = test::StartThread(200, &commUi);
    test::InstallSimMap(0, *Ctl());
  }
  void TearDown() override {
    xfer.reset();
    thread.reset();
    if (server) server->Stop();
    server.reset();
    pty.reset();
    CommUnit().Close();
    AxisBusyMask = 0;
  }
  sim::CSimAxis* Ctl() { return bus->Axis(1); }
  std::vector<Frame> Frames(int fc) {
    std::lock_guard<std::mutex> g(m);
    std::vector<Frame> out;
    for (const Frame& f : frames)
      if (f.fc == fc) out.push_back(f);
    return out;
  }
  void ClearFrames() {
    std::lock_guard<std::mutex> g(m);
    frames.clear();
  }
  // The table of axis 0 with its transfer; the clock moves 100 ms a tick.
  void Open(bool online = true, int count = 64) {
    table = std::make_unique<CPrssPrgTbl>(online, online ? PrssPrgCount(0) : count);
    xfer = std::make_unique<CPrssPrgXfer>(*table, ui, online ? 0 : -1);
    xfer->SetNowMs([this] { return now; });
  }
  // Runs the timer until the transfer stops asking for it.
  bool Run(bool start, uint32_t ms = 20000) {
    bool on = start;
    const uint32_t t0 = TimeGetMs();
    while (on) {
      if (DiffTimeMs(TimeGetMs(), t0) > ms) return false;
      QCoreApplication::processEvents();
      SleepMs(2);
      now += 100;
      on = xfer->Tick();
    }
    return true;
  }
  bool ReadAll() { return Run(xfer->StartRead()) && xfer->Idle(); }
  int32_t SimMode(int prg) { return int16_t(Ctl()->Reg(0x1000 + 128 * prg + 118)); }

  std::unique_ptr<sim::CSimBus> bus;
  std::unique_ptr<sim::CSimPty> pty;
  std::unique_ptr<sim::CSimServer> server;
  std::unique_ptr<TCommThread> thread;
  test::RecordingUi commUi;
  std::string link;
  std::mutex m;
  std::vector<Frame> frames;
  Ui ui;
  std::unique_ptr<CPrssPrgTbl> table;
  std::unique_ptr<CPrssPrgXfer> xfer;
  uint32_t now = 1000;
};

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
  const auto writes = Frames(0x10);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].start, 0x1000u + 128 * 3);
  EXPECT_EQ(writes[0].count, 120u);
  EXPECT_EQ(SimMode(3), 2);
  EXPECT_EQ(int32_t(Ctl()->Long(0x1000 + 128 * 3 + 24)), 1000);
  EXPECT_EQ(Frames(0x05).size(), 1u);  // the save coil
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
  Start(c);
  Open(false, 64);
  for (int p = 0; p < 64; ++p) {
    table->Rec[p].ModePrss = -1;
    table->Mode[p] = -1;
  }
  table->ChooseMode(1, 0);
  table->ClearPrssCellChg();
  ASSERT_TRUE(xfer->StartWrite(0));
  ASSERT_TRUE(Run(true));
  EXPECT_TRUE(ui.errs.empty());
  EXPECT_EQ(xfer->Written(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Frames(0x10).size(), 5u);
  EXPECT_EQ(SimMode(0), -1);
  EXPECT_EQ(SimMode(1), 0);
  EXPECT_EQ(SimMode(5), 1 + 5 % 8);  // untouched
}

TEST_F(PrssXferSim, AxisLostWhileWriting) {
  Start(Config());
  Open();
  ASSERT_TRUE(ReadAll());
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
