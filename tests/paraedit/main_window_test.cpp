// The register controllers' parameter list opened from the main window's
// menu against a simulated controller: where the list stands after the read,
// and what a user sees when a row does not take what is typed into it.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "app/FileActions.h"
#include "common/MsgText.h"
#include "data/files/DataFileHdr.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "tests/support/CutFile.h"
#include "tests/support/InSight.h"
#include "tests/valuemonit/MainSession.h"

namespace tavi::test {
namespace {

const QColor kGrey(0x80, 0x80, 0x80);

struct ParaListSession : MainSession {
  TEditParaModbusForm* form = nullptr;
  QTableWidget* grid = nullptr;
  // Opens the parameter list of the one axis through the menu's action and
  // waits for its read to end.
  bool OpenList() {
    QAction* para = w->Act(QStringLiteral("ParaEdit"));
    if (!WaitFor([&] { return para->isEnabled(); }, 5000)) return false;
    para->trigger();
    form = WaitWindow<TEditParaModbusForm>();
    if (!form) return false;
    grid = form->findChild<QTableWidget*>(QStringLiteral("StringGrid6"));
    auto* save = form->findChild<QToolButton*>(QStringLiteral("tbSaveCtl"));
    return grid && save && WaitFor([&] { return save->isEnabled(); }, 10000);
  }
  QString FreePanel() { return w->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text(); }
  // Rows whose value the controller does not take.
  std::vector<int> GreyRows() {
    std::vector<int> rows;
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->item(r, 2)->foreground().color() == kGrey) rows.push_back(r);
    return rows;
  }
};

TEST(ParaListMainWindow, AfterTheReadTheListStandsAtNoOne) {
  SimLine line;
  ParaListSession s;
  s.ConnectModbus(line);
  ASSERT_TRUE(s.connected);
  ASSERT_TRUE(s.OpenList());
  QApplication::processEvents();
  EXPECT_EQ(s.grid->currentRow(), 0);
  EXPECT_EQ(s.grid->verticalScrollBar()->value(), 0);
  EXPECT_EQ(s.grid->rowAt(0), 0) << "the first row shown";
}

TEST(ParaListMainWindow, KeysOnARowThatTakesNothingSayWhyInTheStatusLine) {
  SimLine line;
  ParaListSession s;
  s.ConnectModbus(line);
  ASSERT_TRUE(s.connected);
  ASSERT_TRUE(s.OpenList());
  const std::vector<int> grey = s.GreyRows();
  ASSERT_GE(grey.size(), 2u) << "the simulated controller leaves rows it does not take";
  s.home.boxes.boxes.clear();  // the connection's questions
  s.grid->setFocus();
  for (int row : {grey.front(), grey.back()}) {
    s.grid->setCurrentCell(row, 2);
    const QString before = s.grid->item(row, 2)->text();
    QTest::keyClicks(s.grid, QStringLiteral("12"));
    QTest::keyClick(s.grid, Qt::Key_Delete);
    QTest::keyClick(s.grid, Qt::Key_Return);
    // Nothing is taken, no box is shown, and the status line says why.
    EXPECT_EQ(s.grid->item(row, 2)->text(), before);
    EXPECT_TRUE(s.home.boxes.boxes.empty());
    const QString said = s.FreePanel();
    EXPECT_TRUE(said.contains(MsgText(2004))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("No.%1 ").arg(row + 1))) << said.toStdString();
  }
  // A key taken on a row that takes values ends the word.
  int open = 0;
  while (s.grid->item(open, 2)->foreground().color() == kGrey || s.grid->item(open, 2)->textAlignment() & Qt::AlignHCenter)
    ++open;
  s.grid->setCurrentCell(open, 2);
  const QString before = s.grid->item(open, 2)->text();
  QTest::keyClick(s.grid, Qt::Key_1);
  EXPECT_EQ(s.grid->item(open, 2)->text(), QStringLiteral("1"));
  EXPECT_TRUE(s.FreePanel().isEmpty()) << s.FreePanel().toStdString();
  QTest::keyClick(s.grid, Qt::Key_Escape);
  EXPECT_EQ(s.grid->item(open, 2)->text(), before);
}

// A parameter file cut at a line end opens through File > Open with the
// values it lacks as 0: the window says that the file was cut, in sight,
// and asks before its values go to a controller; No sends nothing.
TEST(ParaListMainWindow, ACutFileSaysSoAndAsksBeforeItIsWritten) {
  SimLine line;
  ParaListSession s;
  s.ConnectModbus(line);
  ASSERT_TRUE(s.connected);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cut.prx09"));
  ASSERT_TRUE(WriteCutCopy(QStringLiteral(TAVI_PARAEDIT_FIXTURES "/file_ct11.prx09"), path, 40));
  ASSERT_EQ(OpenFileAuto(s.w->FileHost(), path), 0);
  auto* form = s.WaitWindow<TEditParaModbusForm>();
  ASSERT_NE(form, nullptr);
  auto* notice = form->findChild<QLabel*>(QStringLiteral("lblFileCut"));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), DataFileCutText());
  EXPECT_TRUE(WaitFor([&] { return WhollyInSight(notice); }, 2000));
  s.home.boxes.boxes.clear();
  s.home.boxes.answer = kIdNo;
  auto* send = form->findChild<QToolButton*>(QStringLiteral("tbSaveCtl"));
  ASSERT_TRUE(send->isEnabled());
  send->click();
  ASSERT_EQ(s.home.boxes.boxes.size(), 1u);
  EXPECT_EQ(s.home.boxes.boxes.front().text, DataFileCutAskText());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no axis choice follows No";
}

}  // namespace
}  // namespace tavi::test
