// Recording files: the binary format and its reader and writer, the CSV
// export, the header probes and the overwrite question.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QtEndian>
#include <QTemporaryDir>

#include <csignal>

#include "SrvBufTestUtil.h"
#include "common/MsgText.h"
#include "record/MonitFile.h"

namespace tavi {
namespace {

using test::Engine;
using test::RecordingFixture;
using test::MakeRecording;
using test::QuietEnv;
using test::ReadBytes;
using test::RecordingSpec;
using test::WriteBytes;

// Each test gets its own temporary directory, removed with the fixture, so the same file names can
// be used in several tests. The environment answers message boxes, so a load or save that asks
// something does not block the run.
class SrvBufFileTest : public ::testing::Test {
 protected:
  QuietEnv env;
  QTemporaryDir dir;
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // An offline engine made for the file (its model and decimals).
  std::unique_ptr<Engine> Open(const QString& path) { return std::make_unique<Engine>(-1, path); }
};

// What an engine holds after a refused load. All 8 channels are read although the channel count is
// 0: a sample outside the recording must read as 0, and the chart must hold no points from before.
void ExpectEmpty(CSrvBufCore& core, const CChartModel& chart) {
  EXPECT_EQ(core.GetRecordsStored(), 0u);
  EXPECT_EQ(core.GetChannelCount(), 0);
  EXPECT_EQ(core.GetMaxRecords(), 0);
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(core.GetChannelItem(c), 0);
    EXPECT_EQ(core.Sample(c, 0), 0);
    EXPECT_EQ(chart.GetPointCount(c), 0);
  }
}

TEST_F(SrvBufFileTest, GoldenRecordingLoadsAndSavesByteForByte) {
  const QString golden = RecordingFixture("two_channels.bsmks");
  auto e = Open(golden);
  CSrvBufCore& core = *e->core;
  ASSERT_EQ(core.LoadBinary(golden), 0);
  EXPECT_EQ(core.GetChannelCount(), 2);
  EXPECT_EQ(core.GetRecordsStored(), 5u);
  EXPECT_EQ(core.GetMaxRecords(), 5);
  EXPECT_EQ(core.GetCycle(), 2);
  EXPECT_EQ(core.GetCntlrId(), 0xAE300100u);
  EXPECT_EQ(core.GetMode(), 2);
  EXPECT_EQ(core.GetTrgKind(), 3);
  EXPECT_EQ(core.GetTrgCond(), 9);
  EXPECT_EQ(core.GetTrgDatId(), 5);
  EXPECT_EQ(core.GetTrgDat(), -2);
  EXPECT_EQ(core.GetTrgMask(), 0x00FF00FF);
  EXPECT_EQ(core.GetPreTrg(), 2);
  EXPECT_EQ(core.GetTrgPos(), 2);
  EXPECT_EQ(core.GetTrgTime(), 0x2F000000);
  EXPECT_EQ(core.GetTrgMaskHex(), 1);
  EXPECT_EQ(core.GetTrgDatHex(), 0);
  EXPECT_EQ(core.GetPortFunc(0, 15), 16);
  EXPECT_EQ(core.GetPortFunc(1, 0), 20);
  EXPECT_EQ(core.GetChannelItem(0), 2);
  EXPECT_EQ(core.GetChannelItem(1), 36);
  EXPECT_EQ(core.Sample(0, 4), 81920);
  // Compared as unsigned, because the set top bit makes the stored sample a negative int32_t.
  EXPECT_EQ(static_cast<uint32_t>(core.Sample(1, 3)), 0xFFFF0000u);
  // The position is drawn scaled at X = record x cycle; the PIO channel
  // has no line of its own.
  ASSERT_EQ(e->chart.GetPointCount(0), 5);
  double x = 0, y = 0;
  e->chart.GetPoint(0, 1, &x, &y);
  EXPECT_EQ(x, 2.0);
  EXPECT_DOUBLE_EQ(y, 10.0);
  EXPECT_EQ(e->chart.GetPointCount(1), 0);

  // Saving what was loaded and comparing bytes also covers header slots that no getter above
  // checks: a slot lost or changed on the way shows up here.
  ASSERT_EQ(core.SaveBinaryAll(Path("again.bsmks")), 0);
  EXPECT_EQ(ReadBytes(Path("again.bsmks")), ReadBytes(golden));
  ASSERT_EQ(core.SaveCsv(Path("again.csv")), 0);
  EXPECT_EQ(ReadBytes(Path("again.csv")), ReadBytes(RecordingFixture("two_channels.csv")));
}

TEST_F(SrvBufFileTest, FilesThatAreRefusedLeaveTheEngineEmpty) {
  const QByteArray golden = ReadBytes(RecordingFixture("two_channels.bsmks"));
  // 256 header bytes, 16 of item codes and 8 blocks of 5 four-byte samples make 432. The cases
  // below patch and cut this file by offset, so its layout must be as expected first.
  ASSERT_EQ(golden.size(), 432);
  // Changes a single header slot in a copy, so the rest of the file stays valid. With 9 channels,
  // for example, the size test alone would pass (4 x 5 + 2 x 9 = 38 of 432 bytes), and only the
  // channel limit can refuse the file.
  auto withSlot = [&](int slot, uint32_t v) {
    QByteArray b = golden;
    test::Put32(&b, 4 * slot, v);
    return b;
  };
  // The size limit for this recording is 4 x 60000 + 2 x 8 = 240016 bytes; the case cuts it to
  // 240015. The cut test below loads the same shape at exactly 240016.
  RecordingSpec full8;
  full8.slot[3] = 8;
  full8.slot[4] = 60000;
  const QByteArray n60000 = MakeRecording(full8);
  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"shorter than the header", golden.left(100)},
      {"one byte short of the header", golden.left(255)},
      {"60,001 records", withSlot(4, 60001)},
      {"9 channels", withSlot(3, 9)},
      {"format word 1", withSlot(0, 1)},
      // The one size test: 4 bytes a record and 2 a channel at least.
      {"60,000 records of 8 channels, one byte below 4 N + 2 x channels", n60000.left(240015)},
      {"100 records of 2 channels in the header alone", withSlot(4, 100).left(256)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = Open(RecordingFixture("two_channels.bsmks"));
    // Without a recording loaded first, an engine that kept its old contents after a refusal would
    // look the same as one that was emptied.
    ASSERT_EQ(e->core->LoadBinary(RecordingFixture("two_channels.bsmks")), 0);  // something to lose
    WriteBytes(Path("bad.bsmks"), c.bytes);
    EXPECT_EQ(e->core->LoadBinary(Path("bad.bsmks")), -1);
    // The flag speaks of a recording that was loaded in part; a refused file leaves none, so it
    // must be off.
    EXPECT_FALSE(e->core->LoadedCut());
    ExpectEmpty(*e->core, e->chart);
  }
}

