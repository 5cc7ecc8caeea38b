// The position editor window driven by keys as a user drives it: the
// navigation orders of all four views, typing, Esc, the rows clipboard,
// insert and delete, the view switch, the division dialog, saving, the
// close question, and the layouts of an axis's window with a fake axis.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "position/PntFileOps.h"
#include "position/dova/ui/EditPntDovaForm.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/PntDialogs.h"
#include "position/ui/PntWidgets.h"
#include "tests/position/PntTestUtil.h"

namespace tavi {
namespace {

// Editors made by Open and OpenAxis share the fakes ui and ask and are collected in forms_, so
// TearDown can delete them however a test ends. A test that builds a form by other means has to
// destroy it itself.
class PntWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetPntSettings();
    EnvSetting.Flg0 = kFlg0PosViewNormal;  // new editors in the full view
  }
  // The forms go first, while ui and ask, to which they hold pointers, still exist. The runner and
  // the hook are cleared because tests install lambdas that capture their own locals by reference,
  // and those are gone once the test body has ended.
  void TearDown() override {
    for (TEditPntForm* f : forms_) delete f;
    SetPntDlgRunner(nullptr);
    SetMsgBoxHook(nullptr);
    test::ResetPntSettings();
  }

  // A file editor of the model row in its column set.
  TEditPntForm* Open(int row, int colSet) {
    // The format packs the model row into the high 16 bits and the column set into the low 16: row
    // 8 with set 1 gives 0x80001.
    auto* f = new TEditPntForm(nullptr, int32_t(uint32_t(row) << 16 | uint32_t(colSet)), nullptr, &ui);
    f->SetAsk(&ask);
    forms_.push_back(f);
    f->show();
    return f;
  }
  TEditPntForm* OpenAxis(const std::shared_ptr<test::SFakeAxis>& s, int colSet) {
    // The model is read from the fake axis here, so a test that wants another model must set it
    // before this call. The test and the window share the same axis through s.
    auto* f = new TEditPntForm(nullptr, int32_t(uint32_t(s->model) << 16 | uint32_t(colSet)),
                               std::make_unique<test::CFakePntAxis>(s), &ui);
    f->SetAsk(&ask);
    forms_.push_back(f);
    f->show();
    return f;
  }

  // Keys go straight to the grid widget, not to whichever widget has the focus.
  static void Keys(TEditPntForm* f, const QString& text) { QTest::keyClicks(f->Grid(), text); }
  static void Key(TEditPntForm* f, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(f->Grid(), k, m);
  }
  // Writes the cells into the table directly, which does not mark it as changed; a test that needs
  // the mark sets it itself. The grid is then handed the present text of the cursor's cell, since
  // it took no part in the filling.
  static void FillRow(TEditPntForm* f, int p, const char* pos) {
    CPntTable& t = f->Table();
    t.SetCell(kColPos, p, QString::fromLatin1(pos));
    for (auto [c, text] : {std::pair{kColVel, "100"}, {kColAcc, "0.30"}, {kColPush, "0"}, {kColBand, "0.10"},
                           {kColAccMax, "0"}, {kColInc, "0"}})
      t.SetCell(c, p, QString::fromLatin1(text));
    // As a table filled before the cursor came to it.
    f->Grid()->SetTextCellOrg(t.Cell(f->Grid()->Col(), f->Grid()->Row()));
  }

  test::CFakeFileUi ui;
  test::CRecordAsk ask;
  std::vector<TEditPntForm*> forms_;
};

