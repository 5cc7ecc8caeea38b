// The batch result window, the category comparison and the parameter kind
// choice, offscreen.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "parameter/BkupChk.h"
#include "parameter/ui/DispResultForm.h"
#include "parameter/ui/InfoCtgryForm.h"
#include "parameter/ui/SelectParaForm.h"

namespace tavi {
namespace {

// Runs `act` on the open dialog once its modal loop runs.
void WhenShown(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }

// Centre of a cell as the table itself lays it out, so a click lands in the cell whatever the row
// heights and column widths are. The point is in viewport coordinates.
QPoint CellCentre(QTableWidget* g, int row, int col) {
  return g->visualRect(g->model()->index(row, col)).center();
}

// The click goes to the viewport because visualRect counts from there; sent to the table itself,
// the same point would be off by the frame and any headers.
void Click(QTableWidget* g, int row, int col) {
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellCentre(g, row, col));
}

// ---- Batch result window ---------------------------------------------------------------------------------

TEST(DispResultForm, ChoosingTogglesOnlyChoosableAxesAndGuardsOk) {
  // Bit n stands for axis n, and axis n is shown in row n + 1, below the heading. Here axes 0, 1
  // and 3 are connected and only 0 and 1 choosable: row 3 (axis 2) is disconnected, row 4 (axis 3)
  // is connected but gets no check box.
  SBkupRslt r;
  r.MaskCnct = 0b1011;
  r.MaskEnbl = 0b0011;
  r.MaskSlct = r.MaskEnbl;
  // The pointer is good only until ShowModal returns; the last check finds the global
  // DispResultForm null by then. The queued lambda may use r by reference because ShowModal blocks
  // until a button closes the window.
  auto* f = new TDispResultForm(nullptr, kDspRsltSlctBkup, &r);
  WhenShown([&] {
    auto* g = DispResultForm->findChild<QTableWidget*>(QStringLiteral("Grid"));
    auto* ok = DispResultForm->findChild<QPushButton*>(QStringLiteral("btnOK"));
    ASSERT_EQ(g->columnCount(), 4);
    EXPECT_EQ(g->item(2, 3)->data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(g->item(4, 3)->data(Qt::CheckStateRole).isValid());  // axis 3: not choosable
    EXPECT_EQ(g->item(4, 1)->text(), MsgText(988));
    EXPECT_EQ(g->item(3, 1)->foreground().color(), QColor(255, 0, 0));  // "切断"
    EXPECT_EQ(g->item(1, 2)->foreground().color(), QColor(0, 0, 255));  // "OK"

    Click(g, 4, 3);  // not choosable
    EXPECT_EQ(r.MaskSlct, 0b0011u);
    // The two clicks take the mask from 0b0011 through 0b0010 to 0. With nothing chosen OK is
    // disabled, so an empty choice cannot be confirmed.
    Click(g, 1, 3);
    Click(g, 2, 3);
    EXPECT_EQ(r.MaskSlct, 0u);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(g->item(1, 3)->data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Pressed on one cell, released over another: nothing.
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, CellCentre(g, 2, 3));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, CellCentre(g, 3, 3));
    EXPECT_EQ(r.MaskSlct, 0u);
    Click(g, 2, 3);
    EXPECT_EQ(r.MaskSlct, 0b0010u);
    EXPECT_TRUE(ok->isEnabled());
    ok->click();
  });
  EXPECT_EQ(f->ShowModal(), 1);
  EXPECT_EQ(r.MaskSlct, 0b0010u);
  EXPECT_TRUE(DispResultForm.isNull());
}

TEST(DispResultForm, NoChoosableAxisLeavesOnlyCancel) {
  SBkupRslt r;
  r.MaskCnct = 0b1;
  auto* f = new TDispResultForm(nullptr, kDspRsltSlctRstr, &r);
  WhenShown([&] {
    auto* g = DispResultForm->findChild<QTableWidget*>(QStringLiteral("Grid"));
    // The restore choice has one column more than the backup choice, so its check box sits in
    // column 4 instead of 3.
    ASSERT_EQ(g->columnCount(), 5);
    for (int row = 1; row < kDspRsltRows; ++row) {
      EXPECT_EQ(g->item(row, 3)->text(), MsgText(588));
      EXPECT_FALSE(g->item(row, 4)->data(Qt::CheckStateRole).isValid());
    }
    EXPECT_FALSE(DispResultForm->findChild<QPushButton*>(QStringLiteral("btnOK"))->isEnabled());
    DispResultForm->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
  });
  EXPECT_EQ(f->ShowModal(), 2);
}

TEST(DispResultForm, RestoreResultShowsOnlyTheAxesWorkedOn) {
  SBkupRslt r;
  // Axes 0 to 2 were chosen, 0 and 1 done, and 1 is done without a restart. So row 2 shows done
  // with the restart note, row 3 (axis 2) not done, and row 5 (axis 4) only its number.
  r.MaskSlct = 0b0111;
  r.MaskDone = 0b0011;
  r.MaskNoRst = 0b0010;
  // Kept to compare byte for byte at the end: the result window only displays, so the click on row
  // 1 below must leave the masks alone.
  const SBkupRslt copy = r;
  auto* f = new TDispResultForm(nullptr, kDspRsltRstr, &r);
  WhenShown([&] {
    auto* g = DispResultForm->findChild<QTableWidget*>(QStringLiteral("Grid"));
    EXPECT_EQ(g->item(2, 1)->text(), MsgText(587));
    EXPECT_EQ(g->item(2, 2)->text(), MsgText(984));  // restored, not restarted
    EXPECT_EQ(g->item(3, 1)->text(), MsgText(588));
    EXPECT_EQ(g->item(3, 2)->text(), QString());
    EXPECT_EQ(g->item(5, 0)->text(), QStringLiteral("4"));
    EXPECT_EQ(g->item(5, 1)->text(), QString());
    Click(g, 1, 1);
    EXPECT_TRUE(DispResultForm->findChild<QPushButton*>(QStringLiteral("btnCancel"))->isHidden());
    DispResultForm->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
  });
  EXPECT_EQ(f->ShowModal(), 1);
  EXPECT_EQ(std::memcmp(&r, &copy, sizeof r), 0);
}

// ---- Category comparison -----------------------------------------------------------------------------------

TEST(InfoCtgryForm, OnlyTheDifferingRowIsRed) {
  InitAxisDataLocks();
  ClearAllAxisData();
  const uint16_t ctl[5] = {0x0000, 0x0100, 0x0000, 0x0000, 0x0000};
  // Index k is region 5 + k and table row k + 2, below two heading rows. Only k = 1 differs
  // (0x0100 against 0x0000), hence row 3 alone is red.
  for (int k = 0; k < 5; ++k) SetAreaField(2, 5 + k, kAreaFldFormat, ctl[k]);
  const uint16_t file[5] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000};
  TInfoCtgryForm f(nullptr, file, 2);
  auto* g = f.findChild<QTableWidget*>(QStringLiteral("Grid"));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->item(0, 0)->text(), MsgText(496));
  EXPECT_EQ(g->item(0, 1)->text(), MsgText(497));
  EXPECT_EQ(g->rowSpan(0, 0), 2);
  EXPECT_EQ(g->columnSpan(0, 1), 2);
  EXPECT_EQ(g->item(3, 0)->text(), MsgText(419));
  EXPECT_EQ(g->item(3, 1)->text(), QStringLiteral("0100"));
  EXPECT_EQ(g->item(3, 2)->text(), QStringLiteral("0000"));
  for (int row = 2; row < 7; ++row)
    for (int col : {1, 2}) {
      const bool red = g->item(row, col)->foreground().color() == QColor(Qt::red);
      EXPECT_EQ(red, row == 3) << row << "," << col;
    }
  WhenShown([&] { f.reject(); });
  EXPECT_EQ(f.ShowModal(), 1);
}

