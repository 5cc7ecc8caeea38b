// The all-axes backup and restore against simulated controllers: one file
// per axis in a folder with the overwrite question, the restore with its
// substitute files, and the servo-off and restart steps after it.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>

#include "AppBkupTestUtil.h"
#include "alarm/ErrDef.h"
#include "common/ErrCodes.h"
#include "data/AxisMotion.h"
#include "data/AxisPred.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "parameter/BkupChk.h"
#include "tests/backup/BkupTestUtil.h"

namespace tavi {
// A namespace of its own: unity builds compile this file together with
// the other tests of its program.
namespace all_axes_test {
namespace {

using test::Answers;
using test::ModalDriver;
using Rows = std::vector<std::vector<QString>>;

QString T(int msg) { return MsgText(msg); }

// Columns after the axis number of the first n rows of a table.
Rows Head(const ModalDriver::Table* t, size_t n) {
  if (!t) return {};
  return Rows(t->rows.begin(), t->rows.begin() + static_cast<std::ptrdiff_t>(std::min(n, t->rows.size())));
}

// Looks for a write request to one station: byte 0 is the station, byte 1 the function code.
// Frames under two bytes carry no code and are skipped. Stations are the axis number plus one in
// these tests, so axis 0 is station 1.
bool HasWrite(const std::vector<sim::Bytes>& frames, int station) {
  for (const sim::Bytes& f : frames)
    if (f.size() >= 2 && f[0] == station && (f[1] == 0x10 || f[1] == 0x05 || f[1] == 0x06 || f[1] == 0x45)) return true;
  return false;
}

// Writable items of the information regions of b that differ from a's,
// leaving out the items kept by a restore with re-initialisation.
int DifferingItems(const sim::CSimAxis& a, const sim::CSimAxis& b, const SBkupInitModel* kept = nullptr) {
  // Kept areas are numbered five below the regions, so region 6 is looked up as Area 1. Without a
  // kept list nothing is left out.
  auto isKept = [&](int region, int item) {
    if (!kept) return false;
    for (int i = 0; i < kept->QntKept; ++i)
      if (kept->Kept[i].Area == region - 5 && kept->Kept[i].Item == item) return true;
    return false;
  };
  int diff = 0;
  for (int region = 6; region <= 9; ++region) {
    // The item list is that of b, the restored controller, so its own writable items decide what
    // is compared when the two models differ.
    const SRegMapArea def = test::SimAreaDef(b, region);
    for (int item = 0; item < def.ItemCnt; ++item)
      if (RegMapItemTbl[def.FirstItem + item].Writable && !isKept(region, item) &&
          a.ItemLong(region, item, 0) != b.ItemLong(region, item, 0))
        ++diff;
  }
  return diff;
}

class AllAxes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read by the data store through the settings member as the highest axis, so axis numbers 0 to
    // 15 are covered though at most three controllers answer.
    EnvSetting.Axis = 15;
    ClearAllAxisMotion();
    host.folder = dir.path();
  }
  // A test may install a hook that captures its own locals by reference, so it has to be gone
  // before the next test runs.
  void TearDown() override { SetBkupRestartHook(nullptr); }

  static std::vector<sim::SAxisConfig> Three() {
    std::vector<sim::SAxisConfig> cfgs(3);
    for (int i = 0; i < 3; ++i) {
      cfgs[i].Station = i + 1;
      cfgs[i].Positions = 9;
    }
    return cfgs;
  }
  // The extension depends on the controller model: .bkx09 by default here, .bkx51 for the CT52 and
  // .bkx24 for the CT26.
  QString File(int axis, const char* ext = ".bkx09") const {
    return dir.filePath(QStringLiteral("Axis0%1").arg(axis) + QString::fromLatin1(ext));
  }