// A file that holds its header and at least 4 N + 2 x channels bytes reads
// as far as it goes: what it lacks reads as 0 and the engine says that the
// recording was cut. A header alone with N = 0 is an empty recording.
TEST_F(SrvBufFileTest, CutAndEmptyRecordingsLoadWithTheMissingSamplesAsZero) {
  // 2 channels of 5 records: channel c's sample j at 272 + 4 (5 c + j).
  RecordingSpec two;
  two.slot[4] = 5;
  two.items[0] = 2;
  two.items[1] = 3;
  // The + 1 keeps each sample from being 0, so a held sample cannot be mistaken for a missing one.
  // Channel 7, sample 4 is 7 x 100 + 4 + 1 = 705.
  two.sample = [](int c, uint32_t j) { return static_cast<int32_t>(c * 100 + j + 1); };
  const QByteArray five = MakeRecording(two);
  ASSERT_EQ(five.size(), 432);
  RecordingSpec full8;
  full8.slot[3] = 8;
  full8.slot[4] = 60000;
  // The step of 100000 a channel is larger than the 60000 records, so no two channels share a
  // value.
  full8.sample = [](int c, uint32_t j) { return static_cast<int32_t>(c * 100000 + j + 1); };
  const QByteArray n60000 = MakeRecording(full8);
  RecordingSpec empty;
  // The record count is 0 by default, so this leaves only the header and the 16 bytes of item
  // codes: 272 bytes.
  empty.slot[3] = 0;
  const QByteArray none = MakeRecording(empty);
  ASSERT_EQ(none.size(), 272);
  struct Case {
    const char* what;
    QByteArray bytes;
    uint32_t records;
    bool cut;
    int channel;  // a sample that the file holds (-1: none) ...
    uint32_t held;
    int32_t heldValue;
    int missingChannel;  // ... and one it lacks (-1: none)
    uint32_t missing;
  } cases[] = {
      {"header alone, N = 0 and no channels", none.left(256), 0, false, -1, 0, 0, -1, 0},
      {"N = 0 with its item codes", none, 0, false, -1, 0, 0, -1, 0},
      {"whole", five, 5, false, 7, 4, 705, -1, 0},
      {"cut inside the samples", five.left(300), 5, true, 1, 1, 102, 1, 2},
      {"cut inside the first sample", five.left(274), 5, true, -1, 0, 0, 0, 0},
      {"one byte short", five.left(431), 5, true, 7, 3, 704, 7, 4},
      {"item codes cut", five.left(260), 5, true, -1, 0, 0, 0, 4},
      {"60,000 records of 8 channels, exactly 4 N + 2 x channels", n60000.left(240016), 60000, true, 0, 59935,
       59936, 0, 59936},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(Path("cut.bsmks"), c.bytes);
    auto e = Open(Path("cut.bsmks"));
    ASSERT_EQ(e->core->LoadBinary(Path("cut.bsmks")), 0);
    EXPECT_EQ(e->core->LoadedCut(), c.cut);
    EXPECT_EQ(e->core->GetRecordsStored(), c.records);
    // With 300 bytes, channel 1's sample 1 lies at 272 + 4 x (5 + 1) = 296 and just fits, giving
    // 102. With 240016 bytes, (240016 - 272) / 4 = 59936 samples fit, all in channel 0, so the
    // last one held is 59935.
    if (c.channel >= 0) {
      EXPECT_EQ(e->core->Sample(c.channel, c.held), c.heldValue);
    }
    // A sample cut in its middle counts as missing, not as a value built from the bytes left: with
    // 431 bytes the last sample, at 428, has 3 of its 4 bytes and must read as 0.
    if (c.missingChannel >= 0) {
      EXPECT_EQ(e->core->Sample(c.missingChannel, c.missing), 0);
    }
  }
  // A whole file after a cut one is no longer cut.
  auto e = Open(RecordingFixture("two_channels.bsmks"));
  // The same engine loads both files, since the flag must be set anew by each load and not carried
  // over.
  WriteBytes(Path("cut.bsmks"), five.left(300));
  ASSERT_EQ(e->core->LoadBinary(Path("cut.bsmks")), 0);
  ASSERT_TRUE(e->core->LoadedCut());
  ASSERT_EQ(e->core->LoadBinary(RecordingFixture("two_channels.bsmks")), 0);
  EXPECT_FALSE(e->core->LoadedCut());
}

