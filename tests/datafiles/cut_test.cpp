// Files cut where their format has no count or end mark: each reader tells
// a file that ends before the count or the rows its header announces from
// a whole one. Whole files of every kind say nothing; the same files cut at
// a line end at the points a user met are either refused or said to be cut.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include <cstring>

#include "common/TextUtil.h"
#include "data/files/OldParaFile.h"
#include "data/files/ParaFile.h"
#include "data/files/ParaSet.h"
#include "data/files/PntFile.h"
#include "data/files/RecConv.h"
#include "tests/support/CutFile.h"
#include "data/files/RegDump.h"

namespace tavi {
namespace {

const QString kFixtures = QStringLiteral(TAVI_TEST_FIXTURES_ROOT);

// Reads a file: the reader's code, and whether it said the file was cut.
using ReadCut = std::function<int(const QString& path, bool* cut)>;

int ReadPara(const QString& path, bool* cut) {
  auto values = std::make_unique<uint16_t[]>(kQntDumpReg);
  auto present = std::make_unique<uint8_t[]>(kQntDumpReg);
  auto set = std::make_unique<SParaDataSet>();
  uint32_t id = 0, pc = 0, chk = 0;
  return ReadParaModbusFile(path, values.get(), present.get(), set.get(), &id, &pc, &chk, cut);
}

int ReadPrg(const QString& path, bool* cut) {
  std::vector<uint16_t> words(kQntPrgFileWord);
  int32_t count = 0;
  return ReadPrssPrgFile(path, words.data(), &count, cut);
}

int ReadOldPara(const QString& path, bool* cut) {
  SOldParaFile f;
  const int rc = ReadOldParaFile(path, &f);
  *cut = f.Cut;
  return rc;
}

struct Case {
  const char* file;
  ReadCut read;
  std::vector<int> percents;
};

TEST(CutFiles, WholeFilesReadWholeAndCutOnesSaySo) {
  const Case cases[] = {
      {"datafiles/para_small.prx06", ReadPara, {5, 30, 60, 90}},
      {"paraedit/file_ct11.prx09", ReadPara, {10, 40, 80, 99}},
      // The maintenance block closing a file saved online is not written
      // to a controller; what a cut there loses does not count.
      {"paraedit/online_ct11.prx09", ReadPara, {10, 40, 80}},
      {"datafiles/prg_full.prg", ReadPrg, {10, 20, 90}},
      {"press/table.prg", ReadPrg, {10, 20, 90}},
      // 90 % of ten programs ends at the end of the ninth: a whole file of
      // nine, which no reader can tell from a cut one.
      {"../pressprg/golden/ten.prg", ReadPrg, {10, 20, 85}},
      {"datafiles/oldpara_online.pmx02", ReadOldPara, {40, 80}},
      {"datafiles/oldpara_offline.pmx02", ReadOldPara, {40, 80}},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = kFixtures + u'/' + QString::fromLatin1(c.file);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    bool cut = true;
    ASSERT_EQ(c.read(path, &cut), 0);
    EXPECT_FALSE(cut) << "a whole file";
    for (int percent : c.percents) {
      SCOPED_TRACE(percent);
      const QString part = dir.filePath(QStringLiteral("cut%1_").arg(percent) + QFileInfo(path).fileName());
      QFile out(part);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(test::CutAtLineEnd(whole, percent));
      out.close();
      cut = false;
      const int rc = c.read(part, &cut);
      EXPECT_TRUE(rc != 0 || cut) << "read silently with what it lacks as 0";
    }
  }
}

QByteArray FixtureBytes(const char* file) {
  QFile f(kFixtures + u'/' + QString::fromLatin1(file));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every cut of a file at a line end, as the file's first lines.
std::vector<QByteArray> LineEndCuts(const QByteArray& whole) {
  std::vector<QByteArray> cuts;
  for (qsizetype at = whole.indexOf('\n'); at >= 0 && at + 1 < whole.size(); at = whole.indexOf('\n', at + 1))
    cuts.push_back(whole.left(at + 1));
  return cuts;
}

// A position file cut inside a line says so, whatever the line and the
// place in it; cut at a line end it reads as a smaller file (nothing tells
// it), and whole it says nothing.
TEST(CutFiles, PositionFilesCutInsideALineSaySo) {
  enum Kind { kShort, kExt, kQv };
  const struct {
    const char* file;
    Kind kind;
  } files[] = {{"datafiles/pnt_ext.ptx06", kExt},      {"datafiles/pnt_short.ptx02", kShort},
               {"position/example_ext.ptx06", kExt},   {"position/qv_push.ptx52", kQv},
               {"position/dova_pattern3.ptx18", kExt}};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cut.ptx06"));
  int told = 0;
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const QByteArray whole = FixtureBytes(f.file);
    ASSERT_FALSE(whole.isEmpty());
    auto read = [&](const QByteArray& bytes, bool* cut) {
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) return -2;
      out.close();
      std::vector<SPntDat> recs(kQntPntMax);
      int32_t count = 0, settings[kQntPntQvKey] = {};
      const int32_t extra[] = {256, 257, 258, 259, 260, 261, 262, 263};
      if (f.kind == kQv) return ReadFilePntQV(path, 2, recs.data(), 8, extra, kQntPntQvKey, settings, cut);
      return ReadFilePnt(path, kQntPntMax, recs.data(), &count, nullptr, f.kind == kExt, nullptr, nullptr, cut);
    };
    bool cut = true;
    ASSERT_EQ(read(whole, &cut), 0);
    EXPECT_FALSE(cut);
    for (qsizetype n = 1; n < whole.size(); ++n) {
      if (whole[n - 1] == '\n' || whole[n - 1] == '\r') continue;  // at a line end, or between CR and LF
      cut = false;
      const int rc = read(whole.left(n), &cut);
      ASSERT_NE(rc, -2);
      EXPECT_TRUE(rc != 0 || cut) << "cut after " << n << " bytes read silently";
      told += rc == 0 && cut;
    }
  }
  EXPECT_GT(told, 100) << "most cuts inside a line still read";
}

// A backup read for its positions: every cut at a line end that changes
// what the positions read from it are (their number or a record) is told
// by the count of what the positions lack; a cut after them is not.
TEST(CutFiles, BackupsReadForTheirPositionsCountWhatTheyLack) {
  const QByteArray whole = FixtureBytes("datafiles/dump_small.bkx06");
  auto readPnts = [](const QByteArray& bytes, std::vector<SPntDat>* recs, int32_t* count, int32_t* missing) {
    std::vector<uint16_t> values(kQntDumpReg);
    std::vector<uint8_t> present(kQntDumpReg);
    uint32_t id = 0;
    int32_t dec = 2;
    QString text = QString::fromLatin1(bytes);
    text += QChar(0x1A);
    if (ParseRegDumpText(text, values.data(), present.data(), &id, &dec) != 0) return false;
    recs->assign(kQntPntMax, SPntDat{});
    *count = DumpToPntDat(values.data(), recs->data());
    *missing = CountDumpPartsMissing(values.data(), present.data(), kDumpPnt);
    return true;
  };
  std::vector<SPntDat> all;
  int32_t n = 0, missing = -1;
  ASSERT_TRUE(readPnts(whole, &all, &n, &missing));
  ASSERT_GT(n, 1);
  EXPECT_EQ(missing, 0);
  int told = 0, silent = 0;
  for (const QByteArray& part : LineEndCuts(whole)) {
    std::vector<SPntDat> recs;
    int32_t m = 0;
    ASSERT_TRUE(readPnts(part, &recs, &m, &missing));
    const bool differs = m != n || std::memcmp(recs.data(), all.data(), sizeof(SPntDat) * size_t(n)) != 0;
    if (differs) {
      EXPECT_GT(missing, 0) << "cut after " << part.size() << " bytes";
      ++told;
    } else {
      ++silent;
    }
  }
  EXPECT_GT(told, 10);
  EXPECT_GT(silent, 0) << "cuts in the maintenance items after the positions";
}

// An item of a parameter file is the file's only when both its registers
// are: at every line-end cut, each item the data set takes as present
// holds the whole file's value, and none is present half.
TEST(CutFiles, AnItemIsPresentOnlyWhenBothItsRegistersAre) {
  const QByteArray whole = FixtureBytes("paraedit/file_ct11.prx09");
  auto readSet = [](const QByteArray& bytes, SParaDataSet* set) {
    std::vector<uint16_t> values(kQntDumpReg);
    std::vector<uint8_t> present(kQntDumpReg);
    uint32_t id = 0, pc = 0, chk = 0;
    QString text = QString::fromLatin1(bytes);
    text += QChar(0x1A);
    return ParseParaModbusText(text, values.data(), present.data(), set, &id, &pc, &chk);
  };
  auto full = std::make_unique<SParaDataSet>();
  ASSERT_EQ(readSet(whole, full.get()), 0);
  int halves = 0;
  for (const QByteArray& part : LineEndCuts(whole)) {
    auto set = std::make_unique<SParaDataSet>();
    if (readSet(part, set.get()) != 0) continue;  // cut before the regions: refused
    // The last register line of the cut names the first word of an item
    // whose second is lost.
    const qsizetype last = part.lastIndexOf('\n', part.size() - 2) + 1;
    bool ok = false;
    const uint32_t lastReg = part.mid(last, 4).toUInt(&ok, 16);
    for (int t = 0; t < kQntInfoTbl; ++t) {
      for (size_t k = 0; k < set->Tbl[t].size(); ++k) {
        const SParaItemVal& e = set->Tbl[t][k];
        if (ok && e.Reg == lastReg) halves += !e.Present;
        if (!e.Present) continue;
        ASSERT_LT(k, full->Tbl[t].size());
        EXPECT_EQ(e.Val, full->Tbl[t][k].Val) << "item " << k << " of table " << t << " at " << e.Reg;
      }
    }
  }
  EXPECT_GT(halves, 10) << "cuts between the two words of an item";
}

}  // namespace
}  // namespace tavi
