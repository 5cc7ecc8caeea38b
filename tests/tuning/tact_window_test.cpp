// The cycle-time calculator window offscreen, over the built library and
// its sample data: the first pattern, grid scripts with synthetic keys and
// mouse, Execute and the result page, the row operations' refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "common/MsgBox.h"
#include "common/NumUtil.h"
#include "chart/CustomChart.h"
#include "tests/tuning/LimitLoads.h"
#include "tests/tuning/TactFixture.h"
#include "tuning/tact/ui/TactTimeCalcForm.h"

namespace tavi::tact {
namespace {

class TactWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    rav = RavWithDb();
    ASSERT_NE(rav, nullptr);
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes << r.text;
      if ((r.flags & 0xF) != 0x4) return int(kIdOk);
      if (answers.empty()) return int(kIdYes);
      const int a = answers.front();
      answers.pop_front();
      return a;
    });
    env.rav = rav;
    env.setPntCopyBuf = [this](const QStringList& l) { copied = l; };
    Open(TactDat(*rav));
  }
  void Open(const SDatTactTimeCalc& dat) {
    w.reset();
    w = std::make_unique<TTactTimeCalcForm>(nullptr, -1, 0, QApplication::font(), dat, env);
    w->show();
  }
  void TearDown() override {
    w.reset();
    SetMsgBoxHook(nullptr);
  }
  QString Text(int row, int col) const { return w->Grid()->item(row - 1, col)->text(); }
  void Type(int row, int col, const QString& text) { w->Grid()->item(row - 1, col)->setText(text); }
  void TypeRow(int ptn, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) Type(ptn + 1, c + 1, cells[c]);
  }
  void Go(int row, int col) { w->Grid()->setCurrentCell(row - 1, col); }
  std::pair<int, int> Cur() const { return {w->Grid()->currentRow() + 1, w->Grid()->currentColumn()}; }
  QWidget* KeyTarget() const {
    return w->Grid()->Editor() ? w->Grid()->Editor() : static_cast<QWidget*>(w->Grid());
  }
  void Key(int key, Qt::KeyboardModifiers mod = Qt::NoModifier) { QTest::keyClick(KeyTarget(), Qt::Key(key), mod); }
  // Typed character by character into the grid or its open editor.
  void TypeKeys(const QString& text) {
    for (const QChar ch : text) QTest::keyClick(KeyTarget(), ch.toLatin1());
  }
  // A click on the number of a row (its header).
  void ClickNumber(int row) {
    const QRect r = w->Grid()->visualItemRect(w->Grid()->item(row - 1, kColNo));
    QTest::mouseClick(w->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  }

  const RavEriZeviFnTbl* rav = nullptr;
  STactEnv env;
  std::unique_ptr<TTactTimeCalcForm> w;
  QStringList boxes, copied;
  std::deque<int> answers;
};

TEST_F(TactWindow, OpensWithTheFastestMoveOverTheStroke) {
  EXPECT_EQ(Text(1, kColPos), "0.000");
  EXPECT_EQ(Text(2, kColLoad), "5.000");
  EXPECT_EQ(Text(2, kColPos), "400.000");
  EXPECT_FALSE(Text(2, kColVel).isEmpty());
  EXPECT_EQ(Text(2, kColAcc), Text(2, kColDcl));
  EXPECT_EQ(Text(2, kColWidthPos), "0.100");
  EXPECT_EQ(Text(2, kColSMotion), "0");
  EXPECT_EQ(Text(2, kColInc), "0");
  EXPECT_EQ(Text(2, kColGainSet), "0");
  EXPECT_EQ(Text(2, kColDwell), "0.000");
  EXPECT_TRUE(w->Plan().Changed(1));
  EXPECT_TRUE(w->Plan().Changed(2));
  EXPECT_EQ(Cur(), std::make_pair(2, int(kColLoad)));
  EXPECT_TRUE(boxes.isEmpty());
  // It asks its whole size; the body scrolls inside a smaller frame.
  EXPECT_EQ(w->size(), w->sizeHint());
  EXPECT_NE(w->findChild<QWidget*>(QStringLiteral("body")), nullptr);
  EXPECT_EQ(w->Grid()->horizontalHeaderItem(kColLoad)->text(), QStringLiteral("搬送負荷(kg)"));
}

