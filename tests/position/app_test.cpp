// The position editor from the main window: a new table after choosing its
// format, a position file opened by its extension, the editor of an axis
// in the registry of axis windows, closing an axis's position windows, and
// the clearing dialog of the InitPos action.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMdiArea>
#include <QApplication>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <string_view>

#include "app/ActionRules.h"
#include "app/AppHooks.h"
#include "app/AxisWindows.h"
#include "app/FileActions.h"
#include "app/MainForm.h"
#include "app/WindowOpeners.h"
#include "common/MsgText.h"
#include "data/CntlrModel.h"
#include "data/AxisData.h"
#include "position/dova/ui/EditPntDovaForm.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/PntDialogs.h"
#include "tests/app/AppTestUtil.h"
#include "tests/support/InSight.h"
#include "tests/position/PntTestUtil.h"

namespace tavi {
namespace {

std::unique_ptr<TMainForm> NewMain(const test::TempHome& home) {
  MainFormOptions opt;
  opt.programFolder = home.programFolder;
  return std::make_unique<TMainForm>(opt);
}

TEditPntForm* ActiveEditor(TMainForm& w) {
  QMdiSubWindow* sub = w.MdiArea()->activeSubWindow();
  if (!sub && !w.MdiArea()->subWindowList().isEmpty()) sub = w.MdiArea()->subWindowList().last();
  return sub ? qobject_cast<TEditPntForm*>(sub->widget()) : nullptr;
}

class PntApp : public ::testing::Test {
 protected:
  void TearDown() override { SetPntDlgRunner(nullptr); }
};

TEST_F(PntApp, NewTableOfTheChosenFormat) {
  test::TempHome home;
  auto w = NewMain(home);
  SetPntDlgRunner([](QDialog& d) {
    auto& dlg = static_cast<TSlctPosFrmtForm&>(d);
    const auto it = std::find(dlg.RowFrmt.begin(), dlg.RowFrmt.end(), 8);
    dlg.ComboBox1->setCurrentIndex(int(it - dlg.RowFrmt.begin()));
    dlg.Button1Click();
    return dlg.result();
  });
  w->Act(QStringLiteral("FileNew1"))->trigger();
  TEditPntForm* f = ActiveEditor(*w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), NewFileCaption(0));
  EXPECT_EQ(f->Table().ModelIdxFile, 8);
  EXPECT_EQ(f->Table().ColSet, 1);
  EXPECT_EQ(f->Table().QntPnt, 768);
  EXPECT_EQ(f->property(kPropChildKind).toInt(), int(ChildKind::EditPnt));
  EXPECT_EQ(EnvSetting.FrmtPos, 8u << 16 | 1u);

  // Cancel opens nothing.
  SetPntDlgRunner([](QDialog&) { return int(QDialog::Rejected); });
  w->Act(QStringLiteral("FileNew1"))->trigger();
  EXPECT_EQ(w->MdiArea()->subWindowList().size(), 1);
  w->MdiArea()->closeAllSubWindows();
}

// File > New as a user gives it, the format chosen in its dialog and OK
// clicked: the editor of the new table opens inside the work area, its
// title bar and its status bar (the transfer's progress) in sight, with
// the main window as the program opens it and at other sizes.
TEST_F(PntApp, ANewTableOpensInsideTheWorkArea) {
  test::TempHome home;
  // Settings of an earlier run, so that no first-start dialog comes up.
  home.WriteSettings(test::SettingsText({{"Baud:", "115200"}, {"Axis:", "15"}, {"Prt :", "00000001"}}));
  auto w = NewMain(home);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  const QSize sizes[] = {w->size(), {1400, 1000}, {1280, 760}, {900, 600}};
  for (const QSize& size : sizes) {
    for (const char16_t* name : {u"CT14", u"CT03"}) {
      SCOPED_TRACE(QStringLiteral("%1 in %2x%3").arg(QString::fromUtf16(name)).arg(size.width()).arg(size.height()).toStdString());
      w->resize(size);
      QApplication::processEvents();
      test::OnNextModal([name](QDialog* d) {
        auto* dlg = qobject_cast<TSlctPosFrmtForm*>(d);
        if (!dlg) return d->reject();
        for (size_t i = 0; i < dlg->RowFrmt.size(); ++i)
          if (const SCntlrModel* m = CntlrModelRow(dlg->RowFrmt[i]); m && QString::fromUtf16(m->Name) == QString::fromUtf16(name))
            dlg->ComboBox1->setCurrentIndex(int(i));
        dlg->Button1->click();
      });
      w->Act(QStringLiteral("FileNew1"))->trigger();
      QApplication::processEvents();
      TEditPntForm* f = ActiveEditor(*w);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(QString::fromUtf16(CntlrModelRow(f->Table().ModelIdxFile)->Name), QString::fromUtf16(name));
      QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
      ASSERT_NE(sub, nullptr);
      const QRect area = w->MdiArea()->viewport()->rect();
      EXPECT_TRUE(area.contains(sub->geometry())) << "area " << area.width() << "x" << area.height() << ", window at "
                                                  << sub->x() << "," << sub->y() << " " << sub->width() << "x"
                                                  << sub->height();
      auto* bottom = f->findChild<QWidget*>(QStringLiteral("pBottom"));
      ASSERT_NE(bottom, nullptr);
      EXPECT_TRUE(bottom->isVisible());
      const QRect shown(bottom->mapTo(w->MdiArea()->viewport(), QPoint(0, 0)), bottom->size());
      EXPECT_TRUE(area.contains(shown)) << "status bar at y " << shown.y() << " in an area of height " << area.height();
      // The picture of docs/screenshots/position-app.sh: the main window as
      // the program opens it with the new table.
      const QString shots = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
      if (!shots.isEmpty() && size == sizes[0] && name == std::u16string_view(u"CT14"))
        w->grab().save(QDir(shots).filePath(QStringLiteral("position-new-file.png")));
    }
    w->MdiArea()->closeAllSubWindows();
    QApplication::processEvents();
  }
}

TEST_F(PntApp, PositionFilesOpenByTheirExtension) {
  test::TempHome home;
  auto w = NewMain(home);
  ASSERT_EQ(OpenFileAuto(w->FileHost(), test::PntFixture("example_ext.ptx06")), 0);
  TEditPntForm* f = ActiveEditor(*w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), test::PntFixture("example_ext.ptx06"));
  EXPECT_EQ(f->Table().Cell(kColPos, 0), QStringLiteral("12.345"));

