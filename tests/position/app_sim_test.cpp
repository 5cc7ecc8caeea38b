// The position windows of connected controllers as a user opens them: a
// double click on the axis tree's position node of the main window, the
// position password typed into its dialog, the windows' own buttons
// clicked, against simulated controllers. With TAVI_SHOTS_DIR set the main
// window is saved as it shows them (docs/screenshots/position-app.sh).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScrollBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include "app/AxisTree.h"
#include "app/AxisWindows.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "common/PasswordDlg.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/files/DataFileHdr.h"
#include "data/files/PntFile.h"
#include "position/dova/ui/EditPntDovaForm.h"
#include "position/qv/ui/EditPntQVForm.h"
#include "position/qv/ui/QvPictures.h"
#include "position/PntCols.h"
#include "position/ui/EditGrid.h"
#include "position/ui/EditPntForm.h"
#include "position/ui/PntDialogs.h"
#include "sim/SimBus.h"
#include "sim/SimStation.h"
#include "tests/app/ModalUser.h"
#include "tests/app/TreeClick.h"
#include "tests/monitor/MonitRig.h"
#include "tests/support/SimPositions.h"

namespace tavi {
namespace {

using test::WaitFor;

constexpr uint16_t kTypeQv = 0xEC00;     // second family
constexpr uint16_t kTypeSmall = 0xAE28;  // small controller

class PntAppSim : public ::testing::Test, public test::MonitSession {
 protected:
  void SetUp() override {
    // The position password, typed into its dialog and confirmed.
    QObject::connect(&pass, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<TPasswordForm*>(QApplication::activeModalWidget())) {
        d->Edit->setText(EnvSetting.PosPass);
        d->bbOk->click();
      }
    });
    pass.start(10);
  }
  void TearDown() override {
    pass.stop();
    if (w) {
      home.boxes.answer = kIdNo;
      w->MdiArea()->closeAllSubWindows();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Close();
  }

  // One controller of the type at station 1, connected in a teach mode.
  sim::CSimAxis& Connect(test::SimLine& line, uint16_t type, int positions,
                         const std::function<void(sim::CSimAxis&)>& cfg = {}) {
    sim::SAxisConfig c;
    c.Station = 1;
    c.TypeCode = type;
    c.Positions = positions;
    sim::CSimAxis& a = line.Bus().AddAxis(c);
    if (cfg) cfg(a);
    line.Start();
    Open(QStringLiteral("00000001"));
    w->resize(1400, 1000);  // as the user has it
    connected = WaitConnected(1);
    if (connected) connected = WaitTeachAndIdle(0);
    return a;
  }
  // A double click on the axis's position node, as the user gives it.
  void OpenPositions() {
    QTreeWidgetItem* item = w->AxisTree()->FindChildNodeAxis(0, kTagPnt);
    ASSERT_NE(item, nullptr);
    test::DoubleClickTreeItem(w->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), item);
  }
  // The controller at station 1 refuses the next maker command (0x45)
  // with the code.
  static void RefuseNextCommand(test::SimLine& line, int code) {
    sim::SFault refuse;
    refuse.Kind = sim::FaultKind::Refuse;
    refuse.Station = 1;
    refuse.Fc = 0x45;
    refuse.Code = code;
    line.Bus().AddFault(refuse);
  }
  // The gesture that grants the initialisation actions: Ctrl and a right
  // click on the tool bar's free end, the access code typed into its dialog.
  void GrantInitActions() {
    pass.stop();
    QTimer code;
    QObject::connect(&code, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<TPasswordForm*>(QApplication::activeModalWidget())) {
        QTest::keyClicks(d->Edit, QString::asprintf("%04d", AccessCodeValue(kCodeInitModbus)));
        d->bbOk->click();
      }
    });
    code.start(10);
    QToolBar* bar = w->findChild<QToolBar*>(QStringLiteral("ToolBar2"));
    ASSERT_NE(bar, nullptr);
    const QPoint free(bar->width() - 3, bar->height() / 2);
    ASSERT_EQ(bar->childAt(free), nullptr);
    QTest::mouseClick(bar, Qt::RightButton, Qt::ControlModifier, free);
    code.stop();
    pass.start(10);
  }
  template <class Form>
  Form* Child() const {
    for (QMdiSubWindow* sub : w->MdiArea()->subWindowList())
      if (auto* f = qobject_cast<Form*>(sub->widget())) return f;
    return nullptr;
  }
  void Shot(const QString& name) const {
    const QString dir = QString::fromLocal8Bit(qgetenv("TAVI_SHOTS_DIR"));
    if (dir.isEmpty()) return;
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }
  QToolButton* Button(QWidget* form, const char* name) const {
    return form->findChild<QToolButton*>(QLatin1String(name));
  }

  // The standard editor of a connected controller of type 0xAE4A, opened
  // and read; its grid, or null.
  CEditGrid* OpenReadEditor(test::SimLine& line, const std::function<void(sim::CSimAxis&)>& cfg = {}) {
    Connect(line, 0xAE4A, 64, cfg);
    if (!connected) return nullptr;
    OpenPositions();
    TEditPntForm* f = nullptr;
    if (!WaitFor([&] { return (f = Child<TEditPntForm>()) != nullptr && f->StepXfer() == 0; }, 10000)) return nullptr;
    auto* grid = f->findChild<CEditGrid*>(QStringLiteral("PosGrid"));
    if (!grid || !WaitFor([&] { return grid->isEnabled(); }, 10000)) return nullptr;
    QApplication::processEvents();
    return grid;
  }

  QTimer pass;
};

