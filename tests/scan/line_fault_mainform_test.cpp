// The main window on a pseudo-terminal with simulated controllers, as the
// user meets line faults: the adapter unplugged (the terminal closed) while
// the axes are polled, a reply from another station, a reply that comes
// after the time-out. Each fault that costs an axis is told in its error
// box, every time and once; the boxes are real ones, read and closed by
// their OK button as a user does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/AxisTree.h"
#include "app/AxisWindows.h"
#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/PasswordDlg.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "link/CommThread.h"
#include "position/ui/EditPntForm.h"
#include "sim/SimBus.h"
#include "sim/SimFault.h"
#include "sim/SimPty.h"
#include "sim/SimServer.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/TreeClick.h"
#include "tests/scan/ScanLine.h"

namespace tavi {
namespace {

using test::WaitFor;

// The boxes on the screen: each is read (its text kept) and closed with its
// OK button (for a question the answer set) a little after it shows, as a
// user does.
class ScreenBoxes {
 public:
  ScreenBoxes() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(top);
        if (!box || !box->isVisible() || seen_.contains(box)) continue;
        seen_.append(box);
        texts.push_back(box->text());
        QAbstractButton* b = box->button(QMessageBox::Ok);
        if (!b) b = box->button(answer);
        if (!b) b = box->button(QMessageBox::Cancel);
        QTimer::singleShot(answerMs, box, [b] { b->click(); });
      }
    });
    timer_.start(5);
  }
  size_t Count() const { return texts.size(); }
  // Boxes since the first `from` whose text begins with the code.
  size_t CountCode(size_t from, int code) const {
    size_t n = 0;
    for (size_t i = from; i < texts.size(); ++i) n += texts[i].startsWith(QString::asprintf("%03X", code)) ? 1 : 0;
    return n;
  }
  std::vector<QString> texts;
  QMessageBox::StandardButton answer = QMessageBox::No;
  int answerMs = 50;  // how long a box stays open before it is answered

 private:
  QTimer timer_;
  QList<QPointer<QMessageBox>> seen_;
};

class LineFaultMainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    link_ = "/tmp/tavi-linefault-" + std::to_string(::getpid());
    late_.stations = {1, 2};
    for (int s = 1; s <= 2; ++s) {
      sim::SAxisConfig c;
      c.Station = s;
      c.TypeCode = 0xAE4A;  // with the standard position editor
      c.Positions = 64;
      bus_.AddAxis(c);
    }
    // The position password, typed into its dialog and confirmed.
    QObject::connect(&pass_, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<TPasswordForm*>(QApplication::activeModalWidget())) {
        d->Edit->setText(EnvSetting.PosPass);
        d->bbOk->click();
      }
    });
    pass_.start(10);
    Plug();
    home.WriteSettings(test::SettingsText({{"Baud:", "230400"}, {"Axis:", "1"}, {"Prt :", "00000001"}}) +
                       QStringLiteral("PortDev:%1\r\n").arg(QString::fromStdString(link_)));
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    CommUnit().SetLine(nullptr);  // the terminal line
    InstallLink();
    ScanHookOptions opt;
    opt.timing = test::FastTiming();
    InstallScanHooks(opt);
    // Real boxes, on the screen.
    SetMsgBoxHook({});
    MainFormOptions mo;
    mo.programFolder = home.programFolder;
    const test::ScanMark atOpen = manu.Mark();
    w = std::make_unique<TMainForm>(mo);
    w->show();
    ASSERT_TRUE(test::WaitScanFound(*w, manu, atOpen, 2, [this] { return AxisNodes(); }, 20000, &late_));
  }
  void TearDown() override {
    JoinHangUp();
    pass_.stop();
    if (w) {
      boxes.answer = QMessageBox::No;
      w->MdiArea()->closeAllSubWindows();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      w->close();
    }
    w.reset();
    Unplug();
  }
  void Plug() {
    std::string why;
    ASSERT_TRUE(pty_.Open(link_, &why)) << why;
    server_ = std::make_unique<sim::CSimServer>(bus_, pty_.TakeMasterLine());
    server_->SetPacing(true);  // replies take as long as on a real line
    test::KeepLateReplies(*server_, late_);
    server_->Start();
  }
  void Unplug() {
    JoinHangUp();
    if (server_) server_->Stop();
    server_.reset();
    pty_.Close();
  }
  // The adapter unplugged delayUs after the simulator has taken in the next
  // request: with no delay while the program waits for its reply, later
  // while the reply is on the wire or once it is whole (the program then
  // waits for the line's gap or writes its next request).
  void HangUpAfterNextRequest(int delayUs) {
    auto armed = std::make_shared<std::atomic<bool>>(true);
    server_->SetTrace([this, armed, delayUs](bool rx, const uint8_t*, size_t) {
      if (!rx || !armed->exchange(false)) return;
      std::lock_guard<std::mutex> g(hangUpLock_);
      hangUp_ = std::thread([this, delayUs] {
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        pty_.HangUp();
      });
    });
  }
  void JoinHangUp() {
    std::thread t;
    {
      std::lock_guard<std::mutex> g(hangUpLock_);
      t.swap(hangUp_);
    }
    if (t.joinable()) t.join();
  }
  // The codes of the boxes since the first `from`, for messages.
  std::string Codes(size_t from) const {
    std::string s;
    for (size_t i = from; i < boxes.texts.size(); ++i) s += boxes.texts[i].left(3).toStdString() + " ";
    return s;
  }
  int AxisNodes() {
    QTreeWidgetItem* root = w->findChild<QTreeWidget*>(QStringLiteral("TreeView1"))->topLevelItem(0);
    return root ? root->childCount() : 0;
  }
  void Reconnect() {
    auto* connect = w->findChild<QToolButton*>(QStringLiteral("tbConnect"));
    ASSERT_NE(connect, nullptr);
    ASSERT_TRUE(WaitFor([&] { return connect->isEnabled(); }, 3000));
    const test::ScanMark before = manu.Mark();
    connect->click();
    ASSERT_TRUE(test::WaitScanFound(*w, manu, before, 2, [this] { return AxisNodes(); }, 20000, &late_));
  }
  void AddFault(const std::string& text) {
    sim::SFault f;
    std::string why;
    ASSERT_TRUE(sim::ParseFault(text, &f, &why)) << why;
    bus_.AddFault(f);
  }
  static bool IsCommBox(const QString& text, int code) { return text.startsWith(QString::asprintf("%03X", code)); }
  // The position editor of axis 0, opened by a double click on its node
  // and read.
  TEditPntForm* OpenEditor() {
    QTreeWidgetItem* item = w->AxisTree()->FindChildNodeAxis(0, kTagPnt);
    if (!item) return nullptr;
    test::DoubleClickTreeItem(w->findChild<QTreeWidget*>(QStringLiteral("TreeView1")), item);
    TEditPntForm* f = nullptr;
    WaitFor(
        [&] {
          for (QMdiSubWindow* sub : w->MdiArea()->subWindowList())
            if ((f = qobject_cast<TEditPntForm*>(sub->widget())) != nullptr) break;
          return f && f->StepXfer() == 0 && f->Steps().AxisXfer < 0;
        },
        15000);
    return f && f->Steps().AxisXfer < 0 ? f : nullptr;
  }

  QTimer pass_;
  test::TempHome home;
  test::ManuChoiceAnswerer manu;
  ScreenBoxes boxes;
  sim::CSimBus bus_;
  test::SimLateLog late_;  // of the simulated controllers
  sim::CSimPty pty_;
  std::unique_ptr<sim::CSimServer> server_;
  std::string link_;
  std::mutex hangUpLock_;
  std::thread hangUp_;
  std::unique_ptr<TMainForm> w;
};

// The same, for the faults that take longer: a suite of their own.
class LineHangUpMainForm : public LineFaultMainForm {};

