// Press recordings on disk: the ".psmks" file against its golden copy, the
// files the reader refuses, the header probes, the CSV export and the
// overwrite question.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>
#include <QTemporaryDir>

#include "PrssMonitTestUtil.h"
#include "common/MsgText.h"

namespace tavi {
namespace {

using test::MakePrssRecording;
using test::PrssEngine;
using test::PrssRecordingSpec;
using test::QuietEnv;
using test::ReadBytes;
using test::WriteBytes;

// The macro has to be a string literal, because it is joined to "/" at compile time.
QString Fixture(const char* name) { return QStringLiteral(TAVI_PRSSMONIT_FIXTURES "/") + QString::fromUtf8(name); }

// The golden recording: 1,000 records of a press stroke, every header slot
// set, channels 3 and 4 holding PIO and the press status.
void FillGolden(SMonitPrssDat* d) {
  // These values feed the byte comparison with the golden files, so changing any of them means
  // both golden files have to be made again.
  d->Ctl = 0xAA0D0100;
  d->Ch = 4;
  d->Rcrd = d->RcrdStored = 1000;
  d->BfCy = 2;
  d->Lead = 1000;
  d->EPls = 1000;
  d->MSpd = 3000;
  d->MCur = 1000;
  d->Org = 0;
  d->Start = 2;
  d->DatType = 3;
  d->TrgType = 9;
  d->DatId = 11;
  d->TrgDat = 0x12345678;
  d->Mask = 0xFFFF0000;
  d->SetBTrg = 334;
  d->GetBTrg = 300;
  d->TrgTime = 86400;
  d->Link = 1;
  d->RdxMask = 1;
  d->RdxData = 0;
  // Inputs get 1 to 16 and outputs 40 to 55. No value occurs twice, so a swapped row or port shows
  // up in the comparison.
  for (int p = 0; p < 16; ++p) {
    d->PioFnc[0][p] = static_cast<uint16_t>(p + 1);
    d->PioFnc[1][p] = static_cast<uint16_t>(p + 40);
  }
  const uint16_t items[4] = {2, 8, 36, 45};
  for (int c = 0; c < 4; ++c) d->ChItem[c] = items[c];
  // Every sample depends only on the item, the channel and j, never on a clock or a random source,
  // so each run writes the same bytes.
  for (uint32_t j = 0; j < 1000; ++j) {
    d->Smpl[0][j] = sim::CSimRecorder::PressValue(2, 0, j, 0);
    d->Smpl[1][j] = sim::CSimRecorder::PressValue(8, 1, j, 0);
    // The input word holds j and the output word its low byte. Record 300, for example, gives
    // 0x012C002C, so exchanged halves would be noticed.
    d->Smpl[2][j] = static_cast<int32_t>(j << 16 | (j & 0xFF));
    d->Smpl[3][j] = sim::CSimRecorder::PressValue(45, 3, j, 0);
  }
}

// Each test gets its own temporary folder, which is deleted with the fixture, so no test sees
// another's files. Message boxes are caught by env, which records them and gives the answer set in
// it.
class PrssMonitFileTest : public ::testing::Test {
 protected:
  QuietEnv env;
  QTemporaryDir dir;
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(PrssMonitFileTest, GoldenFilesAndReload) {
  PrssEngine src(-1, QStringLiteral("0"));
  FillGolden(src->Dat());
  // The engine is handed its own record, so the copy has to work when source and target are the
  // same. The golden comparison below shows that no value was lost.
  src->CopyFrom(src->GetDat());
  ASSERT_EQ(src->SaveBinary(Path("rec.psmks")), 0);
  ASSERT_EQ(src->SaveCsv(Path("rec.csv")), 0);
  const QByteArray bin = ReadBytes(Path("rec.psmks"));
  // 264 bytes before the samples and 4 channels x 1000 records x 4 bytes make 16264. Checking the
  // size first gives a clearer failure than two unequal byte arrays.
  EXPECT_EQ(bin.size(), 16264);
  EXPECT_EQ(bin, ReadBytes(Fixture("golden.psmks")));
  EXPECT_EQ(ReadBytes(Path("rec.csv")), ReadBytes(Fixture("golden.csv")));

  PrssEngine back(-1, Fixture("golden.psmks"));
  ASSERT_EQ(back->LoadBinary(Fixture("golden.psmks")), 0);
  const SMonitPrssDat& a = *src->GetDat();
  const SMonitPrssDat& b = *back->GetDat();
  EXPECT_EQ(b.Rcrd, 1000u);
  EXPECT_EQ(b.RcrdStored, 1000u);
  // The header fields are compared by position, so both lists must keep the same order. The cast
  // of Ch avoids a narrowing conversion, which braces do not allow.
  const uint32_t fa[] = {a.Ctl, uint32_t(a.Ch), a.BfCy, a.Lead, a.EPls, a.MSpd, a.MCur, a.Org, a.Start, a.DatType,
                         a.TrgType, a.DatId, a.TrgDat, a.Mask, a.SetBTrg, a.GetBTrg, a.TrgTime, a.Link, a.RdxMask,
                         a.RdxData};
  const uint32_t fb[] = {b.Ctl, uint32_t(b.Ch), b.BfCy, b.Lead, b.EPls, b.MSpd, b.MCur, b.Org, b.Start, b.DatType,
                         b.TrgType, b.DatId, b.TrgDat, b.Mask, b.SetBTrg, b.GetBTrg, b.TrgTime, b.Link, b.RdxMask,
                         b.RdxData};
  for (size_t i = 0; i < std::size(fa); ++i) EXPECT_EQ(fa[i], fb[i]) << "field " << i;
  EXPECT_EQ(std::memcmp(a.PioFnc, b.PioFnc, sizeof a.PioFnc), 0);
  EXPECT_EQ(std::memcmp(a.ChItem, b.ChItem, sizeof a.ChItem), 0);
  EXPECT_EQ(std::memcmp(a.Smpl, b.Smpl, sizeof a.Smpl), 0);
  // The page and ring fields serve only the live reading from a controller. A recording loaded
  // from a file has them at 0.
  EXPECT_EQ(b.Page, 0);
  EXPECT_EQ(b.RingRcrd, 0);
  EXPECT_EQ(back.chart.GetPointCount(0), 1000);
  EXPECT_EQ(back.chart.GetPointCount(5), 1000);  // load over position
  // Saved again, the reloaded recording gives the same bytes.
  ASSERT_EQ(back->SaveBinary(Path("again.psmks")), 0);
  EXPECT_EQ(ReadBytes(Path("again.psmks")), bin);
}

// Slot 0 is the format word, slot 3 the channel count and slot 4 the record count. Every case is
// the good file with one thing changed, so each refusal has a single cause.
TEST_F(PrssMonitFileTest, RefusedFilesLeaveTheRecordCleared) {
  PrssRecordingSpec ok;
  ok.slot[4] = 10;
  ok.sample = [](int c, uint32_t j) { return int32_t(c * 100 + j); };
  const QByteArray good = MakePrssRecording(ok);
  PrssRecordingSpec many = ok, five = ok, format = ok, hundred = ok;
  // One record more than the 60000 that the last part of this test loads.
  many.slot[4] = 60001;
  // By the rule in the case's name, 100 records need at least 4 x 100 + 2 x 4 = 408 bytes, so 300
  // are refused. A cut file above that bound is loaded, as the next test shows.
  hundred.slot[4] = 100;
  five.slot[3] = 5;
  format.slot[0] = 1;
  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"cut in the header", good.left(200)},
      {"100 records in 300 bytes (below 4 N + 2 x channels)", MakePrssRecording(hundred).left(300)},
      {"60,001 records", MakePrssRecording(many).left(264)},
      {"5 channels", MakePrssRecording(five)},
      {"a format word", MakePrssRecording(format)},
  };
  PrssEngine e(-1, QStringLiteral("0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The good file is loaded before each bad one, so the zeros checked afterwards prove that the
    // refusal cleared the record. Sample 5 of channel 0 held 5 until then.
    WriteBytes(Path("good.psmks"), good);
    ASSERT_EQ(e->LoadBinary(Path("good.psmks")), 0);
    ASSERT_EQ(e->GetRecordsStored(), 10u);
    WriteBytes(Path("bad.psmks"), c.bytes);
    EXPECT_EQ(e->LoadBinary(Path("bad.psmks")), -1);
    EXPECT_EQ(e->GetRecordsStored(), 0u);
    EXPECT_EQ(e->GetDat()->Ch, 0);
    EXPECT_EQ(e->GetDat()->Smpl[0][5], 0);
    EXPECT_EQ(e.chart.GetPointCount(0), 0);
  }
  // The largest recording a file may hold loads.
  PrssRecordingSpec big = ok;
  big.slot[4] = 60000;
  WriteBytes(Path("big.psmks"), MakePrssRecording(big));
  ASSERT_EQ(e->LoadBinary(Path("big.psmks")), 0);
  // The last sample of the last channel is the one that an offset or size off by one would get
  // wrong.
  EXPECT_EQ(e->GetDat()->Smpl[3][59999], 300 + 59999);
}

// A file cut inside its samples loads with what it lacks as 0, and says so;
// a header alone with N = 0 is an empty recording.
TEST_F(PrssMonitFileTest, CutAndEmptyRecordingsLoadWithTheMissingSamplesAsZero) {
  PrssRecordingSpec ok;
  ok.slot[4] = 10;
  // The + 1 keeps every sample different from 0, so a 0 read back can only be a sample the file
  // did not hold.
  ok.sample = [](int c, uint32_t j) { return int32_t(c * 100 + j + 1); };
  const QByteArray good = MakePrssRecording(ok);  // channel c's sample j at 264 + 4 (10 c + j)
  ASSERT_EQ(good.size(), 264 + 160);
  PrssRecordingSpec none = ok;
  // Without channels there are no 2-byte channel items either, so the file is just the 256-byte
  // header. With four channels the samples start at 256 + 2 x 4 = 264.
  none.slot[3] = 0;
  none.slot[4] = 0;
  struct Case {
    const char* what;
    QByteArray bytes;
    uint32_t records;
    bool cut;
    int heldCh;
    uint32_t held;
    int32_t heldValue;
    int lostCh;
    uint32_t lost;
  } cases[] = {
      {"whole", good, 10, false, 3, 9, 310, 3, 9},
      {"one byte short", good.left(good.size() - 1), 10, true, 3, 8, 309, 3, 9},
      {"cut after channel 1", good.left(264 + 40), 10, true, 0, 9, 10, 1, 0},
      {"header alone with N = 0", MakePrssRecording(none).left(256), 0, false, -1, 0, 0, -1, 0},
  };
  PrssEngine e(-1, QStringLiteral("0"));
  // One byte short costs the whole last sample: channel 3's record 9 becomes 0, while record 8
  // keeps 300 + 8 + 1 = 309. With 264 + 40 bytes channel 0 is complete and channel 1 is lost from
  // its first record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(Path("cut.psmks"), c.bytes);
    ASSERT_EQ(e->LoadBinary(Path("cut.psmks")), 0);
    EXPECT_EQ(e->LoadedCut(), c.cut);
    EXPECT_EQ(e->GetRecordsStored(), c.records);
    // The header alone has no sample to look at, which the -1 in its row marks.
    if (c.heldCh >= 0) {
      EXPECT_EQ(e->GetDat()->Smpl[c.heldCh][c.held], c.heldValue);
    }
    if (c.lostCh >= 0 && c.cut) {
      EXPECT_EQ(e->GetDat()->Smpl[c.lostCh][c.lost], 0);
    }
    // The record goes on the heap: its samples alone take 4 x 60000 x 4 = 960000 bytes, a lot for
    // a stack.
    auto parsed = std::make_unique<SMonitPrssDat>();
    // The flag starts with the wrong value, so the parser has to write it in both cases, also when
    // nothing was cut.
    bool cut = !c.cut;
    ASSERT_EQ(ParsePrssMonitFile(reinterpret_cast<const uint8_t*>(c.bytes.constData()), size_t(c.bytes.size()),
                                 parsed.get(), &cut),
              0);
    EXPECT_EQ(cut, c.cut);
  }
}

TEST_F(PrssMonitFileTest, HeaderDecimals) {
  struct Case {
    uint32_t decimals;
    int want;
  } cases[] = {{0, 2}, {2, 2}, {3, 3}, {1, -1}, {4, -1}};
  // A stored 0 is read as 2 decimals, 2 and 3 stand for themselves, and other values give -1. The
  // model code is still readable in a file whose decimals are refused.
  for (const Case& c : cases) {
    PrssRecordingSpec s;
    s.slot[11] = c.decimals;
    WriteBytes(Path("dec.psmks"), MakePrssRecording(s));
    EXPECT_EQ(CPrssMonitCore::ReadFileDecimals(Path("dec.psmks")), c.want) << c.decimals;
    EXPECT_EQ(CPrssMonitCore::ReadFileModelCode(Path("dec.psmks")), 0xAA0D);
    // A box left from an earlier case would let the check for the alarm pass without a new one.
    env.boxes.clear();
    if (c.want < 0) {
      // The decimals are read in the constructor already, so a bad value means no engine at all,
      // and the alarm is shown before the exception arrives.
      EXPECT_THROW(PrssEngine(-1, Path("dec.psmks")), PrssMonitError);
      EXPECT_TRUE(env.Shown(MsgTextAbs(1745)));  // alarm 0x10D, file read error
    } else {
      PrssEngine e(-1, Path("dec.psmks"));
      EXPECT_EQ(e->GetDecimals(), c.want);
    }
  }
  // With 2 decimals a position a little below 0 shows as 0.
  PrssRecordingSpec s;
  s.slot[11] = 2;
  s.slot[6] = 400;   // lead
  s.slot[7] = 1000;  // pulses
  WriteBytes(Path("two.psmks"), MakePrssRecording(s));
  PrssEngine e(-1, Path("two.psmks"));
  ASSERT_EQ(e->LoadBinary(Path("two.psmks")), 0);
  // -1 x 400 / 1000 x 0.01 = -0.004 rounds to 0 at two decimals. Negative zero also compares equal
  // to 0.0, so the sign is checked on its own; otherwise "-0.00" could be shown.
  EXPECT_EQ(e->ScaleSample(2, -1), 0.0);
  EXPECT_FALSE(std::signbit(e->ScaleSample(2, -1)));
}

TEST_F(PrssMonitFileTest, CsvColumnsAndNumbers) {
  PrssRecordingSpec s;
  s.slot[4] = 2;
  s.slot[6] = 1;  // lead: a sample is 0.01 mm per pulse over EPLS
  s.slot[7] = 1;
  s.items[0] = 2;
  s.items[1] = 0;
  s.items[2] = 45;
  s.items[3] = 0;
  s.sample = [](int c, uint32_t j) { return c == 2 ? -1 : (j == 0 ? 123456 : 1235); };
  for (uint32_t dec : {3u, 2u}) {
    s.slot[11] = dec;
    WriteBytes(Path("c.psmks"), MakePrssRecording(s));
    PrssEngine e(-1, Path("c.psmks"));
    ASSERT_EQ(e->LoadBinary(Path("c.psmks")), 0);
    const QStringList l = e->CsvLines();
    ASSERT_EQ(l.size(), 24 + 1 + 2);
    EXPECT_EQ(l[4], QStringLiteral(";RCRD=00000002"));
    EXPECT_EQ(l[11], QStringLiteral(";DLLEFT=0000000%1").arg(dec));
    EXPECT_EQ(l[12], QStringLiteral(";START=00000000"));
    EXPECT_EQ(l[23], QStringLiteral(";RDXDATA=00000000"));
    // Only channels with an item get a column, and they keep their own numbers: CH1 is followed by
    // CH3.
    EXPECT_EQ(l[24], QStringLiteral(",CH1(%1),CH3(%2)").arg(MsgTextAbs(1432), MsgTextAbs(1507)));
    // The position is 123456 x 0.01 = 1234.56, written with the decimals of the file. The status
    // -1 is written as unsigned, 4294967295, with six decimals whatever the header says.
    EXPECT_EQ(l[25], dec == 3 ? QStringLiteral("0,1234.560,4294967295.000000")
                              : QStringLiteral("0,1234.56,4294967295.000000"));
    EXPECT_EQ(l[26], dec == 3 ? QStringLiteral("1,12.350,4294967295.000000")
                              : QStringLiteral("1,12.35,4294967295.000000"));
  }
}

// 123456 / 100 x 0.01 = 12.3456, which has to be rounded and not cut off: cutting would give
// 12.345 and 12.34.
TEST_F(PrssMonitFileTest, RoundingOfTheExportedPositions) {
  PrssRecordingSpec s;
  s.slot[4] = 1;
  s.slot[6] = 1;
  s.slot[7] = 100;
  s.sample = [](int c, uint32_t) { return c == 0 ? 123456 : 0; };  // 12.3456 mm
  for (uint32_t dec : {3u, 2u}) {
    s.slot[11] = dec;
    WriteBytes(Path("r.psmks"), MakePrssRecording(s));
    PrssEngine e(-1, Path("r.psmks"));
    ASSERT_EQ(e->LoadBinary(Path("r.psmks")), 0);
    EXPECT_TRUE(e->CsvLines()[25].startsWith(dec == 3 ? QStringLiteral("0,12.346,") : QStringLiteral("0,12.35,")));
  }
}

// The two flags choose which files are about to be written, the recording and the CSV. The
// question is about those names, whatever extension the given path has.
TEST_F(PrssMonitFileTest, OverwriteQuestion) {
  WriteBytes(Path("a.csv"), "x");
  env.answer = kIdNo;
  // Only a.csv exists and only the recording is to be written, so no box appears and the answer No
  // is never used.
  EXPECT_EQ(CPrssMonitCore::ConfirmOverwrite(1, 0, Path("a.psmks")), 1);
  EXPECT_TRUE(env.boxes.empty());
  // The path says .psmks, but the CSV flag makes a.csv the file in question. It exists, the box
  // appears and No gives 0.
  EXPECT_EQ(CPrssMonitCore::ConfirmOverwrite(0, 1, Path("a.psmks")), 0);
  ASSERT_EQ(env.boxes.size(), 1u);
  env.answer = kIdYes;
  EXPECT_EQ(CPrssMonitCore::ConfirmOverwrite(1, 1, Path("a.psmks")), 1);
  WriteBytes(Path("b.psmks"), "x");
  env.boxes.clear();
  // The reverse case: the path ends in .csv, yet the existing b.psmks is what raises the question.
  // The answer is still Yes from above.
  EXPECT_EQ(CPrssMonitCore::ConfirmOverwrite(1, 0, Path("b.csv")), 1);
  EXPECT_EQ(env.boxes.size(), 1u);
}

}  // namespace
}  // namespace tavi