// The "ｽﾃｰﾀｽ" button of a connected axis's editor opens the axis's status
// monitor.
TEST_F(PntAppSim, TheEditorsStatusButtonOpensTheStatusMonitor) {
  test::SimLine line;
  Connect(line, 0xAE4A, 64);
  ASSERT_TRUE(connected);
  OpenPositions();
  TEditPntForm* f = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (f = Child<TEditPntForm>()) != nullptr && f->StepXfer() == 0; }, 10000));
  // The tool bar's button, or that of the pulse-train layout.
  QToolButton* status = Button(f, "tbMonitor");
  ASSERT_NE(status, nullptr);
  if (!status->isVisible()) status = Button(f, "tbMonitor2");
  ASSERT_TRUE(WaitFor([&] { return status->isEnabled(); }, 10000));
  EXPECT_FALSE(AxisWins().IsOpen(AxisWinKind::MonitAxis, 0));
  status->click();
  EXPECT_TRUE(WaitFor([] { return AxisWins().IsOpen(AxisWinKind::MonitAxis, 0); }, 5000));
  // The program row tells what it takes.
  auto* prog = f->findChild<QWidget*>(QStringLiteral("ProgGrid"));
  ASSERT_NE(prog, nullptr);
  EXPECT_EQ(prog->toolTip(), QString::asprintf(MsgText(997).toUtf8().constData(), 0, 63, 5));
}

// After its read the editor stands at No. 0 with the first row shown.
TEST_F(PntAppSim, AfterTheReadTheEditorStandsAtNoZero) {
  test::SimLine line;
  CEditGrid* grid = OpenReadEditor(line);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Row(), 0);
  EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
  EXPECT_EQ(grid->rowAt(0), 0);
}

// A deceleration above the controller's recommended one (RACC, in the
// column's 0.01 G) is asked about in a warning box before it is taken:
// Cancel (the default) keeps the old value, OK takes it; one at it is
// taken without a word.
TEST_F(PntAppSim, ADecelerationAboveTheRecommendedIsAskedAbout) {
  test::SimLine line;
  CEditGrid* grid = OpenReadEditor(line, [](sim::CSimAxis& a) { a.SetItemLong(6, 24, 0, 10); });  // RACC 0.10 G
  ASSERT_NE(grid, nullptr);
  auto cell = [&] { return grid->model()->index(12, kColDcl).data().toString().trimmed(); };
  // The real box, answered through its buttons.
  SetMsgBoxHook(nullptr);
  struct Restore {
    test::TempHome& home;
    ~Restore() {
      SetMsgBoxHook([h = &home](const MsgBoxRequest& r) {
        h->boxes.boxes.push_back(r);
        return h->boxes.answer;
      });
    }
  } restore{home};
  const QString before = cell();
  for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
    QString asked, title;
    bool cancelIsDefault = false;
    test::OnNextModal([&](QDialog* d) {
      auto* box = qobject_cast<QMessageBox*>(d);
      if (!box) return d->reject();
      asked = box->text();
      title = box->windowTitle();
      cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
      box->button(answer)->click();
    });
    grid->setFocus();
    grid->SelectCell(kColDcl, 12);
    QTest::keyClicks(grid, QStringLiteral("0.2"));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(asked, MsgText(1956));
    EXPECT_EQ(title, MsgText(115)) << title.toStdString();  // "警告"
    EXPECT_TRUE(cancelIsDefault);
    EXPECT_EQ(cell(), answer == QMessageBox::Ok ? QStringLiteral("0.20") : before) << cell().toStdString();
  }
  // At the recommended value: no box.
  bool boxed = false;
  test::OnNextModal([&](QDialog* d) {
    boxed = true;
    d->reject();
  }, 1000);
  grid->SelectCell(kColDcl, 13);
  QTest::keyClicks(grid, QStringLiteral("0.1"));
  QTest::keyClick(grid, Qt::Key_Return);
  WaitFor([] { return false; }, 1200);  // the watch for a box has ended
  EXPECT_FALSE(boxed);
  EXPECT_EQ(grid->model()->index(13, kColDcl).data().toString().trimmed(), QStringLiteral("0.10"));
}