  QTemporaryDir dir;
  test::TestHost host;
  test::EnvDataSettings settings;
  // Polls by timer while an action waits in a modal window. Without it the choice and result
  // tables would stay open and the action would not return.
  ModalDriver driver;
};

// ---- All-axes backup -------------------------------------------------------------------------------

TEST_F(AllAxes, BackupIntoAFolderWithTheOverwriteQuestion) {
  test::SimLine line(Three());
  for (int i = 0; i < 3; ++i) test::FillWritableParams(*line.ctls[i], 10 + i);
  const Rows ok3 = {{T(587)}, {T(587)}, {T(587)}};
  // Questions concern files already there; an axis without a file is written unasked. In "No, then
  // Yes" axis 0 is skipped (588), axis 1 is overwritten (587) and axis 2 is written without a
  // question. In "No to all" the one answer for axis 0 also skips axis 2, while axis 1 has no file
  // and is still saved. Cancel skips the remaining axes even where no file exists.
  struct Case {
    const char* name;
    std::vector<int> existing;  // axes whose file is there before
    std::deque<int> answers;
    std::vector<int> asked;     // axes asked about, in order
    std::vector<int> written;
    Rows result;
  } cases[] = {
      {"empty folder", {}, {}, {}, {0, 1, 2}, ok3},
      {"Cancel in the middle", {1}, {kIdCancel}, {1}, {0}, {{T(587)}, {T(588)}, {T(588)}}},
      {"No to all", {0, 2}, {kIdNoToAll}, {0}, {1}, {{T(588)}, {T(587)}, {T(588)}}},
      {"Yes to all", {0, 1}, {kIdYesToAll}, {0}, {0, 1, 2}, ok3},
      {"No, then Yes", {0, 1}, {kIdNo, kIdYes}, {0, 1}, {1, 2}, {{T(588)}, {T(587)}, {T(587)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    host.folder = folder.path();
    host.folderDat = QStringLiteral("/start/");
    for (int n : c.existing) ASSERT_TRUE(test::WriteAll(folder.filePath(QStringLiteral("Axis0%1.bkx09").arg(n)), "old"));
    driver.tables.clear();
    Answers a;
    a.fiveButtons = c.answers;
    FileBackupAllDExecute(host);

    std::vector<QString> questions;
    for (int n : c.asked) questions.push_back(folder.filePath(QStringLiteral("Axis0%1.bkx09").arg(n)) + T(977));
    std::vector<QString> asked;
    for (const Answers::Box& b : a.boxes) {
      EXPECT_TRUE(b.fiveButtons);
      EXPECT_EQ(b.caption, T(117));
      EXPECT_EQ(b.flags, 1u);  // with Cancel
      asked.push_back(b.text);
    }
    EXPECT_EQ(asked, questions);
    for (int n = 0; n < 3; ++n) {
      const QString path = folder.filePath(QStringLiteral("Axis0%1.bkx09").arg(n));
      const bool written = std::find(c.written.begin(), c.written.end(), n) != c.written.end();
      const bool existed = std::find(c.existing.begin(), c.existing.end(), n) != c.existing.end();
      if (written)
        EXPECT_TRUE(test::ReadAll(path).startsWith(";DATE=")) << n;
      else if (existed)
        EXPECT_EQ(test::ReadAll(path), QByteArray("old")) << n;
      else
        EXPECT_FALSE(QFileInfo::exists(path)) << n;
    }
    ASSERT_EQ(driver.tables.size(), 2u);
    EXPECT_EQ(driver.tables[0].kind, kDspRsltSlctBkup);
    // The first table is the choice of axes, the second the result. The fourth row of the choice
    // is axis 3, which has no controller.
    EXPECT_EQ(Head(&driver.tables[0], 4),
              (Rows{{T(988), T(587), QString()}, {T(988), T(587), QString()}, {T(988), T(587), QString()},
                    {T(989), T(588), QString()}}));
    EXPECT_EQ(Head(driver.Of(kDspRsltBkup), 4), (Rows{c.result[0], c.result[1], c.result[2], {QString()}}));
    EXPECT_EQ(host.folderStarts.back(), QStringLiteral("/start/"));
    EXPECT_TRUE(host.folderSaveFlags.back());
    EXPECT_EQ(host.folderDat, c.written.empty() ? QStringLiteral("/start/") : folder.path() + u'/');
  }
}

TEST_F(AllAxes, BackupSkipsTheAxisThatStopsAnsweringAndKeepsItsFile) {
  test::SimLine line(Three(), test::kGiveUpSoonMs);
  ASSERT_TRUE(test::WriteAll(File(1), "a good backup"));
  std::atomic<int> reads{0};
  line.onFrame = [&](const uint8_t* p, size_t n) {
    // Axis 1 is station 2. The count grows just for its register reads (0x03), as the conditions
    // before it short-circuit, so the fault is added once, at the third such read.
    if (n < 2 || p[0] != 2 || p[1] != 0x03 || ++reads != 3) return;
    sim::SFault f;
    f.Kind = sim::FaultKind::NoReply;
    f.Station = 2;
    f.Count = -1;
    line.bus.AddFault(f);
  };
  Answers a;
  FileBackupAllDExecute(host);
  EXPECT_TRUE(a.boxes.empty());  // the existing file of axis 1 is not asked about
  // The file is not opened for writing until its axis has been read, so a failure part way leaves
  // the older backup as it was.
  EXPECT_EQ(test::ReadAll(File(1)), QByteArray("a good backup"));
  EXPECT_TRUE(QFileInfo::exists(File(0)));
  EXPECT_TRUE(QFileInfo::exists(File(2)));
  EXPECT_EQ(Head(driver.Of(kDspRsltBkup), 3), (Rows{{T(587)}, {T(588)}, {T(587)}}));
  EXPECT_GE(line.ui.ErrorCount(), 1u);
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

TEST_F(AllAxes, NothingChosenOrFolderCancelledWritesNothing) {
  test::SimLine line(Three());
  Answers a;
  driver.cancelResult = true;
  FileBackupAllDExecute(host);
  // Cancelling the choice ends the action before the folder browser opens.
  EXPECT_EQ(driver.tables.size(), 1u);
  EXPECT_TRUE(host.folderStarts.empty());
  driver.cancelResult = false;
  host.folder.clear();
  FileBackupAllDExecute(host);
  EXPECT_EQ(driver.tables.size(), 2u);  // the choice only, no result table
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
  EXPECT_TRUE(a.boxes.empty());
}

// ---- All-axes restore -----------------------------------------------------------------------------

class AllAxesRestore : public AllAxes {
 protected:
  // Three controllers backed up into the folder, then changed.
  void BackUpAndChange(test::SimLine& line) {
    for (int i = 0; i < 3; ++i) {
      // The seeds differ from those used after the backup (20 + i against 30 + i, positions i
      // against 5 + i), so a restore that did nothing would leave registers unlike the snapshot.
      test::FillWritableParams(*line.ctls[i], 20 + i);
      test::PutPositions(*line.ctls[i], test::MakePositions(9, i));
    }
    {
      // Answers clears the global box hooks when it is destroyed, so this one has to end before
      // the test creates its own.
      Answers a;
      FileBackupAllDExecute(host);
    }
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(QFileInfo::exists(File(i)));
      before.push_back(test::SimRegs(*line.ctls[i]));
      test::FillWritableParams(*line.ctls[i], 30 + i);
      test::PutPositions(*line.ctls[i], test::MakePositions(9, 5 + i));
    }
    driver.tables.clear();
    host.folderDat = QStringLiteral("/start/");
  }
  std::vector<std::vector<uint16_t>> before;
};

TEST_F(AllAxesRestore, RestoresEveryAxisSwitchesTheServoOffAndRestarts) {
  test::SimLine line(Three());
  BackUpAndChange(line);
  // The servo of axis 1 is on.
  SetSrvCmdDone(1, 0);
  // The done flag was cleared just before, so the wait below ends on this command and not on an
  // earlier one.
  ASSERT_EQ(ModbusMakerCommand(1, CmdServo, 1, 0, 0, 0, 1), 0);
  ASSERT_TRUE(test::WaitFor([] { return IsSrvCmdDone(1) != 0; }, 3000));
  ASSERT_TRUE(line.ctls[1]->ServoOn());
  uint16_t dss1 = 0;
  ASSERT_EQ(GetMapItemAddr(1, mi::DSS1.Area, mi::DSS1.Item, 0, &dss1), 0);
  // The servo state is looked up in the register image, so bit 12 of DSS1 is set there by hand;
  // its address is fetched because it comes from the controller's item map.
  SetRegImgVal(1, dss1, 1u << 12);
  ASSERT_EQ(IsServoOn(1), 1);
  for (int i = 0; i < 3; ++i) SetPollStatRcvd(i, 1);  // as the connection scan leaves them

  Answers a;
  FileBackupAllUExecute(host);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(test::SimRegs(*line.ctls[i]), before[i]) << i;
  // The order is the confirmation of the folder, the restart question, then the servo question.
  // That last one comes for axis 1 alone, as its servo is on.
  ASSERT_EQ(a.boxes.size(), 3u);
  EXPECT_EQ(a.boxes[0].text, dir.path() + QStringLiteral("\n\n") + T(456));
  EXPECT_EQ(a.boxes[0].flags, unsigned(kMbOkCancel | kMbIconInformation));
  EXPECT_EQ(a.boxes[1].text, T(213));
  EXPECT_TRUE(a.boxes[2].fiveButtons);
  EXPECT_EQ(a.boxes[2].caption, QStringLiteral("Axis") + FormatMsg(T(107), {1}));
  EXPECT_EQ(a.boxes[2].text, T(212));
  EXPECT_EQ(a.boxes[2].flags, 0u);  // no Cancel
  EXPECT_EQ(host.closed, (std::vector<int>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line.ctls[i]->SoftResets(), 1) << i;
  EXPECT_EQ(Head(driver.Of(kDspRsltSlctRstr), 4),
            (Rows{{T(988), T(991), T(587), QString()}, {T(988), T(991), T(587), QString()},
                  {T(988), T(991), T(587), QString()}, {T(989), T(992), T(588), QString()}}));
  EXPECT_EQ(Head(driver.Of(kDspRsltRstr), 4),
            (Rows{{T(587), T(983)}, {T(587), T(983)}, {T(587), T(983)}, {QString(), QString()}}));
  EXPECT_EQ(host.folderDat, dir.path() + u'/');
  EXPECT_EQ(host.folderStarts.back(), QStringLiteral("/start/"));
  EXPECT_FALSE(host.folderSaveFlags.back());
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

TEST_F(AllAxesRestore, RestartDeclinedListsEveryRestoredAxis) {
  test::SimLine line(Three());
  BackUpAndChange(line);
  Answers a;
  a.Answer(213, kIdNo);
  FileBackupAllUExecute(host);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(test::SimRegs(*line.ctls[i]), before[i]) << i;
  // The axes still waiting for a restart are listed in brackets between two lines of text. Their
  // results show 984 where a restarted axis shows 983, and neither a reset nor a closed window is
  // recorded.
  EXPECT_EQ(a.Texts().back(), T(979) + u'\n' + T(326) + QStringLiteral("[0] [1] [2] ") + u'\n' + T(981));
  EXPECT_EQ(a.boxes.back().flags, unsigned(kMbIconInformation));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line.ctls[i]->SoftResets(), 0);
  EXPECT_TRUE(host.closed.empty());
  EXPECT_EQ(Head(driver.Of(kDspRsltRstr), 3), (Rows{{T(587), T(984)}, {T(587), T(984)}, {T(587), T(984)}}));
}

TEST_F(AllAxesRestore, NoFileForAnyConnectedAxis) {
  test::SimLine line(Three());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Axis00.bkx09")));  // a directory is no file
  Answers a;
  FileBackupAllUExecute(host);
  EXPECT_EQ(a.Texts().back(), T(982) + u'\n' + dir.path());
  EXPECT_EQ(a.boxes.back().flags, unsigned(kMbIconWarning));
  EXPECT_TRUE(driver.tables.empty());
}

// A CT43 controller restored from the folder's CT52 backup.
TEST_F(AllAxesRestore, Ct43TakesTheCt52Backup) {
  std::vector<uint16_t> source;
  sim::SAxisConfig cfg;
  cfg.Positions = 6;
  {
    cfg.TypeCode = 0xAE68;  // CT52
    test::SimLine line({cfg});
    ASSERT_EQ(GetAxisModel(0), 52);
    test::FillWritableParams(*line.ctls[0], 5);
    test::PutPositions(*line.ctls[0], test::MakePositions(6, 5));
    Answers a;
    FileBackupAllDExecute(host);
    source = test::SimRegs(*line.ctls[0]);
  }
  ASSERT_TRUE(QFileInfo::exists(File(0, ".bkx51")));
  driver.tables.clear();
  cfg.TypeCode = 0xAE66;  // CT43
  test::SimLine line({cfg});
  ASSERT_EQ(GetAxisModel(0), 43);
  test::FillWritableParams(*line.ctls[0], 9);
  Answers a;
  a.Answer(213, kIdNo);
  FileBackupAllUExecute(host);
  EXPECT_EQ(Head(driver.Of(kDspRsltSlctRstr), 1), (Rows{{T(988), T(991), T(587), QString()}}));
  EXPECT_EQ(Head(driver.Of(kDspRsltRstr), 1), (Rows{{T(587), T(984)}}));
  sim::SAxisConfig srcCfg = cfg;
  srcCfg.TypeCode = 0xAE68;
  sim::CSimAxis src(srcCfg);
  // The CT52 is rebuilt from the saved image so that its items can be read through its own model.
  // The counter is 32 bits wide because a 16-bit one would wrap to 0 after 65535 and the loop
  // would not end.
  for (uint32_t r = 0; r < 65536; ++r) src.SetReg(static_cast<uint16_t>(r), source[r]);
  EXPECT_EQ(DifferingItems(src, *line.ctls[0]), 0);
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 8; ++k) EXPECT_EQ(line.ctls[0]->ItemLong(12, k, i), src.ItemLong(12, k, i));
}

// A CT29 controller of model code AE4B restored from a CT26 backup: written
// after its re-initialisation. A backup it does not take ends the whole
// restore at once.
TEST_F(AllAxesRestore, Ct29TakesTheCt26BackupAndAFailedConversionEndsTheRestore) {
  std::vector<sim::SAxisConfig> cfgs(2);
  cfgs[0].Station = 1;
  cfgs[0].TypeCode = 0xAE4B;  // CT29
  cfgs[1].Station = 2;
  cfgs[1].TypeCode = 0xAE2B;  // CT26
  for (auto& c : cfgs) c.Positions = 6;
  test::SimLine line(cfgs);
  ASSERT_EQ(GetAxisModel(0), 29);
  ASSERT_EQ(GetAxisModel(1), 26);
  sim::CSimAxis& large = *line.ctls[0];
  sim::CSimAxis& small = *line.ctls[1];
  test::FillWritableParams(large, 3);
  test::FillWritableParams(small, 4);
  test::PutPositions(small, test::MakePositions(6, 4));
  std::vector<int> resets;
  // Records which axes the restore restarts by itself during re-initialisation; 0 reports success.
  SetBkupRestartHook([&](int axis) {
    resets.push_back(axis);
    return 0;
  });
  // The small controller's backup as axis 0's substitute (axis 0 is not
  // offered for the backup while its parameter editor is open).
  auto backUpSmall = [&](int32_t iopn) {
    // IOPN decides whether the CT29 takes the file: the backup made with 5 is refused as a format
    // error, the one made with 6 is converted. The value goes straight into the simulator, so the
    // regions read earlier from axis 1 are dropped before saving.
    small.SetItemLong(mi::IOPN.Area, mi::IOPN.Item, 0, static_cast<uint32_t>(iopn));
    test::ForgetBackupRegions(1);
    host.savePath = File(0, ".bkx24");
    SetParaEditOpen(0, 1);
    Answers a;
    FileBackupDExecute(host);
    SetParaEditOpen(0, 0);
  };
  backUpSmall(5);
  ASSERT_TRUE(QFileInfo::exists(File(0, ".bkx24")));
  // Axis 1 gets a file of its own, so the lack of writes to it below shows that the restore
  // stopped and not that it had nothing to do.
  ASSERT_TRUE(QFile::copy(File(0, ".bkx24"), File(1, ".bkx24")));

  {
    // Empties the frame log, so that the later Take returns the traffic since this point alone.
    line.log.Take();
    Answers a;
    driver.tables.clear();
    FileBackupAllUExecute(host);
    EXPECT_EQ(a.Texts().back(), ComposeTextMsgErr(kErrFileFormat, -1, -1));
    EXPECT_FALSE(a.Asked(T(213)));
    EXPECT_EQ(driver.tables.size(), 1u);  // the choice, no result table
    const auto frames = line.log.Take();
    EXPECT_FALSE(HasWrite(frames, 1));
    EXPECT_FALSE(HasWrite(frames, 2));  // the later axis is not restored
    EXPECT_TRUE(resets.empty());
  }

  backUpSmall(6);
  // Without its file axis 1 is listed as connected but not restorable (992, 588), and the restore
  // concerns axis 0 alone.
  ASSERT_TRUE(QFile::remove(File(1, ".bkx24")));
  Answers a;
  a.Answer(213, kIdNo);
  driver.tables.clear();
  FileBackupAllUExecute(host);
  EXPECT_EQ(Head(driver.Of(kDspRsltSlctRstr), 2),
            (Rows{{T(988), T(991), T(587), QString()}, {T(988), T(992), T(588), QString()}}));
  EXPECT_EQ(Head(driver.Of(kDspRsltRstr), 2), (Rows{{T(587), T(984)}, {QString(), QString()}}));
  // The re-initialisation restart happens although the user declined the final one.
  EXPECT_EQ(resets, std::vector<int>{0});
  EXPECT_EQ(a.Texts().back(), T(979) + u'\n' + T(326) + QStringLiteral("[0] ") + u'\n' + T(981));
  // Items that re-initialisation keeps are left out, since the CT29 holds its own values there;
  // the others must equal the CT26's.
  EXPECT_EQ(DifferingItems(small, large, FindBkupInitModel(0xAE4B)), 0);
}

}  // namespace
}  // namespace all_axes_test
}  // namespace tavi
