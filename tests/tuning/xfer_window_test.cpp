// The monitoring-mode dialog, and the gain transfer's glue on an online
// window over a fake register image: the locking around writes, the gain
// display and the close query.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <vector>

#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"
#include "tuning/xfer/ui/GainXferUi.h"
#include "tuning/xfer/ui/SlctModeMonitRavEriZeviForm.h"

namespace tavi {
namespace {

TEST(SlctModeMonitDialog, ChoiceAnswersAndNoWayOutButTheButtons) {
  struct Case {
    int32_t mode;
    bool checked4ch;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    int32_t mode = c.mode;
    // The dialog takes a pointer to the mode and preselects 4CH for 1 alone; 0, 2 and 3 leave that
    // radio unchecked.
    TSlctModeMonitRavEriZeviForm dlg(nullptr, &mode, QFont());
    EXPECT_EQ(dlg.rbtn4ch->isChecked(), c.checked4ch) << c.mode;
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dlg.windowTitle(), SlctModeMonitText(0, 0));
    // QRect's right() is the last pixel inside, hence the + 1. The message's left margin is
    // repeated on the right of the radio.
    EXPECT_EQ(dlg.width(), dlg.rbtn8ch->geometry().right() + 1 + dlg.lblMsg->x()) << "the 8CH radio sets the width";
  }
  // Esc, Enter and the window manager's close answer nothing; Yes stores the choice.
  int32_t mode = 3;
  TSlctModeMonitRavEriZeviForm dlg(nullptr, &mode, QFont());
  int result = -1;
  // Fires once exec() runs its event loop; the keys and clicks have to come from inside, because
  // exec() blocks until a button closes the dialog.
  QTimer::singleShot(0, &dlg, [&] {
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      // Delivered before sendEvent returns, so the visibility check below already reflects both
      // keys.
      QCoreApplication::sendEvent(&dlg, &press);
    }
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    dlg.rbtn4ch->setChecked(true);
    dlg.btnYes->click();
  });
  result = dlg.exec();
  EXPECT_EQ(result, kIdYes);
  EXPECT_EQ(mode, 1);
  // No and Cancel differ in the result alone; neither writes through the pointer.
  for (const auto& [button, want] : {std::pair{0, kIdNo}, {1, kIdCancel}}) {
    int32_t m = 2;
    TSlctModeMonitRavEriZeviForm d(nullptr, &m, QFont());
    QTimer::singleShot(0, &d, [&, b = button] { (b == 0 ? d.btnNo : d.btnCancel)->click(); });
    EXPECT_EQ(d.exec(), want);
    EXPECT_EQ(m, 2) << "left as it was";
  }
}

// Answers every message box of the program for as long as it lives. The hook holds this object's
// address, so the destructor must remove it.
struct Boxes {
  std::vector<QString> shown;
  int answer = kIdNo;
  Boxes() {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      shown.push_back(r.text);
      return answer;
    });
  }
  ~Boxes() { SetMsgBoxHook({}); }
};

class XferWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Rav(), nullptr);
    // Tests work on a fresh copy of the library's table, and TearDown copies it again, so a
    // replaced entry does not reach the next test.
    RavFns() = *Rav();
    SetRavLang(0);
    axes.axes[0] = {};
    for (int i = 0; i < tune::kQntParaInit; ++i) {
      const auto [region, item] = tune::ParaInitItem(3, i);
      // The first 24 items are four gain sets of six. Positions 2 and 3 hold 100 + i, position 5
      // holds 3 and the rest their own position, so set 2 (i from 12 to 17) reads 0, 1, 114, 115,
      // 4, 3.
      axes.Item(0, region, item, i < 24 ? (i % 6 == 2 || i % 6 == 3 ? 100 + i : i % 6 == 5 ? 3 : i % 6) : 0x10001);
    }
    axes.Item(0, 0, 5, 0x2);
    axes.Item(0, 2, 54, 0x100);
    axes.Item(0, 0, 2, 1 << 11);  // MVPT: four gain sets
    axes.Item(0, 6, 14, 1 | 1 << 16);  // a setting the sample data knows
    axes.Item(0, 6, 15, 300);
    axes.Item(0, 8, 39, 0);
  }
  void TearDown() override { RavFns() = *Rav(); }
  TVozAzuTuningForm* Open() {
    SVozAzuTuningEnv env;
    env.axes = &axes;
    env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
    env.fileExists = [](const QString& p) { return QFile::exists(p); };
    env.modeManu = [] { return 0; };
    env.setModeManu = [](int) {};
    env.posDecimals = [](int) { return 2; };
    env.makerMode = [] { return false; };
    auto* w = new TVozAzuTuningForm(nullptr, 3, 0, 0, 0, 0, QFont(), env);
    SGainXferUiEnv xe;
    // The window and the transfer share one fake axis, so a value a test changes is seen by both.
    xe.axes = &axes;
    ui = AttachGainXfer(w, xe);
    return w;
  }
  tune::FakeTuneAxis axes;
  TGainXferUi* ui = nullptr;
};

