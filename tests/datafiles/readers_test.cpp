// What every data-file reader does with a file it must not trust: a FIFO
// in the file's place is refused at once with 267, never waited on; a file
// larger than its format can be is refused with 269 before it is read,
// whatever it holds.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "common/ErrCodes.h"
#include "data/CntlrModel.h"
#include "data/files/BkupAscii.h"
#include "data/files/OldParaFile.h"
#include "data/files/ParaFile.h"
#include "data/files/PntFile.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "tests/datafiles/DataFilesFixture.h"
#include "tests/support/HostileFiles.h"

namespace tavi {
namespace {

struct Reader {
  const char* name;
  const char* fixture;  // a good file of the format
  qint64 cap;
  std::function<int(const QString&)> read;
};

std::vector<Reader> Readers() {
  return {
      {"register dump", "dump_small.bkx06", kRegDumpFileMax,
       [](const QString& p) {
         test::Dump d;
         return test::ReadDump(p, &d);
       }},
      {"parameter file", "para_small.prx06", kParaFileMax,
       [](const QString& p) {
         test::Dump d;
         SParaDataSet set;
         uint32_t id = 0, pc = 0, chk = 0;
         return ReadParaModbusFile(p, d.Val.data(), d.Prs.data(), &set, &id, &pc, &chk);
       }},
      {"press-program file", "prg_full.prg", kPrgFileMax,
       [](const QString& p) {
         std::vector<uint16_t> words(kQntPrgFileWord);
         int32_t count = 0;
         return ReadPrssPrgFile(p, words.data(), &count);
       }},
      {"position file", "pnt_ext.ptx06", kPntFileMax,
       [](const QString& p) {
         std::vector<SPntDat> recs(kQntPntMax);
         int32_t count = 0;
         return ReadFilePnt(p, kQntPntMax, recs.data(), &count, nullptr, true, nullptr, nullptr);
       }},
      {"position file of the QV screen", "pnt_ext.ptx06", kPntFileMax,
       [](const QString& p) {
         std::vector<SPntDat> recs(kQntPntMax);
         return ReadFilePntQV(p, kQntPntMax, recs.data(), 0, nullptr, 0, nullptr);
       }},
      {"old-protocol backup", "bkup_ascii.bkx02", kBkupAsciiFileMax,
       [](const QString& p) {
         int32_t n = 0;
         return ReadFileBkupAscii(kAxisFile, 3, p, &n);
       }},
      // The old-protocol parameter reader goes by the extension.
      {"old-protocol parameter file", "oldpara_offline.pmx02", kOldParaFileMax,
       [](const QString& p) {
         const QString named = p + QStringLiteral(".pmx02");
         QFile::remove(named);
         if (!QFile::rename(p, named)) return -1;
         SOldParaFile f;
         const int rc = ReadOldParaFile(named, &f);
         QFile::rename(named, p);
         return rc;
       }},
  };
}

TEST(DataFileReaders, RefuseAFifoAtOnceAndAFileBeyondTheirCapUnread) {
  QTemporaryDir dir;
  for (const Reader& r : Readers()) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(test::ReadFifo(dir.filePath(QString::fromLatin1(r.name)), r.read), kErrFileOpenRead);
    // The good file padded with comment lines up to the cap reads; one byte
    // more and it is refused.
    const QByteArray good = test::ReadBytes(test::FixturePath(r.fixture));
    ASSERT_FALSE(good.isEmpty());
    const QString path = dir.filePath(QStringLiteral("padded"));
    for (qint64 size : {r.cap, r.cap + 1}) {
      SCOPED_TRACE(size);
      test::WriteBytes(path, test::PadWithCommentLines(good, size));
      ASSERT_EQ(QFileInfo(path).size(), size);
      EXPECT_EQ(r.read(path), size > r.cap ? kErrFileRead : 0);
    }
  }
}

}  // namespace
}  // namespace tavi