// The small controller's editor shares the button.
TEST_F(PntAppSim, TheSmallControllersStatusButtonOpensTheStatusMonitor) {
  test::SimLine line;
  Connect(line, kTypeSmall, 16);
  ASSERT_TRUE(connected);
  OpenPositions();
  TEditPntDovaForm* f = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (f = Child<TEditPntDovaForm>()) != nullptr && f->Steps().StepXfer() == 0; }, 15000));
  // The tool bar's button, or that of the pulse-train layout.
  QToolButton* status = Button(f, "tbMonitor");
  ASSERT_NE(status, nullptr);
  if (!status->isVisible()) status = Button(f, "tbMonitor2");
  ASSERT_TRUE(WaitFor([&] { return status->isEnabled(); }, 10000));
  status->click();
  EXPECT_TRUE(WaitFor([] { return AxisWins().IsOpen(AxisWinKind::MonitAxis, 0); }, 10000));
}

// The second family's screen: the actuator picture
// with the fields over their ends and the buttons in the same order; the
// unit beside each field, not over it; the history's titles whole; after
// a transfer the buttons follow; a home return with the servo off runs.
TEST_F(PntAppSim, TheSecondFamilyScreenAsTheUserMeetsIt) {
  test::SimLine line;
  sim::CSimAxis& ctl = Connect(line, kTypeQv, 2);
  ASSERT_TRUE(connected);
  ctl.Place(1000, true, true);  // homed: both buttons shown
  OpenPositions();
  TEditPntQVForm* f = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    return (f = Child<TEditPntQVForm>()) != nullptr && f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0;
  }, 15000));
  QApplication::processEvents();
  Shot(QStringLiteral("position-two-end-screen"));

  // The picture: the fields stand over their ends, the left end's button
  // comes first.
  CQvPositionPanel* pic = f->PositionPanel();
  const SQvPicture& p = pic->Picture();
  EXPECT_EQ(p.Mirrored, ((ctl.ItemLong(6, 32) >> 8) & 1) == (ctl.ItemLong(8, 15) & 1));
  EXPECT_EQ(pic->FieldCentre(kQvPosBackward) > pic->FieldCentre(kQvPosForward), p.Mirrored);
  QToolButton* back = f->MoveButton(false);
  QToolButton* fwd = f->MoveButton(true);
  ASSERT_TRUE(fwd->isVisible());
  EXPECT_EQ(back->x() > fwd->x(), p.Mirrored);
  for (int field : {kQvPosBackward, kQvPosForward}) {
    QLineEdit* e = f->Field(kQvTagPos, field);
    int units = 0;
    for (QLabel* l : e->parentWidget()->findChildren<QLabel*>())
      if (l->text() == MsgText(539) && l->isVisible()) {
        ++units;
        EXPECT_FALSE(l->geometry().intersects(e->geometry())) << "the unit stands over field " << field;
      }
    EXPECT_EQ(units, 1);
  }
  QTableWidget* h = f->History();
  for (int c = 2; c < h->columnCount(); ++c) {
    int widest = 0;
    for (const QString& line : h->item(0, c)->text().split(u'\n'))
      widest = std::max(widest, h->fontMetrics().horizontalAdvance(line));
    EXPECT_GT(h->columnWidth(c), widest) << "title of column " << c << " cut";
    EXPECT_GE(h->rowHeight(0), 2 * h->fontMetrics().height());
  }
  EXPECT_GE(h->viewport()->width(), h->horizontalHeader()->length());

  // A transfer of a changed speed: then the file save and the test run are
  // offered, the transfer no longer.
  QToolButton* toCtl = Button(f, "tbtnSaveCtl");
  QToolButton* save = Button(f, "tbtnSaveFile");
  QToolButton* testRun = Button(f, "btnTestMove");
  QLineEdit* vel = f->Field(kQvTagVel, 1);
  vel->setFocus();
  QTest::keyClicks(vel, QStringLiteral("40"));
  QTest::keyClick(vel, Qt::Key_Return);
  ASSERT_TRUE(toCtl->isEnabled());
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(testRun->isEnabled());
  home.boxes.answer = kIdYes;
  QTest::mouseClick(toCtl, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0; }, 15000));
  EXPECT_EQ(int32_t(ctl.ItemLong(12, 2, 1)), int32_t(f->Screen().Scr[kQvPhys][1].Vel));
  EXPECT_FALSE(toCtl->isEnabled());
  EXPECT_TRUE(save->isEnabled());
  EXPECT_TRUE(testRun->isEnabled());

  // Home return with the servo off: the controller switches it on itself.
  home.boxes.boxes.clear();
  ctl.Place(5000, false, false);
  ctl.SetHomeMs(300);
  ASSERT_TRUE(WaitFor([&] { return back->text() == MsgText(1669); }, 5000));
  QTest::mousePress(back, Qt::LeftButton);
  EXPECT_TRUE(WaitFor([] { return IsHomeCmplt(0) != 0; }, 10000));
  QTest::mouseRelease(back, Qt::LeftButton);
  EXPECT_TRUE(WaitFor([&] { return back->text() == MsgText(1633) && f->Steps().StepMove() == 0; }, 5000));
  EXPECT_TRUE(home.boxes.boxes.empty()) << home.boxes.boxes.front().text.toStdString();
}

