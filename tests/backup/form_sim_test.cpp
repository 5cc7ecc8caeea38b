// The backup window against simulated controllers: backups that read back
// byte for byte after a restore, the restore with re-initialisation, runs
// that fail (refused files, lost line, refused commands, a controller that
// never gets ready) and the batch backup.
#include <gtest/gtest.h>

#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include "BkupTestUtil.h"
#include "alarm/ErrDef.h"
#include "common/ErrCodes.h"
#include "data/AxisPred.h"
#include "link/MakerCmd.h"
#include "data/files/RegDump.h"
#include "link/Crc.h"
#include "parameter/ui/BackupForm.h"
#include "parameter/BkupAsciiOps.h"
#include "parameter/BkupChk.h"

namespace tavi {
namespace {

using test::SimLine;

constexpr int kTickMs = 20;
constexpr uint32_t kStallMs = 3000;

// The result is 1 for a completed run and 2 for one that ended early. stallMs is lowered only for
// the test whose controller never gets ready.
int RunForm(TBackupForm* f, uint32_t stallMs = kStallMs) {
  f->SetTickMs(kTickMs);
  f->SetStallLimitMs(stallMs);
  return f->ShowModal();
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One fixed time for every dump, so two backups of the same data can match byte for byte.
const QDateTime kWhen(QDate(2024, 5, 6), QTime(7, 8, 9));

// Reads the axis and writes its dump, as the save action does after OK.
int BackupToFile(int axis, const QString& path) {
  int32_t maxp = 0;
  GetMapItemLong(axis, mi::MAXP.Area, mi::MAXP.Item, 0, &maxp);
  ClearAllPntDat(axis);
  // A run that did not complete returns -1 and writes no file, so an existing file at path keeps
  // its content.
  if (RunForm(new TBackupForm(nullptr, kBkupRead, maxp, axis)) != 1) return -1;
  return WriteRegDumpFile(axis, path, &kWhen);
}

// The backup window is given bare pointers to val and flg, so a Dump has to live until ShowModal
// has returned. Both have one entry for each dump register.
struct Dump {
  std::vector<uint16_t> val = std::vector<uint16_t>(kQntDumpReg, 0);
  std::vector<uint8_t> flg = std::vector<uint8_t>(kQntDumpReg, 0);
  uint32_t ctlId = 0;
  int32_t dec = 2;
};

Dump ReadDump(const QString& path) {
  Dump d;
  EXPECT_EQ(ReadRegDumpFileEx(path, d.val.data(), d.flg.data(), &d.ctlId, &d.dec), 0);
  return d;
}

// The positions of a dump re-encoded for the axis, as the restore action
// does before it opens the window.
void AdaptPositions(int axis, Dump* d) {
  // A servo press axis is left alone: its backup holds press programs and not positions. For
  // others the positions are decoded to records and encoded again in the layout of the target
  // axis, which may differ from that of the axis the dump came from.
  if (IsSrvPrssAxis(axis)) return;
  std::vector<SPntDat> recs(kQntPntMax);
  const int n = DumpToPntDat(d->val.data(), recs.data());
  ASSERT_EQ(PntDatToDump(axis, d->val.data(), recs.data(), n, d->dec), 0);
}

// Byte 0 is the station, byte 1 the function code, byte 3 the low byte of the first word after it.
// That word is a command for 0x45 but a start address for 0x10, so cmd is passed only with 0x45;
// -1 matches any.
bool HasFrame(const std::vector<sim::Bytes>& frames, int station, int fc, int cmd = -1) {
  return std::any_of(frames.begin(), frames.end(), [&](const sim::Bytes& f) {
    return f.size() >= 4 && f[0] == station && f[1] == fc && (cmd < 0 || f[3] == cmd);
  });
}

// With no match the result is frames.size(), which is past every valid index. The tests therefore
// check that an index is below it before they rely on an order.
size_t IndexOfFrame(const std::vector<sim::Bytes>& frames, int station, int fc, int cmd = -1) {
  for (size_t i = 0; i < frames.size(); ++i) {
    const sim::Bytes& f = frames[i];
    if (f.size() >= 4 && f[0] == station && f[1] == fc && (cmd < 0 || f[3] == cmd)) return i;
  }
  return frames.size();
}

// ---- Backup and restore read back byte for byte -------------------------------------------------

struct RoundTripCase {
  const char* name;
  int positions;
  bool press;
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, RestoredControllerBacksUpToTheSameFile) {
  const RoundTripCase& c = GetParam();
  QTemporaryDir dir;
  sim::SAxisConfig cfg;
  cfg.Positions = c.positions;
  cfg.ServoPress = c.press;
  SimLine line({cfg});
  sim::CSimAxis& ctl = *line.ctls[0];
  test::FillWritableParams(ctl, 1);
  if (c.press)
    test::PutPrograms(ctl, 1);
  else
    test::PutPositions(ctl, test::MakePositions(c.positions, 1));
  test::BoxRecorder boxes;

  const QString first = dir.filePath(QStringLiteral("Axis00.bkx"));
  ASSERT_EQ(BackupToFile(0, first), 0);
  const std::vector<uint16_t> before = test::SimRegs(ctl);

  // Everything the restore writes is changed on the controller.
  test::FillWritableParams(ctl, 2);
  if (c.press)
    test::PutPrograms(ctl, 2);
  else
    test::PutPositions(ctl, test::MakePositions(c.positions, 2));
  // If both seeds left the same memory, the comparison after the restore would pass without a
  // single write.
  ASSERT_NE(test::SimRegs(ctl), before);

  Dump d = ReadDump(first);
  uint16_t fmt[kQntInfoTbl] = {};
  ASSERT_EQ(ChkBkupDump(0, d.val.data(), d.ctlId, fmt), 0);
  AdaptPositions(0, &d);
  line.log.Take();
  ASSERT_EQ(RunForm(new TBackupForm(nullptr, kBkupWrite, d.flg.data(), d.val.data(), 0)), 1);
  // All 65536 registers are compared, so a stray write outside the restored regions fails as well
  // as a missing one.
  EXPECT_EQ(test::SimRegs(ctl), before);
  EXPECT_EQ(AxisBusyMask.load(), 0);
  // Parameters stored, then positions, after the writes.
  const auto frames = line.log.Take();
  const size_t save = IndexOfFrame(frames, 1, 0x05);
  ASSERT_LT(save, frames.size());
  // Only the first frame of each kind is compared. If no 0x10 frame was logged, its index is
  // frames.size() and the check fails, so the writes must exist too.
  EXPECT_GT(save, IndexOfFrame(frames, 1, 0x10));

  // The axis image is cleared so that the second backup has to come from the controller again;
  // otherwise it could repeat values left from the first.
  test::ForgetBackupRegions(0);
  const QString second = dir.filePath(QStringLiteral("Axis00b.bkx"));
  ASSERT_EQ(BackupToFile(0, second), 0);
  EXPECT_EQ(ReadAll(second), ReadAll(first));
  EXPECT_TRUE(boxes.boxes.empty());
}

// Seven positions include empty ones (2 and 5), one position is the smallest count, and the press
// case exchanges positions for programs.
INSTANTIATE_TEST_SUITE_P(Backup, RoundTrip,
                         ::testing::Values(RoundTripCase{"odd_positions", 7, false},
                                           RoundTripCase{"one_position", 1, false},
                                           RoundTripCase{"servo_press", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackupForm, ReadFillsTheAxisRecordsRegions) {
  sim::SAxisConfig cfg;
  cfg.Positions = 5;
  SimLine line({cfg});
  test::FillWritableParams(*line.ctls[0], 3);
  test::PutPositions(*line.ctls[0], test::MakePositions(5, 3));
  ASSERT_EQ(RunForm(new TBackupForm(nullptr, kBkupRead, 5, 0)), 1);
  for (int region : {5, 6, 7, 8, 9, 12, 17}) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(0, region, &start, &len);
    for (int32_t i = 0; i < len; ++i)
      ASSERT_EQ(test::Img(0, start + i), line.ctls[0]->Reg(start + i)) << "region " << region << " +" << i;
  }
}

TEST(BackupForm, ReadWithoutPositionsEndsAfterTheParameters) {
  sim::SAxisConfig cfg;
  cfg.Positions = 8;
  SimLine line({cfg});
  ASSERT_EQ(RunForm(new TBackupForm(nullptr, kBkupRead, 0, 0)), 1);
  const uint16_t first = line.ctls[0]->ItemAddr(12, 0, 0);
  for (const sim::Bytes& f : line.log.Take()) {
    ASSERT_GE(f.size(), 6u);
    // Start address of a read, high byte first: 0x12, 0x34 gives 0x1234. The positions take 8 * 16
    // = 128 registers from first, and no read may start among them.
    const uint16_t start = static_cast<uint16_t>((f[2] << 8) | f[3]);
    EXPECT_FALSE(start >= first && start < first + 8 * 16) << "read of the positions at " << start;
  }
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(0, 8, &start, &len);
  EXPECT_EQ(test::Img(0, start + len - 1), line.ctls[0]->Reg(start + len - 1));
}

// ---- Restore with re-initialisation (mode 3) ------------------------------------------------------

// A dump of a small controller (type 0xAE2B, station 1) restored into the
// larger controller that replaces it (type 0xAE4B, station 2).
class InitRestore : public ::testing::Test {
 protected:
  // The line needs both configurations in its constructor, hence a static function that does not
  // touch the unfinished fixture. Axis 0 is the small controller and axis 1 the large one, as the
  // axis is the station less 1.
  InitRestore() : line(Configs()) {}
  static std::vector<sim::SAxisConfig> Configs() {
    sim::SAxisConfig small, large;
    small.Station = 1;
    small.TypeCode = 0xAE2B;
    small.Positions = 6;
    large.Station = 2;
    large.TypeCode = 0xAE4B;
    large.Positions = 6;
    return {small, large};
  }
  void SetUp() override {
    // Seeds 5 and 9 differ so that the checks can tell a value brought over from the small
    // controller from one left in the large one.
    test::FillWritableParams(*line.ctls[0], 5);
    test::PutPositions(*line.ctls[0], test::MakePositions(6, 5));
    test::FillWritableParams(*line.ctls[1], 9);
    ASSERT_EQ(BackupToFile(0, dir.filePath(QStringLiteral("Axis00.bkx24"))), 0);
    d = ReadDump(dir.filePath(QStringLiteral("Axis00.bkx24")));
    uint16_t fmt[kQntInfoTbl] = {};
    GetBkupInfoFormats(d.val.data(), fmt);
    ASSERT_EQ(ChkBkupInfoFormats(1, fmt), 0);
    AdaptPositions(1, &d);
    // The hook takes the place of the restart and only notes the axis; returning 0 lets the run go
    // on. It captures the fixture, so TearDown takes it off.
    SetBkupRestartHook([this](int axis) {
      restarts.push_back(axis);
      return 0;
    });
    line.log.Take();
  }
  void TearDown() override { SetBkupRestartHook(nullptr); }

 public:
  // Public because the spoil functions below reach d through an InitRestore reference, which
  // protected access from the class of a TEST_F would not allow.
  QTemporaryDir dir;
  SimLine line;
  Dump d;
  std::vector<int> restarts;
};

TEST_F(InitRestore, ResetsThenWritesAllButTheKeptItems) {
  sim::CSimAxis& large = *line.ctls[1];
  const std::vector<uint16_t> factory = test::SimRegs(large);
  test::BoxRecorder boxes;
  ASSERT_EQ(RunForm(new TBackupForm(nullptr, kBkupWriteInit, d.flg.data(), d.val.data(), 1)), 1);
  EXPECT_EQ(restarts, std::vector<int>{1});

  // Order on the line: reset of the parameters, then of the user data, then
  // the writes.
  const auto frames = line.log.Take();
  const size_t initPara = IndexOfFrame(frames, 2, 0x45, CmdInitPara);
  const size_t initUser = IndexOfFrame(frames, 2, 0x45, CmdInitUserDat);
  const size_t firstWrite = IndexOfFrame(frames, 2, 0x10);
  ASSERT_LT(initPara, initUser);
  ASSERT_LT(initUser, firstWrite);
  ASSERT_LT(firstWrite, frames.size());

  const SBkupInitModel* init = FindBkupInitModel(0xAE4B);
  ASSERT_NE(init, nullptr);
  auto kept = [&](int area, int item) {
    for (int i = 0; i < init->QntKept; ++i)
      if (init->Kept[i].Area == area && init->Kept[i].Item == item) return true;
    return false;
  };
  const sim::CSimAxis& small = *line.ctls[0];
  int keptSeen = 0, written = 0;
  for (int region = 6; region <= 9; ++region) {
    const SRegMapArea def = test::SimAreaDef(large, region);
    for (int item = 0; item < def.ItemCnt; ++item) {
      if (!RegMapItemTbl[def.FirstItem + item].Writable) continue;
      const uint16_t a = large.ItemAddr(region, item, 0);
      const uint32_t now = large.Long(a);
      // The kept table counts its areas from 1 for region 6, so region 9 is area 4.
      if (kept(region - 5, item)) {
        EXPECT_EQ(now, (uint32_t(factory[a]) << 16) | factory[a + 1]) << region << ":" << item;
        ++keptSeen;
      } else {
        // Looked up by region and item and not by address, since the two controllers need not
        // place an item at the same register.
        EXPECT_EQ(now, small.ItemLong(region, item, 0)) << region << ":" << item;
        ++written;
      }
    }
  }
  // The two counts prove that both branches ran; with no writable item found, the loop would pass
  // without checking a thing.
  EXPECT_EQ(keptSeen, 14);
  EXPECT_GT(written, 100);

  // Positions without push take the controller's positioning band.
  std::vector<SPntDat> want(kQntPntMax);
  const int n = DumpToPntDat(d.val.data(), want.data());
  ASSERT_EQ(n, 6);
  for (int i = 0; i < n; ++i) SetPntDefaultBand(&want[i], 1);
  std::vector<uint32_t> raw(n * kQntPntRawItem);
  PntDatToRaw(want.data(), reinterpret_cast<uint32_t(*)[kQntPntRawItem]>(raw.data()), 0x0100, n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < kQntPntRawItem; ++k)
      EXPECT_EQ(large.ItemLong(12, k, i), raw[i * kQntPntRawItem + k]) << "position " << i << " item " << k;
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(InitRestore, RefusesBadDataBeforeTheControllerIsReset) {
  struct Case {
    const char* name;
    std::function<void(InitRestore&)> spoil;
  } cases[] = {
      {"model code without a re-initialisation layout",
       [](InitRestore&) { SetCntlrId(1, 0xAC000100u); }},
      {"dump without its driver region",
       [](InitRestore& t) {
         // Register 2 of the dump is the number of region entries; they start at register 8 and
         // take 8 registers each, the ID first, so entry 3 is at 32. Overwriting the ID makes the
         // driver region impossible to find.
         for (uint32_t k = 0; k < t.d.val[2]; ++k)
           if (t.d.val[8 + 8 * k] == RegMapAreaTbl[kAreaDrvPara][0].Id) t.d.val[8 + 8 * k] = 0x7777;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case alters the shared ID or dump, so both are saved here and put back at the end of
    // the loop.
    const uint32_t id = GetCntlrId(1);
    const std::vector<uint16_t> vals = d.val;
    c.spoil(*this);
    const std::vector<uint16_t> before = test::SimRegs(*line.ctls[1]);
    test::BoxRecorder boxes;
    EXPECT_EQ(RunForm(new TBackupForm(nullptr, kBkupWriteInit, d.flg.data(), d.val.data(), 1)), 2);
    EXPECT_EQ(test::SimRegs(*line.ctls[1]), before);
    const auto frames = line.log.Take();
    EXPECT_FALSE(HasFrame(frames, 2, 0x45));
    EXPECT_FALSE(HasFrame(frames, 2, 0x10));
    EXPECT_TRUE(restarts.empty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, ComposeTextMsgErr(kErrFileFormat, 1, -1));
    EXPECT_EQ(AxisBusyMask.load(), 0);
    SetCntlrId(1, id);
    d.val = vals;
  }
}

TEST_F(InitRestore, RefusedResetEndsTheRunWithoutWriting) {
  sim::SFault f;
  f.Kind = sim::FaultKind::Refuse;
  f.Station = 2;
  f.Fc = 0x45;
  f.Code = 1;
  // Refuses command 0x45 at station 2, so the first reset already fails. The user data reset, the
  // writes and the restart must then not follow.
  line.bus.AddFault(f);
  test::BoxRecorder boxes;
  EXPECT_EQ(RunForm(new TBackupForm(nullptr, kBkupWriteInit, d.flg.data(), d.val.data(), 1)), 2);
  const auto frames = line.log.Take();
  EXPECT_TRUE(HasFrame(frames, 2, 0x45, CmdInitPara));
  EXPECT_FALSE(HasFrame(frames, 2, 0x45, CmdInitUserDat));
  EXPECT_FALSE(HasFrame(frames, 2, 0x10));
  EXPECT_TRUE(restarts.empty());
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

// ---- Runs that cannot complete never end as completed ------------------------------------------------

TEST(BackupForm, InterruptedBackupLeavesTheGoodFileAndReports) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Axis00.bkx"));
  for (const char* how : {"unplugged", "simulator silent"}) {
    SCOPED_TRACE(how);
    {
      QFile good(path);
      ASSERT_TRUE(good.open(QIODevice::WriteOnly));
      good.write("a good backup\r\n");
    }
    sim::SAxisConfig cfg;
    cfg.Positions = 200;
    SimLine line({cfg}, test::kGiveUpSoonMs);
    test::PutPositions(*line.ctls[0], test::MakePositions(200, 1));
    std::atomic<int> reads{0};
    const bool unplug = std::string(how) == "unplugged";
    line.onFrame = [&](const uint8_t* p, size_t n) {
      // Runs on the simulator's thread. The count rises only for read requests (0x03), as the
      // conditions before it cut the expression short, and the comparison lets exactly one
      // request, the 30th, start the failure.
      if (n < 2 || p[1] != 0x03 || ++reads != 30) return;
      if (unplug) {
        line.pair.SetUnplugged(true);
      } else {
        sim::SFault f;
        f.Kind = sim::FaultKind::NoReply;
        f.Count = -1;
        line.bus.AddFault(f);
      }
    };
    test::BoxRecorder boxes;
    // The save action writes the file only after a completed read.
    if (RunForm(new TBackupForm(nullptr, kBkupRead, 200, 0)) == 1) WriteRegDumpFile(0, path, &kWhen);
    EXPECT_EQ(ReadAll(path), QByteArray("a good backup\r\n"));
    EXPECT_GE(line.ui.ErrorCount(), 1u);  // the link's error box
    EXPECT_FALSE(IsAxisCnct(0));
    EXPECT_TRUE(boxes.boxes.empty());   // nothing further from the window
    EXPECT_EQ(AxisBusyMask.load(), 0);
  }
}

TEST(BackupForm, ControllerThatNeverGetsReadyEndsTheWriteFailed) {
  SimLine line({sim::SAxisConfig{}});
  sim::CSimAxis& ctl = *line.ctls[0];
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Axis00.bkx"));
  ASSERT_EQ(BackupToFile(0, path), 0);
  Dump d = ReadDump(path);
  AdaptPositions(0, &d);
  // DRGE bit 7: parameters still being stored, for ever.
  const uint16_t drge = ctl.ItemAddr(mi::DRGE.Area, mi::DRGE.Item);
  // Set after the dump has been taken, so only the write meets the busy bit.
  ctl.SetReg(drge, static_cast<uint16_t>(ctl.Reg(drge) | 0x80));
  test::BoxRecorder boxes;
  // The controller goes on answering, so the link sees no error and the axis stays connected. Only
  // the window's own stall limit, here 600 ms, can end the run.
  EXPECT_EQ(RunForm(new TBackupForm(nullptr, kBkupWrite, d.flg.data(), d.val.data(), 0), 600), 2);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, ComposeTextMsgErr(kErrRecvTimeout, 0, -1));
  EXPECT_FALSE(HasFrame(line.log.Take(), 1, 0x05));  // never stored
  EXPECT_TRUE(IsAxisCnct(0));
}

TEST(BackupForm, NothingToDoClosesWithCancel) {
  test::ResetLinkState();
  uint32_t result = 0;
  // The mask names no axis, and the next run is given mode 7; both end with the Cancel result and
  // nothing done.
  EXPECT_EQ(RunForm(new TBackupForm(nullptr, kBkupReadMask, &result, 0u)), 2);
  EXPECT_EQ((new TBackupForm(nullptr, 7, 10, 0))->ShowModal(), 2);
  EXPECT_EQ(result, 0u);
}

// An old-protocol link whose queue refuses the requests.
struct RefusingAsciiOps : IBkupAsciiOps {
  int AsciiReadAllPara(int) override { return -1; }
};

TEST(BackupForm, RequestThatCannotBeQueuedEndsTheRunAndIsReported) {
  test::ResetLinkState();
  // Selects the old protocol. The setting is global, so it goes back to 1 at the end for the tests
  // that follow.
  EnvSetting.Prt = 0;
  SetAxisCnct(0, 1);
  SetAxisModel(0, 3);
  RefusingAsciiOps refusing;
  SetBkupAsciiOps(&refusing);
  test::BoxRecorder boxes;
  EXPECT_EQ(RunForm(new TBackupForm(nullptr, kBkupRead, 64, 0)), 2);
  SetBkupAsciiOps(nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // No link thread runs here, so the window itself has to report the failure, unlike a lost line,
  // where the link shows the error and the window stays quiet.
  EXPECT_EQ(boxes.boxes[0].text, ComposeTextMsgErr(kErrComm, 0, -1));
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EnvSetting.Prt = 1;
}

// ---- Batch backup ----------------------------------------------------------------------------------

TEST(BackupForm, BatchSkipsTheAxisThatStopsAnswering) {
  std::vector<sim::SAxisConfig> cfgs(3);
  for (int i = 0; i < 3; ++i) {
    cfgs[i].Station = i + 1;
    cfgs[i].Positions = 9;
  }
  cfgs[2].ServoPress = true;
  SimLine line(cfgs, test::kGiveUpSoonMs);
  for (int i = 0; i < 3; ++i) test::FillWritableParams(*line.ctls[i], 10 + i);
  sim::SFault f;
  f.Kind = sim::FaultKind::NoReply;
  f.Station = 2;
  f.Count = -1;
  line.bus.AddFault(f);

  uint32_t done = 0;
  auto* form = new TBackupForm(nullptr, kBkupReadMask, &done, 0b111u);
  std::vector<int> gauge;
  QTimer sampler;
  // The timer runs in the window's own modal loop. BackupForm is the global pointer to the open
  // window and may be null at a tick, so it is tested before use.
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (!BackupForm) return;
    auto* g = BackupForm->findChild<QProgressBar*>(QStringLiteral("CGauge"));
    if (g && g->isVisible()) gauge.push_back(g->value());
  });
  sampler.start(5);
  test::BoxRecorder boxes;
  // 1 although axis 1 failed: the batch still counts as completed, and only done tells which axes
  // were read, 0b101 being axes 0 and 2.
  EXPECT_EQ(RunForm(form), 1);
  sampler.stop();
  EXPECT_EQ(done, 0b101u);
  EXPECT_FALSE(IsAxisCnct(1));
  EXPECT_EQ(AxisBusyMask.load(), 0);
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_FALSE(gauge.empty());
  // Equal neighbours are allowed, but a gauge that fell back at the change of axis would fail.
  EXPECT_TRUE(std::is_sorted(gauge.begin(), gauge.end()));
  // What was read is what the controllers hold.
  for (int axis : {0, 2}) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, 8, &start, &len);
    for (int32_t i = 0; i < len; ++i) ASSERT_EQ(test::Img(axis, start + i), line.ctls[axis]->Reg(start + i));
  }
}

}  // namespace
}  // namespace tavi
