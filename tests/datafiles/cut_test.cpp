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

#include "data/files/OldParaFile.h"
#include "data/files/ParaFile.h"
#include "data/files/ParaSet.h"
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

}  // namespace
}  // namespace tavi
