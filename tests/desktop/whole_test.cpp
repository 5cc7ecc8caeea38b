// Windows whole on the screen as they open, on a desktop with a window
// manager (tests/support/run_under_wm.sh, at 1280 x 800 unless given
// another size): the program started as a new user starts it, each window
// opened through the main window's menus and its questions answered with
// their buttons (tests/desktop/DesktopUser.h), and then what the user sees
// of it, without scrolling anything: every control of every page of the
// tuning window (in the program's usual and its smallest font) and every
// identification value whole in its panel, the warning before a recording
// engine starts centred over the main window, every line of the settings
// dialog's texts, the whole caption in its title bar of the batch backup's
// and restore's result windows, of the restart and load-cell invalidation
// dialogs, of the dialogs of a press program in the axis tree and of
// message boxes with a short text; every control of the frequency tool's
// print dialog, and the position editor's tuning panel within the editor
// without scrolling sideways (in the program's usual and its smallest font).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "chart/CustomChart.h"
#include "common/FrmtVal.h"
#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "frequency/tool/FranaForms.h"
#include "frequency/tool/FranaPrintForm.h"
#include "position/ui/PntDialogs.h"
#include "record/ui/MonitSrvBuf.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/support/ChartInSight.h"
#include "tests/support/InSight.h"
#include "tests/support/WmTitle.h"
#include "tuning/ident/IdentRules.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::test {
namespace {

constexpr int kMsgBatchBackup = 967;   // "一括ﾊﾞｯｸｱｯﾌﾟ"
constexpr int kMsgBatchRestore = 970;  // "一括ﾘｽﾄｱ"

std::string Name(const QWidget* w) { return w->objectName().isEmpty() ? ClassOf(w) : w->objectName().toStdString(); }

// The controls of a window the user does not wholly see as it stands: cut
// by the frame, the work area or a part that would have to be scrolled;
// and the parts of its charts out of sight. Only the named controls unless
// unnamedToo (a dialog that names none).
std::vector<std::string> ControlsCut(QWidget* window, bool unnamedToo = false) {
  std::vector<std::string> cut;
  for (QWidget* c : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                         qobject_cast<QComboBox*>(c) || qobject_cast<QLabel*>(c) || qobject_cast<QScrollBar*>(c) ||
                         qobject_cast<QGroupBox*>(c);
    if (!control || !c->isVisible() || (c->objectName().isEmpty() && !unnamedToo) ||
        qobject_cast<QComboBox*>(c->parentWidget()))
      continue;
    if (!WhollyInSight(c)) cut.push_back(Name(c));
  }
  for (auto* canvas : window->findChildren<CChartCanvas*>())
    if (canvas->isVisible())
      for (const QString& part : ChartPartsOutOfSight(canvas)) cut.push_back(part.toStdString());
  return cut;
}

// Every line of the window's texts that the user does not wholly see: a
// text taller or wider than its label shows (its lines cut at the label's
// edges), a label cut by the window, or a widget lying over its text.
std::vector<std::string> TextsCut(QWidget* window) {
  std::vector<std::string> cut;
  const auto shown = window->findChildren<QWidget*>();
  for (QLabel* l : window->findChildren<QLabel*>()) {
    if (!l->isVisible() || l->text().isEmpty()) continue;
    const QRect room = l->contentsRect();
    const int flags = int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect text = QFontMetrics(l->font()).boundingRect(room, flags, l->text());
    if (!room.contains(text))
      cut.push_back(Name(l) + QStringLiteral(": its text needs %1 x %2, the label shows %3 x %4")
                                  .arg(text.width())
                                  .arg(text.height())
                                  .arg(room.width())
                                  .arg(room.height())
                                  .toStdString());
    if (!WhollyInSight(l)) cut.push_back(Name(l) + ": cut by the window");
    const QRect inWindow(l->mapTo(window, text.topLeft()), text.size());
    for (QWidget* o : shown)
      if (o != l && o->isVisible() && !o->isAncestorOf(l) && !l->isAncestorOf(o) &&
          QRect(o->mapTo(window, QPoint(0, 0)), o->size()).intersects(inWindow))
        cut.push_back(Name(l) + ": its text lies under " + Name(o));
  }
  return cut;
}

// The identification values' panels of the window's shown page.
std::vector<QLabel*> IdentPanels(QWidget* window) {
  std::vector<QLabel*> panels;
  for (QLabel* l : window->findChildren<QLabel*>()) {
    const QString n = l->objectName();
    if (l->isVisible() && (n.startsWith(u"pnlMassTransport_") || n.startsWith(u"pnlSelectModelSystemIdentification_")))
      panels.push_back(l);
  }
  return panels;
}
const SFrmtVal& IdentFormat(const QLabel* panel) {
  return panel->objectName().endsWith(u"_Dm") ? ident::kFrmtDm : ident::kFrmtJtBm;
}

// Those that cut a text their formats give: one integer digit and 9 (Jt,
// Bm) or 6 (Dm) decimals, each digit repeated, and the largest value; for
// each the widest of them.
std::vector<std::string> IdentValuesCut(QWidget* window) {
  std::vector<std::string> cut;
  for (QLabel* l : IdentPanels(window)) {
    const SFrmtVal& f = IdentFormat(l);
    std::vector<int32_t> values{f.Max};
    for (int32_t d = 0; d <= 9; ++d) values.push_back(d * (f.QntDecimal == 9 ? 111111111 : 1111111));
    const QRect room = l->contentsRect();
    QString widest;
    QRect widestNeed;
    for (int32_t v : values) {
      QString text;
      if (CnvValToTextFrmt(v, f, &text) != 0) continue;
      const QRect need = QFontMetrics(l->font()).boundingRect(room, int(l->alignment()), text);
      if (!room.contains(need) && need.width() > widestNeed.width()) widest = text, widestNeed = need;
    }
    if (!widest.isEmpty())
      cut.push_back(Name(l) + ": \"" + widest.toStdString() + "\" needs " + std::to_string(widestNeed.width()) +
                    " x " + std::to_string(widestNeed.height()) + ", the panel shows " + std::to_string(room.width()) +
                    " x " + std::to_string(room.height()));
  }
  return cut;
}

class WholeOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  // The tuning window opened from the menus on its axis: the frame inside
  // the work area, and on each of its pages every control and chart in
  // sight without scrolling (no scroll bar shows), and every text of the
  // identification values' formats whole in their panels. Screenshots
  // <shots>N of the pages.
  void TuningWindowWhole(const QString& shots) {
    user.Will(TuneOnline(0));
    ChooseMenu({"MenuPara", "MenuParaTool", "ParaRavEriZevi"});
    if (HasFatalFailure()) return;
    user.StepDone();
    TVozAzuTuningForm* t = nullptr;
    auto opened = [&] {
      for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
        if (auto* f = qobject_cast<TVozAzuTuningForm*>(s->widget())) t = f;
      return t != nullptr;
    };
    ASSERT_TRUE(QuietInFront(w.get(), opened)) << ::testing::PrintToString(user.met);
    ASSERT_NE(t, nullptr) << "the tuning window did not open: " << ::testing::PrintToString(user.met);
    auto* sub = qobject_cast<QMdiSubWindow*>(t->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(w->MdiArea()->viewport()->rect().contains(sub->geometry()))
        << sub->width() << "x" << sub->height() << " in " << w->MdiArea()->viewport()->width() << "x"
        << w->MdiArea()->viewport()->height();
    for (int page = 0; page < 6; ++page) {
      SCOPED_TRACE(testing::Message() << "page " << page);
      t->ShowPage(page);
      // The page is laid out once its scroll bars and controls have settled.
      WaitFor(
          [t] {
            for (auto* body : t->findChildren<QScrollArea*>(QStringLiteral("scrollBody")))
              if (body->horizontalScrollBar()->isVisible() || body->verticalScrollBar()->isVisible()) return false;
            return ControlsCut(t).empty() && IdentValuesCut(t).empty();
          },
          2000);
      for (auto* body : t->findChildren<QScrollArea*>(QStringLiteral("scrollBody"))) {
        EXPECT_FALSE(body->horizontalScrollBar()->isVisible());
        EXPECT_FALSE(body->verticalScrollBar()->isVisible());
      }
      EXPECT_EQ(ControlsCut(t), std::vector<std::string>{});
      EXPECT_EQ(IdentValuesCut(t), std::vector<std::string>{});
      // Pictured with the largest values in the panels.
      const std::vector<QLabel*> panels = IdentPanels(t);
      for (QLabel* l : panels) {
        QString text;
        CnvValToTextFrmt(IdentFormat(l).Max, IdentFormat(l), &text);
        l->setText(text);
      }
      ShotOfScreen(shots + QString::number(page));
      for (QLabel* l : panels) l->clear();
    }
  }
};

TEST_F(WholeOnTheDesktop, TuningWindowEveryPageWithoutScrolling) {
  Start({QStringLiteral("--type"), QStringLiteral("AE30"), QStringLiteral("--plant"), QStringLiteral("14.2")}, 1);
  if (HasFatalFailure()) return;
  TuningWindowWhole(QStringLiteral("tuning-page"));
}

// The same with the program's smallest font, chosen in the window menu:
// the font's digits, a fraction of a pixel wider than its "W", need more
// than the twelve "W" of a value panel.
TEST_F(WholeOnTheDesktop, TuningWindowEveryPageInTheSmallestFont) {
  Start({QStringLiteral("--type"), QStringLiteral("AE30"), QStringLiteral("--plant"), QStringLiteral("14.2")}, 1);
  if (HasFatalFailure()) return;
  ChooseMenu({"MenuWindow", "MenuWindowFont", "SetFontSmallest"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return w->font().pointSize() == 8; }, 5000)) << w->font().pointSize();
  TuningWindowWhole(QStringLiteral("tuning-8pt-page"));
}