// Opening a FIFO for reading normally waits for a writer. None exists here, so a reader that
// opened it that way would hang the test instead of failing it.
TEST_F(SrvBufFileTest, OnlyRegularFilesAreRead) {
  auto e = Open(QStringLiteral("0"));
  const QByteArray fifo = QFile::encodeName(Path("fifo.bsmks"));
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  EXPECT_EQ(e->core->LoadBinary(Path("fifo.bsmks")), -1);  // returns at once, no writer needed
  EXPECT_EQ(CSrvBufCore::ReadFileModelCode(Path("fifo.bsmks")), -1);
  EXPECT_EQ(e->core->LoadBinary(dir.path()), -1);
  EXPECT_EQ(e->core->LoadBinary(Path("missing.bsmks")), -1);
  ExpectEmpty(*e->core, e->chart);
}

// 60000 records of 8 channels is the upper limit; one record more is refused above. Only the last
// channel has values, so the check of its last sample (59999 - 30000 = 29999) reaches the final 4
// bytes of the file.
TEST_F(SrvBufFileTest, LargestRecordingLoads) {
  RecordingSpec s;
  s.slot[3] = 8;
  s.slot[4] = 60000;
  s.items[7] = 9;
  s.sample = [](int c, uint32_t j) { return c == 7 ? static_cast<int32_t>(j) - 30000 : 0; };
  WriteBytes(Path("big.bsmks"), MakeRecording(s));
  auto e = Open(Path("big.bsmks"));
  ASSERT_EQ(e->core->LoadBinary(Path("big.bsmks")), 0);
  EXPECT_EQ(e->core->GetRecordsStored(), 60000u);
  EXPECT_EQ(e->core->Sample(7, 59999), 29999);
  EXPECT_EQ(e->chart.GetPointCount(7), 60000);
}