  // A file that does not read: its error and no window.
  QTemporaryDir dir;
  const QString bad = dir.filePath(QStringLiteral("bad.ptx06"));
  ASSERT_TRUE(test::WriteAll(bad, QByteArray("0,x\r\n")));
  EXPECT_EQ(OpenFileAuto(w->FileHost(), bad), 269);
  EXPECT_TRUE(home.boxes.Shown(QStringLiteral("10D")));
  EXPECT_EQ(w->MdiArea()->subWindowList().size(), 1);
  w->MdiArea()->closeAllSubWindows();
}

TEditPntDovaForm* ActiveDova(TMainForm& w) {
  QMdiSubWindow* sub = w.MdiArea()->activeSubWindow();
  if (!sub && !w.MdiArea()->subWindowList().isEmpty()) sub = w.MdiArea()->subWindowList().last();
  return sub ? qobject_cast<TEditPntDovaForm*>(sub->widget()) : nullptr;
}

// A new table of a small controller: the format, then the operation
// pattern from the pattern choice (here a stand-in for its dialog).
TEST_F(PntApp, NewSmallControllerTableOfTheChosenPattern) {
  test::TempHome home;
  auto w = NewMain(home);
  SetPntDlgRunner([](QDialog& d) {
    auto& dlg = static_cast<TSlctPosFrmtForm&>(d);
    const auto it = std::find(dlg.RowFrmt.begin(), dlg.RowFrmt.end(), 20);
    dlg.ComboBox1->setCurrentIndex(int(it - dlg.RowFrmt.begin()));
    dlg.Button1Click();
    return dlg.result();
  });
  int askedRow = -1;
  Openers().Register(WinKind::PIOSlct, [&askedRow](const WinOpenArgs& a) {
    askedRow = a.model;
    WinOpenResult r;
    r.rc = 0;
    r.value = 3;
    return r;
  });
  w->Act(QStringLiteral("FileNew1"))->trigger();
  Openers().Register(WinKind::PIOSlct, nullptr);
  EXPECT_EQ(askedRow, 20);
  TEditPntDovaForm* f = ActiveDova(*w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), NewFileCaption(0));
  EXPECT_EQ(f->Table().PioPattern, 3);
  EXPECT_EQ(f->Table().QntPnt, 3);
  EXPECT_EQ(f->Table().Cell(kDvName, 2), MsgText(891));
  EXPECT_FALSE(f->IsViewFull());
  EXPECT_EQ(f->property(kPropChildKind).toInt(), int(ChildKind::EditPntDova));
  w->MdiArea()->closeAllSubWindows();
}

TEST_F(PntApp, SmallControllerFilesOpenInTheirEditor) {
  test::TempHome home;
  auto w = NewMain(home);
  ASSERT_EQ(OpenFileAuto(w->FileHost(), test::PntFixture("dova_pattern6.ptx18")), 0);
  TEditPntDovaForm* f = ActiveDova(*w);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Table().PioPattern, 6);
  EXPECT_EQ(f->Table().QntPnt, 256);
  EXPECT_EQ(f->Table().Cell(kDvPos, 1), QStringLiteral("15.00"));
  EXPECT_EQ(f->Table().Cell(kDvName, 1), QStringLiteral("1"));
  w->MdiArea()->closeAllSubWindows();
}

