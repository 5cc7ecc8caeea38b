// The main window with controllers on the line: it connects, lists every
// axis in the tree, polls them, shows their alarms and the traffic, and
// takes them off line when the line goes silent, without hanging.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "app/AxisTree.h"
#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "axis/SetNameAxisForm.h"
#include "axis/SetNoAxisForm.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegMap.h"
#include "tests/app/AppTestUtil.h"
#include "tests/scan/ScanLine.h"

namespace tavi {
namespace {

class ConnectedMainForm : public ::testing::Test {
 protected:
  void Open(const QString& prt) {
    home.WriteSettings(test::SettingsText({{"Baud:", "115200"}, {"Axis:", "15"}, {"Prt :", prt}}));
    home.boxes.answer = 7;  // No to every question (no enable switch-off, no alarm reset)
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    InstallLink();
    ScanHookOptions opt;
    opt.timing = test::FastTiming();
    InstallScanHooks(opt);
    MainFormOptions mo;
    mo.programFolder = home.programFolder;
    atOpen = manu.Mark();
    w = std::make_unique<TMainForm>(mo);
    w->show();
  }
  // Waits until the scan of the window's start (or of the connect button
  // pressed after `mark`) has listed n axes, and the MANU choice after it
  // unless the old protocol asks none; a scan that missed an axis fails.
  ::testing::AssertionResult Found(int n, bool manuFollows = true, int ms = 15000) {
    return Found(atOpen, n, manuFollows, ms);
  }
  ::testing::AssertionResult Found(test::ScanMark mark, int n, bool manuFollows = true, int ms = 15000) {
    return test::WaitScanFound(*w, manu, mark, n, [this] { return AxisNodes(); }, ms, test::LineSimLate(),
                               manuFollows);
  }
  void TearDown() override {
    if (w) w->close();
    w.reset();
  }
  // Register controllers at stations 1..n, connected and their MANU mode
  // chosen.
  std::vector<sim::CSimAxis*> ConnectAxes(test::SimLine& line, int n) {
    std::vector<sim::CSimAxis*> ctls;
    for (int i = 0; i < n; ++i) {
      sim::SAxisConfig c;
      c.Station = i + 1;
      ctls.push_back(&line.Bus().AddAxis(c));
    }
    line.Start();
    Open(QStringLiteral("00000001"));
    EXPECT_TRUE(Found(n));
    return ctls;
  }
  sim::CSimAxis& ConnectOneAxis(test::SimLine& line) { return *ConnectAxes(line, 1).front(); }
  QTreeWidget* Tree() { return w->findChild<QTreeWidget*>(QStringLiteral("TreeView1")); }
  int AxisNodes() {
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    return root ? root->childCount() : 0;
  }
  QString StatusText() {
    QString t;
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->objectName().startsWith(QStringLiteral("StatusPanel"))) t += l->text() + u'|';
    return t;
  }
  QString Log() { return w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(); }
  bool ErrorShown(int code) {
    for (const auto& b : home.boxes.boxes)
      if (b.text.contains(QString::asprintf("%03X", code)) || b.text.contains(QString::asprintf("%03x", code)))
        return true;
    return false;
  }

