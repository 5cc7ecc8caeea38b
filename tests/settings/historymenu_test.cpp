/*
 * Checks that TFileHistory keeps a QMenu in step with its list and writes the file when it is
 * destroyed. Triggering an item passes its path to the first callback, and a nonzero code returned
 * from there goes on to the second.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "common/FileHistoryMenu.h"

namespace tavi {
namespace {

class HistoryMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    file_ = dir_.path() + "/Tavi.his";
  }
  QStringList Captions() const {
    QStringList out;
    for (QAction* a : menu_.actions()) out << a->text();
    return out;
  }
  QTemporaryDir dir_;
  QString file_;
  QMenu menu_;
};

TEST_F(HistoryMenuTest, MenuMirrorsTheListAndIsSavedAtTheEnd) {
  {
    // The inner scope matters: the file is read back only after h has been destroyed.
    TFileHistory h(10, file_, &menu_, nullptr);
    EXPECT_FALSE(menu_.menuAction()->isEnabled());  // missing file: empty, disabled
    for (int i = 0; i < 11; ++i) h.Add(QStringLiteral("/p/f%1").arg(i));
    EXPECT_TRUE(menu_.menuAction()->isEnabled());
    const QStringList captions = Captions();
    ASSERT_EQ(captions.size(), 10);
    EXPECT_EQ(captions.first(), "&0 /p/f10");
    EXPECT_EQ(captions.last(), "&9 /p/f1");
    h.Add("/p/a&b");
    // Qt takes a single ampersand as a mnemonic mark, so one in a path must be doubled.
    EXPECT_EQ(Captions().first(), "&0 /p/a&&b");  // shows as written
  }
  QFile f(file_);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  // Splitting at the line feed leaves a carriage return on each line and an empty last piece: 10 +
  // 1 = 11.
  EXPECT_EQ(lines.size(), 11);  // ten lines and the end
  EXPECT_EQ(lines.first(), "/p/a&b\r");
}

TEST_F(HistoryMenuTest, ChoosingAnItemOpensItsFile) {
  QFile f(file_);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("/one\r\n\r\n/three\r\n");
  f.close();
  QStringList opened;
  std::vector<int> shown;
  TFileHistory* hp = nullptr;
  TFileHistory h(
      10, file_, &menu_,
      [&](const QString& path) {
        opened << path;
        hp->Add(path);  // the owner records it, rebuilding the menu meanwhile
        return path.isEmpty() ? 0x10B : 0;
      },
      [&](int code) { shown.push_back(code); });
  hp = &h;
  ASSERT_EQ(Captions(), QStringList({"&0 /one", "&1 ", "&2 /three"}));
  menu_.actions()[2]->trigger();
  EXPECT_EQ(opened, QStringList({"/three"}));
  EXPECT_EQ(Captions().first(), "&0 /three");
  EXPECT_TRUE(shown.empty());
  // The list is now /three, /one and the empty path, so index 2 still reaches the empty entry.
  menu_.actions()[2]->trigger();  // the empty entry
  EXPECT_EQ(opened.last(), "");
  EXPECT_EQ(shown, std::vector<int>({0x10B}));
}

}  // namespace
}  // namespace tavi
