/*
 * Drives the settings dialog through its child widgets, found by object name, and checks what ends
 * up in the global EnvSetting record. A test builds the fixture first, because settings and axis
 * data are process-wide, then adjusts EnvSetting and only then constructs the dialog, which fills
 * its lists from those values and from the port folders passed in. The second constructor argument
 * picks the short communication-only variant. BitBtn1 accepts and stores, BitBtn2 cancels, and
 * message boxes land in the home's box recorder, which answers them in place of a user.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "app/AppHooks.h"
#include "app/SetApplForm.h"
#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "tests/app/AppTestUtil.h"

namespace tavi {
namespace {

using test::TempHome;

// Settings at their defaults and a device folder with ttyS0 (a UART),
// ttyS1 (none behind it) and ttyUSB0.
struct SetApplFixture {
  TempHome home;
  SerialScanDirs dirs;
  SetApplFixture() {
    dirs.dev = home.tmp.path() + "/dev";
    dirs.sysTty = home.tmp.path() + "/sys";
    for (const char* n : {"ttyS0", "ttyS1", "ttyUSB0"}) {
      QDir().mkpath(dirs.dev);
      QFile(dirs.dev + '/' + n).open(QIODevice::WriteOnly);
    }
    // ttyUSB0 gets no type file: the default list drops ttyS1 for its type 0 but keeps the adapter
    // that has none.
    for (auto [n, type] : {std::pair{"ttyS0", "4"}, std::pair{"ttyS1", "0"}}) {
      QDir().mkpath(dirs.sysTty + '/' + n);
      QFile f(dirs.sysTty + '/' + n + "/type");
      f.open(QIODevice::WriteOnly);
      f.write(type);
    }
    ClearEnvSetting();
    DefaultSettings();
    ClearAllAxisData();
    ClearAxisGlobals();
    SetDispPntCur(0);
    SetDispPnt(0);
  }
  QString Dev(const char* n) const { return dirs.dev + '/' + n; }
};

template <class T>
T* Get(QWidget* w, const char* name) {
  // The search covers nested children and matches the type as well as the name. A miss is reported
  // and null is still returned.
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

QStringList Items(QComboBox* cb) {
  QStringList out;
  for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
  return out;
}

TEST(SetApplForm, FullVariantRows) {
  SetApplFixture f;
  TSetApplForm dlg(nullptr, false, f.dirs);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), MsgText(276));
  for (const char* n : {"cbPort", "chkDispAll", "cbBaud", "cbNoAxis", "cbUnitPosNow", "cbStartStepProg", "cbDspPosDat",
                        "cbDspWarnInput", "cbAccrcyUpTimrPC", "cbMthodAcqDatMonit", "cbTimeExtendJdgRcvCmplt",
                        "cbDspPrsPrgrm", "btnSetFileSav_MonitSrvBuf", "btSlctDspNameAxis", "Label7", "btChngPass",
                        "BitBtn1", "BitBtn2", "chkSetShowWrningMthodAcqDatMonit"})
    EXPECT_TRUE(Get<QWidget>(&dlg, n)->isVisible()) << n;
  // Never shown; the coordinate display only in maker mode.
  for (const char* n : {"cbProtocol", "cbMode_Move", "cbPortDS", "cbDispPnt"})
    EXPECT_FALSE(Get<QWidget>(&dlg, n)->isVisible()) << n;
  EXPECT_EQ(Get<QComboBox>(&dlg, "cbTimeExtendJdgRcvCmplt")->count(), 128);
  EXPECT_EQ(Get<QComboBox>(&dlg, "cbNoAxis")->currentText(), "15");
  EXPECT_EQ(Get<QLabel>(&dlg, "Label7")->text(), MsgText(282));
  EXPECT_EQ(dlg.font().pointSize(), 10);
  EnvSetting.ModeMaker = 1;
  TSetApplForm maker(nullptr, false, f.dirs);
  maker.show();
  EXPECT_TRUE(Get<QWidget>(&maker, "cbDispPnt")->isVisible());
}

TEST(SetApplForm, PortListKeepsTheConfiguredPort) {
  SetApplFixture f;
  EnvSetting.Port = 3;  // ttyS2, absent
  TSetApplForm dlg(nullptr, false, f.dirs);
  auto* cb = Get<QComboBox>(&dlg, "cbPort");
  // Port counts from one, so 3 means ttyS2. It has no node in the folder, yet it is listed in its
  // sorted place and selected, while ttyS1 is left out.
  EXPECT_EQ(Items(cb), (QStringList{f.Dev("ttyS0"), f.Dev("ttyS2"), f.Dev("ttyUSB0")}));
  EXPECT_EQ(cb->currentText(), f.Dev("ttyS2"));
  // Show all: every node, the bit kept even when the dialog is cancelled.
  Get<QCheckBox>(&dlg, "chkDispAll")->click();
  EXPECT_EQ(Items(cb), (QStringList{f.Dev("ttyS0"), f.Dev("ttyS1"), f.Dev("ttyS2"), f.Dev("ttyUSB0")}));
  EXPECT_EQ(cb->currentText(), f.Dev("ttyS2"));
  Get<QPushButton>(&dlg, "BitBtn2")->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  // The click itself stored the flag, so cancelling does not undo it, while the port stays as it
  // was.
  EXPECT_TRUE(uint32_t(EnvSetting.Flg0) & kFlg0PortListAll);
  EXPECT_EQ(EnvSetting.Port, 3);
}

TEST(SetApplForm, SimulatorLinkIsListedAndStored) {
  SetApplFixture f;
  // A device path takes precedence over the port number, and it is offered although it lies
  // outside the scanned folder.
  EnvSetting.PortDev = f.home.tmp.path() + "/sim/link";
  TSetApplForm dlg(nullptr, true, f.dirs);
  auto* cb = Get<QComboBox>(&dlg, "cbPort");
  EXPECT_EQ(cb->currentText(), EnvSetting.PortDev);
  // Choosing an adapter keeps its path; an on-board port becomes a number.
  cb->setCurrentIndex(Items(cb).indexOf(f.Dev("ttyUSB0")));
  Get<QPushButton>(&dlg, "BitBtn1")->click();
  EXPECT_EQ(EnvSetting.PortDev, f.Dev("ttyUSB0"));
  TSetApplForm again(nullptr, true, f.dirs);
  auto* cb2 = Get<QComboBox>(&again, "cbPort");
  cb2->setCurrentIndex(Items(cb2).indexOf(f.Dev("ttyS0")));
  Get<QPushButton>(&again, "BitBtn1")->click();
  // The path is emptied when an on-board port is stored, since a path left behind would win over
  // the number; ttyS0 becomes Port 1.
  EXPECT_EQ(EnvSetting.PortDev, "");
  EXPECT_EQ(EnvSetting.Port, 1);
}

TEST(SetApplForm, BaudListFollowsTheProtocolAndAsksToReconnect) {
  SetApplFixture f;
  auto& boxes = f.home.boxes;
  EnvSetting.Prt = 0;
  EnvSetting.Baud = 5;  // 230400 is not offered under the ASCII protocol
  TSetApplForm dlg(nullptr, false, f.dirs);
  auto* baud = Get<QComboBox>(&dlg, "cbBaud");
  EXPECT_EQ(baud->count(), 5);
  EXPECT_EQ(baud->currentText(), "115200");
  boxes.answer = kIdNo;
  Get<QPushButton>(&dlg, "BitBtn1")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Index 5 is past the five entries 0 to 4, so the dialog fell back to the last one and OK stores
  // 4. Answering No declines the reconnection but not the new setting.
  EXPECT_EQ(EnvSetting.Baud, 4);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, MsgText(274));

  EnvSetting.Prt = 1;
  TSetApplForm modbus(nullptr, false, f.dirs);
  EXPECT_EQ(Get<QComboBox>(&modbus, "cbBaud")->count(), 6);
}

TEST(SetApplForm, OkWithoutConnectionChangesAsksNothing) {
  SetApplFixture f;
  auto& boxes = f.home.boxes;
  TSetApplForm dlg(nullptr, false, f.dirs);
  // Both rows change display bits of Flg0 and leave the connection alone, which is why no question
  // follows, unlike a changed baud rate.
  Get<QComboBox>(&dlg, "cbDspPosDat")->setCurrentIndex(1);
  Get<QComboBox>(&dlg, "cbDspPrsPrgrm")->setCurrentIndex(1);
  Get<QPushButton>(&dlg, "BitBtn1")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(uint32_t(EnvSetting.Flg0) & kFlg0PosViewNormal);
  EXPECT_TRUE(uint32_t(EnvSetting.Flg0) & kFlg0PressViewDetail);
}

TEST(SetApplForm, CommunicationOnlyStoresWithoutAsking) {
  SetApplFixture f;
  auto& boxes = f.home.boxes;
  TSetApplForm dlg(nullptr, true, f.dirs);
  EXPECT_EQ(dlg.windowTitle(), MsgText(275));
  Get<QComboBox>(&dlg, "cbNoAxis")->setCurrentIndex(2);
  Get<QComboBox>(&dlg, "cbBaud")->setCurrentIndex(0);
  Get<QPushButton>(&dlg, "BitBtn1")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Axis and baud both changed here, but the short variant leaves the reconnect question out.
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(EnvSetting.Axis, 2);
  EXPECT_EQ(EnvSetting.Baud, 0);
}

TEST(SetApplForm, FileFormatSubDialog) {
  SetApplFixture f;
  auto& boxes = f.home.boxes;
  {
    TSetApplForm dlg(nullptr, false, f.dirs);
    Get<QPushButton>(&dlg, "btnSetFileSav_MonitSrvBuf")->click();  // not available yet
    EXPECT_TRUE(boxes.Shown(MsgText(1944)));
    dlg.reject();
  }
  boxes.boxes.clear();
  // Stands in for the sub-dialog: it writes the setting at once, before the parent dialog is
  // accepted.
  Hooks().setFileSavMonitSrvBuf = [](QWidget*, const QFont&) {
    EnvSetting.SetFileSav1 = 0x4;
    return 0;
  };
  const uint32_t before = EnvSetting.SetFileSav1;
  TSetApplForm dlg(nullptr, false, f.dirs);
  Get<QPushButton>(&dlg, "btnSetFileSav_MonitSrvBuf")->click();
  EXPECT_EQ(EnvSetting.SetFileSav1, 0x4u);
  Get<QPushButton>(&dlg, "BitBtn2")->click();
  EXPECT_TRUE(boxes.Shown(MsgText(1945)));
  // Cancelling the parent takes back what the sub-dialog had already written, and box 1945 goes
  // with it.
  EXPECT_EQ(EnvSetting.SetFileSav1, before);
}

}  // namespace
}  // namespace tavi