  test::TempHome home;
  test::ManuChoiceAnswerer manu;
  test::ScanMark atOpen;  // before the window's start
  std::unique_ptr<TMainForm> w;
};

TEST_F(ConnectedMainForm, ModbusAxesAreListedPolledAlarmedAndTakenOffLine) {
  test::SimLine line;
  sim::CSimAxis* ctl[3];
  for (int i = 0; i < 3; ++i) {
    sim::SAxisConfig c;
    c.Station = i + 1;
    ctl[i] = &line.Bus().AddAxis(c);
  }
  line.Start();
  Open(QStringLiteral("00000001"));
  ASSERT_TRUE(Found(3));
  for (int a = 0; a < 3; ++a) {
    QTreeWidgetItem* node = w->AxisTree()->AxisNode(a);
    ASSERT_NE(node, nullptr);
    ASSERT_FALSE(AxisCntlrTypeName(a).isEmpty());
    EXPECT_TRUE(node->text(0).contains(u'[' + AxisCntlrTypeName(a) + u']')) << node->text(0).toStdString();
  }
  EXPECT_TRUE(StatusText().contains(QStringLiteral("115200") + MsgText(113))) << StatusText().toStdString();
  // The polls of every axis go over the line and into the log.
  EXPECT_TRUE(test::WaitFor([&] { return Log().contains(QStringLiteral("03 03 ")); }, 5000));

  // An alarm of the second controller: its node turns red and the box shows.
  ctl[1]->SetAlarm(0xB0);
  EXPECT_TRUE(test::WaitFor([&] { return ErrorShown(0xB0); }, 5000));
  EXPECT_TRUE(test::WaitFor([&] { return TAxisTree::ImageOf(w->AxisTree()->AxisNode(1)) == kImgAxisAlarm; }, 3000));

  // The cable pulled: the axes go off line, the communication error is
  // shown, the tree empties; the window stays responsive.
  const size_t before = home.boxes.boxes.size();
  line.Unplug(true);
  ASSERT_TRUE(test::WaitFor([&] { return QntAxisCnct.load() == 0; }, 20000));
  EXPECT_TRUE(test::WaitFor([&] { return AxisNodes() == 0; }, 3000));
  // One communication error box for the line, titled as such; no flood.
  const size_t shown = home.boxes.boxes.size() - before;
  EXPECT_EQ(shown, 1u);
  for (size_t i = before; i < home.boxes.boxes.size(); ++i)
    EXPECT_TRUE(home.boxes.boxes[i].text.contains(QStringLiteral("通信ｴﾗｰ"))) << home.boxes.boxes[i].text.toStdString();

  // Plugged in again, the connect button brings them back.
  line.Unplug(false);
  auto* connect = w->findChild<QToolButton*>(QStringLiteral("tbConnect"));
  ASSERT_NE(connect, nullptr);
  const test::ScanMark beforeConnect = manu.Mark();
  connect->click();
  EXPECT_TRUE(Found(beforeConnect, 3));
}

TEST_F(ConnectedMainForm, RenumberingAndNamingFromTheWindowReachTheController) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectOneAxis(line);
  ASSERT_EQ(AxisNodes(), 1);

  // The axis-number dialog: number 4 entered, the change runs, then closed.
  int step = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* d = qobject_cast<TSetNoAxisForm*>(QApplication::activeModalWidget());
    if (!d) return;
    auto* cb = d->findChild<QComboBox*>(QStringLiteral("cbNoAxis"));
    if (step == 0) {
      cb->setEditText(QStringLiteral("4"));
      d->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
      step = 1;
    } else if (step == 1 && cb->isEnabled()) {
      step = 2;
      d->reject();
    }
  });
  driver.start(20);
  w->Act(QStringLiteral("SetNumber"))->trigger();
  driver.stop();
  EXPECT_EQ(step, 2);
  EXPECT_EQ(ctl.Station(), 5);
  ASSERT_NE(w->AxisTree()->AxisNode(4), nullptr);
  EXPECT_TRUE(IsAxisCnct(4));

  // The axis name from the tree's context menu on the axis node.
  home.boxes.answer = kIdOk;  // the write is confirmed
  QTreeWidgetItem* node = w->AxisTree()->AxisNode(4);
  Tree()->scrollToItem(node);
  emit Tree()->customContextMenuRequested(Tree()->visualItemRect(node).center());
  auto* menu = w->findChild<QMenu*>(QStringLiteral("pmTreeView"));
  ASSERT_TRUE(w->Act(QStringLiteral("MenuEdtNameAxis"))->isVisible());
  menu->close();
  QTimer namer;
  QObject::connect(&namer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<TSetNameAxisForm*>(QApplication::activeModalWidget());
    if (!d) return;
    namer.stop();
    d->findChild<QLineEdit*>(QStringLiteral("edtNameAxis"))->setText(QStringLiteral("Lift Z"));
    d->findChild<QPushButton*>(QStringLiteral("btnSetNameAxis"))->click();
  });
  namer.start(20);
  w->Act(QStringLiteral("MenuEdtNameAxis"))->trigger();
  EXPECT_EQ(AxisNameText(4), QStringLiteral("Lift Z"));
  EXPECT_EQ(ctl.ItemLong(mi::ANA1.Area, mi::ANA1.Item), 0x4C696674u);  // "Lift"
}