// The warning a new user meets before the tuning window's recording engine
// starts (the acquisition method as a new user has it): over the main
// window, centred on it and wholly on the screen, as large as its texts and
// its button ask, with no empty band below them.
TEST_F(WholeOnTheDesktop, LowSpeedWarningCentredOverTheMainWindow) {
  Start({QStringLiteral("--type"), QStringLiteral("AE30"), QStringLiteral("--plant"), QStringLiteral("14.2")}, 1);
  if (HasFatalFailure()) return;
  bool seen = false;
  QRect frame, main;
  int below = -1;
  std::vector<std::string> cut;
  user.Will([&](QDialog* d) {
    auto* f = qobject_cast<TLowSpeedWarnForm*>(d);
    if (!f) return false;
    seen = true;
    frame = f->frameGeometry();
    main = w->frameGeometry();
    below = f->height() - (f->btnYes->y() + f->btnYes->height());
    cut = TextsCut(f);
    for (QWidget* c : f->findChildren<QWidget*>())
      if (!WhollyInSight(c)) cut.push_back(Name(c) + ": cut by the window");
    ShotOfScreen(QStringLiteral("low-speed-warning"));
    return Click(d, "btnYes");
  });
  user.Will(TuneOnline(0));
  ChooseMenu({"MenuPara", "MenuParaTool", "ParaRavEriZevi"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 30000))
      << ::testing::PrintToString(user.met);
  user.StepDone();
  const QRect screen = w->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
  EXPECT_TRUE(main.contains(frame));
  // Centred as a dialog is: its middle on the main window's, but for the
  // title bars (a dialog stands up to two of them higher).
  const QPoint off = frame.center() - main.center();
  const int bar = w->geometry().top() - w->frameGeometry().top();
  EXPECT_LE(std::abs(off.x()), 20) << "at " << frame.x() << "," << frame.y();
  EXPECT_LE(std::abs(off.y()), 3 * bar) << "at " << frame.x() << "," << frame.y() << ", title bar " << bar;
  EXPECT_GE(below, 5);
  EXPECT_LE(below, 20);
  EXPECT_EQ(cut, std::vector<std::string>{});
}