TEST_F(PntWindow, TabShiftTabAndEnterFollowEachViewsOrder) {
  struct Case {
    int row, colSet;
    bool full;
    // Column numbers in the order Tab should visit them within one row, the first being where the
    // row is entered.
    std::vector<int> order;
  } cases[] = {
      {3, 0, false, {1, 2, 3, 16}},
      {3, 0, true, {1, 2, 3, 5, 7, 11, 12, 16}},
      {8, 1, false, {1, 2, 3, 4, 16}},
      {8, 1, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    TEditPntForm* f = Open(c.row, c.colSet);
    if (c.full)
      f->SetViewFull();
    else
      f->SetViewCompact();
    CEditGrid* g = f->Grid();
    g->SelectCell(1, 0);
    std::vector<int> seen;
    // The column is noted before the key is sent, so the list begins with the start cell and the
    // last Tab already leaves the row. With {1, 2, 3, 16} four Tabs are sent and the fourth lands
    // on column 1 of row 1.
    for (size_t i = 0; i < c.order.size(); ++i) {
      seen.push_back(g->Col());
      Key(f, Qt::Key_Tab);
    }
    EXPECT_EQ(seen, c.order) << c.colSet << c.full;
    EXPECT_EQ(g->Col(), c.order.front());  // column 1 of the next row
    EXPECT_EQ(g->Row(), 1);
    Key(f, Qt::Key_Tab, Qt::ShiftModifier);  // back to the last column of row 0
    EXPECT_EQ(g->Col(), c.order.back());
    EXPECT_EQ(g->Row(), 0);
    Key(f, Qt::Key_Return);  // Enter moves like Tab
    EXPECT_EQ(g->Col(), c.order.front());
    EXPECT_EQ(g->Row(), 1);
    // In the last row's last column Tab stays.
    g->SelectCell(c.order.back(), f->Table().QntPnt - 1);
    Key(f, Qt::Key_Tab);
    EXPECT_EQ(g->Col(), c.order.back());
    EXPECT_EQ(g->Row(), f->Table().QntPnt - 1);
  }
}

TEST_F(PntWindow, TypingReplacesACellAndEscRestoresIt) {
  TEditPntForm* f = Open(3, 0);
  FillRow(f, 0, "5.00");
  CEditGrid* g = f->Grid();
  g->SelectCell(kColPos, 0);
  // The first key replaces the whole text rather than adding to it: "5.00" becomes "7", not
  // "5.007". The table holds the typed text at once, before the entry is committed.
  Keys(f, QStringLiteral("7"));
  EXPECT_TRUE(g->IsEditingCell());
  EXPECT_EQ(f->Table().Cell(kColPos, 0), QStringLiteral("7"));
  Keys(f, QStringLiteral("\"x"));  // a double quote and a letter are dropped
  EXPECT_EQ(f->Table().Cell(kColPos, 0), QStringLiteral("7"));
  Key(f, Qt::Key_Escape);
  EXPECT_FALSE(g->IsEditingCell());
  EXPECT_EQ(f->Table().Cell(kColPos, 0), QStringLiteral("5.00"));
  // The table held "7" for a while, yet only a committed entry counts as a change.
  EXPECT_FALSE(f->Table().IsChgPnt);

  // Typed and committed: rewritten, marked.
  Keys(f, QStringLiteral("12.3"));
  Key(f, Qt::Key_Return);
  // Committing brings the text to two decimals, so "12.3" is stored as "12.30".
  EXPECT_EQ(f->Table().Cell(kColPos, 0), QStringLiteral("12.30"));
  EXPECT_EQ(g->Col(), kColVel);
  EXPECT_TRUE(f->Table().IsChgPnt);
  EXPECT_EQ(f->StatusPanel[1]->text(), MsgText(183));

  // Backspace, then an input method's text through the same filter.
  g->SelectCell(kColAcc, 0);
  // An input method delivers its text in an event of its own, not as key presses, so it has to be
  // filtered separately: "1.5a" must lose its letter here too.
  QInputMethodEvent im;
  im.setCommitString(QStringLiteral("1.5a"));
  QApplication::sendEvent(g, &im);
  EXPECT_EQ(f->Table().Cell(kColAcc, 0), QStringLiteral("1.5"));
  // The entry is still open, so Backspace takes one character off its end and leaves the
  // unfinished "1.", which is not rewritten before a commit.
  Key(f, Qt::Key_Backspace);
  EXPECT_EQ(f->Table().Cell(kColAcc, 0), QStringLiteral("1."));
}

// The share of a grid cell's pixels in the highlight colour (of the active
// or the inactive window), in the window as it was last painted on the
// screen (not painted anew to look).
double HighlightShare(CEditGrid* g, int col, int row) {
  // Lets repaints that are still queued happen first; otherwise the picture could show the state
  // before the last key.
  QApplication::processEvents();
  QWidget* top = g->window();
  const QImage shown = top->screen()->grabWindow(top->winId()).toImage();
  // Two pixels are cut off on each side so that grid lines and a frame around the cell are not
  // counted.
  const QRect cell = g->visualRect(g->model()->index(row, col)).adjusted(2, 2, -2, -2);
  // visualRect answers in viewport coordinates while the picture is of the whole window, so the
  // corner has to be mapped.
  const QPoint at = g->viewport()->mapTo(top, cell.topLeft());
  const QColor hl = g->palette().color(QPalette::Highlight);
  // A pixel counts when its red, green and blue differences add up to less than 24: 8 + 8 + 7 = 23
  // counts, 8 + 8 + 8 = 24 does not.
  int n = 0;
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x)
      if (const QColor p = shown.pixelColor(at.x() + x, at.y() + y);
          std::abs(p.red() - hl.red()) + std::abs(p.green() - hl.green()) + std::abs(p.blue() - hl.blue()) < 24)
        ++n;
  // The divisor is kept at 1 or more; a cell without an area runs no loop and gives 0.0.
  return double(n) / std::max(1, cell.width() * cell.height());
}

