// A value the user changes is painted red on the current cell as well, on
// a desktop with a window manager (tests/support/run_under_wm.sh runs this
// program on Xvfb managed by openbox): the program started as a new user
// starts it, the editor opened through the main window's tool bar, a
// value typed into a grid and Enter pressed: on a grid's last row the cell
// stays the current one, on another row the user goes back up to it. What
// the screen then shows of the cell: the selection colour behind, the
// change's red in front; and still red once the focus has gone elsewhere
// (another grid of the window, the main window's axis tree).
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <ostream>
#include <string>
#include <vector>

#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/support/PaintedCell.h"

namespace tavi::test {
namespace marks_test {
namespace {

struct MarkCase {
  const char* name;
  const char* shot;  // the screenshots' name
  std::vector<const char*> simArgs;
  const char* settings;  // lines of the user's settings file, else a new user's
  const char* tool;      // the tool bar button the window opens with
  std::vector<User::Answer> answers;
  const char* cls;        // the window that opens
  const char* grid;       // the grid typed into
  int row;                // on this row, clicked; -1: the last, reached with Ctrl+End
  const char* text;       // what is typed there
  const char* otherGrid;  // a grid of the window clicked afterwards, or null
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

// A user who chose the old protocol in the settings dialog.
const char* const kOldProtocolUser = "Prt :00000000\r\n";

const MarkCase kMarkCases[] = {
    // Prg原点 of program 0, a grid of one row.
    {"PressProgram",
     "2-press-prg-red",
     {"--axes", "1", "--press"},
     nullptr,
     "tbPrg",
     {Press("tavi::TSlctNoPrgrmForm", "btnOk")},
     "tavi::TProgramSrvPrssForm",
     "sgPosHome",
     0,
     "0.5",
     "sgApproach"},
    // The register controllers' parameter list.
    {"ParameterList",
     "2-para-red",
     {"--axes", "1"},
     nullptr,
     "tbPara",
     {},
     "tavi::TEditParaModbusForm",
     "StringGrid6",
     -1,
     "80",
     nullptr},
    // The old-protocol parameter editor.
    {"OldProtocolParameters",
     "2-oldpara-red",
     {"--axes", "1", "--protocol", "ascii", "--old-model", "3"},
     kOldProtocolUser,
     "tbPara",
     {},
     "tavi::TEditParaForm",
     "Grid",
     16,
     "6",
     nullptr},
};

// Counts the paints of a widget: the screen shows what the widget drew once
// a paint after a change has been handled (its picture goes to the display
// server as the paint ends, and the server takes the screen's grab after it).
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++n;
    return false;
  }
  int n = 0;
};

class MarkOnTheDesktop : public OnTheDesktop<::testing::TestWithParam<MarkCase>> {
 protected:
  // The window of the class in the work area.
  QWidget* Child(const char* cls) {
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
      if (s->widget() && ClassOf(s->widget()) == cls) return s->widget();
    return nullptr;
  }
  // A cell clicked with the mouse where the screen shows it.
  static void ClickCell(QTableWidget* g, int row, int col) {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, col)).center());
  }
};

TEST_P(MarkOnTheDesktop, AChangeIsRedOnTheCurrentCell) {
  const MarkCase& c = GetParam();
  QStringList args;
  for (const char* a : c.simArgs) args << QString::fromLatin1(a);
  Start(args, 1, {}, c.settings ? QString::fromLatin1(c.settings) : QString());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get(), [this] { return StartQuestionsAnswered(); }))
      << ::testing::PrintToString(user.met);
  for (const User::Answer& a : c.answers) user.Will(a);
  ClickTool(c.tool);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return Child(c.cls) != nullptr; }, 30000)) << ::testing::PrintToString(user.met);
  user.StepDone();
  QWidget* form = Child(c.cls);
  auto* grid = form->findChild<QTableWidget*>(QString::fromLatin1(c.grid));
  auto* send = form->findChild<QToolButton*>(QStringLiteral("tbSaveCtl"));
  ASSERT_TRUE(grid && send);
  // The window has read its controller.
  ASSERT_TRUE(WaitFor([&] { return send->isEnabled() && grid->isEnabled(); }, 60000));
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);

  const int row = c.row < 0 ? grid->rowCount() - 1 : c.row;
  const int col = grid->columnCount() - 1;
  const QModelIndex cell = grid->model()->index(row, col);
  ClickCell(grid, std::max(c.row, 0), col);
  ASSERT_TRUE(grid->hasFocus());
  if (c.row < 0) QTest::keyClick(KeyTarget(), Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(grid->currentRow(), row);
  PaintCount paints(grid->viewport());
  // The grid has drawn what the user did since it had drawn `was` times
  // (the user sees it on the screen before looking at it).
  auto drawn = [&paints](int was) { WaitFor([&] { return paints.n > was; }, 5000); };
  int was = paints.n;
  QTest::keyClicks(KeyTarget(), QString::fromLatin1(c.text));
  QTest::keyClick(KeyTarget(), Qt::Key_Return);
  const QString typed = grid->item(row, col)->text();
  ASSERT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0))
      << "the change is not marked: the cell shows " << typed.toStdString() << ", the boxes "
      << ::testing::PrintToString(user.met);
  // Enter on the last row leaves the cell the current one; on another row
  // the user goes back to it.
  if (grid->currentRow() != row) QTest::keyClick(KeyTarget(), Qt::Key_Up);
  ASSERT_EQ(grid->currentRow(), row);
  ASSERT_TRUE(grid->hasFocus());
  drawn(was);
  const SCellPaint focused = ShownCell(grid, cell);
  ShotOfScreen(QString::fromLatin1(c.shot));
  EXPECT_GT(focused.selection, focused.pixels / 3) << "the current cell is not drawn selected: " << focused;
  EXPECT_GT(focused.red, 0) << typed.toStdString() << " is not red on the current cell: " << focused;

  if (c.otherGrid) {
    was = paints.n;
    ClickCell(form->findChild<QTableWidget*>(QString::fromLatin1(c.otherGrid)), 0, 1);
    ASSERT_FALSE(grid->hasFocus());
    drawn(was);
    const SCellPaint other = ShownCell(grid, cell);
    EXPECT_GT(other.red, 0) << typed.toStdString() << " is not red once another grid has the focus: " << other;
  }
  // The focus in the main window's axis tree.
  auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
  was = paints.n;
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 5));
  ASSERT_TRUE(WaitFor([&] { return tree->hasFocus(); }, 5000));
  drawn(was);
  const SCellPaint away = ShownCell(grid, cell);
  ShotOfScreen(QString::fromLatin1(c.shot) + QStringLiteral("-unfocused"));
  EXPECT_GT(away.red, 0) << typed.toStdString() << " is not red once the axis tree has the focus: " << away;
}

INSTANTIATE_TEST_SUITE_P(Desktop, MarkOnTheDesktop, ::testing::ValuesIn(kMarkCases),
                         [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace marks_test
}  // namespace tavi::test