// A controller that still refuses the home return: the alarm box gives the
// controller's own reason (the servo is off, code 023), and the screen is
// free again once the status has come.
TEST_F(PntAppSim, ARefusedHomeReturnSaysWhyAndFreesTheScreen) {
  test::SimLine line;
  sim::CSimAxis& ctl = Connect(line, kTypeQv, 2);
  ASSERT_TRUE(connected);
  ctl.Place(5000, false, false);
  OpenPositions();
  TEditPntQVForm* f = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    return (f = Child<TEditPntQVForm>()) != nullptr && f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0;
  }, 15000));
  QToolButton* back = f->MoveButton(false);
  ASSERT_TRUE(WaitFor([&] { return back->text() == MsgText(1669) && back->isEnabled(); }, 5000));
  home.boxes.boxes.clear();
  RefuseNextCommand(line, 0x23);
  QTest::mousePress(back, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return !home.boxes.boxes.empty(); }, 10000)) << "the refusal said nothing";
  QTest::mouseRelease(back, Qt::LeftButton);
  EXPECT_TRUE(home.boxes.Shown(QStringLiteral("023"))) << home.boxes.boxes.front().text.toStdString();
  EXPECT_TRUE(home.boxes.Shown(MsgText(1786))) << home.boxes.boxes.front().text.toStdString();
  EXPECT_TRUE(WaitFor([&] { return f->Steps().StepMove() == 0 && back->isEnabled(); }, 5000))
      << "the screen still waits for a home return that never began";
  EXPECT_FALSE(IsHomeCmplt(0));
}

// The second family's screen saved through its save button and the file
// dialog: the file's header names the controller as the connection read
// it (model and firmware), as every other data file of the axis does.
TEST_F(PntAppSim, TheSecondFamilyScreenSavesTheControllersId) {
  test::SimLine line;
  sim::CSimAxis& ctl = Connect(line, kTypeQv, 2);
  ASSERT_TRUE(connected);
  OpenPositions();
  TEditPntQVForm* f = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    return (f = Child<TEditPntQVForm>()) != nullptr && f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0;
  }, 15000));
  QToolButton* save = Button(f, "tbtnSaveFile");
  ASSERT_TRUE(WaitFor([&] { return save->isEnabled(); }, 5000));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Axis00") + QString::fromUtf16(CntlrModelTbl[53].ExtPnt));
  {
    test::CModalUser user(home);
    user.filePath = path;
    QTest::mouseClick(save, Qt::LeftButton);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "nothing saved";
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_GE(lines.size(), 5);
  EXPECT_EQ(lines[2].trimmed().toStdString(),
            QStringLiteral(";CTL=%1").arg(ctl.ControllerId(), 8, 16, QChar(u'0')).toUpper().toStdString());
  EXPECT_EQ(lines[3].trimmed(), QByteArray(";AXIS=00"));
}