TEST_F(XferWindowTest, LockingAroundAWriteRefusesTheClose) {
  Boxes boxes;
  TVozAzuTuningForm* w = Open();
  // False locks before a write and true unlocks after it. FlgWrtPara follows, and while it is 1
  // close() is refused.
  ui->EnblCtrlWrtPara(false);
  EXPECT_EQ(w->FlgWrtPara, 1);
  for (const char* n : {"spdbtnNext", "spdbtnBack", "cmbNoGain", "gpbTestRunSetting", "cmbNoGainAdjsting"})
    EXPECT_FALSE(w->Ctrl(n)->isEnabled()) << n;
  EXPECT_FALSE(w->close());
  ui->EnblCtrlWrtPara(true);
  EXPECT_EQ(w->FlgWrtPara, 0);
  EXPECT_TRUE(w->Ctrl("spdbtnNext")->isEnabled());
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(boxes.shown.empty()) << "nothing to restore";
}

TEST_F(XferWindowTest, GainDisplayOfTheControllersSet) {
  Boxes boxes;
  TVozAzuTuningForm* w = Open();
  w->Ctrl<QComboBox>("cmbNoGainTestRun")->setCurrentIndex(2);
  ASSERT_EQ(ui->DspGainTestRun(1), 0);
  const char* panels[6] = {"PG", "FSG", "PrptnlLoopVel", "IntgrlLoopVel", "TimeFiltrTrq", "NoBandCntrlCrrnt"};
  // Only positions 2 and 3 carry the set's number in their value: 114 and 115 here, where set 1
  // would give 108 and 109. They show that the right set was read.
  const int want[6] = {0, 1, 114, 115, 4, 3};  // set 2's items
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(w->Ctrl<QLabel>(QStringLiteral("pnlTestRunGainTuned_") + panels[k])->text(), QString::number(want[k]))
        << panels[k];
  EXPECT_EQ(w->Ctrl<QLabel>("pnlTestRunNoGainAdjsted")->text(), "2");
  // A value outside its format: 83.
  axes.Item(0, 8, 94, 9);  // set 3's current band No.
  w->Ctrl<QComboBox>("cmbNoGainTestRun")->setCurrentIndex(3);
  // The bad value was placed in set 3 alone, so set 3 has to be selected before the display can
  // fail.
  EXPECT_EQ(ui->DspGainTestRun(1), 83);
  delete w;
}

TEST_F(XferWindowTest, CloseOffersTheMonitoringRestore) {
  Boxes boxes;  // No: nothing is written
  TVozAzuTuningForm* w = Open();
  // Changed after the window opened, so it no longer matches what was found then; in the locking
  // test nothing changes and no box appears.
  axes.Item(0, 7, 53, 0x10002);  // changed by a test run
  // Declining the restore does not hold the window open, and the question is asked once.
  EXPECT_TRUE(w->close());
  EXPECT_EQ(boxes.shown, std::vector<QString>{RavConfText(7)});
}

// A transfer's pending restart is the window's one flag: the calculator
// and the test-run page, which read the wizard's, offer it as well.
TEST_F(XferWindowTest, TransferAndWizardShareThePendingRestart) {
  TVozAzuTuningForm* w = Open();
  ASSERT_NE(w->Wizard, nullptr);
  ui->Run.FlgRestartPend = 1;
  EXPECT_EQ(w->Wizard->FlgRestartPend, 1);
  // The flag is written from the other side this time: a one-way copy would pass the check above
  // and fail here.
  w->Wizard->FlgRestartPend = 0;
  EXPECT_EQ(ui->Run.FlgRestartPend, 0);
  delete w;
}

}  // namespace
}  // namespace tavi