// The settings dialog from the menus with a port device as short as a real
// one (/dev/ttyS0): every line of its texts in sight, none under another
// control (the note above the buttons).
TEST_F(WholeOnTheDesktop, SettingsDialogEveryLineWithAShortPortPath) {
  const QString device = QStringLiteral("/tmp/tv%1").arg(::getpid());
  ASSERT_LE(device.size(), 15);
  Start({QStringLiteral("--axes"), QStringLiteral("1")}, 1, device);
  if (HasFatalFailure()) return;
  bool seen = false;
  std::vector<std::string> cut;
  user.Will([&](QDialog* d) {
    if (ClassOf(d) != "tavi::TSetApplForm") return false;
    seen = true;
    cut = TextsCut(d);
    ShotOfScreen(QStringLiteral("settings-dialog"));
    SaveShot(d, QStringLiteral("settings"));
    return Click(d, "BitBtn2");
  });
  ChooseMenu({"MenuSetting", "SettingAppl"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 20000))
      << ::testing::PrintToString(user.met);
  user.StepDone();
  EXPECT_EQ(cut, std::vector<std::string>{});
}

// A batch backup of both axes into a folder, then a batch restore from it,
// from the menus: each result window's title bar shows its whole caption
// (openbox's title font and the label it leaves between the icon and the
// buttons).
TEST_F(WholeOnTheDesktop, BatchResultsShowTheirWholeCaptions) {
  Start({QStringLiteral("--axes"), QStringLiteral("2"), QStringLiteral("--type"), QStringLiteral("AE28")}, 2);
  if (HasFatalFailure()) return;
  QTemporaryDir folder;
  struct SSeen {
    QString caption;
    SWmTitle title;
  };
  std::vector<SSeen> results;
  // The axes as offered and the results: OK.
  user.Always([&](QDialog* d) {
    if (ClassOf(d) != "tavi::TDispResultForm") return false;
    if (d->windowTitle() == MsgText(kMsgBatchBackup) || d->windowTitle() == MsgText(kMsgBatchRestore)) {
      results.push_back({d->windowTitle(), WmTitleOf(d)});
      ShotOfScreen(d->windowTitle() == MsgText(kMsgBatchBackup) ? QStringLiteral("batch-backup-result")
                                                                : QStringLiteral("batch-restore-result"));
    }
    return Click(d, "btnOK");
  });
  // The folder: gone into, and chosen with the dialog's button.
  user.Always([&](QDialog* d) {
    auto* f = qobject_cast<QFileDialog*>(d);
    if (!f) return false;
    f->setDirectory(folder.path());
    auto* box = f->findChild<QDialogButtonBox*>();
    QAbstractButton* choose = box ? box->button(QDialogButtonBox::Open) : nullptr;
    if (!choose) return false;
    QTest::mouseClick(choose, Qt::LeftButton);
    return true;
  });
  ChooseMenu({"MenuFile", "MenuFileBackup", "FileBackupAllD"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return results.size() == 1; }, 60000)) << ::testing::PrintToString(user.met);
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  ChooseMenu({"MenuFile", "MenuFileBackup", "FileBackupAllU"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return results.size() == 2; }, 90000)) << ::testing::PrintToString(user.met);
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  for (const SSeen& r : results) {
    SCOPED_TRACE(r.caption.toStdString());
    ASSERT_EQ(r.title.fault, QString());
    EXPECT_LE(r.title.TextWidth(r.caption), r.title.TextRoom())
        << "the label is " << r.title.labelWidth << " pixels wide; " << r.title.font.toString().toStdString()
        << " from " << r.title.rcFile.toStdString();
  }
}