// The adapter unplugged while the axes are polled, six times over: one box
// with the line's failure each time, both axes off the tree; plugged in
// again, the connect button brings them back.
TEST_F(LineFaultMainForm, UnpluggedWhilePollingIsToldOnceEveryTime) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    SleepMs(20 + 37 * round % 90);  // somewhere in the polling cycle
    const size_t before = boxes.Count();
    Unplug();
    ASSERT_TRUE(WaitFor([&] { return AxisNodes() == 0; }, 5000));
    WaitFor([&] { return false; }, 600);  // a late second box would show meanwhile
    ASSERT_EQ(boxes.Count(), before + 1);
    const QString& text = boxes.texts.back();
    EXPECT_TRUE(IsCommBox(text, kErrWriteModbus) || IsCommBox(text, kErrPortRead)) << text.toStdString();
    Plug();
    ASSERT_NO_FATAL_FAILURE(Reconnect());
  }
}

// A reply from another station costs the axis asked: its box, once, every
// time; the other axis stays; the connect button brings it back.
TEST_F(LineFaultMainForm, AWrongStationReplyDropsTheAxisWithItsBox) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const size_t before = boxes.Count();
    AddFault("wrongstation station=2");
    ASSERT_TRUE(WaitFor([&] { return AxisNodes() == 1; }, 5000));
    WaitFor([&] { return false; }, 600);
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_TRUE(IsCommBox(boxes.texts.back(), kErrReplyFrame)) << boxes.texts.back().toStdString();
    EXPECT_TRUE(boxes.texts.back().contains(QStringLiteral("軸No.1]"))) << boxes.texts.back().toStdString();
    EXPECT_TRUE(IsAxisCnct(0));
    ASSERT_NO_FATAL_FAILURE(Reconnect());
  }
}

// A station answers one poll after the time-out, and the repeated poll's
// reply comes when the next request waits: that late reply is dropped, no
// box shows, the axis stays and is still polled (an alarm of the
// controller is shown).
TEST_F(LineFaultMainForm, ALateReplyCostsNothingAndTheAxisIsStillPolled) {
  const size_t before = boxes.Count();
  const uint64_t fromUs = TimeGetUs();
  AddFault("late ms=3300 station=1 fc=3");
  AddFault("late ms=600 station=1 fc=3");  // 300 ms behind the first, after the drain it causes
  // Both late replies written, then two polls of station 1 asked and
  // answered after them: whatever the late replies cost has been told by
  // then (the thread waits for an error box to be answered before its next
  // request). The late replies come within their own time and a try's
  // time-out; each poll after them within a try's.
  constexpr int kTryMs = 3000;
  std::string seen;
  const bool polledOn = WaitFor(
      [&] {
        uint64_t lateUs = 0;
        int late = 0, after = 0;
        seen.clear();
        for (const test::SimReply& r : late_.Replies()) {
          if (r.station != 1 || r.arrivedUs < fromUs) continue;
          seen += " [due " + std::to_string(r.dueUs / 1000) + " ms, began +" +
                  std::to_string((int64_t(r.beganUs) - int64_t(fromUs)) / 1000) + " ms]";
          if (r.dueUs >= 600000) {
            ++late;
            lateUs = std::max(lateUs, r.beganUs);
          } else if (late == 2 && r.arrivedUs > lateUs) {
            ++after;
          }
        }
        return late == 2 && after >= 2;
      },
      3300 + 600 + 4 * kTryMs);
  ASSERT_TRUE(polledOn) << "station 1 was not polled twice after its two late replies; its replies since the faults:"
                        << seen;
  EXPECT_EQ(boxes.Count(), before);
  EXPECT_EQ(AxisNodes(), 2);
  bus_.Axis(1)->SetAlarm(0xB0);
  EXPECT_TRUE(WaitFor([&] { return boxes.CountCode(before, 0xB0) == 1; }, 5000));
  EXPECT_EQ(boxes.Count(), before + 1);
}

