// What the program paints where the user looks, read from the screen's
// pixels on a desktop with a window manager (tests/support/run_under_wm.sh
// runs this program on Xvfb managed by openbox), the program started as a
// new user starts it and its windows opened through the main window:
//
// - the link chain window, opened from the press program editor of a
//   program of the axis tree: its heading row and its start column stay in
//   sight however far the chains are scrolled, as fixed cells (the button
//   face with a raised edge, texts centred); refreshed from another
//   program's editor, it shows that program's own row first;
// - the second family's screen, opened from the tool bar and from a file:
//   the acceleration, speed and deceleration fields in frames of their
//   colours, the transfer history's titles in the same colours on the
//   title row's colour, its outward and return rows in theirs, and its
//   values grey on the screen of a file.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <ostream>
#include <string>
#include <vector>

#include "app/AxisTree.h"
#include "common/MsgText.h"
#include "position/qv/QvRules.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "press/prg/ui/DspPrgLinkForm.h"
#include "press/prg/ui/ProgramSrvPrssForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/TreeClick.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/PressTable.h"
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

// The simulator's state file in the folder that links programs 0 to `to`
// each to the next (mode 1), as a user linked them before.
QString ChainState(const QTemporaryDir& dir, int to) {
  const QString path = dir.filePath(QStringLiteral("press-state"));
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
void FirstInSight(const QTableWidget* grid, int* row, int* col) {
  *row = grid->rowAt(0);
  *col = grid->columnAt(0);
  if (grid->rowViewportPosition(*row) < 0) ++*row;
  if (grid->columnViewportPosition(*col) < 0) ++*col;
}

// The editor's link button clicked: the axis's link chain window, in front
// in the work area; null when it did not come up.
TDspPrgLinkForm* PressLinkButton(DesktopProgram& p, TProgramSrvPrssForm* editor) {
  auto* button = editor->findChild<QAbstractButton*>(QStringLiteral("spbDspLinkPrg"));
  if (!button || !WhollyInSight(button)) {
    ADD_FAILURE() << "the editor's link button is not in sight";
    return nullptr;
  }
  QTest::mouseClick(button, Qt::LeftButton);
  TDspPrgLinkForm* link = nullptr;
  if (!WaitFor(
          [&] {
            link = TDspPrgLinkForm::OfAxis(0);
            return link && link->isVisible() && p.w->MdiArea()->activeSubWindow() == link->Frame();
          },
          20000)) {
    ADD_FAILURE() << "the link chain window did not come in front";
    return nullptr;
  }
  if (const ::testing::AssertionResult quiet = QuietInFront(p.w.get()); !quiet) {
    ADD_FAILURE() << quiet.message() << " " << ::testing::PrintToString(p.user.met);
    return nullptr;
  }
  return link;
}

class LinkChainOnTheDesktop : public OnTheDesktop<::testing::TestWithParam<LinkCase>> {
 protected:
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
  if (c.chainTo > 0) args << QStringLiteral("--press-state") << ChainState(stateDir, c.chainTo);
  Start(args, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  TProgramSrvPrssForm* editor = OpenPrgEditor(*this, c.program);
  ASSERT_NE(editor, nullptr);
  TDspPrgLinkForm* link = PressLinkButton(*this, editor);
  ASSERT_NE(link, nullptr);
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

// The window open, the link button of another program's editor refreshes
// it: the row that program's chain starts is the first in sight, or, near
// the end, the rows are scrolled as far as they go with it in sight. The
// programs 0 to 30 linked each to the next: every chain from 0 to a
// program passes it.
class LinkRefreshOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  QTemporaryDir stateDir;
};

TEST_F(LinkRefreshOnTheDesktop, AnotherProgramsLinkButtonPutsItsRowOnTop) {
  Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--press"), QStringLiteral("--press-state"),
         ChainState(stateDir, 30)},
        1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  TProgramSrvPrssForm* first = OpenPrgEditor(*this, 5);
  ASSERT_NE(first, nullptr);
  TDspPrgLinkForm* link = PressLinkButton(*this, first);
  ASSERT_NE(link, nullptr);
  QTableWidget* grid = link->Grid();
  int top = 0, left = 0;
  FirstInSight(grid, &top, &left);
  // As it opens: the first chain through program 5, program 0's.
  EXPECT_EQ(link->StartOfRow(top), 0);
  ShotOfScreen(QStringLiteral("4-link-refresh-open"));

  for (const int program : {20, 62}) {
    SCOPED_TRACE(testing::Message() << "program " << program);
    TProgramSrvPrssForm* editor = OpenPrgEditor(*this, program);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(PressLinkButton(*this, editor), link) << "a second window";
    ASSERT_EQ(link->SearchBox()->currentIndex(), program + 1);
    ShotOfScreen(QStringLiteral("4-link-refresh-%1").arg(program));
    FirstInSight(grid, &top, &left);
    const int own = grid->currentRow();
    EXPECT_EQ(link->StartOfRow(own), program) << "the current row";
    const QRect ownCell = grid->visualRect(grid->model()->index(own, 1));
    const bool inSight = ownCell.top() >= 0 && ownCell.bottom() < grid->viewport()->height();
    const bool atEnd = grid->verticalScrollBar()->value() == grid->verticalScrollBar()->maximum();
    EXPECT_TRUE(link->StartOfRow(top) == program || (atEnd && inSight))
        << "the first row in sight starts at program " << link->StartOfRow(top) << "; program " << program
        << "'s row is " << (inSight ? "in sight" : "out of sight") << ", the rows "
        << (atEnd ? "scrolled to their end" : "not scrolled to their end");
  }
}

// ---- The second family's screen --------------------------------------------------------------

// The colours the screen shows.
const QColor kAccColour(19, 197, 21);     // acceleration
const QColor kVelColour(0, 0, 255);       // speed
const QColor kDclColour(249, 154, 39);    // deceleration
const QColor kOutwardRows(236, 250, 202);
const QColor kReturnRows(239, 251, 255);
const QColor kTitleRow(184, 200, 216);

QColor QuantityColour(int tag) { return tag == kQvTagAcc ? kAccColour : tag == kQvTagVel ? kVelColour : kDclColour; }

class QvColoursOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  // The second family's screen in the work area, once it is idle.
  TEditPntQVForm* Screen(bool online) {
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
      if (auto* f = qobject_cast<TEditPntQVForm*>(s->widget()); f && f->Screen().Online == online) return f;
    return nullptr;
  }

  // The step's screen (of the axis, or of a file), once it has come up and
  // read its controller.
  TEditPntQVForm* StepScreen(bool online) {
    TEditPntQVForm* f = nullptr;
    const bool up = WaitFor(
        [&] {
          f = Screen(online);
          return f && f->isVisible() && f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0;
        },
        60000);
    user.StepDone();
    return up ? f : nullptr;
  }
  // The screen's colours as the user sees them once the step has ended
  // and the main window has the focus again; the screen into the shot.
  void ExpectColours(TEditPntQVForm* f, const char* shot, bool valuesGrey) {
    ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
    WaitFor([] { return false; }, 300);
    ShotOfScreen(QString::fromLatin1(shot));
    ASSERT_TRUE(WhollyInSight(f->History())) << shot;
    EXPECT_EQ(FrameFaults(f), "") << shot;
    EXPECT_EQ(HistoryFaults(f, valuesGrey), "") << shot;
  }

  // Each field whose frame is not in its quantity's colour: the ring of
  // two pixels around the field.
  static std::string FrameFaults(TEditPntQVForm* f) {
    std::string out;
    for (int side : {1, 0})
      for (int tag = kQvTagAcc; tag <= kQvTagDcl; ++tag) {
        QLineEdit* e = f->Field(tag, side);
        const QRect ring = e->geometry().adjusted(-2, -2, 2, 2);
        const QImage image = ShownArea(e->parentWidget(), ring);
        const int all = ring.width() * ring.height() - e->width() * e->height();
        const int coloured = CountOf(image, QuantityColour(tag), 8) -
                             CountOf(image, QuantityColour(tag), 8, image.rect().adjusted(2, 2, -2, -2));
        if (coloured < all * 9 / 10)
          out += "field " + std::to_string(tag) + " of side " + std::to_string(side) + ": " +
                 std::to_string(coloured) + " of its frame's " + std::to_string(all) + " pixels coloured; ";
      }
    return out;
  }

  // Each cell of the transfer history not painted as it should: the title
  // row's colour behind the titles, the quantities' titles in their
  // colours, the outward and return rows in theirs (their values grey
  // when valuesGrey).
  static std::string HistoryFaults(TEditPntQVForm* f, bool valuesGrey) {
    std::string out;
    QTableWidget* h = f->History();
    const QColor grey = h->palette().color(QPalette::Button);
    for (int r = 0; r < h->rowCount(); ++r)
      for (int c = 0; c < h->columnCount(); ++c) {
        const QModelIndex i = h->model()->index(r, c);
        if ((r == 2 || r == 4) && c == 0) continue;  // under the rows' labels
        if (r == 0 && c == 1) continue;              // under the title
        const QRect cell = h->visualRect(i);
        const QImage image = ShownArea(h->viewport(), cell.adjusted(0, 0, -1, -1));
        const QRect inside = image.rect().adjusted(3, 3, -3, -3);
        const QColor want = r == 0                       ? kTitleRow
                            : valuesGrey && c >= 2       ? grey
                            : r <= 2                     ? kOutwardRows
                                                         : kReturnRows;
        const std::string where = "(" + std::to_string(r) + ", " + std::to_string(c) + ")";
        const double share = ShareOf(image, want, 3, inside);
        if (share < 0.5) out += where + " " + std::to_string(int(share * 100)) + " % in its colour; ";
        const int tag = c - 1;
        if (r == 0 && tag >= kQvTagAcc && tag <= kQvTagDcl && CountOf(image, QuantityColour(tag), 40, inside) < 4)
          out += where + " not written in its quantity's colour; ";
      }
    return out;
  }
};