// A small dialog of a window of its own, opened as a user opens it: a
// command of the menus, or of the axis tree's menu on a press axis's first
// program; the questions on the way answered Yes.
struct CaptionCase {
  const char* name;
  std::vector<const char*> simArgs;
  const char* settings;           // lines of the user's settings file, else a new user's
  std::vector<const char*> menu;  // the menus' and the command's action names
  const char* treeCommand;        // else the tree menu's command
  std::vector<int> yesTo;         // the messages of the questions answered Yes
  const char* cls;
  const char* closeButton;        // null: the dialog ends by itself
  // A message box in place of the dialog: the box whose text starts with
  // this message, declined as the user declines (No, else OK); the answers
  // of the dialogs and boxes that lead to it.
  int box = -1;
  std::vector<User::Answer> leadingTo = {};
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

const std::vector<const char*> kRestart = {"MenuSetting", "MenuSettingCtl", "SoftReset"};
// A user who chose the old protocol in the settings dialog.
const char* const kOldProtocol = "Prt :00000000\r\n";
const std::vector<int> kRestartYes = {1210, 212};  // restart the axis; switch its servo off
// The shipping-area dialog: OK, and once its question has been declined
// (the dialog stays open then), its cancel button.
User::Answer ShipAreaOkThenCancel() {
  return [](QDialog* d) {
    if (ClassOf(d) != "tavi::TSaveShipParaAreaForm") return false;
    const bool again = d->property("answeredOnce").toBool();
    d->setProperty("answeredOnce", true);
    return Click(d, again ? "btCancel" : "btOk");
  };
}
// The question whose text starts with the message answered Cancel.
User::Answer CancelTo(int message) {
  return [message](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    if (!box || !box->text().startsWith(MsgText(message)) || !box->button(QMessageBox::Cancel)) return false;
    QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    return true;
  };
}
// The format of a new position table: the first of the second actuator
// family, reached with the arrow keys in the list, OK.
User::Answer SecondFamilyFormat() {
  return [](QDialog* d) {
    auto* f = qobject_cast<TSlctPosFrmtForm*>(d);
    if (!f) return false;
    int want = -1;
    for (int i = 0; i < int(f->RowFrmt.size()) && want < 0; ++i)
      if (CntlrModelTbl[f->RowFrmt[size_t(i)]].Family == kFamilyQv) want = i;
    if (want < 0 || QApplication::focusWidget() != f->ComboBox1) return false;
    while (f->ComboBox1->currentIndex() != want) {
      const int was = f->ComboBox1->currentIndex();
      QTest::keyClick(f->ComboBox1, was < want ? Qt::Key_Down : Qt::Key_Up);
      if (f->ComboBox1->currentIndex() == was) return false;
    }
    return Click(d, "Button1");
  };
}
// A user who has the shipping-area command offered (the settings line the
// README names).
const char* const kShipAreaOffered = "EnbSaveShipArea:1\r\n";
constexpr int kMsgShipAreaAsk = 830, kMsgShipAreaAbort = 831, kMsgAskDisconnect = 1990, kMsgFileNotForThis = 1206;

const CaptionCase kCaptionCases[] = {
    {"RestartRegisterController", {"--axes", "1"}, nullptr, kRestart, nullptr, kRestartYes, "tavi::TSoftRstForm",
     nullptr},
    {"RestartOldProtocol", {"--axes", "1", "--protocol", "ascii", "--old-model", "3"}, kOldProtocol, kRestart, nullptr,
     kRestartYes, "tavi::TSoftRstForm", nullptr},
    {"LoadCellInvalidation", {"--axes", "1", "--press"}, nullptr, {"MenuSetting", "MenuSettingCtl", "InvldLC"}, nullptr,
     {1282}, "tavi::TInvalidLCForm", nullptr},
    {"ProgramComment", {"--axes", "1", "--press"}, nullptr, {}, "MenuEdtCmnt", {}, "tavi::TEditPrgTreeViewForm",
     "btnCancel"},
    {"ProgramCopy", {"--axes", "1", "--press"}, nullptr, {}, "MenuCopyPrgrm", {}, "tavi::TEditPrgTreeViewForm",
     "btnCancel"},
    {"ProgramDeletion", {"--axes", "1", "--press"}, nullptr, {}, "MenuDelPrgrm", {}, "tavi::TEditPrgTreeViewForm",
     "btnCancel"},
    // Message boxes with a short text: the box that says the shipping-area
    // write was not confirmed (its caption the program's title), a question
    // and a warning a new user meets; each declined.
    {"ShipAreaAbortBox", {"--axes", "1"}, kShipAreaOffered, {"MenuSetting", "MenuSettingCtl", "ParaSaveShipArea"},
     nullptr, {}, nullptr, nullptr, kMsgShipAreaAbort, {ShipAreaOkThenCancel(), CancelTo(kMsgShipAreaAsk)}},
    {"DisconnectQuestionBox", {"--axes", "1"}, nullptr, {"MenuSetting", "Discnct"}, nullptr, {}, nullptr, nullptr,
     kMsgAskDisconnect},
    {"NewTableWarningBox", {"--axes", "1"}, nullptr, {"MenuFile", "FileNew1"}, nullptr, {}, nullptr, nullptr,
     kMsgFileNotForThis, {SecondFamilyFormat()}},
};

class CaptionOnTheDesktop : public OnTheDesktop<::testing::TestWithParam<CaptionCase>> {
 protected:
  // The first program of the press axis in the tree, once the programs
  // have been read (the gauge has gone): the axis node and its programs
  // node opened with the keys, the program chosen with Down, and the
  // tree's menu brought up on it with the right button.
  void TreeMenuOnFirstProgram() {
    ASSERT_TRUE(WaitFor([&] { return !w->IsGaugeVisible(); }, 60000)) << "the programs are still being read";
    auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QTreeWidgetItem* axis = tree->topLevelItem(0)->child(0);
    QTreeWidgetItem* programs = nullptr;
    for (int i = 0; axis && i < axis->childCount() && !programs; ++i)
      if (axis->child(i)->childCount() > 0) programs = axis->child(i);
    ASSERT_NE(programs, nullptr) << "the press axis shows no programs";
    auto clickAt = [&](QTreeWidgetItem* item, Qt::MouseButton button) {
      const QPoint at = tree->viewport()->mapTo(w.get(), tree->visualItemRect(item).center());
      QTest::mouseClick(w->windowHandle(), button, {}, at);
    };
    clickAt(axis, Qt::LeftButton);
    ASSERT_EQ(tree->currentItem(), axis);
    for (QTreeWidgetItem* node : {axis, programs}) {
      if (!node->isExpanded()) QTest::keyClick(tree, Qt::Key_Right);
      ASSERT_TRUE(node->isExpanded());
      while (tree->currentItem() != node->child(0)) {
        QTreeWidgetItem* was = tree->currentItem();
        QTest::keyClick(tree, Qt::Key_Down);
        ASSERT_NE(tree->currentItem(), was) << "Down did not reach " << node->child(0)->text(0).toStdString();
      }
    }
    clickAt(tree->currentItem(), Qt::RightButton);
    ASSERT_TRUE(WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000))
        << "the tree's menu did not come up";
  }
};