TEST_F(ConnectedMainForm, BackupOfAnAxisFromTheWindowRestoresItsParameters) {
  test::SimLine line;
  sim::CSimAxis& ctl = ConnectOneAxis(line);
  ASSERT_EQ(AxisNodes(), 1);
  const uint32_t inp = ctl.ItemLong(mi::INP.Area, mi::INP.Item);

  const QString path = home.tmp.path() + QStringLiteral("/Axis00") + QString::fromUtf16(CntlrModelRow(GetAxisModel(0))->ExtBkup);
  SetFileDlgRunner([&](QFileDialog& d) {
    d.selectFile(path);
    return int(QDialog::Accepted);
  });
  home.boxes.answer = kIdOk;  // every question answered OK, the restart question thus No
  w->Act(QStringLiteral("FileBackupD"))->trigger();
  ASSERT_TRUE(QFileInfo(path).size() > 0);
  EXPECT_TRUE(home.boxes.Shown(MsgText(402)));

  ctl.SetItemLong(mi::INP.Area, mi::INP.Item, 0, inp + 77);  // changed in the controller
  w->Act(QStringLiteral("FileBackupU"))->trigger();
  SetFileDlgRunner({});
  EXPECT_TRUE(home.boxes.Shown(MsgText(405)));
  EXPECT_EQ(ctl.ItemLong(mi::INP.Area, mi::INP.Item), inp);
}

TEST_F(ConnectedMainForm, OldProtocolAxesAreListedAndPolled) {
  test::SimLine line;
  for (int i = 0; i < 2; ++i) {
    sim::SAsciiAxisConfig c;
    c.Station = i + 1;
    line.Ascii().AddAxis(c);
  }
  line.Start(false, test::SimLine::kAscii);
  Open(QStringLiteral("00000000"));
  ASSERT_TRUE(Found(2, false, 20000));
  EXPECT_EQ(manu.answered, 0);  // no MANU mode under the old protocol
  for (int a = 0; a < 2; ++a) ASSERT_NE(w->AxisTree()->AxisNode(a), nullptr);
  EXPECT_TRUE(StatusText().contains(MsgText(113)));
  // Status inquiry and current-speed polls of both axes.
  const uint64_t start = Log().size();
  EXPECT_TRUE(test::WaitFor([&] { return uint64_t(Log().size()) > start + 200; }, 5000));
  line.Ascii().Axis(2)->SetAlarm(0x0C0);  // axis 1
  EXPECT_TRUE(test::WaitFor([&] { return TAxisTree::ImageOf(w->AxisTree()->AxisNode(1)) == kImgAxisAlarm; }, 5000));
  EXPECT_TRUE(test::WaitFor([&] { return ErrorShown(0x0C0); }, 5000));
}

// Every failed request outside the scan shows its box, whoever failed
// before: a wrong-station reply on one axis after the other, each box read
// for a while (its own event loop running) and closed before the next.
TEST_F(ConnectedMainForm, EveryFailedAxisGetsItsOwnErrorBoxInOrder) {
  test::SimLine line;
  ConnectAxes(line, 4);
  ASSERT_EQ(AxisNodes(), 4);
  SetMsgBoxHook([this](const MsgBoxRequest& r) {
    home.boxes.boxes.push_back(r);
    test::PumpFor(200);
    return kIdOk;
  });
  for (int station = 2; station <= 4; ++station) {
    const size_t before = home.boxes.boxes.size();
    sim::SFault f;
    f.Kind = sim::FaultKind::WrongStation;
    f.Station = station;
    line.Bus().AddFault(f);
    ASSERT_TRUE(test::WaitFor([&] { return !IsAxisCnct(station - 1) && home.boxes.boxes.size() > before; }, 5000))
        << "station " << station;
    ASSERT_EQ(home.boxes.boxes.size(), before + 1);
    const QString& text = home.boxes.boxes.back().text;
    EXPECT_TRUE(text.startsWith(QString::asprintf("%03X", kErrReplyFrame))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("軸No.%1]").arg(station - 1))) << text.toStdString();
  }
  EXPECT_TRUE(IsAxisCnct(0));
  EXPECT_EQ(AxisNodes(), 1);
}

}  // namespace
}  // namespace tavi