// A push sent from the second family's screen, as the user meets it: the
// outward push box ticked, a percentage typed, the tool bar's transfer
// confirmed; the screen closed and opened again shows the same push, and
// a transfer from it goes.
TEST_F(PntAppSim, APushSentShowsAgainInANewScreen) {
  test::SimLine line;
  sim::CSimAxis& ctl = Connect(line, kTypeQv, 2);
  ASSERT_TRUE(connected);
  home.boxes.answer = kIdYes;
  TEditPntQVForm* f = nullptr;
  const auto open = [&] {
    OpenPositions();
    return WaitFor([&] {
      return (f = Child<TEditPntQVForm>()) != nullptr && f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0;
    }, 15000);
  };
  const auto send = [&] {
    home.boxes.boxes.clear();
    QTest::mouseClick(Button(f, "tbtnSaveCtl"), Qt::LeftButton);
    return WaitFor([&] { return f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0; }, 15000);
  };
  // The transfer asked its question and showed no other box.
  const auto onlyTheQuestion = [&]() -> ::testing::AssertionResult {
    if (home.boxes.boxes.size() == 1 && home.boxes.boxes.front().text.contains(MsgText(414)))
      return ::testing::AssertionSuccess();
    ::testing::AssertionResult r = ::testing::AssertionFailure() << "boxes:";
    for (const auto& b : home.boxes.boxes) r << " \"" << b.text.toStdString() << "\"";
    return r;
  };
  const auto close = [&] {
    f->parentWidget()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // gone from the axis's windows
    return WaitFor([&] { return Child<TEditPntQVForm>() == nullptr; }, 5000);
  };
  for (const char* pct : {"20", "40"}) {
    SCOPED_TRACE(pct);
    ASSERT_TRUE(open());
    QCheckBox* box = f->PushBox(1);
    if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
    QLineEdit* push = f->Field(kQvTagPush, 1);
    push->setFocus();
    QTest::keyClicks(push, QString::fromLatin1(pct));
    QTest::keyClick(push, Qt::Key_Return);
    ASSERT_TRUE(send());
    ASSERT_TRUE(onlyTheQuestion());
    EXPECT_EQ(ctl.ItemLong(12, 6, 261) >> 16, uint32_t(atoi(pct)));
    ASSERT_TRUE(close());
    ASSERT_TRUE(open());
    EXPECT_TRUE(f->PushBox(1)->isChecked());
    EXPECT_EQ(f->Field(kQvTagPush, 1)->text().toStdString(), pct);
    ASSERT_TRUE(close());
  }
  // A speed changed in a new screen goes to the controller.
  ASSERT_TRUE(open());
  QLineEdit* vel = f->Field(kQvTagVel, 0);
  vel->setFocus();
  QTest::keyClicks(vel, QStringLiteral("35"));
  QTest::keyClick(vel, Qt::Key_Return);
  ASSERT_TRUE(send());
  EXPECT_TRUE(onlyTheQuestion()) << "the transfer after the push was refused";
  EXPECT_EQ(int32_t(ctl.ItemLong(12, 2, 0)), f->Screen().Scr[kQvPhys][0].Vel);
  EXPECT_EQ(f->Screen().Scr[kQvPct][0].Vel, 35);
  EXPECT_EQ(f->Field(kQvTagPush, 1)->text().toStdString(), "40");
}

// Clearing all positions through the main window's action: the dialog's
// clear button, the question answered Yes; the controller's table empties
// and the dialog is ready for the next axis without a word after the
// question. A controller that refuses is said to have not done it.
TEST_F(PntAppSim, ClearingAllPositionsSaysNothingOnceDone) {
  test::SimLine line;
  sim::CSimAxis& ctl = Connect(line, 0xAE4A, 64, [](sim::CSimAxis& a) {
    a.SetItemLong(12, 0, 3, 3000);
    a.SetItemLong(12, 1, 3, 5000);
  });
  ASSERT_TRUE(connected);
  GrantInitActions();
  ASSERT_EQ(EnvSetting.EnbInitFnc, 1) << "the access code was not taken";
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "done");
    if (refused) {
      ctl.SetItemLong(12, 0, 3, 3000);
      RefuseNextCommand(line, 1);
    }
    test::CModalUser user(home);
    // The dialog: clear, then, once its controls are back, cancel.
    bool cleared = false, back = false;
    QTimer dlgUser;
    QObject::connect(&dlgUser, &QTimer::timeout, [&] {
      auto* d = qobject_cast<TInitPosForm*>(QApplication::activeModalWidget());
      if (!d) return;
      if (!cleared) {
        ASSERT_EQ(d->cmbNoAxis->currentText(), QStringLiteral("0"));
        cleared = true;
        d->btnOK->click();
      } else if (d->btnOK->isEnabled() && !d->Seq().Waiting()) {
        back = true;
        d->btnCancel->click();
      }
    });
    dlgUser.start(20);
    QAction* act = w->Act(QStringLiteral("InitPos"));
    ASSERT_TRUE(WaitFor([&] { return act->isEnabled(); }, 5000));
    act->trigger();
    dlgUser.stop();
    EXPECT_TRUE(cleared && back);
    ASSERT_GE(user.boxes.size(), 1u);
    EXPECT_TRUE(user.boxes[0].text.startsWith(MsgText(1209))) << user.boxes[0].text.toStdString();
    if (refused) {
      ASSERT_EQ(user.boxes.size(), 2u);
      EXPECT_TRUE(user.boxes[1].text.contains(MsgText(984))) << user.boxes[1].text.toStdString();
      EXPECT_EQ(ctl.ItemLong(12, 0, 3), 3000u);
    } else {
      EXPECT_EQ(user.boxes.size(), 1u) << user.boxes.back().text.toStdString();
      EXPECT_EQ(ctl.ItemLong(12, 0, 3), 0u);
    }
  }
}

