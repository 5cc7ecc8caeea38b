// The frequency tool's settings and history files.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "tests/support/HostileFiles.h"

#include "frequency/core/CfgFrana.h"

namespace tavi {
namespace {

using test::ReadBytes;
using test::WriteBytes;

bool Same(const SCfgFrana& a, const SCfgFrana& b) {
  return a.QntDatUse == b.QntDatUse && a.QntDatCut == b.QntDatCut && a.TypeWinFnc == b.TypeWinFnc &&
         a.TypeDat == b.TypeDat && a.ApplyWinFnc == b.ApplyWinFnc;
}

TEST(CfgFrana, ReadingRepairsValues) {
  // Starting from {2048, 2, 3, 1, on}: the text, the result.
  const SCfgFrana start{2048, 2, 3, 1, 1};
  struct {
    const char* text;
    SCfgFrana want;
  } const cases[] = {
      {"QntDatUse=16384\r\nQntDatCut=1\r\n", {4096, 0, 3, 1, 1}},  // 32,767 samples needed
      {"QntDatUse=100\r\n", {4096, 2, 3, 1, 1}},
      {"QntDatUse=  1024  \r\n", {1024, 2, 3, 1, 1}},
      {"QntDatUse=\r\n", {4096, 2, 3, 1, 1}},                       // empty converts to 0
      {"QntDatUse=384\r\n", {4096, 2, 3, 1, 1}},                    // a multiple of 128, no power of two
      {"QntDatUse=100\r\nQntDatCut=12\r\n", {4096, 0, 3, 1, 1}},    // repaired to 4,096 × 13 − 12
      {"QntDatUse=8192\r\nQntDatCut=3\r\n", {4096, 0, 3, 1, 1}},    // 8,192 × 4 − 3 = 32,765
      {"QntDatUse=2048\r\nQntDatCut=13\r\n", {2048, 13, 3, 1, 1}},  // 2,048 × 14 − 13 = 28,659
      {"QntDatUse=128\r\nQntDatCut=32\r\n", {128, 0, 3, 1, 1}},
      {"TypeWinFnc=7\r\n", {2048, 2, 1, 1, 1}},
      {"TypeDat=-1\r\n", {2048, 2, 3, 0, 1}},
      {"TypeDat=2\r\n", {2048, 2, 3, 2, 1}},
      {"ApplyWinFnc=0\r\n", {2048, 2, 3, 1, 0}},
      {"ApplyWinFnc=5\r\n", {2048, 2, 3, 1, 0}},
      {"ApplyWinFnc=1\r\nTypeWinFnc=0\r\n", {2048, 2, 0, 1, 1}},  // not claimed by "TypeWinFnc="
      {"TypeWinFnc=2\r\nTypeWinFnc=0\r\n", {2048, 2, 0, 1, 1}},   // the last line wins
      {"# note\r\nother=5\r\n\r\n", {2048, 2, 3, 1, 1}},
      {"QntDatUse=512\nQntDatCut=1\rTypeDat=2", {512, 1, 3, 2, 1}},  // LF and CR line ends
  };
  for (const auto& c : cases) {
    SCfgFrana cfg = start;
    ASSERT_EQ(ParseCfgFrana(QString::fromLatin1(c.text), &cfg), 0) << c.text;
    EXPECT_TRUE(Same(cfg, c.want)) << c.text << " -> " << cfg.QntDatUse << "," << cfg.QntDatCut << ","
                                   << cfg.TypeWinFnc << "," << cfg.TypeDat << "," << int(cfg.ApplyWinFnc);
  }
  // A value that is no number abandons the whole reading, earlier lines included.
  for (const char* bad : {"QntDatCut=3\r\nQntDatUse=2048ab\r\n", "TypeDat=1.5\r\n", "xQntDatUse=1\r\n"}) {
    SCfgFrana cfg = start;
    EXPECT_EQ(ParseCfgFrana(QString::fromLatin1(bad), &cfg), -1) << bad;
    EXPECT_TRUE(Same(cfg, start)) << bad;
  }
}

TEST(CfgFrana, FilesAndFolders) {
  QTemporaryDir tmp;
  const QString setting = tmp.filePath("setting"), program = tmp.filePath("program");
  QDir().mkpath(setting);
  QDir().mkpath(program);
  const SFranaFolders both{setting, program}, noSetting{QString(), program};
  const SCfgFrana saved = CfgFrana;

  // Defaults written as five lines in the key order.
  CfgFrana = SCfgFrana{};
  ASSERT_EQ(WrtFileCfg_Frana(both), 0);
  EXPECT_EQ(ReadBytes(setting + "/FRANA.cfg"),
            "QntDatUse=4096\r\nQntDatCut=0\r\nTypeWinFnc=1\r\nApplyWinFnc=0\r\nTypeDat=0\r\n");

  // Reading: the settings folder when it holds the file, else the program folder.
  struct {
    const char* inSetting;  // file content, nullptr none
    const char* inProgram;
    bool settingFolder;
    int rc;
    int32_t n;
  } const cases[] = {
      {"QntDatUse=1024\r\n", "QntDatUse=512\r\n", true, 0, 1024},
      {nullptr, "QntDatUse=512\r\n", true, 0, 512},
      {"QntDatUse=1024\r\n", "QntDatUse=512\r\n", false, 0, 512},
      {nullptr, nullptr, true, -1, 4096},
      {"QntDatUse=1x\r\n", "QntDatUse=512\r\n", true, -1, 4096},
  };
  for (const auto& c : cases) {
    QFile::remove(setting + "/FRANA.cfg");
    QFile::remove(program + "/FRANA.cfg");
    if (c.inSetting) WriteBytes(setting + "/FRANA.cfg", c.inSetting);
    if (c.inProgram) WriteBytes(program + "/FRANA.cfg", c.inProgram);
    CfgFrana = SCfgFrana{};
    EXPECT_EQ(ReadFileCfg_Frana(c.settingFolder ? both : noSetting), c.rc);
    EXPECT_EQ(CfgFrana.QntDatUse, c.n);
  }
  // Read from the program folder, written back to the settings folder.
  QFile::remove(setting + "/FRANA.cfg");
  WriteBytes(program + "/FRANA.cfg", "TypeDat=2\r\n");
  ASSERT_EQ(ReadFileCfg_Frana(both), 0);
  ASSERT_EQ(WrtFileCfg_Frana(both), 0);
  EXPECT_TRUE(ReadBytes(setting + "/FRANA.cfg").endsWith("TypeDat=2\r\n"));
  EXPECT_EQ(ReadBytes(program + "/FRANA.cfg"), "TypeDat=2\r\n");
  ASSERT_EQ(WrtFileCfg_Frana(noSetting), 0);
  EXPECT_TRUE(ReadBytes(program + "/FRANA.cfg").startsWith("QntDatUse=4096\r\n"));
  CfgFrana = saved;
}

// Files far larger than the settings or the history can be are not read:
// the settings stay as they were, the history is empty.
TEST(CfgFrana, FilesBeyondTheirCapAreNotRead) {
  QTemporaryDir tmp;
  const SFranaFolders f{tmp.path(), tmp.filePath("none")};
  const SCfgFrana saved = CfgFrana;
  for (qint64 size : {kCfgFranaFileMax, kCfgFranaFileMax + 1}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(test::WriteRepeated(tmp.filePath("FRANA.cfg"), "QntDatUse=1024\r\n", size));
    CfgFrana = SCfgFrana{};
    EXPECT_EQ(ReadFileCfg_Frana(f), size > kCfgFranaFileMax ? -1 : 0);
    EXPECT_EQ(CfgFrana.QntDatUse, size > kCfgFranaFileMax ? 4096 : 1024);
  }
  CfgFrana = saved;
  for (qint64 size : {kHisFranaFileMax, kHisFranaFileMax + 1}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(test::WriteRepeated(tmp.filePath("FRANA.his"), "/a/one.csv\r\n", size));
    EXPECT_EQ(ReadFileHis_Frana(f).ext.isEmpty(), size > kHisFranaFileMax);
  }
}

TEST(CfgFrana, History) {
  QTemporaryDir tmp;
  const SFranaFolders f{tmp.path(), tmp.filePath("none")};
  SHisFrana his;
  his.ext = QStringList{"/a/one.csv", "/a/two.txt", "/a/three.csv"};
  ASSERT_EQ(WrtFileHis_Frana(f, his), 0);
  EXPECT_EQ(ReadBytes(tmp.filePath("FRANA.his")),
            "/a/one.csv\r\n/a/two.txt\r\n/a/three.csv\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  const SHisFrana back = ReadFileHis_Frana(f);
  EXPECT_EQ(back.ext, his.ext);
  EXPECT_TRUE(back.anly.isEmpty());

  // Longer lists lose their ends; a short file fills the external list first.
  his.ext = QStringList{"1", "2", "3", "4", "5", "6"};
  his.anly = QStringList{"m.frmdk"};
  EXPECT_EQ(FormatHisFrana(his), "1\r\n2\r\n3\r\n4\r\n5\r\nm.frmdk\r\n\r\n\r\n\r\n\r\n");
  const SHisFrana shortFile = ParseHisFrana("a\r\n\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
  EXPECT_EQ(shortFile.ext, (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(shortFile.anly, (QStringList{"e", "f"}));
  EXPECT_TRUE(ReadFileHis_Frana({tmp.filePath("none"), tmp.filePath("none")}).ext.isEmpty());

  // An accepted path moves to the top once; a sixth drops the oldest.
  QStringList list{"p1", "p2", "p3"};
  AddHisFrana(&list, "p3");
  EXPECT_EQ(list, (QStringList{"p3", "p1", "p2"}));
  AddHisFrana(&list, "P1");  // case counts
  for (const char* p : {"p4", "p5"}) AddHisFrana(&list, p);
  EXPECT_EQ(list, (QStringList{"p5", "p4", "P1", "p3", "p1"}));
}

}  // namespace
}  // namespace tavi