TEST_F(TactWindow, StartRowAndTabMoves) {
  // Only the start position of the start row can be chosen.
  for (int c = 0; c < kQntColTact; ++c)
    EXPECT_EQ(bool(w->Grid()->item(0, c)->flags() & Qt::ItemIsSelectable), c == kColPos) << c;
  Go(1, kColPos);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Cur(), std::make_pair(2, int(kColLoad)));
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Cur(), std::make_pair(1, int(kColPos)));
  Key(Qt::Key_Right);
  EXPECT_EQ(Cur(), std::make_pair(2, int(kColLoad)));
  // Up from pattern 1 enters the start row only in the position column.
  Go(2, kColVel);
  Key(Qt::Key_Up);
  EXPECT_EQ(Cur(), std::make_pair(2, int(kColVel)));
  Go(2, kColPos);
  Key(Qt::Key_Up);
  EXPECT_EQ(Cur(), std::make_pair(1, int(kColPos)));
  // The last column wraps to the next pattern's load.
  Go(2, kColDwell);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Cur(), std::make_pair(3, int(kColLoad)));
}

TEST_F(TactWindow, EscRestoresAndAnInvalidCellRefusesToMove) {
  Go(3, kColVel);
  const QString before = Text(3, kColVel);
  Key(Qt::Key_7);
  ASSERT_NE(w->Grid()->Editor(), nullptr);
  Key(Qt::Key_Escape);
  EXPECT_EQ(w->Grid()->Editor(), nullptr);
  EXPECT_EQ(Text(3, kColVel), before);
  EXPECT_FALSE(w->Plan().Changed(3));
  // Letters are refused by the column's format; a bad text keeps the editor.
  Key(Qt::Key_5);
  Key(Qt::Key_A);
  auto* ed = qobject_cast<QLineEdit*>(w->Grid()->Editor());
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->text(), "5");
  ed->setText("1.2.3");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Cur(), std::make_pair(3, int(kColVel)));
  EXPECT_NE(w->Grid()->Editor(), nullptr);
  qobject_cast<QLineEdit*>(w->Grid()->Editor())->setText("12.5");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Cur(), std::make_pair(3, int(kColAcc)));
  EXPECT_EQ(Text(3, kColVel), "12.50");
  EXPECT_TRUE(w->Plan().Changed(3));
}

TEST_F(TactWindow, DragAndPopupAroundTheStartRow) {
  // A range from pattern 2 up into the start row stops at pattern 1.
  w->Grid()->setRangeSelected(QTableWidgetSelectionRange(0, kColVel, 2, kColAcc), true);
  const auto ranges = w->Grid()->selectedRanges();
  ASSERT_EQ(ranges.size(), 1);
  EXPECT_EQ(ranges[0].topRow() + 1, 2);
  // The popup on the start row offers only Execute.
  w->Grid()->clearSelection();
  Go(1, kColPos);
  const QRect r = w->Grid()->visualItemRect(w->Grid()->item(0, kColPos));
  QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), w->Grid()->viewport()->mapToGlobal(r.center()));
  QApplication::sendEvent(w->Grid()->viewport(), &e);
  const QList<QAction*> acts = w->PopupMenu()->actions();
  ASSERT_EQ(acts.size(), 7);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(acts[i]->isEnabled()) << i;
  EXPECT_TRUE(acts[6]->isEnabled());
  w->PopupMenu()->close();
}