// ---- Backups cut short, opened as positions -------------------------------------------

class PntCutFile : public PntAppSim {
 protected:
  // The position registers of records first..last-1 in the controller.
  std::vector<uint16_t> PntRegs(const sim::CSimAxis& ctl, int first, int last) const {
    std::vector<uint16_t> v;
    for (int a = start_ + first * stride_; a < start_ + last * stride_; ++a) v.push_back(ctl.Reg(uint32_t(a)));
    return v;
  }

  // A backup of the connected controller made as the user makes it (File >
  // Backup > read, the axis chosen, the file named), then a copy cut at the
  // line end before position cutRec: its path, or empty.
  QString MakeCutBackup(int cutRec) {
    if (!FindRegion()) return {};
    const QString ext = QString::fromUtf16(CntlrModelTbl[GetAxisModel(0)].ExtBkup);
    const QString whole = dir_.filePath(QStringLiteral("Axis00") + ext);
    {
      test::CModalUser user(home);
      user.filePath = whole;
      QAction* backup = w->Act(QStringLiteral("FileBackupD"));
      if (!WaitFor([&] { return backup->isEnabled(); }, 5000)) return {};
      backup->trigger();
      if (user.boxes.empty() || user.boxes.back().text != MsgText(402)) return {};
    }
    QFile in(whole);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = in.readAll();
    const QByteArray line = "\r\n" + QByteArray::number(start_ + cutRec * stride_, 16).toUpper().rightJustified(4, '0') + ',';
    const qsizetype at = text.indexOf(line);
    if (at < 0) return {};
    const QString cut = dir_.filePath(QStringLiteral("Cut") + ext);
    QFile out(cut);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.left(at + 2)) != at + 2) return {};
    return cut;
  }

  // Where the connected controller's positions lie.
  bool FindRegion() {
    start_ = GetAreaField(0, kAreaPnt, kAreaFldStart);
    GetAreaStride(0, kAreaPnt, &stride_);
    return start_ > 0 && stride_ > 0;
  }

  // Opens the file through File > Backup > position data (File > Open), as
  // a user does.
  void OpenAsPositions(const QString& path, const char* action = "FileBackupOpenPnt") {
    test::CModalUser user(home);
    user.filePath = path;
    QAction* open = w->Act(QLatin1String(action));
    ASSERT_TRUE(WaitFor([&] { return open->isEnabled(); }, 5000));
    open->trigger();
  }

  // The window says that the file was cut, above its data.
  static void ExpectCutNotice(QWidget* form) {
    auto* notice = form->findChild<QLabel*>(QStringLiteral("lblFileCut"));
    ASSERT_NE(notice, nullptr) << "no cut notice";
    EXPECT_EQ(notice->text(), DataFileCutText());
    // Shown in the window, above the table, with room for its text.
    EXPECT_TRUE(WaitFor([&] { return notice->isVisible(); }, 2000));
    EXPECT_TRUE(form->rect().contains(notice->geometry()));
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
  }

  // The transfer button clicked, the cut question answered No: it was the
  // first question, No its default, and the controller's positions stay.
  void NoWritesNothing(QToolButton* send, const sim::CSimAxis& ctl) {
    const std::vector<uint16_t> before = PntRegs(ctl, 0, recs_);
    test::CModalUser user(home);
    user.byText[DataFileCutAskText()] = QMessageBox::No;
    ASSERT_TRUE(send->isEnabled());
    send->click();
    WaitFor([&] { return !user.boxes.empty(); }, 5000);
    WaitFor([] { return false; }, 500);  // nothing more is asked, nothing written
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(user.boxes[0].text, DataFileCutAskText());
    EXPECT_TRUE(user.boxes[0].noIsDefault);
    EXPECT_EQ(PntRegs(ctl, 0, recs_), before);
  }

  QTemporaryDir dir_;
  int start_ = 0;
  int32_t stride_ = 0;
  int recs_ = 0;  // records compared
};

