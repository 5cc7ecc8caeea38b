// The settings and history files of the program and of the frequency tool
// are created readable by the owner only (0600) whatever the umask; a file
// that exists keeps its mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "common/EnvSetting.h"
#include "common/FileHistory.h"
#include "frequency/core/CfgFrana.h"

namespace tavi {
namespace {

mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(PrivateFiles, SettingsAndHistoryFilesAreTheOwnersOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const SFranaFolders folders{dir.path(), dir.path()};
  struct Case {
    const char* name;
    std::function<int(const QString&)> write;
  } const cases[] = {
      {"Tavi.env", [](const QString& p) { return SaveSettingsFile(p, EnvSetting, nullptr); }},
      {"Tavi.his",
       [](const QString& p) {
         CFileHistoryList his(4, p);
         his.Add(QStringLiteral("/data/a.ptx06"));
         return his.Save();
       }},
      {"FRANA.cfg", [&](const QString&) { return WrtFileCfg_Frana(folders); }},
      {"FRANA.his",
       [&](const QString&) {
         SHisFrana his;
         his.ext << QStringLiteral("/data/x.csv");
         return WrtFileHis_Frana(folders, his);
       }},
  };
  const mode_t saved = ::umask(022);
  for (const Case& c : cases) {
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.name));
    for (const mode_t mask : {mode_t(022), mode_t(0), mode_t(002)}) {
      SCOPED_TRACE(testing::Message() << c.name << " umask " << std::oct << mask);
      QFile::remove(path);
      ::umask(mask);
      ASSERT_EQ(c.write(path), 0);
      EXPECT_EQ(ModeOf(path), 0600u);
    }
    // A file that exists keeps the mode its owner gave it.
    ::umask(022);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_EQ(c.write(path), 0);
    EXPECT_EQ(ModeOf(path), 0640u) << c.name;
  }
  ::umask(saved);
}

}  // namespace
}  // namespace tavi