TEST_F(TactWindow, ExecuteShowsTheChosenPatternAndTheSums) {
  TypeRow(1, {"5.000", "100.000", "500.00", "0.30", "0.30", "0.100", "0", "0", "0", "0.500"});
  TypeRow(2, {"5.000", "300.000", "400.00", "0.20", "0.25", "0.050", "0", "0", "1", "1.000"});
  TypeRow(3, {"2.000", "-150.000", "300.00", "0.30", "0.30", "0.100", "0", "1", "0", "0.250"});
  w->Button("Execute")->click();
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
  EXPECT_EQ(w->Pages()->currentIndex(), 1);
  ASSERT_EQ(w->PatternList()->count(), 3);
  EXPECT_EQ(w->Panel("TimeAcc")->text(), "0.170");
  EXPECT_EQ(w->Panel("TimeUniform")->text(), "0.030");
  EXPECT_EQ(w->Panel("TimeDcl")->text(), "0.170");
  // Pattern 2: accumulated over 1..2, total over all three.
  w->PatternList()->setCurrentIndex(1);
  emit w->PatternList()->activated(1);
  STactSums s;
  ASSERT_EQ(w->Plan().CalcCycleTimeAccumulated(1, &s), 0);
  EXPECT_EQ(w->Panel("CycleAccum")->text(), CnvValToTextCell(RoundToInt(s.CycleAccum), {0, 99999999, 5, 3, 0, 0}));
  EXPECT_EQ(w->Panel("CycleTotal")->text(), CnvValToTextCell(RoundToInt(s.CycleTotal), {0, 99999999, 5, 3, 0, 0}));
  EXPECT_EQ(w->Panel("LoadAccum")->text(), CnvValToTextCell(s.LoadAccum, {0, 99999999, 5, 3, 0, 0}));
  STactWave wave;
  ASSERT_EQ(w->Plan().CalcWave(2, &wave), 0);
  EXPECT_EQ(w->Chart()->GetPointCount(1), wave.QntRcrd);
  EXPECT_EQ(w->Panel("TactTime")->text(), CnvValToTextCell(RoundToInt(wave.TimeTact), {0, 99999999, 5, 3, 0, 0}));
  // Back on the plan page, pattern 4 edited: not blocking; pattern 2 edited: blocking.
  w->Pages()->setCurrentIndex(0);
  Type(5, kColLoad, "1.000");
  w->Pages()->setCurrentIndex(1);
  EXPECT_EQ(w->Pages()->currentIndex(), 1);
  w->Pages()->setCurrentIndex(0);
  Type(3, kColVel, "350.00");
  boxes.clear();
  w->Pages()->setCurrentIndex(1);
  EXPECT_EQ(w->Pages()->currentIndex(), 0);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("ｻｲｸﾙﾀｲﾑ計算を実行した動作ﾊﾟﾀｰﾝの中で")));
}

// The fastest pattern the window fills in itself, for identified loads
// (grams with all their decimals) whose velocity limit ends in every third
// decimal: pattern 1 as the window opens with the tuning window's load, and
// pattern 2 typed by its load and position and filled by the fastest
// button. Execute computes both without a box; the velocity shown is the
// limit rounded down to the column's two decimals, never above it.
TEST_F(TactWindow, TheFastestPatternItFillsPassesExecuteForEveryLoad) {
  // SL42-M with its 5 mm lead: a limit there can end in any digit.
  const SDatTactTimeCalc base = TactDat(*rav, 5.0);
  const auto loads = test::LoadsByLimitDigit(*rav, base.NoModel, base.Lead / 1000.0, base.Attitude, 5821, 40000);
  for (const test::SLimitLoad& l : loads) {
    SCOPED_TRACE(::testing::Message() << "load " << l.Load << " g, limit " << l.Limit);
    ASSERT_NE(l.Load, 0);
    SDatTactTimeCalc dat = base;
    dat.LoadCrrier = l.Load;
    Open(dat);
    EXPECT_EQ(Text(2, kColVel).toStdString(), test::LimitText(l.Limit).toStdString());
    // Pattern 2: the same load back to the start.
    Go(3, kColLoad);
    TypeKeys(Text(2, kColLoad));
    Key(Qt::Key_Tab);
    TypeKeys(QStringLiteral("0"));
    w->Button("Fastest")->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    EXPECT_EQ(Text(3, kColLoad).toStdString(), Text(2, kColLoad).toStdString());
    EXPECT_EQ(Text(3, kColVel).toStdString(), test::LimitText(l.Limit).toStdString());
    w->Button("Execute")->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    EXPECT_EQ(w->Pages()->currentIndex(), 1);
    EXPECT_EQ(w->PatternList()->count(), 2);
    boxes.clear();
  }
}

TEST_F(TactWindow, NoValidPatternStaysOnThePlanAndClearsTheChart) {
  w->Button("DeleteAll")->click();
  Go(2, kColLoad);
  w->Button("Execute")->click();
  EXPECT_EQ(w->Pages()->currentIndex(), 0);
  EXPECT_EQ(w->PatternList()->count(), 0);
  EXPECT_EQ(w->Chart()->GetPointCount(1), 0);
  EXPECT_TRUE(w->Panel("CycleTotal")->text().isEmpty());
}