// The dialog's title bar shows its whole caption: the caption in openbox's
// title font no wider than the label openbox leaves it between the icon and
// the buttons.
TEST_P(CaptionOnTheDesktop, TheTitleBarShowsTheWholeCaption) {
  const CaptionCase& c = GetParam();
  QStringList args;
  for (const char* a : c.simArgs) args << QString::fromLatin1(a);
  Start(args, 1, {}, c.settings ? QString::fromLatin1(c.settings) : QString());
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get(), [this] { return StartQuestionsAnswered(); }))
      << ::testing::PrintToString(user.met);
  bool seen = false;
  QString caption;
  SWmTitle title;
  for (int m : c.yesTo) user.Will(YesTo(m));
  for (const User::Answer& a : c.leadingTo) user.Will(a);
  user.Will([&](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    if (c.box >= 0 ? !box || !box->text().startsWith(MsgText(c.box)) : ClassOf(d) != c.cls) return false;
    seen = true;
    caption = d->windowTitle();
    title = WmTitleOf(d);
    ShotOfScreen(QStringLiteral("caption-%1").arg(QLatin1String(c.name)));
    // A box: declined as every other (No, else OK).
    return !box && (!c.closeButton || Click(d, c.closeButton));
  });
  if (c.treeCommand) {
    TreeMenuOnFirstProgram();
    if (HasFatalFailure()) return;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* a = w->Act(QString::fromLatin1(c.treeCommand));
    ASSERT_TRUE(menu && a && menu->actions().contains(a) && a->isVisible() && a->isEnabled()) << c.treeCommand;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
  } else {
    ChooseMenu(c.menu);
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(WaitFor([&] { return seen; }, 30000)) << ::testing::PrintToString(user.met);
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
  user.StepDone();
  ASSERT_EQ(title.fault, QString());
  EXPECT_LE(title.TextWidth(caption), title.TextRoom())
      << caption.toStdString() << ": the label is " << title.labelWidth << " pixels wide; "
      << title.font.toString().toStdString() << " from " << title.rcFile.toStdString() << " at " << title.dpi
      << " dots an inch";
}