// The second family's screen opened from a file: the commands of a
// connected axis (refresh, axis stop, test-run window) are not offered.
TEST_F(PntApp, SecondFamilyFileOffersNoAxisCommands) {
  test::TempHome home;
  auto w = NewMain(home);
  w->show();
  ASSERT_EQ(OpenFileAuto(w->FileHost(), test::PntFixture("qv_push.ptx52")), 0);
  ASSERT_FALSE(w->MdiArea()->subWindowList().isEmpty());
  QWidget* f = w->MdiArea()->subWindowList().last()->widget();
  ASSERT_TRUE(f->inherits("tavi::TEditPntQVForm"));
  QApplication::processEvents();
  for (const char* name : {"bitbtnStop", "tbtnRfrsh", "btnTestMove"}) {
    auto* b = f->findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->isVisibleTo(f)) << name;
    EXPECT_FALSE(b->isEnabled()) << name;
  }
  EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("tbtnSaveCtl"))->isVisibleTo(f));
  w->MdiArea()->closeAllSubWindows();
}

// The second family's screen opens inside the work area, its status bar in
// sight; what does not fit between the tool bar and the status bar scrolls.
TEST_F(PntApp, SecondFamilyScreenFitsTheWorkArea) {
  test::TempHome home;
  home.WriteSettings(test::SettingsText());
  auto w = NewMain(home);
  w->resize(1280, 800);  // the smallest screen the program is made for
  w->show();
  QApplication::processEvents();
  ASSERT_EQ(OpenFileAuto(w->FileHost(), test::PntFixture("qv_push.ptx52")), 0);
  QMdiSubWindow* frame = w->MdiArea()->subWindowList().last();
  QApplication::processEvents();
  EXPECT_TRUE(w->MdiArea()->viewport()->rect().contains(frame->geometry()))
      << frame->height() << " in " << w->MdiArea()->viewport()->height();
  for (const char* name : {"StatusPanel0", "tbtnSaveCtl"}) {
    auto* part = frame->widget()->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(part, nullptr) << name;
    EXPECT_TRUE(test::WhollyInSight(part)) << name;
  }
  w->MdiArea()->closeAllSubWindows();
}

TEST_F(PntApp, TheEditorOfAnAxisIsRegisteredAndClosesWithTheAxisWindows) {
  test::TempHome home;
  auto w = NewMain(home);
  WinOpenArgs a;
  a.kind = WinKind::EditPnt;
  a.axis = 0;
  a.online = 1;
  const WinOpenResult r = Openers().Open(a);
  ASSERT_FALSE(r.noFactory);
  auto* f = qobject_cast<TEditPntForm*>(r.window.data());
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Table().IsOnline);
  EXPECT_EQ(f->Table().AxisEdit, 0);
  EXPECT_TRUE(AxisWins().IsOpen(AxisWinKind::EditPnt, 0));
  EXPECT_EQ(f->property(kPropCanSaveCtl).toBool(), f->CanSaveCtl());
  // Nothing runs on the axis (it is not connected) and nothing is changed:
  // the editor closes with the axis's windows.
  EXPECT_EQ(f->StepXfer(), 0);
  CloseFormAxisEnv env;
  env.isPcMotionActive = Hooks().isPcMotionActive;
  EXPECT_EQ(CloseFormAxisPnt(0, AxisWins(), env), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(AxisWins().IsOpen(AxisWinKind::EditPnt, 0));
}

TEST_F(PntApp, PositionWindowsOfAnAxisCloseUnlessOneHoldsChanges) {
  AxisWindows wins;
  bool closed = false;
  int shown = 0;
  AxisWinOps keeps{[] { return false; }, [] {}, [&] { ++shown; }};
  AxisWinOps goes{[&] { return closed = true; }, [] {}, [] {}};
  std::vector<std::tuple<int, int, int>> boxes;
  CloseFormAxisEnv env;
  env.msgBoxAxisPnt = [&](int n, int m, int axis, int, unsigned) {
    boxes.emplace_back(n, m, axis);
    return kIdOk;
  };
  wins.Add(AxisWinKind::EditPnt, 3, 0, goes);
  EXPECT_EQ(CloseFormAxisPnt(3, wins, env), 0);
  EXPECT_TRUE(closed);
  wins.Add(AxisWinKind::EditPntQV, 3, 0, keeps);
  wins.Add(AxisWinKind::MonitAxis, 3, 0, goes);
  EXPECT_EQ(CloseFormAxisPnt(3, wins, env), -1);
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], std::make_tuple(412, 413, 3));
  env.isPcMotionActive = [](int) { return true; };
  EXPECT_EQ(CloseFormAxisPnt(3, wins, env), -1);
  EXPECT_EQ(std::get<0>(boxes.back()), 216);
}

TEST_F(PntApp, InitPosOpensTheClearingDialog) {
  test::TempHome home;
  auto w = NewMain(home);
  for (int a = 0; a < 16; ++a) SetAxisCnct(a, 0);
  SetAxisCnct(2, 1);
  QStringList listed;
  SetPntDlgRunner([&](QDialog& d) {
    auto& dlg = static_cast<TInitPosForm&>(d);
    for (int i = 0; i < dlg.cmbNoAxis->count(); ++i) listed << dlg.cmbNoAxis->itemText(i);
    return int(QDialog::Rejected);
  });
  w->Act(QStringLiteral("InitPos"))->trigger();
  EXPECT_EQ(listed, QStringList{QStringLiteral("2")});
  SetAxisCnct(2, 0);
}

}  // namespace
}  // namespace tavi
