// The program's modal dialogs come up on a desktop managed by openbox
// (tests/support/run_under_wm.sh) without a minimise and a maximise
// button: a dialog minimised there takes the whole program with it, and
// a desktop without a task bar has nothing to bring it back. The program
// started as a new user starts it against a servo press: the MANU mode
// choice after the connection, the cell chooser of the program table (a
// double click on program 0's press mode) and the question before the
// disconnection, each as the window manager frames it: the actions
// openbox offers for it, and the buttons its frame shows beside the
// caption (openbox gives every window with a title bar its close button).
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/AxisTree.h"
#include "common/MsgText.h"
#include "press/PrssItem.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/PressTable.h"
#include "tests/support/WmTitle.h"

namespace tavi::test {
namespace border_test {
namespace {

constexpr int kMsgDisconnectQ = 1990;  // the question before the disconnection

// What openbox gives a framed window: whether it offers to minimise or
// maximise it (its own list of the window's allowed actions), and how
// many buttons its title bar shows right of the caption.
struct SFrameOffer {
  std::string fault;  // empty when the frame was read
  bool minimise = false, maximise = false;
  int buttonsRight = 0;
};

std::ostream& operator<<(std::ostream& os, const SFrameOffer& f) {
  if (!f.fault.empty()) return os << f.fault;
  return os << (f.minimise ? "minimise offered, " : "") << (f.maximise ? "maximise offered, " : "") << f.buttonsRight
            << " button(s) right of the caption";
}

SFrameOffer FrameOffer(const QWidget* window) {
  using namespace wmtitle;
  SFrameOffer out;
  xcb_connection_t* c = Connection();
  if (!c) {
    out.fault = "not on an X display";
    return out;
  }
  const auto id = xcb_window_t(window->winId());
  const xcb_atom_t allowed = Atom(c, "_NET_WM_ALLOWED_ACTIONS");
  if (xcb_get_property_reply_t* r =
          xcb_get_property_reply(c, xcb_get_property(c, 0, id, allowed, XCB_ATOM_ATOM, 0, 64), nullptr)) {
    const auto* a = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
    for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) {
      out.minimise = out.minimise || a[i] == Atom(c, "_NET_WM_ACTION_MINIMIZE");
      out.maximise = out.maximise || a[i] == Atom(c, "_NET_WM_ACTION_MAXIMIZE_HORZ") ||
                     a[i] == Atom(c, "_NET_WM_ACTION_MAXIMIZE_VERT");
    }
    std::free(r);
  }
  // Openbox's frame holds the title bar, which holds the window's icon,
  // the caption's label (the one child that is not square) and the
  // buttons (square).
  const std::vector<uint32_t> ext = Cardinals(c, id, "_NET_FRAME_EXTENTS");
  xcb_window_t frame = XCB_WINDOW_NONE;
  ShownChildren(c, id, &frame);
  if (ext.size() != 4 || frame == XCB_WINDOW_NONE) {
    out.fault = "the window has no frame";
    return out;
  }
  const int border = int(ext[0]), titleH = int(ext[2]) - 2 * border;
  bool label = false;
  for (const SChild& title : ShownChildren(c, frame)) {
    if (title.y != border || title.h != titleH) continue;
    const std::vector<SChild> parts = ShownChildren(c, title.id);
    int labelX = -1;
    for (const SChild& p : parts)
      if (p.h < titleH && p.w != p.h && p.w > 2 * p.h) labelX = p.x;
    if (labelX < 0) continue;
    label = true;
    for (const SChild& p : parts)
      if (p.w == p.h && p.x > labelX) ++out.buttonsRight;
  }
  if (!label) out.fault = "no title bar with a caption in the frame";
  return out;
}

class BorderOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  // Each dialog of the class met: how openbox framed it, with a picture
  // of the screen; then the dialog answered with its button.
  User::Answer Look(const char* cls, const char* button, const char* shot) {
    return [this, cls, button, shot](QDialog* d) {
      if (ClassOf(d) != cls) return false;
      seen.push_back({cls, FrameOffer(d)});
      ShotOfScreen(QString::fromLatin1(shot));
      return Click(d, button);
    };
  }
  struct SSeen {
    std::string cls;
    SFrameOffer offer;
  };
  std::vector<SSeen> seen;
};

TEST_F(BorderOnTheDesktop, DialogsHaveNoMinimiseOrMaximiseButton) {
  // The MANU mode choice after the connection; the program table from the
  // programs node's menu, and a double click on program 0's press mode:
  // the cell chooser, cancelled.
  user.Will(Look("tavi::TSlctModeManuForm", "Button1", "border-manu-mode"));
  TPrgrmTblSrvPrssForm* form = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenPressProgramTable(*this, &form));
  user.Will(Look("tavi::TInputGridDlgForm", "btCancel", "border-cell-chooser"));
  ASSERT_NO_FATAL_FAILURE(DoubleClickProgramCell(form, kPiMode));
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  user.StepDone();

  // The question before the disconnection, answered Yes.
  user.Will([&](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    if (!box || !box->text().startsWith(MsgText(kMsgDisconnectQ))) return false;
    seen.push_back({"box", FrameOffer(d)});
    ShotOfScreen(QStringLiteral("border-question"));
    return YesTo(kMsgDisconnectQ)(d);
  });
  ClickTool("tbDiscnct");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return AxisNodes() == 0; }, 20000)) << ::testing::PrintToString(user.met);
  user.StepDone();

  std::vector<std::string> met;
  for (const SSeen& s : seen) {
    met.push_back(s.cls);
    EXPECT_TRUE(s.offer.fault.empty() && !s.offer.minimise && !s.offer.maximise && s.offer.buttonsRight == 1)
        << s.cls << ": " << s.offer;
  }
  EXPECT_EQ(met, (std::vector<std::string>{"tavi::TSlctModeManuForm", "tavi::TInputGridDlgForm", "box"}))
      << ::testing::PrintToString(user.met);
}

}  // namespace
}  // namespace border_test
}  // namespace tavi::test