// The cursor moved by Enter (on along the row, into the next row, with or
// without an entry, from a selection of rows), Tab, an arrow or a click:
// the cells left are painted as plain cells again, the cell reached as the
// cursor's.
TEST_F(PntWindow, TheCellLeftIsPaintedPlainAgain) {
  TEditPntForm* f = Open(3, 0);
  f->SetViewCompact();
  const std::vector<int> cols = {kColPos, kColVel, kColAcc, kColCmnt};  // the compact view's
  FillRow(f, 0, "5.00");
  FillRow(f, 1, "6.00");
  // The shares are read from the screen, so the window must really be there before the first
  // picture is taken.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  CEditGrid* g = f->Grid();
  g->setFocus();
  // This value is only a marker in the table below and is never sent as a key.
  constexpr Qt::Key kClick = Qt::Key_unknown;  // a click on the cell reached
  // The cases run one after another on the same window, so entries typed earlier stay in the
  // table, but the start cell is set anew for each. From the selected rows 0 and 1 Enter is
  // expected in kColPos of row 2, the row after the selection, not in the next column.
  struct Case {
    const char* name;
    int col, row;
    const char* keys;  // typed first; "v": Shift+Down, selecting rows
    Qt::Key key;
    int toCol, toRow;
  } cases[] = {
      {"Enter", kColPos, 0, "", Qt::Key_Return, kColVel, 0},
      {"Enter after an entry", kColPos, 0, "12.3", Qt::Key_Return, kColVel, 0},
      {"Enter at the row's end", kColAcc, 0, "", Qt::Key_Return, kColCmnt, 0},
      {"Enter into the next row", kColCmnt, 0, "", Qt::Key_Return, kColPos, 1},
      {"Enter from selected rows", kColVel, 0, "v", Qt::Key_Return, kColPos, 2},
      {"Tab", kColVel, 1, "", Qt::Key_Tab, kColAcc, 1},
      {"Down", kColVel, 0, "", Qt::Key_Down, kColVel, 1},
      {"Up after an entry", kColVel, 1, "90", Qt::Key_Up, kColVel, 0},
      {"a click", kColAcc, 1, "", kClick, kColPos, 0},
      {"a click from selected rows", kColPos, 0, "v", kClick, kColAcc, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->SelectCell(c.col, c.row);
    // The text covers part of the cell, so a share above 0.3 is enough. Checking the start cell
    // first proves that the highlight can be seen at all; without it the zero shares below could
    // pass on a blank picture.
    EXPECT_GT(HighlightShare(g, c.col, c.row), 0.3) << "the cursor's cell is not shown as such";
    if (std::string_view(c.keys) == "v")
      Key(f, Qt::Key_Down, Qt::ShiftModifier);
    else
      Keys(f, QString::fromLatin1(c.keys));
    if (c.key == kClick)
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(c.toRow, c.toCol)).center());
    else
      Key(f, c.key);
    // Stops the test if the cursor went elsewhere, because the paint checks below are made
    // relative to the expected cell.
    ASSERT_EQ(g->Col(), c.toCol);
    ASSERT_EQ(g->Row(), c.toRow);
    EXPECT_GT(HighlightShare(g, c.toCol, c.toRow), 0.3) << "the cell reached does not show the cursor";
    // No case goes below row 2, so three rows of the four compact columns cover the cells touched;
    // eleven of the twelve must show no highlight pixel at all.
    for (int row = 0; row < 3; ++row)
      for (int col : cols)
        if (col != c.toCol || row != c.toRow) {
          EXPECT_EQ(HighlightShare(g, col, row), 0.0) << "cell " << col << ',' << row << " still shows as selected";
        }
  }
}

TEST_F(PntWindow, ARefusedEntryKeepsTheCellAndItsOldText) {
  TEditPntForm* f = Open(3, 0);
  FillRow(f, 0, "5.00");
  f->Grid()->SelectCell(kColAccMax, 0);
  Keys(f, QStringLiteral("1"));
  // Moving on with SelectCell ends the entry in kColAccMax without a complaint: the error list
  // checked below holds nothing but 261.
  f->Grid()->SelectCell(kColPush, 0);
  Keys(f, QStringLiteral("99"));
  Key(f, Qt::Key_Tab);
  EXPECT_EQ(ask.Errs(), std::vector<int>{261});
  // The typed 99 is taken back and the earlier text returns, with the cursor held on the cell so
  // that the user can try again.
  EXPECT_EQ(f->Table().Cell(kColPush, 0), QStringLiteral("0"));
  EXPECT_EQ(f->Grid()->Col(), kColPush);
}