// A pattern typed into the grid (changed, its values not taken over yet),
// chosen by its number and copied with Ctrl+C: its cells go onto the
// clipboard and the position editors' buffer gets an empty line for it.
// Pattern 3 chosen by its number, the paste button writes them there.
TEST_F(TactWindow, AChangedPatternCopiedAndPastedByItsNumber) {
  w->Button("DeleteAll")->click();
  Go(2, kColLoad);
  w->Grid()->setFocus();
  const QStringList typed = {"5", "12.345", "100", "0.3", "0.3", "0.1", "0", "0", "0", "0"};
  for (const QString& t : typed) {
    TypeKeys(t);
    Key(Qt::Key_Tab);
  }
  EXPECT_EQ(Cur(), std::make_pair(3, int(kColLoad)));
  EXPECT_EQ(Text(2, kColPos), "12.345");
  EXPECT_EQ(Text(2, kColVel), "100.00");
  ASSERT_TRUE(w->Plan().Changed(2));
  QStringList row2;
  for (int c = kColLoad; c < kQntColTact; ++c) row2 << Text(2, c);
  QApplication::clipboard()->setText("before");
  ClickNumber(2);
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
  EXPECT_EQ(copied, QStringList{QStringLiteral("\r\n")});
  EXPECT_EQ(QApplication::clipboard()->text(), row2.join(u'\t') + QStringLiteral("\r\n"));
  ClickNumber(4);
  EXPECT_EQ(Cur(), std::make_pair(4, int(kColLoad)));
  w->Button("Paste")->click();
  for (int c = kColLoad; c < kQntColTact; ++c) EXPECT_EQ(Text(4, c), row2[c - kColLoad]) << c;
  EXPECT_TRUE(w->Plan().Changed(4));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

// Once computed, the same pattern gives its line of the position table.
TEST_F(TactWindow, ACopiedComputedPatternGivesItsPositionLine) {
  TypeRow(1, {"5.000", "12.345", "100.00", "0.30", "0.30", "0.100", "0", "0", "0", "0"});
  w->Button("Execute")->click();
  w->Pages()->setCurrentIndex(0);
  Go(2, kColLoad);
  w->Grid()->setRangeSelected(QTableWidgetSelectionRange(1, kColLoad, 1, kColDwell), true);
  w->Button("Copy")->click();
  ASSERT_EQ(copied.size(), 1);
  EXPECT_TRUE(copied[0].startsWith("12.34,100.00,0.30,0.30,0,0,0.10,")) << copied[0].toStdString();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("5.000\t12.345\t100.00\t"));
  // Pasting it into pattern 3 writes the cells and flags the row.
  Go(4, kColLoad);
  w->Button("Paste")->click();
  EXPECT_EQ(Text(4, kColPos), "12.345");
  EXPECT_TRUE(w->Plan().Changed(4));
}

TEST_F(TactWindow, InsertAsksWhenPatternTenIsFilledAndDeleteOnTen) {
  TypeRow(10, {"1.000", "10.000", "", "", "", "", "", "", "", ""});
  Go(3, kColLoad);
  answers = {kIdNo};
  w->Button("Insert")->click();
  EXPECT_EQ(boxes.size(), 1);
  EXPECT_EQ(Text(11, kColLoad), "1.000");
  Go(11, kColLoad);
  w->Button("Delete")->click();
  EXPECT_EQ(Text(11, kColLoad), "");
  EXPECT_EQ(Text(2, kColPos), "400.000");
}

TEST_F(TactWindow, PageHomeAndEndKeys) {
  const auto none = Qt::NoModifier, ctrl = Qt::ControlModifier;
  struct Case {
    int row, col, key;
    Qt::KeyboardModifiers mod;
    int toRow, toCol;
  } cases[] = {
      {5, kColVel, Qt::Key_PageDown, none, 11, kColVel},
      {5, kColVel, Qt::Key_PageUp, none, 2, kColVel},  // the start row only in the position column
      {5, kColPos, Qt::Key_PageUp, none, 1, kColPos},
      {5, kColVel, Qt::Key_Home, none, 5, kColLoad},
      {5, kColVel, Qt::Key_End, none, 5, kColDwell},
      {5, kColVel, Qt::Key_Home, ctrl, 2, kColLoad},
      {5, kColVel, Qt::Key_End, ctrl, 11, kColDwell},
      {1, kColPos, Qt::Key_End, none, 1, kColPos},  // never along the start row
  };
  for (const Case& c : cases) {
    Go(c.row, c.col);
    Key(c.key, c.mod);
    EXPECT_EQ(Cur(), std::make_pair(c.toRow, c.toCol)) << c.row << "," << c.col << " key " << c.key;
  }
  // While editing, PgDn is swallowed and the editor stays.
  Go(4, kColVel);
  Key(Qt::Key_5);
  ASSERT_NE(w->Grid()->Editor(), nullptr);
  Key(Qt::Key_PageDown);
  EXPECT_NE(w->Grid()->Editor(), nullptr);
  EXPECT_EQ(Cur(), std::make_pair(4, int(kColVel)));
  Key(Qt::Key_Escape);
}