INSTANTIATE_TEST_SUITE_P(Desktop, CaptionOnTheDesktop, ::testing::ValuesIn(kCaptionCases),
                         [](const ::testing::TestParamInfo<CaptionCase>& i) { return std::string(i.param.name); });

// ---- The frequency tool's print dialog and the position editor's tuning panel ----------------------

// Two register controllers the tuning tools serve, with an actuator setting.
const QStringList kTunedAxes = {QStringLiteral("--axes"), QStringLiteral("2"), QStringLiteral("--type"),
                                QStringLiteral("AA02"), QStringLiteral("--actuator"), QStringLiteral("0,2,300")};

class WholeAsTheyOpen : public OnTheDesktop<::testing::Test> {
 protected:
  // The position editor of the first axis from the tool bar: its tuning
  // panel above the grid in sight without scrolling sideways, every control
  // of it whole, the mode button's lamp and longer line side by side within
  // it. Screenshot <shots>.
  void TuningPanelWhole(const QString& shots) {
    user.Will(ChooseAxis(0));
    ClickTool("tbPnt");
    if (HasFatalFailure()) return;
    user.StepDone();
    auto active = [this](const char* cls) {
      QMdiSubWindow* sub = w->MdiArea()->activeSubWindow();
      return sub && sub->widget() && ClassOf(sub->widget()) == cls;
    };
    ASSERT_TRUE(QuietInFront(w.get(), [&] { return active("tavi::TEditPntForm"); }))
        << ::testing::PrintToString(user.met);
    QMdiSubWindow* sub = w->MdiArea()->activeSubWindow();
    ASSERT_TRUE(sub && sub->widget() && ClassOf(sub->widget()) == "tavi::TEditPntForm")
        << "the position editor did not open: " << ::testing::PrintToString(user.met);
    QWidget* f = sub->widget();
    auto* panel = f->findChild<QWidget*>(QStringLiteral("pnlSmplTune"));
    auto* row = f->findChild<QScrollArea*>(QStringLiteral("scrollRow"));
    auto* mode = f->findChild<QToolButton*>(QStringLiteral("bitbtnCTOptimz"));
    ASSERT_TRUE(panel && row && mode && panel->isVisible()) << "no tuning panel";
    ShotOfScreen(shots);
    EXPECT_TRUE(w->MdiArea()->viewport()->rect().contains(sub->geometry()));
    EXPECT_FALSE(row->horizontalScrollBar()->isVisible())
        << "the panel asks " << panel->sizeHint().width() << " px, the editor shows " << row->width();
    EXPECT_EQ(ControlsCut(panel), std::vector<std::string>{});
    const QFontMetrics fm(mode->font());
    int longer = 0;
    for (const QString& line : mode->text().split(u'\n')) longer = std::max(longer, fm.horizontalAdvance(line));
    EXPECT_LE(mode->iconSize().width() + 4 + longer + 2 * mode->style()->pixelMetric(QStyle::PM_ButtonMargin),
              mode->width());
  }
};