TEST_F(PntWindow, CopyCutAndPasteThroughTheKeys) {
  TEditPntForm* f = Open(3, 0);
  FillRow(f, 3, "10.00");
  f->Table().SetCell(kColCmnt, 3, QStringLiteral("a,b"));
  f->Grid()->SelectCell(kColPos, 3);
  Key(f, Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(GridCopyBuf().size(), 1);
  // One row becomes one line of all sixteen columns, including those this view does not show,
  // ended by CR LF. The comment is quoted because its own comma would otherwise split it. The
  // fourth field repeats 0.30 although FillRow does not write that column.
  EXPECT_EQ(GridCopyBuf()[0], QStringLiteral("10.00,100,0.30,0.30,0,0,0.10,0.00,0.00,0,0,0,0,0,0,\"a,b\"\r\n"));

  // Three lines pasted on the last row fill that row only.
  FillRow(f, 4, "11.00");
  FillRow(f, 5, "12.00");
  CEditGrid* g = f->Grid();
  g->SelectCell(kColPos, 3);
  Key(f, Qt::Key_Down, Qt::ShiftModifier);
  Key(f, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(g->SelTop(), 3);
  EXPECT_EQ(g->SelBottom(), 5);
  Key(f, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(GridCopyBuf().size(), 3);
  const int last = f->Table().QntPnt - 1;
  g->SelectCell(kColPos, last);
  // Pasting starts at the cursor's row, so only the first copied line finds a place; the other two
  // would lie past the end of the table and are dropped.
  Key(f, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f->Table().Cell(kColPos, last), QStringLiteral("10.00"));
  EXPECT_TRUE(f->Table().FlgChgPnt[last]);
  EXPECT_FALSE(f->Table().FlgChgPnt[last - 1]);

  // Ctrl+V while a cell is being edited does nothing.
  g->SelectCell(kColPos, 0);
  Keys(f, QStringLiteral("3"));
  Key(f, Qt::Key_V, Qt::ControlModifier);
  // Row 0 was never filled, so a paste that got through would show here as "100".
  EXPECT_TRUE(f->Table().Cell(kColVel, 0).isEmpty());

  // Cut empties the row.
  g->SelectCell(kColPos, 4);
  // Cut clears the row but does not close the gap: had the rows below moved up, row 4 would now
  // hold the "12.00" of row 5.
  Key(f, Qt::Key_X, Qt::ControlModifier);
  EXPECT_TRUE(f->Table().IsPntRowEmpty(4));
}

TEST_F(PntWindow, InsertWithAFilledLastRowAsks) {
  TEditPntForm* f = Open(4, 0);  // 16 positions
  // All rows are filled so that an insert has to push one out. The last one gets a position of its
  // own below, which makes its loss visible.
  for (int p = 0; p < 16; ++p) FillRow(f, p, "1.00");
  f->Table().SetCell(kColPos, 15, QStringLiteral("15.00"));
  f->Grid()->SelectCell(kColPos, 2);
  // The prepared answer serves one question only; the next one is answered with Yes again.
  ask.Answer(kIdNo);
  Key(f, Qt::Key_Insert, Qt::ControlModifier);
  ASSERT_EQ(ask.asked.size(), 1u);
  EXPECT_EQ(ask.asked[0].text, MsgText(349));
  // The second button is the default, so a hasty Enter answers No and loses nothing.
  EXPECT_EQ(ask.asked[0].flags, unsigned(kMbYesNo | kMbIconWarning | kMbDefButton2));
  EXPECT_FALSE(f->Table().IsChgPnt);
  EXPECT_EQ(f->Table().Cell(kColPos, 15), QStringLiteral("15.00"));
  Key(f, Qt::Key_Insert, Qt::ControlModifier);  // Yes
  // Rows 2 to 14 have moved down by one: row 15 now holds the "1.00" of row 14, and its own
  // "15.00" is gone.
  EXPECT_TRUE(f->Table().IsPntRowEmpty(2));
  EXPECT_EQ(f->Table().Cell(kColPos, 15), QStringLiteral("1.00"));

  ask.Answer(kIdNo);
  Key(f, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(ask.asked.back().text, MsgText(350));
  EXPECT_TRUE(f->Table().IsPntRowEmpty(2));
  // This time the answer is Yes, and the filled row 3 moves up into the empty row 2.
  Key(f, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_FALSE(f->Table().IsPntRowEmpty(2));
}

TEST_F(PntWindow, SwitchingToTheCompactViewMovesTheCursor) {
  TEditPntForm* f = Open(3, 0);
  EXPECT_TRUE(f->IsViewFull());
  // kColPush is not among the compact view's columns, so the cursor cannot stay there after the
  // switch and is moved to kColCmnt.
  f->Grid()->SelectCell(kColPush, 0);
  f->tbModeChangeClick();
  EXPECT_FALSE(f->IsViewFull());
  EXPECT_EQ(f->Grid()->Col(), kColCmnt);
  EXPECT_FALSE(f->Grid()->IsColVisible(kColPush));
  // The data columns are twice as wide in the compact view.
  EXPECT_EQ(f->Grid()->ColWidthPx(kColPos, false), 2 * f->Grid()->ColWidthPx(kColPos, true));
  f->tbModeChangeClick();
  EXPECT_TRUE(f->Grid()->IsColVisible(kColPush));

  // The setting has to be in place before Open, since it decides the view a new editor starts in.
  EnvSetting.Flg0 = 0;  // the settings' compact display
  TEditPntForm* g = Open(8, 1);
  EXPECT_FALSE(g->IsViewFull());
  EXPECT_TRUE(g->Grid()->IsColVisible(kColDcl));
}

TEST_F(PntWindow, DivisionThroughItsDialog) {
  TEditPntForm* f = Open(3, 0);
  FillRow(f, 0, "0.00");
  FillRow(f, 3, "10.00");
  CEditGrid* g = f->Grid();
  g->SelectCell(kColPos, 0);
  for (int i = 0; i < 3; ++i) Key(f, Qt::Key_Down, Qt::ShiftModifier);
  QString start, end;
  // The runner stands in for showing the dialog modally: it notes the two fields, then either
  // presses OK or returns Rejected when the start field is empty. The cast holds because the
  // division dialog is the only one this test opens.
  SetPntDlgRunner([&](QDialog& d) {
    auto& dlg = static_cast<TDivPosForm&>(d);
    start = dlg.Edit1->text();
    end = dlg.Edit2->text();
    if (start.isEmpty()) return int(QDialog::Rejected);
    dlg.RadioGroup1->SetItemIndex(2);
    dlg.OKBtn->click();
    return dlg.result();
  });
  f->tbDivideClick();
  EXPECT_EQ(start, QStringLiteral("0"));
  EXPECT_EQ(end, QStringLiteral("3"));
  // From 0.00 to 10.00 in three steps the exact values are 3.333 and 6.666. Choice 2 cuts them off
  // after two decimals, giving 3.33 and 6.66; rounding to the nearest would give 6.67.
  EXPECT_EQ(f->Table().Cell(kColPos, 1), QStringLiteral("3.33"));
  EXPECT_EQ(f->Table().Cell(kColPos, 2), QStringLiteral("6.66"));
  EXPECT_EQ(DivPosLast().ModeRound, 2);

  // One selected row opens the dialog with both fields empty.
  g->SelectCell(kColPos, 5);
  // The same runner is still installed; it now sees an empty start and rejects, so the table is
  // not divided a second time.
  f->tbDivideClick();
  EXPECT_TRUE(start.isEmpty() && end.isEmpty()) << start.toStdString();
}

TEST_F(PntWindow, DivisionDialogRefusesABadRange) {
  std::vector<QString> boxes;
  // The dialog reports through the message box and not through the editor's ask, so its texts are
  // caught with the hook.
  SetMsgBoxHook([&](const MsgBoxRequest& r) {
    boxes.push_back(r.text);
    return int(kIdOk);
  });
  struct Case {
    const char* start;
    const char* end;
    bool accepted;
  } cases[] = {{"0", "3", true}, {"3", "3", false}, {"-1", "3", false}, {"0", "64", false}, {"a", "3", false}};
  for (const Case& c : cases) {
    SDivPos d{};
    // 63 is the last row number allowed, which is why "64" is refused. The end must also lie above
    // the start, so "3" to "3" fails as well.
    TDivPosForm dlg(nullptr, &d, 63, 0);
    dlg.Edit1->setText(QString::fromLatin1(c.start));
    dlg.Edit2->setText(QString::fromLatin1(c.end));
    boxes.clear();
    dlg.OKBtnClick();
    // The dialog is never run, so its result starts as Rejected and changes only when the range is
    // accepted.
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.start << " " << c.end;
    EXPECT_EQ(boxes.size(), c.accepted ? 0u : 1u) << c.start << " " << c.end;
    if (!c.accepted) {
      EXPECT_TRUE(boxes[0].contains(QStringLiteral("122")));
    }
  }
}

// Enter in an edit passes the focus to the other edit; elsewhere in the
// dialog Enter is OK.
TEST_F(PntWindow, DivisionDialogEnterPassesTheFocusThenConfirms) {
  SDivPos d{};
  TDivPosForm dlg(nullptr, &d, 63, 0);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  // The picture of docs/screenshots/position-app.sh, at the size the
  // dialog opens.
  if (const QString shots = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR")); !shots.isEmpty())
    dlg.grab().save(QDir(shots).filePath(QStringLiteral("position-division.png")));
  // A widget has the focus only in the active window, so the hasFocus checks depend on this.
  dlg.activateWindow();
  dlg.Edit1->setFocus();
  QTest::keyClicks(dlg.Edit1, QStringLiteral("2"));
  QTest::keyClick(dlg.Edit1, Qt::Key_Return);
  EXPECT_TRUE(dlg.Edit2->hasFocus());
  QTest::keyClicks(dlg.Edit2, QStringLiteral("9"));
  QTest::keyClick(dlg.Edit2, Qt::Key_Return);
  EXPECT_TRUE(dlg.Edit1->hasFocus());
  // Still open after two Enters: neither of them was taken as OK.
  EXPECT_TRUE(dlg.isVisible());
  dlg.CheckBox1->setFocus();
  QTest::keyClick(dlg.CheckBox1, Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Confirming writes the typed numbers back into the structure given to the constructor.
  EXPECT_EQ(d.PntStart, 2);
  EXPECT_EQ(d.PntEnd, 9);
}

// The inching choices are shown whole ("0.50mm", not "0.50m") in both
// editors.
TEST_F(PntWindow, InchingChoicesAreShownWhole) {
  TEditPntForm* f = Open(3, 0);
  // Made outside Open and therefore not in forms_, so it is deleted at the end of the test.
  auto* dova = new TEditPntDovaForm(nullptr, int32_t(20u << 16), nullptr, 3, nullptr);
  for (QWidget* form : {static_cast<QWidget*>(f), static_cast<QWidget*>(dova)}) {
    auto* inch = form->findChild<CRadioGroup*>(QStringLiteral("rgInch"));
    ASSERT_NE(inch, nullptr);
    ASSERT_EQ(inch->Count(), 3);
    for (int i = 0; i < inch->Count(); ++i) {
      EXPECT_TRUE(inch->Button(i)->text().endsWith(QStringLiteral("mm")));
      // The group must keep room for the button's left offset plus the button's full preferred
      // width, or the end of the text would be cut off.
      EXPECT_GE(inch->minimumWidth(), CRadioGroup::kButtonLeft + inch->Button(i)->sizeHint().width());
    }
  }
  delete dova;
}

// The servo and home lamps keep their colour while a run locks their
// buttons.
TEST_F(PntWindow, LampsKeepTheirColourOnALockedButton) {
  for (PntGlyph g : {PntGlyph::ServoOn, PntGlyph::HomeOn, PntGlyph::AlarmOn}) {
    const QIcon icon = GlyphIcon(g);
    // Qt by default derives a greyed picture for a disabled button, so the two are equal only if
    // the icon brings its own picture for that state.
    EXPECT_EQ(icon.pixmap(16, QIcon::Disabled).toImage(), icon.pixmap(16, QIcon::Normal).toImage());
  }
}

TEST_F(PntWindow, OpenEditSaveReopenGivesTheSameTable) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("mine.ptx02"));
  TEditPntForm* f = Open(3, 0);
  ASSERT_EQ(f->ReadFilePnt(test::PntFixture("example_short.ptx02"), false), 0);
  EXPECT_EQ(f->windowTitle(), test::PntFixture("example_short.ptx02"));
  CEditGrid* g = f->Grid();
  g->SelectCell(kColPos, 4);
  Keys(f, QStringLiteral("25.5"));
  Key(f, Qt::Key_Tab);
  g->SelectCell(kColCmnt, 4);
  Keys(f, QStringLiteral("second"));
  Key(f, Qt::Key_Return);
  EXPECT_EQ(f->Table().Cell(kColVel, 4), QStringLiteral("100"));
  // The path the fake gives back when the editor asks where to save.
  ui.answerPath = path;
  f->tbSaveFileClick();
  ASSERT_TRUE(QFile::exists(path));
  EXPECT_FALSE(f->Table().IsChgPnt);
  EXPECT_EQ(f->windowTitle(), path);
  // The name offered is that of the file read earlier, without its folder and extension.
  EXPECT_EQ(ui.offeredName, QStringLiteral("example_short"));

  // A second editor reads the file, so the comparison is with what was written and not with what
  // the first one still holds in memory.
  TEditPntForm* again = Open(3, 0);
  ASSERT_EQ(again->ReadFilePnt(path, false), 0);
  // Every column the table shows.
  for (int p = 0; p < 64; ++p)
    for (int c = 1; c < kQntPntCol; ++c)
      if (IsColShown(f->Table().Cols(), c)) {
        EXPECT_EQ(again->Table().Cell(c, p), f->Table().Cell(c, p)) << p << " " << c;
      }
  EXPECT_EQ(again->Table().Cell(kColPos, 4), QStringLiteral("25.50"));
  EXPECT_EQ(again->Table().Cell(kColCmnt, 4), QStringLiteral("second"));
}

TEST_F(PntWindow, ASaveThatMeetsABadRowShowsTheCell) {
  TEditPntForm* f = Open(3, 0);
  f->SetViewCompact();
  FillRow(f, 2, "1.00");
  // The row is now incomplete in a column the compact view hides, so showing the cell also forces
  // the switch to the full view.
  f->Table().SetCell(kColBand, 2, QString());
  QTemporaryDir dir;
  ui.answerPath = dir.filePath(QStringLiteral("x.ptx02"));
  f->tbSaveFileClick();
  EXPECT_EQ(ask.Errs(), std::vector<int>{290});
  EXPECT_TRUE(f->IsViewFull());
  EXPECT_EQ(f->Grid()->Col(), kColBand);
  EXPECT_EQ(f->Grid()->Row(), 2);
  // The table is checked before anything is written, so a refused save leaves no file behind.
  EXPECT_FALSE(QFile::exists(ui.answerPath));
}

TEST_F(PntWindow, ClosingAChangedFileEditorOffersTheSave) {
  QTemporaryDir dir;
  TEditPntForm* f = Open(3, 0);
  FillRow(f, 0, "1.00");
  // FillRow alone leaves the table unmarked, and closing would then have nothing to ask about.
  f->Table().SetChgPnt(0, true);
  ask.Answer(kIdCancel);
  EXPECT_FALSE(f->close());
  ASSERT_EQ(ask.asked.size(), 1u);
  EXPECT_EQ(ask.asked[0].n, 412);
  EXPECT_EQ(ask.asked[0].m, 415);

  ask.Answer(kIdYes);
  ui.answerPath = dir.filePath(QStringLiteral("closing.ptx02"));
  QPointer<TEditPntForm> alive(f);
  // The window must outlive its closing: it is looked at afterwards, and TearDown deletes it.
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  // Even after Yes this first close is refused, because the save has yet to run; the window goes
  // away once that is done.
  EXPECT_FALSE(f->close());
  // The save runs from the event loop.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ui.answerPath); }, 5000));
  EXPECT_FALSE(f->isVisible());
}

TEST_F(PntWindow, PrintingStaysHiddenUntilAReportPrinterIsThere) {
  TEditPntForm* f = Open(3, 0);
  EXPECT_FALSE(f->tbPrint->isVisible());
  EXPECT_FALSE(f->tbPrint->isEnabled());
  EXPECT_TRUE(f->tbSaveCtl->isVisible()) << "a file's table may be sent to a chosen axis";
  // The handler is called directly, since a hidden button cannot be clicked.
  f->bPrintClick();  // no report printer: nothing happens
  EXPECT_TRUE(ask.asked.empty());
}

// ---- Layouts of an axis's window ----------------------------------------------------------------------

TEST_F(PntWindow, PulseTrainLayout) {
  auto s = test::RegisterAxis();
  s->Set(mi::SUPT, (1u << 10) | (1u << 11));
  // The position is held in hundredths of a millimetre, so 12345 is shown as 123.45.
  s->Set(mi::PNOW, 12345);
  EnvSetting.Flg0 = kFlg0PosViewNormal;
  TEditPntForm* f = OpenAxis(s, 1);
  EXPECT_FALSE(f->ToolBar->isVisible());
  EXPECT_TRUE(f->ToolBar1->isVisible());
  EXPECT_FALSE(f->pMove->isVisible());
  EXPECT_FALSE(f->sbGetPos->isVisible());
  EXPECT_TRUE(f->windowTitle().startsWith(MsgText(535)));
  EXPECT_EQ(f->Label4->text(), MsgText(131));
  // Calls the timer's handler directly, so the test need not wait for the display to refresh.
  f->Timer2Timer();
  EXPECT_EQ(f->pPnow->text(), QStringLiteral("123.45"));
  // A new font keeps the layout.
  QFont big = f->font();
  big.setPointSize(big.pointSize() + 4);
  // Changing the font must not bring back the parts that this layout hides.
  f->SetFontForm(big);
  EXPECT_FALSE(f->ToolBar->isVisible());
  EXPECT_TRUE(f->ToolBar1->isVisible());
}

// The small controllers' window takes the same layout from the shared base.
TEST_F(PntWindow, SmallControllerPulseTrainLayout) {
  struct Case {
    const char* name;
    uint32_t supt;
    uint32_t flg0;
    bool pulseTrain;
    QString label, pnow;
  };
  // Bit 10 of SUPT selects the pulse train layout; bit 11 alone does not. With kFlg0UnitPulse set
  // as well, the label changes and the position comes unscaled from PNWP: 4321 instead of 123.45.
  const Case cases[] = {
      {"no pulse train", 1u << 11, 0, false, MsgText(131), QStringLiteral("123.45")},
      {"pulse train in mm", 1u << 10, 0, true, MsgText(131), QStringLiteral("123.45")},
      {"pulse train in pulses", 1u << 10, kFlg0UnitPulse, true, MsgText(534), QStringLiteral("4321")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = test::RegisterAxis();
    s->Set(mi::IOPN, 0);
    s->Set(mi::MAXP, 4);
    s->Set(mi::SUPT, c.supt);
    s->Set(mi::PNOW, 12345);
    s->Set(mi::PNWP, 4321);
    // Set before the form is built, like the axis values above, because the layout is checked as
    // soon as the window is shown.
    EnvSetting.Flg0 = c.flg0;
    TEditPntDovaForm f(nullptr, int32_t(uint32_t(s->model) << 16 | 1u), std::make_unique<test::CFakePntAxis>(s), -1,
                       &ui);
    f.SetAsk(&ask);
    f.show();
    EXPECT_EQ(f.ToolBar->isVisible(), !c.pulseTrain);
    EXPECT_EQ(f.ToolBar1->isVisible(), c.pulseTrain);
    EXPECT_EQ(f.pMove->isVisible(), !c.pulseTrain);
    EXPECT_EQ(f.sbGetPos->isVisible(), !c.pulseTrain);
    EXPECT_EQ(f.windowTitle().startsWith(MsgText(535)), c.pulseTrain);
    EXPECT_EQ(f.Label4->text(), c.label);
    f.Timer2Timer();
    EXPECT_EQ(f.pPnow->text(), c.pnow);
    QFont big = f.font();
    big.setPointSize(big.pointSize() + 4);
    f.SetFontForm(big);
    EXPECT_EQ(f.ToolBar1->isVisible(), c.pulseTrain) << "after a new font";
  }
  EnvSetting.Flg0 = 0;
}

TEST_F(PntWindow, TwoEndLayout) {
  auto s = test::RegisterAxis();
  // OpenAxis packs the model into the format, so it has to be changed before the window is opened.
  s->model = 53;
  s->Set(mi::ALMC, 0x85);
  TEditPntForm* f = OpenAxis(s, 1);
  EXPECT_EQ(f->Table().QntPnt, 2);
  EXPECT_FALSE(f->Grid()->isEnabled());
  EXPECT_FALSE(f->IsViewFull());
  // Although this is not the full view, its columns differ from the usual compact set: kColCmnt is
  // hidden and kColPush is shown.
  EXPECT_FALSE(f->Grid()->IsColVisible(kColCmnt));
  EXPECT_TRUE(f->Grid()->IsColVisible(kColPush));
  EXPECT_FALSE(f->ToolBar->isVisible());
  EXPECT_TRUE(f->IsAlmTextStat);
  EXPECT_TRUE(f->Grid()->model()->headerData(0, Qt::Vertical).toString().startsWith(MsgText(1633)));
  EXPECT_TRUE(f->StatusPanel[2]->text().isEmpty());
  for (int c = 1; c < kQntPntCol; ++c) EXPECT_NE(f->Table().InptLmtCol[c].ReadOnly, 0) << c;
  f->Timer2Timer();
  // The alarm code ends the status text as three hexadecimal digits, so 0x85 is written as (085).
  EXPECT_TRUE(f->pStat->text().endsWith(QStringLiteral("(085)"))) << f->pStat->text().toStdString();
}

// ---- Format of a new table ------------------------------------------------------------------------------

TEST(PntFormatDialog, RemembersTheLastChoice) {
  // An index of -1 means that the entry for row 8 is looked up in the dialog's own list. 12345 has
  // row 0 and column set 12345, which fits no entry, so the dialog falls back to the first one.
  struct Case {
    uint32_t frmt;
    int index;
  } cases[] = {{8u << 16 | 1u, -1}, {12345u, 0}};
  for (const Case& c : cases) {
    TSlctPosFrmtForm dlg(nullptr, c.frmt);
    const int want = c.index >= 0 ? c.index
                                  : int(std::find(dlg.RowFrmt.begin(), dlg.RowFrmt.end(), 8) - dlg.RowFrmt.begin());
    EXPECT_EQ(dlg.ComboBox1->currentIndex(), want);
    dlg.Button1Click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Accepting without a new choice returns the selected entry's row and column set, packed as in
    // the format given to the editors.
    EXPECT_EQ(dlg.Frmt(), uint32_t(dlg.RowFrmt[want]) << 16 | uint32_t(dlg.ColSetFrmt[want]));
  }
  TSlctPosFrmtForm dlg(nullptr, 0);
  EXPECT_EQ(dlg.ComboBox1->itemText(0), QStringLiteral("CT00(*.ptx00)"));
}

}  // namespace
}  // namespace tavi