TEST_F(QvColoursOnTheDesktop, FieldsAndHistoryInTheirColours) {
  Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("EC00"),
         QStringLiteral("--actuator"), QStringLiteral("0,2,300")},
        1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  // The screen of the axis, from the tool bar.
  user.Will(ChooseAxis(0));
  user.Will(PositionPassword());
  ClickTool("tbPnt");
  if (HasFatalFailure()) return;
  TEditPntQVForm* online = StepScreen(true);
  ASSERT_NE(online, nullptr) << ::testing::PrintToString(user.met);
  ExpectColours(online, "5-qv-online", false);
  if (HasFatalFailure()) return;

  // Disconnected, the screen keeps what it showed.
  user.Will(YesTo(1990));
  ClickTool("tbDiscnct");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return AxisNodes() == 0; }, 20000));
  user.StepDone();
  ExpectColours(online, "5-qv-disconnected", false);
  if (HasFatalFailure()) return;

  // A position file of the second family, opened with the tool bar's
  // button: the screen of a file.
  const QString fixture = QStringLiteral(TAVI_DESKTOP_FIXTURES "/position/qv_nopush.ptx52");
  user.Will([&](QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    if (!fd) return false;
    for (const QString& filter : fd->nameFilters())
      if (filter.contains(QStringLiteral("*.ptx52"))) fd->selectNameFilter(filter);
    fd->setDirectory(QFileInfo(fixture).absolutePath());
    // A double click on the file, once the dialog lists it.
    auto* list = fd->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!list || !list->model()) return false;
    const QAbstractItemModel* m = list->model();
    QModelIndex file;
    if (!WaitFor(
            [&] {
              for (int r = 0; r < m->rowCount(list->rootIndex()) && !file.isValid(); ++r)
                if (m->index(r, 0, list->rootIndex()).data().toString() == QFileInfo(fixture).fileName())
                  file = m->index(r, 0, list->rootIndex());
              return file.isValid();
            },
            10000))
      return false;
    list->scrollTo(file);
    const QPoint at = list->visualRect(file).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    return true;
  });
  ClickTool("tbOpen");
  if (HasFatalFailure()) return;
  TEditPntQVForm* offline = StepScreen(false);
  ASSERT_NE(offline, nullptr) << ::testing::PrintToString(user.met);
  ExpectColours(offline, "5-qv-file", true);
}

}  // namespace
}  // namespace painted_test
}  // namespace tavi::test