// The print dialog from the frequency tool's tool bar, the tool working on
// the controller: every control in sight (the dialog names none), and its
// frame wholly on the screen.
TEST_F(WholeAsTheyOpen, FrequencyToolPrintSettings) {
  Start(kTunedAxes, 2);
  if (HasFatalFailure()) return;
  user.Will(FranaFromController());
  ChooseMenu({"MenuPara", "MenuParaTool", "ParaFrana"});
  if (HasFatalFailure()) return;
  user.StepDone();
  auto toolActive = [this] {
    QMdiSubWindow* sub = w->MdiArea()->activeSubWindow();
    return sub && qobject_cast<TFranaMainForm*>(sub->widget());
  };
  ASSERT_TRUE(QuietInFront(w.get(), toolActive)) << ::testing::PrintToString(user.met);
  QMdiSubWindow* sub = w->MdiArea()->activeSubWindow();
  auto* tool = sub ? qobject_cast<TFranaMainForm*>(sub->widget()) : nullptr;
  ASSERT_NE(tool, nullptr) << "the frequency tool did not open: " << ::testing::PrintToString(user.met);
  bool seen = false;
  QRect frame;
  std::vector<std::string> cut;
  user.Will([&](QDialog* d) {
    auto* p = qobject_cast<TFranaPrintForm*>(d);
    if (!p) return false;
    seen = true;
    frame = p->frameGeometry();
    cut = ControlsCut(p, true);
    ShotOfScreen(QStringLiteral("frana-print-settings"));
    QTest::mouseClick(p->btnClose, Qt::LeftButton);
    return true;
  });
  QTest::mouseClick(tool->tbtnPrint, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 20000))
      << ::testing::PrintToString(user.met);
  user.StepDone();
  EXPECT_EQ(cut, std::vector<std::string>{});
  EXPECT_TRUE(w->screen()->availableGeometry().contains(frame))
      << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

TEST_F(WholeAsTheyOpen, TuningPanelFitsThePositionEditor) {
  Start(kTunedAxes, 2);
  if (HasFatalFailure()) return;
  TuningPanelWhole(QStringLiteral("ct14-tuning-panel"));
}

TEST_F(WholeAsTheyOpen, TuningPanelFitsThePositionEditorInTheSmallestFont) {
  Start(kTunedAxes, 2);
  if (HasFatalFailure()) return;
  ChooseMenu({"MenuWindow", "MenuWindowFont", "SetFontSmallest"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return w->font().pointSize() == 8; }, 5000)) << w->font().pointSize();
  TuningPanelWhole(QStringLiteral("ct14-tuning-panel-8pt"));
}

}  // namespace
}  // namespace tavi::test