// The adapter unplugged while the position editor writes its 64 rows:
// one box with the line's failure; the transfer ends and the editor leaves
// its busy state with every row still marked changed (nothing was saved in
// the controller as far as the editor knows); the connect button is
// offered again while the editor is open.
TEST_F(LineFaultMainForm, UnpluggedWhileTheEditorWritesIsToldAndTheEditorIsFreed) {
  TEditPntForm* f = OpenEditor();
  ASSERT_NE(f, nullptr);
  CPntTable& t = f->Table();
  for (int pnt = 0; pnt < 64; ++pnt) t.SetChgPnt(pnt, true);
  f->SetEnblCtrls();
  ASSERT_TRUE(f->tbSaveCtl->isEnabled());
  boxes.answer = QMessageBox::Yes;  // the write confirmed
  const size_t before = boxes.Count();
  SetPntXferNo(0, -1);
  f->tbSaveCtl->click();
  const bool writing = WaitFor([&] { return GetPntXferNo(0) >= 15; }, 10000);
  ASSERT_TRUE(writing);
  boxes.answer = QMessageBox::No;
  Unplug();
  ASSERT_TRUE(WaitFor([&] { return AxisNodes() == 0 && f->StepXfer() == 0; }, 5000));
  WaitFor([&] { return false; }, 600);
  const size_t comm = boxes.CountCode(before, kErrWriteModbus) + boxes.CountCode(before, kErrPortRead);
  EXPECT_EQ(comm, 1u);
  for (int pnt = 0; pnt < 64; ++pnt) EXPECT_TRUE(t.FlgChgPnt[pnt]) << pnt;
  EXPECT_TRUE(t.IsChgPnt);
  EXPECT_FALSE(f->tbRfrsh->isEnabled());  // no axis to read from
  auto* connect = w->findChild<QToolButton*>(QStringLiteral("tbConnect"));
  ASSERT_NE(connect, nullptr);
  EXPECT_TRUE(WaitFor([&] { return connect->isEnabled(); }, 2000));
  EXPECT_TRUE(w->Act(QStringLiteral("ReConnect"))->isEnabled());
  // Plugged in again: the editor, closed without saving, and the connect
  // button bring the axes back.
  Plug();
  boxes.answer = QMessageBox::No;
  for (QMdiSubWindow* sub : w->MdiArea()->subWindowList()) sub->close();
  ASSERT_TRUE(WaitFor([&] { return w->MdiArea()->subWindowList().isEmpty(); }, 3000));
  ASSERT_TRUE(WaitFor([&] { return !AxisWins().IsOpen(AxisWinKind::EditPnt, 0); }, 3000));
  ASSERT_NO_FATAL_FAILURE(Reconnect());
}

}  // namespace
}  // namespace tavi