TEST_F(TactWindow, ShiftKeysExtendTheSelectionAroundTheCurrentCell) {
  auto sel = [this] {
    const auto r = w->Grid()->selectedRanges();
    return r.size() == 1 ? std::array<int, 4>{r[0].topRow() + 1, r[0].leftColumn(), r[0].bottomRow() + 1,
                                              r[0].rightColumn()}
                         : std::array<int, 4>{};
  };
  Go(5, kColVel);
  Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(sel(), (std::array<int, 4>{5, kColVel, 5, kColDwell}));
  Key(Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_EQ(sel(), (std::array<int, 4>{5, kColVel, 11, kColDwell}));
  EXPECT_EQ(Cur(), std::make_pair(5, int(kColVel)));
  // Shift+Ctrl+Home: the block up to the first pattern's load.
  Key(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(sel(), (std::array<int, 4>{2, kColLoad, 5, kColVel}));
  EXPECT_EQ(Cur(), std::make_pair(5, int(kColVel)));
}

TEST_F(TactWindow, DragsAndShiftClicksAroundTheStartRow) {
  QWidget* vp = w->Grid()->viewport();
  auto at = [this](int row, int col) { return w->Grid()->visualItemRect(w->Grid()->item(row - 1, col)).center(); };
  auto mouse = [vp](QEvent::Type t, QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers mod = Qt::NoModifier) {
    QMouseEvent e(t, p, vp->mapToGlobal(p), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, mod);
    QApplication::sendEvent(vp, &e);
  };
  auto drag = [&](int r0, int c0, int r1, int c1) {
    mouse(QEvent::MouseButtonPress, at(r0, c0), Qt::LeftButton);
    for (int r = r0; r != r1; r += r1 > r0 ? 1 : -1) mouse(QEvent::MouseMove, at(r, c1), Qt::LeftButton);
    mouse(QEvent::MouseMove, at(r1, c1), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(r1, c1), Qt::NoButton);
    const auto r = w->Grid()->selectedRanges();
    return r.size() == 1 ? std::array<int, 4>{r[0].topRow() + 1, r[0].leftColumn(), r[0].bottomRow() + 1,
                                              r[0].rightColumn()}
                         : std::array<int, 4>{};
  };
  // From pattern 3 up into the start row outside the position column: stops at pattern 1.
  EXPECT_EQ(drag(4, kColAcc, 1, kColVel), (std::array<int, 4>{2, kColVel, 4, kColAcc}));
  // From the start position down and across: kept to the position column.
  EXPECT_EQ(drag(1, kColPos, 4, kColAcc), (std::array<int, 4>{1, kColPos, 4, kColPos}));
  // Shift+click from pattern 1's velocity onto the start position moves there alone.
  Go(2, kColVel);
  mouse(QEvent::MouseButtonPress, at(1, kColPos), Qt::LeftButton, Qt::ShiftModifier);
  mouse(QEvent::MouseButtonRelease, at(1, kColPos), Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(Cur(), std::make_pair(1, int(kColPos)));
  EXPECT_EQ(w->Grid()->selectedRanges().size(), 1);
  EXPECT_EQ(w->Grid()->selectedRanges()[0].rowCount(), 1);
}

TEST_F(TactWindow, TypingNeverChangesTheChosenPattern) {
  TypeRow(1, {"5.000", "100.000", "500.00", "0.30", "0.30", "0.100", "0", "0", "0", "0.500"});
  TypeRow(2, {"5.000", "300.000", "400.00", "0.20", "0.25", "0.050", "0", "0", "1", "1.000"});
  w->Button("Execute")->click();
  ASSERT_EQ(w->PatternList()->count(), 2);
  for (Qt::Key k : {Qt::Key_P, Qt::Key_2, Qt::Key_End, Qt::Key_PageDown}) {
    QTest::keyClick(w->PatternList(), k);
    EXPECT_EQ(w->PatternList()->currentIndex(), 0) << k;
  }
  QTest::keyClick(w->PatternList(), Qt::Key_Down);
  EXPECT_EQ(w->PatternList()->currentIndex(), 1);
  // The zoom buttons are there with their hints; the chart's copy button is hidden.
  for (const char* n : {"tbZoomInY", "tbZoomOutY", "tbZoomInX", "tbZoomOutX"})
    EXPECT_NE(w->findChild<QWidget*>(n), nullptr) << n;
  ASSERT_NE(w->findChild<QWidget*>("tbCopyChart"), nullptr);
  EXPECT_TRUE(w->findChild<QWidget*>("tbCopyChart")->isHidden());
}

}  // namespace
}  // namespace tavi::tact