// Decimals of 0 in the header read as 2, while 1 and 4 are unusable and give -1. The model code is
// the upper half of slot 2 and must be readable even then.
TEST_F(SrvBufFileTest, HeaderDecimals) {
  struct Case {
    uint32_t decimals;
    int want;
  } cases[] = {{0, 2}, {2, 2}, {3, 3}, {4, -1}, {1, -1}};
  for (const Case& c : cases) {
    RecordingSpec s;
    s.slot[11] = c.decimals;
    WriteBytes(Path("dec.bsmks"), MakeRecording(s));
    EXPECT_EQ(CSrvBufCore::ReadFileDecimals(Path("dec.bsmks")), c.want) << c.decimals;
    EXPECT_EQ(CSrvBufCore::ReadFileModelCode(Path("dec.bsmks")), 0xAE30);
  }
  // A file whose decimals cannot be used makes no engine, and says why.
  env.boxes.clear();
  // This relies on the last case of the table, which left a file with decimals 1 on disk. A usable
  // value moved to the end of the table would make this engine open without an error.
  EXPECT_THROW(Open(Path("dec.bsmks")), SrvBufError);
  EXPECT_TRUE(env.Shown(MsgTextAbs(1745)));  // alarm 0x10D, file read error
  EXPECT_EQ(EnvSetting.QntMonitTimer, 0);
  // Nor does one of an unknown model.
  RecordingSpec unknown;
  unknown.slot[2] = 0x12340000;
  WriteBytes(Path("unknown.bsmks"), MakeRecording(unknown));
  EXPECT_THROW(Open(Path("unknown.bsmks")), SrvBufError);
}

TEST_F(SrvBufFileTest, SavedRecordsAndSizes) {
  RecordingSpec s;
  s.slot[4] = 100;
  s.items[0] = 2;
  s.items[1] = 9;
  s.sample = [](int c, uint32_t j) { return c < 2 ? static_cast<int32_t>(1000 * c + j) : 0; };
  WriteBytes(Path("hundred.bsmks"), MakeRecording(s));
  auto e = Open(Path("hundred.bsmks"));
  ASSERT_EQ(e->core->LoadBinary(Path("hundred.bsmks")), 0);
  // All of it: 2 channels of 100 records, channels 3-8 as zero blocks.
  ASSERT_EQ(e->core->SaveBinaryAll(Path("all.bsmks")), 0);
  // Blocks are written for all 8 channels whatever the channel count: 256 + 16 + 32 x 100 = 3472.
  EXPECT_EQ(ReadBytes(Path("all.bsmks")).size(), 3472);
  // From record 10: N = 90, records 10..99.
  ASSERT_EQ(e->core->SaveBinary(Path("part.bsmks"), 10), 0);
  const QByteArray part = ReadBytes(Path("part.bsmks"));
  ASSERT_EQ(part.size(), 256 + 16 + 32 * 90);
  // Samples and slots are little-endian in the file, so they are converted and not read as the
  // host lays them out.
  auto at = [&](int off) { return static_cast<int32_t>(qFromLittleEndian<uint32_t>(part.constData() + off)); };
  // Offset 16 is slot 4, the record count: it must state the 90 records written, not the 100
  // loaded.
  EXPECT_EQ(at(16), 90);
  EXPECT_EQ(at(272), 10);                // channel 1, first record written
  // The blocks are packed by the new count, so channel 2 begins after 90 samples, at 632. Its
  // first value is record 10 of channel 2, 1000 + 10.
  EXPECT_EQ(at(272 + 4 * 90), 1010);     // channel 2
  EXPECT_EQ(at(272 + 4 * 89), 99);
  // A first record beyond the stored ones writes nothing.
  EXPECT_EQ(e->core->SaveBinary(Path("none.bsmks"), 101), -1);
  EXPECT_FALSE(QFile::exists(Path("none.bsmks")));
}

// A file size limit makes the write fail partway: the binary file needs 272 + 32 x 2000 = 64272
// bytes and only 4096 are allowed. The save must report it and leave the target as it was.
TEST_F(SrvBufFileTest, ShortWriteFailsAndKeepsTheOldFile) {
  auto e = Open(RecordingFixture("two_channels.bsmks"));
  RecordingSpec s;
  s.slot[4] = 2000;
  s.items[0] = 2;
  WriteBytes(Path("big.bsmks"), MakeRecording(s));
  ASSERT_EQ(e->core->LoadBinary(Path("big.bsmks")), 0);
  WriteBytes(Path("keep.bsmks"), QByteArray("old"));
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default this signal ends the process when a write passes the limit; ignored, the write
  // returns an error that the save can handle.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
  // again.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int binary = e->core->SaveBinaryAll(Path("keep.bsmks"));
  const int csv = e->core->SaveCsv(Path("keep.csv"));
  // Limit and handler are put back before the results are checked, so that the checks and any
  // output of the test run are not bound by them.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(binary, -1);
  EXPECT_EQ(csv, -1);
  EXPECT_EQ(ReadBytes(Path("keep.bsmks")), QByteArray("old"));
  EXPECT_FALSE(QFile::exists(Path("keep.csv")));
  // The two files are big.bsmks and keep.bsmks.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left
}

