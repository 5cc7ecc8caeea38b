// The backup window on the old protocol: a simulated old-protocol
// controller backed up to a file and restored from it over the in-process
// line with the real ASCII transaction; and an old-protocol backup written
// into a register controller through the conversion.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <memory>

#include "BkupTestUtil.h"
#include "common/ErrCodes.h"
#include "common/TextUtil.h"
#include "data/AxisMotion.h"
#include "data/files/BkupAscii.h"
#include "link/AsciiSeq.h"
#include "parameter/AsciiParaReg.h"
#include "parameter/ui/BackupForm.h"
#include "parameter/BkupAsciiOps.h"
#include "sim/SimAscii.h"

namespace tavi {
namespace {

constexpr int kTickMs = 20;
constexpr int kReservedPara = 31;  // never written; the controller counts its stores in it
// Words of a position that the tests set and compare one by one. Word 2 is left out; only the
// comparison of two whole backups at the end of the restore test covers it.
constexpr int kWrittenWords[] = {0, 1, 3, 4, 5, 6, 7, 8, 9};

int RunForm(TBackupForm* f) {
  f->SetTickMs(kTickMs);
  f->SetStallLimitMs(3000);
  return f->ShowModal();
}

const QDateTime kWhen(QDate(2024, 5, 6), QTime(7, 8, 9));

class AsciiBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    sl = std::make_unique<test::AsciiSimLine>(3);
    ctl = sl->ctl;
    // AsciiSimLine first enters model row 2 for the axis, so 3 here shows that the row came from
    // the controller's answer.
    ASSERT_EQ(GetAxisModel(0), 3);
  }
  void TearDown() override { sl.reset(); }
  void Backup(const QString& path) {
    ClearAllPntDat(0);
    ASSERT_EQ(RunForm(new TBackupForm(nullptr, kBkupRead, GetAxisPntCount(0), 0)), 1);
    ASSERT_EQ(WrtFileBkupAscii(0, path, &kWhen), 0);
  }
  // Calls in one test need different seeds. Seed 1 flips bit 4 of a parameter and seed 2 bit 5, so
  // the second call does not undo the first; word 3 of position 2 becomes 36, then 37.
  void Mutate(int seed) {
    for (int i = 0; i < ctl->ParaCount(); ++i)
      if (i != kReservedPara) ctl->SetPara(i, ctl->Para(i) ^ (seed << 4));
    for (int n = 0; n < ctl->Positions(); ++n)
      for (int j : kWrittenWords) ctl->SetPntWord(n, j, n * 16 + j + seed);
  }
  // The arrays start out zero, so positions beyond the file's count are equal in two parsed
  // backups and memcmp can run over the whole table.
  struct Parsed {
    int32_t raw[kQntRawPara] = {};
    int32_t words[kQntPntMax][kQntPntRawWord] = {};
    int32_t count = 0;
  };
  static std::unique_ptr<Parsed> Parse(const QString& path) {
    auto p = std::make_unique<Parsed>();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_EQ(ParseBkupAsciiText(text, kQntRawPara, p->raw, p->words, &p->count), 0);
    return p;
  }

  std::unique_ptr<test::AsciiSimLine> sl;
  sim::CSimAsciiAxis* ctl = nullptr;
  QTemporaryDir dir;
};