namespace tavi {
namespace {

// The adapter unplugged at each instant of an exchange while the axes are
// polled: before the reply, while it is on the wire, once it is whole and
// while the next request waits for the line's gap. The line's failure is
// told in one box every time (the read's or the write's, whichever meets
// it first), and both axes leave the tree.
TEST_F(LineHangUpMainForm, UnpluggedAtEveryInstantOfAnExchangeIsToldOnce) {
  for (const int delayUs : {0, 300, 700, 1200, 2000, 4000, 8000}) {
    SCOPED_TRACE(delayUs);
    const size_t before = boxes.Count();
    HangUpAfterNextRequest(delayUs);
    ASSERT_TRUE(WaitFor([&] { return AxisNodes() == 0; }, 5000));
    WaitFor([&] { return false; }, 600);  // a late second box would show meanwhile
    ASSERT_EQ(boxes.Count(), before + 1) << Codes(before);
    const QString& text = boxes.texts.back();
    EXPECT_TRUE(IsCommBox(text, kErrWriteModbus) || IsCommBox(text, kErrPortRead)) << text.toStdString();
    Unplug();
    Plug();
    ASSERT_NO_FATAL_FAILURE(Reconnect());
  }
}

// The adapter unplugged while the position editor writes, at several
// instants of an exchange (the line is busy: mostly while a reply is
// awaited): one box with the line's failure each time, the editor freed.
TEST_F(LineHangUpMainForm, UnpluggedInTheEditorsWriteAtSeveralInstantsIsToldOnce) {
  for (const int delayUs : {0, 700, 1600}) {
    SCOPED_TRACE(delayUs);
    TEditPntForm* f = OpenEditor();
    ASSERT_NE(f, nullptr);
    CPntTable& t = f->Table();
    for (int pnt = 0; pnt < 64; ++pnt) t.SetChgPnt(pnt, true);
    f->SetEnblCtrls();
    boxes.answer = QMessageBox::Yes;  // the write confirmed
    const size_t before = boxes.Count();
    SetPntXferNo(0, -1);
    f->tbSaveCtl->click();
    ASSERT_TRUE(WaitFor([&] { return GetPntXferNo(0) >= 15; }, 10000));
    boxes.answer = QMessageBox::No;
    HangUpAfterNextRequest(delayUs);
    ASSERT_TRUE(WaitFor([&] { return AxisNodes() == 0 && f->StepXfer() == 0; }, 5000));
    WaitFor([&] { return false; }, 600);
    EXPECT_EQ(boxes.CountCode(before, kErrWriteModbus) + boxes.CountCode(before, kErrPortRead), 1u) << Codes(before);
    EXPECT_TRUE(t.IsChgPnt);
    // The editor closed without saving, plugged in again, connected again.
    Unplug();
    Plug();
    for (QMdiSubWindow* sub : w->MdiArea()->subWindowList()) sub->close();
    ASSERT_TRUE(WaitFor([&] { return w->MdiArea()->subWindowList().isEmpty(); }, 3000));
    ASSERT_TRUE(WaitFor([&] { return !AxisWins().IsOpen(AxisWinKind::EditPnt, 0); }, 3000));
    ASSERT_NO_FATAL_FAILURE(Reconnect());
  }
}

// The adapter unplugged while the box of another failure is open (a
// wrong-station reply cost axis 1; the thread waits for that box): that
// box first, then, once it is answered, the line's failure in one box of
// its own for axis 0, the axis left.
TEST_F(LineHangUpMainForm, UnpluggedWhileAnErrorBoxIsOpenIsToldAfterIt) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const size_t before = boxes.Count();
    boxes.answerMs = 700;
    AddFault("wrongstation station=2");
    ASSERT_TRUE(WaitFor([&] { return boxes.Count() > before; }, 5000));
    WaitFor([&] { return false; }, 100 + 200 * round);
    ASSERT_TRUE(pty_.HangUp());
    ASSERT_TRUE(WaitFor([&] { return AxisNodes() == 0; }, 5000));
    // The line's box once the first is answered, then nothing more.
    WaitFor([&] { return boxes.Count() >= before + 2; }, boxes.answerMs + 5000);
    WaitFor([&] { return false; }, 600);  // a late third box would show meanwhile
    boxes.answerMs = 50;
    ASSERT_EQ(boxes.Count(), before + 2) << Codes(before);
    EXPECT_TRUE(IsCommBox(boxes.texts[before], kErrReplyFrame)) << Codes(before);
    EXPECT_TRUE(boxes.texts[before].contains(QStringLiteral("軸No.1]"))) << boxes.texts[before].toStdString();
    EXPECT_TRUE(IsCommBox(boxes.texts[before + 1], kErrWriteModbus) ||
                IsCommBox(boxes.texts[before + 1], kErrPortRead)) << Codes(before);
    EXPECT_TRUE(boxes.texts[before + 1].contains(QStringLiteral("軸No.0]"))) << boxes.texts[before + 1].toStdString();
    Unplug();
    Plug();
    ASSERT_NO_FATAL_FAILURE(Reconnect());
  }
}

}  // namespace
}  // namespace tavi