// A standard controller's backup cut before position 32: opened as
// positions it says so and asks before the transfer writes; No leaves the
// controller as it is, Yes writes the table as it shows (positions 32 on
// empty).
TEST_F(PntCutFile, TheStandardEditorOfACutBackupSaysSoAndAsks) {
  test::SimLine line;
  sim::CSimAxis& ctl = Connect(line, 0xAE4A, 64, [](sim::CSimAxis& a) { test::FillSimPositions(a, 64, 3); });
  ASSERT_TRUE(connected);
  const QString cut = MakeCutBackup(32);
  ASSERT_FALSE(cut.isEmpty());
  recs_ = 64;
  const std::vector<uint16_t> backedUp = PntRegs(ctl, 0, recs_);
  ASSERT_TRUE(std::any_of(backedUp.begin(), backedUp.end(), [](uint16_t v) { return v != 0; }));
  // The controller's positions change after the backup.
  for (int a = start_; a < start_ + recs_ * stride_; ++a) ctl.SetReg(uint32_t(a), uint16_t(0x0101 + a));
  OpenAsPositions(cut);
  TEditPntForm* f = Child<TEditPntForm>();
  ASSERT_NE(f, nullptr);
  ExpectCutNotice(f);
  QToolButton* send = Button(f, "tbSaveCtl");
  NoWritesNothing(send, ctl);

  test::CModalUser user(home);
  send->click();
  ASSERT_GE(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[0].text, DataFileCutAskText());
  EXPECT_EQ(user.boxes[1].text, FormatMsg(MsgText(352), {0, recs_ - 1})) << user.boxes[1].text.toStdString();
  ASSERT_TRUE(WaitFor([&] { return f->StepXfer() == 0; }, 15000));
  const std::vector<uint16_t> now = PntRegs(ctl, 0, recs_);
  const size_t half = size_t(32 * stride_);
  EXPECT_TRUE(std::equal(now.begin(), now.begin() + half, backedUp.begin())) << "positions 0..31 from the file";
  EXPECT_TRUE(std::all_of(now.begin() + half, now.end(), [](uint16_t v) { return v == 0; }))
      << "positions 32..63 as the table shows them: empty";
}

// The small controller's backup cut before its position 4: its editor says
// so and asks; No leaves the controller as it is, Yes writes the table as
// it shows (the rows from 4 on empty).
TEST_F(PntCutFile, TheSmallControllersEditorOfACutBackupSaysSoAndAsks) {
  test::SimLine line;
  // Numbered positions (PIO pattern 6), of which 16 are used.
  sim::CSimAxis& ctl = Connect(line, kTypeSmall, 16, [](sim::CSimAxis& a) {
    a.SetItemLong(mi::IOPN.Area, mi::IOPN.Item, 0, 6);
    test::FillSimPositions(a, 16, 3);
  });
  ASSERT_TRUE(connected);
  const QString cut = MakeCutBackup(4);
  ASSERT_FALSE(cut.isEmpty());
  recs_ = 16;
  std::vector<uint32_t> items;  // position and speed of records 0..3
  for (int r = 0; r < 4; ++r)
    for (int item : {0, 2}) items.push_back(ctl.ItemLong(kAreaPnt, item, r));
  for (int a = start_; a < start_ + recs_ * stride_; ++a) ctl.SetReg(uint32_t(a), uint16_t(0x0101 + a));
  const std::vector<uint16_t> changed = PntRegs(ctl, 0, recs_);
  OpenAsPositions(cut);
  TEditPntDovaForm* f = Child<TEditPntDovaForm>();
  ASSERT_NE(f, nullptr);
  ExpectCutNotice(f);
  const int rows = std::min(f->Table().QntPnt, recs_);  // the rows the controller takes
  ASSERT_GT(rows, 4);
  QToolButton* send = Button(f, "tbSaveCtl");
  NoWritesNothing(send, ctl);

  test::CModalUser user(home);
  send->click();
  ASSERT_GE(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[0].text, DataFileCutAskText());
  ASSERT_TRUE(WaitFor([&] { return f->Steps().StepXfer() == 0; }, 15000));
  const std::vector<uint16_t> now = PntRegs(ctl, 0, recs_);
  const auto at = [this](int rec) { return size_t(rec * stride_); };
  // The small controller's rules fill in what its records need; the
  // position and speed are the file's.
  for (int r = 0; r < 4; ++r)
    for (int item : {0, 2}) EXPECT_EQ(ctl.ItemLong(kAreaPnt, item, r), items[size_t(2 * r + item / 2)]) << r;
  EXPECT_TRUE(std::all_of(now.begin() + at(4), now.begin() + at(rows), [](uint16_t v) { return v == 0; }))
      << "the rows from 4 on as the table shows them: empty";
  EXPECT_TRUE(std::equal(now.begin() + at(rows), now.end(), changed.begin() + at(rows))) << "rows not in the table";
}