TEST_F(SrvBufFileTest, CsvColumnsAndUnits) {
  RecordingSpec s;
  s.slot[4] = 2;
  s.items[0] = 2;   // position
  s.items[2] = 36;  // PIO on channel 3, channel 2 off
  s.sample = [](int c, uint32_t j) { return c == 0 ? 8192 * static_cast<int32_t>(j + 1) : (c == 2 ? 0x10000 : 0); };
  WriteBytes(Path("pio.bsmks"), MakeRecording(s));
  auto e = Open(Path("pio.bsmks"));
  ASSERT_EQ(e->core->LoadBinary(Path("pio.bsmks")), 0);
  QStringList lines = e->core->CsvLines();
  // 12 lines of header, one of column names and one for each of the 2 records.
  ASSERT_EQ(lines.size(), 12 + 1 + 2);
  // The columns follow the item codes, not the channel count: the header states 2 channels, yet
  // channel 3 is exported and the switched-off channel 2 is left out.
  EXPECT_EQ(lines[12], QStringLiteral(",CH1(%1),CH3(%2)").arg(MsgTextAbs(1024), MsgTextAbs(1037)));
  EXPECT_EQ(lines[13], QStringLiteral("0,10.00,65536.000000"));
  EXPECT_EQ(lines[14], QStringLiteral("1,20.00,65536.000000"));
  // The lines are made from the raw samples at each call, so a unit change shows without loading
  // again. It reaches the position column alone; the PIO word stays as it is.
  e->core->SetUnitPosPls(1);
  lines = e->core->CsvLines();
  EXPECT_EQ(lines[13], QStringLiteral("0,8192.00,65536.000000"));
  // A channel whose code is in no catalog row has no name.
  ASSERT_EQ(e->core->SetChannelItem(20, 0), 0);
  EXPECT_EQ(e->core->CsvLines()[12], QStringLiteral(",CH1,CH3(%1)").arg(MsgTextAbs(1037)));
}

// Of 0x80003042 only 0x42 is kept. Bit 13, which the engine tests set before they expect block
// reads, is among those dropped.
TEST_F(SrvBufFileTest, ReloadKeepsTheLowByteOfSup2) {
  RecordingSpec s;
  s.slot[23] = 0x80003042;
  WriteBytes(Path("sup2.bsmks"), MakeRecording(s));
  auto e = Open(Path("sup2.bsmks"));
  ASSERT_EQ(e->core->LoadBinary(Path("sup2.bsmks")), 0);
  EXPECT_EQ(e->core->GetSup2(), 0x42);
}

// The extension of the given name is replaced by that of each format chosen: "a.csv" with the
// binary format on asks about a.bsmks. The result is 1 to go on and 0 when the user declines.
TEST_F(SrvBufFileTest, OverwriteQuestion) {
  WriteBytes(Path("a.bsmks"), "x");
  WriteBytes(Path("b.csv"), "x");
  struct Case {
    const char* what;
    int binary, csv;
    const char* name;
    bool asks;
  } cases[] = {
      {"the binary file exists", 1, 0, "a.csv", true},
      {"only the binary format counts", 0, 1, "a.csv", false},
      {"the CSV file exists", 1, 1, "b.bsmks", true},
      {"neither exists", 1, 1, "c", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    env.boxes.clear();
    // With the answer No, a result of 1 can only mean that nothing was asked.
    env.answer = kIdNo;
    const int r = CSrvBufCore::ConfirmOverwrite(c.binary, c.csv, Path(c.name));
    EXPECT_EQ(env.boxes.size(), c.asks ? 1u : 0u);
    EXPECT_EQ(r, c.asks ? 0 : 1);
    if (c.asks) {
      EXPECT_EQ(env.boxes[0].text, MsgTextAbs(1988));
    }
  }
  env.answer = kIdYes;
  EXPECT_EQ(CSrvBufCore::ConfirmOverwrite(1, 0, Path("a.csv")), 1);
}

}  // namespace
}  // namespace tavi