TEST(InfoCtgryForm, RefusedBackupShowsTheBoxThenTheTable) {
  InitAxisDataLocks();
  ClearAllAxisData();
  std::vector<QString> seen;
  // The timer is started inside the hook but fires only when an event loop runs again, which is
  // the table's own modal loop after the box has returned. That makes the order in seen the order
  // in which the two appear.
  SetMsgBoxHook([&](const MsgBoxRequest& r) {
    seen.push_back(r.text);
    // The table follows the box.
    QTimer::singleShot(0, [&] {
      ASSERT_FALSE(InfoCtgryForm.isNull());
      seen.push_back(QStringLiteral("table"));
      InfoCtgryForm->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    return 1;
  });
  const uint16_t file[5] = {};
  ShowBkupChkErr(nullptr, kErrBkupVersion, 0, file);
  // The hook is global and holds seen by reference, so it comes off before the test ends.
  SetMsgBoxHook(nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], QStringLiteral("table"));
}

// ---- Parameter kind choice -----------------------------------------------------------------------------------

TEST(SelectParaForm, KindByteInAndOutAlsoOnCancel) {
  // The byte is written back on Cancel as well: in the third case 0 becomes 1 although the result
  // is 2. A caller has to go by the result and not by the byte.
  struct Case {
    uint8_t in;
    const char* press;   // radio button clicked, or null
    const char* button;  // Button1 OK, Button2 Cancel
    int result;
    uint8_t out;
  } cases[] = {
      {0, nullptr, "Button1", 1, 0},
      {1, nullptr, "Button1", 1, 1},
      {0, "RadioButton2", "Button2", 2, 1},
      {1, "RadioButton1", "Button1", 1, 0},
  };
  for (const Case& c : cases) {
    uint8_t kind = c.in;
    auto* f = new TSelectParaForm(nullptr, &kind);
    WhenShown([&] {
      auto* rb2 = SelectParaForm->findChild<QRadioButton*>(QStringLiteral("RadioButton2"));
      EXPECT_EQ(rb2->isChecked(), c.in != 0);
      if (c.press) SelectParaForm->findChild<QRadioButton*>(QString::fromLatin1(c.press))->click();
      SelectParaForm->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
    });
    EXPECT_EQ(f->ShowModal(), c.result);
    EXPECT_EQ(kind, c.out);
  }
}

}  // namespace
}  // namespace tavi
