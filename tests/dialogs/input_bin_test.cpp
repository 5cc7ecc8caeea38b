/*
 * Checks the bit-editing dialog through its real widgets. Each test builds the form over a local
 * 32-bit value, finds the child widgets by object name and compares the grid cells with the
 * hexadecimal echo below them. Edits go in as mouse and key events on the grid, and a modal run
 * through ExecWith shows whether closing writes the value back. Column c stands for bit 31 - c in
 * the four-byte form, which the column numbers in the tests rely on.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "common/MsgText.h"
#include "common/dialogs/InputBinForm.h"
#include "DlgTestUtil.h"

namespace tavi {
namespace {

using test::ExecWith;
using test::ShowActive;

struct BinParts {
  QTableWidget* grid;
  QLabel* echo;
  QLabel* name;
  QPushButton* ok;
};

// findChild gives null for a name that does not exist, so the first test asserts all four
// pointers. The widgets belong to the dialog, and the returned struct must not be used after dlg
// is gone.
BinParts Parts(TInputBinForm& dlg) {
  return {dlg.findChild<QTableWidget*>(QStringLiteral("Grid")),
          dlg.findChild<QLabel*>(QStringLiteral("Panel1")),
          dlg.findChild<QLabel*>(QStringLiteral("Panel2")),
          dlg.findChild<QPushButton*>(QStringLiteral("Button1"))};
}

void DoubleClick(QTableWidget* grid, int column) {
  // What a real double click delivers: a click, then the double click.
  const QPoint at = grid->visualItemRect(grid->item(0, column)).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
}

TEST(InputBinTest, MostSignificantBitOnTheLeftAndTheEcho) {
  int32_t value = int32_t(0x80000001u);
  TInputBinForm dlg(nullptr, false, -1, 4, &value);
  const BinParts p = Parts(dlg);
  ASSERT_TRUE(p.grid && p.echo && p.name && p.ok);
  EXPECT_EQ(dlg.windowTitle(), MsgText(522));
  ASSERT_EQ(p.grid->columnCount(), 32);
  EXPECT_EQ(p.grid->horizontalHeaderItem(0)->text(), QStringLiteral("31"));
  EXPECT_EQ(p.grid->horizontalHeaderItem(31)->text(), QStringLiteral("0"));
  // 0x80000001 has just bits 31 and 0 set, which are the two outer columns.
  for (int c = 0; c < 32; ++c)
    EXPECT_EQ(p.grid->item(0, c)->text(), (c == 0 || c == 31) ? QStringLiteral("1") : QStringLiteral("0"));
  EXPECT_EQ(p.echo->text(), QStringLiteral("=80000001"));
  EXPECT_EQ(p.grid->currentColumn(), 31);
}

TEST(InputBinTest, DoubleClickAndKeysEditBitsAndTheEchoFollows) {
  int32_t value = 0;
  TInputBinForm dlg(nullptr, false, -1, 4, &value);
  const BinParts p = Parts(dlg);
  ShowActive(&dlg);
  // Column 27 is bit 31 - 27 = 4, so turning it on gives 0x10 in the echo.
  DoubleClick(p.grid, 27);  // bit 4
  EXPECT_EQ(p.grid->item(0, 27)->text(), QStringLiteral("1"));
  EXPECT_EQ(p.echo->text(), QStringLiteral("=00000010"));

  p.grid->setCurrentCell(0, 0);  // bit 31
  // A digit other than 0 and 1 must leave the cell as it was.
  QTest::keyClick(p.grid, Qt::Key_2);
  EXPECT_EQ(p.grid->item(0, 0)->text(), QStringLiteral("0"));
  QTest::keyClick(p.grid, Qt::Key_1);
  EXPECT_EQ(p.echo->text(), QStringLiteral("=80000010"));
  QTest::keyClick(p.grid, Qt::Key_0);
  EXPECT_EQ(p.grid->item(0, 0)->text(), QStringLiteral("0"));
  QTest::keyClick(p.grid, Qt::Key_1);
  // The second double click on bit 4 turns it off again, so 80000010 becomes 80000000.
  DoubleClick(p.grid, 27);
  EXPECT_EQ(p.echo->text(), QStringLiteral("=80000000"));

  EXPECT_EQ(ExecWith(&dlg, [&] { p.ok->click(); }), QDialog::Accepted);
  EXPECT_EQ(uint32_t(value), 0x80000000u);
}

TEST(InputBinTest, ReadOnlyChangesNothing) {
  int32_t value = 5;
  TInputBinForm dlg(nullptr, true, -1, 4, &value);
  const BinParts p = Parts(dlg);
  ShowActive(&dlg);
  EXPECT_FALSE(p.ok->isEnabled());
  DoubleClick(p.grid, 31);
  QTest::keyClick(p.grid, Qt::Key_1);
  // 5 is binary 101, so bit 1 in column 30 is clear. An accepted key would show as 00000007 in the
  // echo.
  p.grid->setCurrentCell(0, 30);
  QTest::keyClick(p.grid, Qt::Key_1);
  EXPECT_EQ(p.echo->text(), QStringLiteral("=00000005"));
  auto* cancel = dlg.findChild<QPushButton*>(QStringLiteral("Button2"));
  EXPECT_EQ(ExecWith(&dlg, [cancel] { cancel->click(); }), QDialog::Rejected);
  EXPECT_EQ(value, 5);
}

TEST(InputBinTest, NameOfTheSelectedBit) {
  int32_t value = 0;
  const auto names = [](int row, int bit) {
    if (row == 13 && bit == 8) return QStringLiteral("<i>PMSS</i>");
    return QString();
  };
  TInputBinForm dlg(nullptr, false, 13, 4, &value, names);
  const BinParts p = Parts(dlg);
  EXPECT_EQ(p.name->text(), QStringLiteral("--------"));  // bit 0 has no name
  p.grid->setCurrentCell(0, 31 - 8);
  EXPECT_EQ(p.name->text(), QStringLiteral("<i>PMSS</i>"));
  EXPECT_EQ(p.name->textFormat(), Qt::PlainText);

  // The same callback is passed, but with row -1 it has no name for bit 8, so the dashes stay.
  TInputBinForm none(nullptr, false, -1, 4, &value, names);
  const BinParts q = Parts(none);
  q.grid->setCurrentCell(0, 31 - 8);
  EXPECT_EQ(q.name->text(), QStringLiteral("--------"));
}

TEST(InputBinTest, FewerBytesShowFewerBits) {
  // One byte keeps the low eight bits: 0x1A5 shows as A5, with two echo digits instead of eight.
  int32_t value = 0x1A5;
  TInputBinForm dlg(nullptr, false, -1, 1, &value);
  const BinParts p = Parts(dlg);
  EXPECT_EQ(p.grid->columnCount(), 8);
  EXPECT_EQ(p.echo->text(), QStringLiteral("=A5"));
}

}  // namespace
}  // namespace tavi
