// What the program paints where the user looks, read from the screen's
// pixels on a desktop with a window manager (tests/support/run_under_wm.sh
// runs this program on Xvfb managed by openbox), the program started as a
// new user starts it and its windows opened through the main window:
//
// - the link chain window, opened from the press program editor of a
//   program of the axis tree: its heading row and its start column stay in
//   sight however far the chains are scrolled, as fixed cells (the button
//   face with a raised edge, texts centred).
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <ostream>
#include <string>
#include <vector>

#include "app/AxisTree.h"
#include "common/MsgText.h"
#include "press/prg/ui/DspPrgLinkForm.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/TreeClick.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/support/InSight.h"
#include "tests/support/ShownPixels.h"

namespace tavi::test {
namespace painted_test {
namespace {

constexpr int kMsgStart = 1486;  // the start column's heading

// ---- The link chain window ----------------------------------------------------------------------

struct LinkCase {
  const char* name;
  int program;  // whose editor opens the window
  // Programs 0 to this one linked each to the next, as a user linked them
  // before (the simulator keeps them in its state file); 0: the programs
  // as the controller leaves the factory.
  int chainTo;
  // The start program of the first row in sight as the window opens: the
  // first whose chain passes the program.
  int topStart;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

const LinkCase kLinkCases[] = {
    {"ProgramThree", 3, 0, 3},
    {"ProgramForty", 40, 0, 40},
    // Chains 41 programs long: the window scrolls sideways too.
    {"LongChains", 40, 39, 0},
};

// What a fixed cell of the window shows: its faults, empty when it is in
// sight, in the button face with a raised edge, its text centred.
std::string FixedCellFaults(QTableWidget* grid, const QRect& cell, const char* which) {
  std::string out;
  const QPoint mid = grid->mapToGlobal(cell.center());
  QWidget* hit = QApplication::widgetAt(mid);
  if (!hit || (hit != grid && !grid->isAncestorOf(hit))) out += std::string(which) + " is covered or not shown; ";
  const QImage image = ShownArea(grid, cell);
  const QPalette& pal = grid->palette();
  const QColor face = pal.color(QPalette::Button);
  const QRect inside = image.rect().adjusted(2, 2, -2, -2);
  const double share = ShareOf(image, face, 4, inside);
  if (share < 0.5)
    out += std::string(which) + " is not in the fixed colour (" + std::to_string(int(share * 100)) + " % of it); ";
  if (!RaisedEdge(image, pal)) out += std::string(which) + " has no raised edge; ";
  const SInk ink = InkOf(image, face, inside);
  const double centre = (image.width() - 1) / 2.0;
  if (!ink.Any())
    out += std::string(which) + " shows no text; ";
  else if (std::abs(ink.Centre() - centre) > 3)
    out += std::string(which) + "'s text stands from " + std::to_string(ink.left) + " to " + std::to_string(ink.right) +
           " px in a cell " + std::to_string(image.width()) + " px wide; ";
  return out;
}

class LinkChainOnTheDesktop : public OnTheDesktop<::testing::TestWithParam<LinkCase>> {
 protected:
  // The state file that links programs 0 to `to` each to the next (mode 1).
  QString ChainState(int to) {
    const QString path = stateDir.filePath(QStringLiteral("press-state"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    for (int n = 0; n <= to; ++n) {
      const int pmcp = 0x1000 + 128 * n + 118;  // region 19, PMCP: mode, link
      f.write(QStringLiteral("%1,%2\n%3,%4\n")
                  .arg(pmcp, 4, 16, QChar(u'0'))
                  .arg(1, 4, 16, QChar(u'0'))
                  .arg(pmcp + 1, 4, 16, QChar(u'0'))
                  .arg(n + 1, 4, 16, QChar(u'0'))
                  .toUpper()
                  .toLatin1());
    }
    return path;
  }
  // The first row and column wholly in sight.
  static void FirstInSight(const QTableWidget* grid, int* row, int* col) {
    *row = grid->rowAt(0);
    *col = grid->columnAt(0);
    if (grid->rowViewportPosition(*row) < 0) ++*row;
    if (grid->columnViewportPosition(*col) < 0) ++*col;
  }
  // Each fault of the heading row and the start column as the window
  // shows them now: the cell at the grid's top left, the heading of the
  // first column wholly in sight and the start of the first row wholly in
  // sight.
  std::string FixedFaults(TDspPrgLinkForm* link) {
    QTableWidget* grid = link->Grid();
    QFont bold = link->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int h = fm.height() + 4;                                // the heading row
    const int w0 = fm.horizontalAdvance(MsgText(kMsgStart)) + 8;  // the start column
    int row = 0, col = 0;
    FirstInSight(grid, &row, &col);
    const QPoint cell = grid->viewport()->mapTo(grid, QPoint(grid->columnViewportPosition(col),
                                                            grid->rowViewportPosition(row)));
    const QPoint at = grid->contentsRect().topLeft();
    return FixedCellFaults(grid, QRect(at, QSize(w0, h)), "the start column's heading") +
           FixedCellFaults(grid, QRect(cell.x(), at.y(), grid->columnWidth(col), h), "the heading in sight") +
           FixedCellFaults(grid, QRect(at.x(), cell.y(), w0, grid->rowHeight(row)), "the start of the row in sight");
  }
  QTemporaryDir stateDir;
};

TEST_P(LinkChainOnTheDesktop, HeadingRowAndStartColumnStayInSight) {
  const LinkCase& c = GetParam();
  QStringList args = {QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--press")};
  if (c.chainTo > 0) args << QStringLiteral("--press-state") << ChainState(c.chainTo);
  Start(args, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  // The tree has read the programs.
  QTreeWidgetItem* prgs = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        prgs = w->AxisTree()->FindChildNodeAxis(0, kTagPnt);
        return prgs && prgs->childCount() > c.program && !w->IsGaugeVisible();
      },
      60000));
  DoubleClickTreeItem(w->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), prgs->child(c.program));
  TProgramSrvPrssForm* editor = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        editor = TProgramSrvPrssForm::Find(0, c.program);
        return editor && editor->isVisible() && editor->Xfer().Idle();
      },
      60000))
      << ::testing::PrintToString(user.met);
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  auto* button = editor->findChild<QAbstractButton*>(QStringLiteral("spbDspLinkPrg"));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(WhollyInSight(button));
  QTest::mouseClick(button, Qt::LeftButton);
  TDspPrgLinkForm* link = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        link = TDspPrgLinkForm::OfAxis(0);
        return link && link->isVisible() && w->MdiArea()->activeSubWindow() == link->Frame();
      },
      20000));
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  QTableWidget* grid = link->Grid();
  const std::string shot = std::string("4-link-chain-") + c.name;
  ShotOfScreen(QString::fromStdString(shot + "-open"));
  EXPECT_EQ(FixedFaults(link), "") << "as the window opened";
  int top = 0, left = 0;
  FirstInSight(grid, &top, &left);
  EXPECT_EQ(link->StartOfRow(top), c.topStart) << "the first row in sight";

  // Down to the last program and over to the end of the chains: a click
  // into a chain in sight, then Ctrl+End.
  const QRect first = grid->visualRect(grid->model()->index(grid->rowAt(grid->viewport()->height() / 2), 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first.center());
  ASSERT_TRUE(grid->hasFocus());
  QTest::keyClick(KeyTarget(), Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(grid->currentRow(), grid->rowCount() - 1);
  WaitFor([] { return false; }, 300);
  ShotOfScreen(QString::fromStdString(shot + "-end"));
  EXPECT_EQ(FixedFaults(link), "") << "scrolled to the last row and column " << grid->currentColumn();
}

INSTANTIATE_TEST_SUITE_P(Desktop, LinkChainOnTheDesktop, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace painted_test
}  // namespace tavi::test
