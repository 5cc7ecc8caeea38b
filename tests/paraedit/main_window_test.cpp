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
#include "sim/SimStation.h"
#include "tests/app/ModalUser.h"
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
  EXPECT_EQ(notice->text(), DataFileCutItemsText());
  EXPECT_TRUE(WaitFor([&] { return WhollyInSight(notice); }, 2000));
  s.home.boxes.boxes.clear();
  s.home.boxes.answer = kIdNo;
  auto* send = form->findChild<QToolButton*>(QStringLiteral("tbSaveCtl"));
  ASSERT_TRUE(send->isEnabled());
  send->click();
  ASSERT_EQ(s.home.boxes.boxes.size(), 1u);
  EXPECT_EQ(s.home.boxes.boxes.front().text, DataFileCutItemsAskText());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no axis choice follows No";
}

// A parameter file cut between the two words of an item (its second word
// lost) opened through File > Open, as a user chooses it: the window says
// that what the file lacks is not written and asks; No writes nothing, and
// after Yes the item keeps the controller's value while the whole item
// before it is written.
TEST(ParaListMainWindow, AnItemCutInHalfIsNotWritten) {
  SimLine line;
  ParaListSession s;
  sim::CSimAxis& ctl = s.ConnectModbus(line);
  ASSERT_TRUE(s.connected);
  QFile in(QStringLiteral(TAVI_PARAEDIT_FIXTURES "/file_ct11.prx09"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray whole = in.readAll();
  const QByteArray last = "\r\n066C,C0A8\r\n";  // the high word of the item at 0x066C; 0x066D follows
  ASSERT_TRUE(whole.contains(last + "066D,000A\r\n"));
  ASSERT_TRUE(whole.contains("\r\n066A,0000\r\n066B,0000\r\n"));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("half.prx09"));
  {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(whole.left(whole.indexOf(last) + last.size()));
  }
  // The controller holds other values than the file.
  for (uint32_t a : {0x066Au, 0x066Bu, 0x066Cu, 0x066Du}) ctl.SetReg(a, uint16_t(0x1100 + a));
  auto regs = [&ctl] {
    return std::vector<uint16_t>{ctl.Reg(0x066A), ctl.Reg(0x066B), ctl.Reg(0x066C), ctl.Reg(0x066D)};
  };
  const std::vector<uint16_t> before = regs();

  {
    CModalUser user(s.home);
    user.filePath = path;
    s.w->Act(QStringLiteral("FileOpen1"))->trigger();
  }
  auto* form = s.WaitWindow<TEditParaModbusForm>();
  ASSERT_NE(form, nullptr);
  auto* notice = form->findChild<QLabel*>(QStringLiteral("lblFileCut"));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), DataFileCutItemsText());
  EXPECT_TRUE(WaitFor([&] { return WhollyInSight(notice); }, 2000));
  auto* send = form->findChild<QToolButton*>(QStringLiteral("tbSaveCtl"));
  ASSERT_TRUE(send->isEnabled());
  for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::No ? "No" : "Yes");
    CModalUser user(s.home);
    user.byText[DataFileCutItemsAskText()] = answer;
    send->click();
    ASSERT_FALSE(user.boxes.empty());
    EXPECT_EQ(user.boxes.front().text, DataFileCutItemsAskText());
    EXPECT_TRUE(user.boxes.front().noIsDefault);
    if (answer == QMessageBox::No) {
      EXPECT_EQ(user.boxes.size(), 1u);
      WaitFor([] { return false; }, 300);
      EXPECT_EQ(regs(), before);
      continue;
    }
    // The whole item before it is written; the write ends.
    EXPECT_TRUE(WaitFor([&] { return ctl.Reg(0x066A) == 0 && ctl.Reg(0x066B) == 0; }, 15000));
    EXPECT_TRUE(WaitFor([&] { return send->isEnabled(); }, 15000));
    EXPECT_EQ(ctl.Reg(0x066C), before[2]) << "half an item written";
    EXPECT_EQ(ctl.Reg(0x066D), before[3]) << "half an item written";
  }
}

}  // namespace
}  // namespace tavi::test