TEST_F(AsciiBackup, RestoredControllerHoldsTheBackedUpMemory) {
  Mutate(1);
  const QString first = dir.filePath(QStringLiteral("Axis00.bkx02"));
  Backup(first);
  const auto a = Parse(first);
  ASSERT_EQ(a->count, ctl->Positions());
  // The reserved parameter can be compared here because a backup only reads and so does not add to
  // the controller's store count.
  for (int i = 0; i < ctl->ParaCount(); ++i) EXPECT_EQ(a->raw[i], ctl->Para(i)) << i;

  Mutate(2);
  // Taken after the second Mutate, so the restore alone accounts for the difference: one store for
  // all the parameters together, not one for each.
  const int stores = ctl->ParaStores();
  int32_t count = 0;
  ClearAllPntDat(0);
  ASSERT_EQ(ReadFileBkupAscii(0, 3, first, &count), 0);
  test::BoxRecorder boxes;
  ASSERT_EQ(RunForm(new TBackupForm(nullptr, kBkupWrite, count, 0)), 1);
  EXPECT_EQ(ctl->ParaStores(), stores + 1);
  EXPECT_EQ(ctl->PntStores(), ctl->Positions());
  for (int i = 0; i < ctl->ParaCount(); ++i) {
    if (i != kReservedPara) {
      // This compares the stored copy and not the working value, so a restore that wrote the
      // parameters but never stored them would fail here.
      EXPECT_EQ(ctl->SavedPara(i), a->raw[i]) << i;
    }
  }
  for (int n = 0; n < ctl->Positions(); ++n)
    for (int j : kWrittenWords) ASSERT_EQ(ctl->PntWord(n, j), a->words[n][j]) << n << "/" << j;

  const QString second = dir.filePath(QStringLiteral("Axis00b.bkx02"));
  Backup(second);
  const auto b = Parse(second);
  for (int i = 0; i < ctl->ParaCount(); ++i) {
    if (i != kReservedPara) {
      EXPECT_EQ(b->raw[i], a->raw[i]) << i;
    }
  }
  EXPECT_EQ(std::memcmp(b->words, a->words, sizeof a->words), 0);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(sl->ui.ErrorCount(), 0u);
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

TEST_F(AsciiBackup, BatchReadsEveryChosenAxis) {
  Mutate(3);
  uint32_t done = 0;
  // Bit 0 of the last argument asks for axis 0, and the axes that were read come back in done. A
  // batch leaves its data in the axis memory, where the checks below look.
  ASSERT_EQ(RunForm(new TBackupForm(nullptr, kBkupReadMask, &done, 0b1u)), 1);
  EXPECT_EQ(done, 0b1u);
  for (int i = 0; i < ctl->ParaCount(); ++i) EXPECT_EQ(GetRawPara(0, i), ctl->Para(i)) << i;
  for (int n = 0; n < ctl->Positions(); ++n)
    for (int j : kWrittenWords) ASSERT_EQ(GetPntRawWord(0, n, j), ctl->PntWord(n, j));
}

TEST_F(AsciiBackup, LineLostDuringTheReadEndsItUnfinished) {
  std::atomic<int> frames{0};
  sl->server->SetTrace([&](bool rx, const uint8_t*, size_t) {
    // The trace runs on the simulator's thread, hence the atomic counter. Only incoming frames
    // count, and the equality pulls the line once, at the 200th request, while the read is still
    // under way.
    if (rx && ++frames == 200) sl->pair.SetUnplugged(true);
  });
  test::BoxRecorder boxes;
  // 2 is the result of an unfinished run. The loss is reported through the link's ui, so the
  // window adds no box of its own.
  EXPECT_EQ(RunForm(new TBackupForm(nullptr, kBkupRead, GetAxisPntCount(0), 0)), 2);
  EXPECT_GE(sl->ui.ErrorCount(), 1u);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(AxisBusyMask.load(), 0);
}

// ---- An old-protocol backup into a register controller --------------------------------------------

TEST(OldBackupIntoRegister, ParametersConvertedAndPositionsDecoded) {
  // The backup text as an old-protocol controller (row 3) leaves it.
  sim::SAsciiAxisConfig oc;
  oc.Model = 3;
  sim::CSimAsciiAxis old(oc);
  int32_t raw[kQntRawPara] = {};
  for (int i = 0; i < old.ParaCount(); ++i) raw[i] = old.Para(i);
  // Positions lie one after another in a flat array, word j of position n at n * kQntPntRawWord +
  // j, which lets the cast below present it as rows.
  std::vector<int32_t> words(static_cast<size_t>(old.Positions()) * kQntPntRawWord);
  for (int n = 0; n < old.Positions(); ++n)
    for (int j = 0; j < kQntPntRawWord; ++j) words[n * kQntPntRawWord + j] = old.PntWord(n, j);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Axis00.bkx02"));
  ASSERT_EQ(WriteFileTextAll(path, FormatBkupAscii(0, kWhen, raw, old.ParaCount(),
                                                    reinterpret_cast<const int32_t(*)[kQntPntRawWord]>(words.data()),
                                                    old.Positions())),
            0);

  sim::SAxisConfig cfg;
  cfg.TypeCode = 0xAD10;  // model row 5 takes the backups of row 3
  cfg.Positions = old.Positions();
  test::SimLine line({cfg});
  ASSERT_EQ(GetAxisModel(0), 5);
  int32_t count = 0;
  // The file goes into the slot kAxisFile as model row 3, while axis 0 keeps row 5 and is the one
  // written to.
  SetAxisModel(kAxisFile, 3);
  ASSERT_EQ(ReadFileBkupAscii(kAxisFile, 3, path, &count), 0);
  DeriveAsciiParaVals(kAxisFile);
  test::BoxRecorder boxes;
  ASSERT_EQ(RunForm(new TBackupForm(nullptr, kBkupWrite, count, 0)), 1);

  const sim::CSimAxis& ctl = *line.ctls[0];
  std::vector<SRegLongWrite> writes;
  MakeAsciiParaRegWrites(0, raw, &writes);
  for (const SRegLongWrite& w : writes) EXPECT_EQ(ctl.Long(w.Addr), static_cast<uint32_t>(w.Val)) << w.Addr;
  const SAsciiUnits u = AsciiAxisUnits(kAxisFile);
  std::vector<SPntDat> want(count);
  for (int n = 0; n < count; ++n) want[n] = AsciiWordsToPntDat(&words[n * kQntPntRawWord], raw, u);
  std::vector<uint32_t> regs(count * kQntPntRawItem);
  PntDatToRaw(want.data(), reinterpret_cast<uint32_t(*)[kQntPntRawItem]>(regs.data()), 0x0100, count);
  int nonEmpty = 0;
  for (int n = 0; n < count; ++n) {
    nonEmpty += want[n].Vel != 0 ? 1 : 0;
    for (int k = 0; k < kQntPntRawItem; ++k) ASSERT_EQ(ctl.ItemLong(12, k, n), regs[n * kQntPntRawItem + k]) << n;
  }
  // An empty position has velocity 0; without this check the comparison would also pass on a
  // backup that holds nothing but empty positions.
  EXPECT_GT(nonEmpty, 0);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
}  // namespace tavi
