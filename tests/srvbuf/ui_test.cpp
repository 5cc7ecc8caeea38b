// The save-format dialog (alone and from the settings dialog, as a user
// meets it), the low-speed warning, and the engine as a chart view.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "SrvBufTestUtil.h"
#include "app/SetApplForm.h"
#include "app/SrvBufHooks.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "record/ui/MonitSrvBuf.h"
#include "record/ui/SetFileSavForm.h"
#include "sim/SimStation.h"
#include "tests/app/AppTestUtil.h"
#include "tests/link/LinkTestUtil.h"

namespace tavi {
namespace {

using test::OnNextModal;
using test::QuietEnv;

template <class T>
T* Get(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

TEST(SetFileSavForm, ChoicesAndTheirBits) {
  QuietEnv env;
  struct Case {
    const char* what;
    uint32_t before;
    bool binary, csv, dontAsk;
    const char* button;
    int result;
    uint32_t after;
  } cases[] = {
      {"OK stores the three choices, other bits kept", 0x82, false, true, true, "btnOK", 1, 0x85},
      {"both formats", 0x02, true, true, false, "btnOK", 1, 0x06},
      {"Cancel stores nothing", 0x02, false, true, true, "btnCancel", 2, 0x02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvSetting.SetFileSav1 = c.before;
    TSetFileSav_MonitSrvBufForm dlg(nullptr, false, QFont());
    EXPECT_EQ(dlg.chkSlct_bsmks->isChecked(), (c.before & 2) != 0);
    EXPECT_EQ(dlg.chkSlct_csv->isChecked(), (c.before & 4) != 0);
    dlg.chkSlct_bsmks->setChecked(c.binary);
    dlg.chkSlct_csv->setChecked(c.csv);
    dlg.chkDontAskNextTime->setChecked(c.dontAsk);
    Get<QPushButton>(&dlg, c.button)->click();
    EXPECT_EQ(dlg.result(), c.result);
    EXPECT_EQ(EnvSetting.SetFileSav1, c.after);
  }
  // Captions, and the note hidden where the choice is made anyway.
  TSetFileSav_MonitSrvBufForm shown(nullptr, false, QFont());
  EXPECT_EQ(shown.windowTitle(), MsgTextAbs(1069));
  EXPECT_EQ(shown.chkSlct_bsmks->text(), QStringLiteral("*.bsmks形式、*.psmks形式"));
  EXPECT_EQ(shown.chkSlct_csv->text(), QStringLiteral("*.csv形式"));
  EXPECT_FALSE(shown.lblInfoHowToModify->isHidden());
  TSetFileSav_MonitSrvBufForm hidden(nullptr, true, QFont());
  EXPECT_TRUE(hidden.lblInfoHowToModify->isHidden());
}

TEST(SetFileSavForm, FromTheSettingsDialogAsAUserMeetsIt) {
  test::TempHome home;
  ClearEnvSetting();
  DefaultSettings();
  InstallSrvBufHooks();
  EXPECT_EQ(EnvSetting.SetFileSav1, 2u);
  QTemporaryDir none;
  SerialScanDirs dirs;
  dirs.dev = dirs.sysTty = none.path();
  TSetApplForm settings(nullptr, false, dirs);
  QPushButton* open = Get<QPushButton>(&settings, "btnSetFileSav_MonitSrvBuf");

  // Untick everything and press OK: told to choose one, nothing changes,
  // the dialog stays; then Cancel leaves it.
  bool stayed = false;
  OnNextModal([&](QDialog* d) {
    auto* f = qobject_cast<TSetFileSav_MonitSrvBufForm*>(d);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->lblInfoHowToModify->isHidden());
    f->chkSlct_bsmks->setChecked(false);
    f->chkSlct_csv->setChecked(false);
    f->btnOK->click();
    stayed = f->isVisible();
    f->btnCancel->click();
  });
  open->click();
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(home.boxes.Shown(MsgTextAbs(1942)));
  EXPECT_EQ(EnvSetting.SetFileSav1, 2u);

  // Cancel after changing the boxes: nothing stored.
  OnNextModal([](QDialog* d) {
    auto* f = static_cast<TSetFileSav_MonitSrvBufForm*>(d);
    f->chkSlct_csv->setChecked(true);
    f->btnCancel->click();
  });
  open->click();
  EXPECT_EQ(EnvSetting.SetFileSav1, 2u);

  // CSV only, do not ask again: stored.
  OnNextModal([](QDialog* d) {
    auto* f = static_cast<TSetFileSav_MonitSrvBufForm*>(d);
    f->chkSlct_bsmks->setChecked(false);
    f->chkSlct_csv->setChecked(true);
    f->chkDontAskNextTime->setChecked(true);
    f->btnOK->click();
  });
  open->click();
  EXPECT_EQ(EnvSetting.SetFileSav1, 5u);
  EXPECT_FALSE(home.boxes.Shown(MsgTextAbs(1944)));  // the dialog is there
  settings.accept();
}

class LowSpeedWarningTest : public ::testing::Test {
 protected:
  QuietEnv env;
  void SetUp() override {
    test::ResetLinkState();
    sim::SAxisConfig cfg;
    cfg.TypeCode = 0xAE30;
    sim::CSimAxis ctl(cfg);
    test::InstallSimMap(0, ctl);
    EnvSetting.Flg0 = 0;
  }
  void TearDown() override { CommUnit().ClearQueues(); }
};

TEST_F(LowSpeedWarningTest, ShownOnlyWhereTheBlockReadMayBeUsed) {
  struct Case {
    const char* what;
    int axis;
    uint8_t method;
    bool noWarnBit;
    bool shown;
  } cases[] = {
      {"online, method 0", 0, 0, false, true},
      {"online, method 1", 0, 1, false, true},
      {"method 2 (registers only)", 0, 2, false, false},
      {"switched off", 0, 0, true, false},
      {"offline", -1, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvSetting.MthodAcqDatMonit = c.method;
    EnvSetting.Flg0 = c.noWarnBit ? uint32_t(kFlg0NoLowSpeedWarn) : 0u;
    EXPECT_EQ(CSrvBufCore::WantsLowSpeedWarning(c.axis), c.shown);
  }
  // Shown before the engine is made; ticking the box and Yes switches it off.
  EnvSetting.MthodAcqDatMonit = 0;
  EnvSetting.Flg0 = 0;
  bool seen = false;
  OnNextModal([&](QDialog* d) {
    auto* w = qobject_cast<TLowSpeedWarnForm*>(d);
    ASSERT_NE(w, nullptr);
    seen = true;
    EXPECT_EQ(w->windowTitle(), MsgTextAbs(115));
    EXPECT_FALSE(w->chkNoWarn->isChecked());
    w->chkNoWarn->setChecked(true);
    w->btnYes->click();
  });
  {
    CMonitSrvBuf engine(nullptr, 0, QStringLiteral("0"));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(uint32_t(EnvSetting.Flg0) & kFlg0NoLowSpeedWarn);
  }
  // Shown with the bit set (as a tool may), unticking clears it.
  TLowSpeedWarnForm w(nullptr);
  EXPECT_TRUE(w.chkNoWarn->isChecked());
  w.chkNoWarn->setChecked(false);
  w.btnYes->click();
  EXPECT_FALSE(uint32_t(EnvSetting.Flg0) & kFlg0NoLowSpeedWarn);
}

TEST(MonitSrvBuf, TheChartsVerticalBarFollowsThePlottedChannels) {
  QuietEnv env;
  test::RecordingSpec s;
  s.slot[4] = 4;
  s.items[0] = 9;   // raw, -500 .. 1000
  s.items[1] = 36;  // PIO: never stretches the bar
  s.sample = [](int c, uint32_t j) { return c == 0 ? static_cast<int32_t>(j * 500) - 500 : 0x7FFFFFFF; };
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.bsmks"));
  test::WriteBytes(path, test::MakeRecording(s));
  CMonitSrvBuf engine(nullptr, -1, path);
  QWidget host;
  engine.SetParentCtrl(&host);
  ASSERT_EQ(engine.Core().LoadBinary(path), 0);
  // Y resolution 0.01 (2 decimals): the bar runs over -500 .. 1000.
  EXPECT_EQ(engine.ScrollBarY().min, -50000);
  EXPECT_EQ(engine.ScrollBarY().max, 100000);
  EXPECT_EQ(engine.Axis(kAxisBottom).title, QStringLiteral("[msec]"));
  EXPECT_EQ(engine.Series(4)->style.penStyle, kPenDot);
  EXPECT_EQ(engine.Series(8)->style.penWidth, 2);
  EXPECT_EQ(engine.Series(13)->style.color, 0x0080FFu);
}

}  // namespace
}  // namespace tavi