// The second family's backup cut inside its history (before record 262):
// the screen says so and asks; No leaves the controller as it is, Yes
// writes the screen's records.
TEST_F(PntCutFile, TheSecondFamilyScreenOfACutBackupSaysSoAndAsks) {
  test::SimLine line;
  sim::CSimAxis& ctl = Connect(line, kTypeQv, 2);
  ASSERT_TRUE(connected);
  const QString cut = MakeCutBackup(262);
  ASSERT_FALSE(cut.isEmpty());
  recs_ = 2;
  const std::vector<uint16_t> backedUp = PntRegs(ctl, 0, recs_);
  for (int a = start_; a < start_ + recs_ * stride_; ++a) ctl.SetReg(uint32_t(a), uint16_t(0x0101 + a));
  OpenAsPositions(cut);
  TEditPntQVForm* f = Child<TEditPntQVForm>();
  ASSERT_NE(f, nullptr);
  ExpectCutNotice(f);
  QToolButton* send = Button(f, "tbtnSaveCtl");
  NoWritesNothing(send, ctl);

  test::CModalUser user(home);
  send->click();
  ASSERT_GE(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[0].text, DataFileCutAskText());
  ASSERT_TRUE(WaitFor([&] { return f->Steps().AxisXfer < 0 && f->Steps().StepXfer() == 0; }, 15000));
  EXPECT_NE(PntRegs(ctl, 0, recs_), std::vector<uint16_t>(size_t(recs_ * stride_), 0)) << "nothing written";
  EXPECT_EQ(PntRegs(ctl, 0, recs_), backedUp) << "records 0 and 1 from the file";
}

// A position file the program wrote, cut inside its last line (in the
// comment, so that the line still reads), opened through File > Open: the
// editor says so and asks before the transfer writes; No leaves the
// controller as it is, Yes writes the table.
TEST_F(PntCutFile, APositionFileCutInsideALineSaysSoAndAsks) {
  test::SimLine line;
  sim::CSimAxis& ctl = Connect(line, 0xAE4A, 64);
  ASSERT_TRUE(connected);
  ASSERT_TRUE(FindRegion());
  recs_ = 64;
  const SCntlrModel& m = CntlrModelTbl[GetAxisModel(0)];
  std::vector<SPntDat> recs(kQntPntMax, SPntDat{});
  const int32_t nos[] = {0, 1, 2, 3};
  for (int i = 0; i < 4; ++i) {
    recs[size_t(i)].Pos = 1000 * (i + 1);
    recs[size_t(i)].Vel = 5000 + i;
    recs[size_t(i)].Acc = recs[size_t(i)].Dcl = 30;
    recs[size_t(i)].Band = 10;
  }
  const QString text = QStringLiteral("LASTLINE");
  std::copy(text.utf16(), text.utf16() + text.size(), recs[3].Cmnt);
  SPntFileKeys keys;
  keys.QntPos = m.MaxPnt;
  keys.LenDec = 2;
  const QString whole = dir_.filePath(QStringLiteral("table") + QString::fromUtf16(m.ExtPnt));
  ASSERT_EQ(WritePositionFile(whole, -1, 0, keys, recs.data(), nos, 4, m.PntColSet == 1, 2), 0);
  QFile in(whole);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  ASSERT_TRUE(bytes.endsWith("LASTLINE\r\n"));
  const QString cut = dir_.filePath(QStringLiteral("cut") + QString::fromUtf16(m.ExtPnt));
  {
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() - 6));  // "LAST"
  }
  OpenAsPositions(cut, "FileOpen1");
  TEditPntForm* f = Child<TEditPntForm>();
  ASSERT_NE(f, nullptr);
  ExpectCutNotice(f);
  QToolButton* send = Button(f, "tbSaveCtl");
  NoWritesNothing(send, ctl);

  test::CModalUser user(home);
  send->click();
  ASSERT_GE(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[0].text, DataFileCutAskText());
  ASSERT_TRUE(WaitFor([&] { return f->StepXfer() == 0; }, 15000));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(int32_t(ctl.ItemLong(kAreaPnt, 0, r)), recs[size_t(r)].Pos) << r;
}

}  // namespace
}  // namespace tavi
