// The identification's buttons on the tuning window's carrier-load page,
// offline over the built library: the fastest pattern's refusals and its
// question before overwriting; Start does nothing without an
// axis.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <vector>

#include "common/MsgBoxFlags.h"
#include "tests/app/AppTestUtil.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tuning/ident/ui/IdentPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {
namespace {

class IdentWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(RavWithDb(), nullptr);
    RavFns() = *Rav();
    SetRavLang(0);
  }
  std::unique_ptr<TVozAzuTuningForm> Open() {
    SVozAzuTuningEnv env;
    env.axes = &axes;
    env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
    env.dataFolder = data.path() + "/";
    env.fileExists = [](const QString& p) { return QFile::exists(p); };
    env.modeManu = [] { return 0; };
    env.setModeManu = [](int) {};
    env.posDecimals = [](int) { return 2; };
    env.makerMode = [] { return false; };
    return std::make_unique<TVozAzuTuningForm>(nullptr, 3, 0, 0, -1, 0, QFont(), env);
  }
  static void Set(TVozAzuTuningForm& w, const char* n, const QString& t) { w.Ctrl<QLineEdit>(n)->setText(t); }
  static QString T(TVozAzuTuningForm& w, const char* n) { return w.Ctrl<QLineEdit>(n)->text(); }
  static void Click(TVozAzuTuningForm& w, const char* n) { w.Ctrl<QAbstractButton>(n)->click(); }

  tune::FakeTuneAxis axes;
  QTemporaryDir data;
};

TEST_F(IdentWindowTest, FastestPatternAsksAndRefuses) {
  test::BoxRecorder boxes;
  auto w = Open();
  TIdentPage* page = InstallIdentPage(w.get());
  ASSERT_NE(page, nullptr);
  // The sample data's SL42-M with a 10 mm lead, 400 mm of stroke.
  w->Wizard->DatRcrdAdjsted.NoModel = 1;
  w->Wizard->DatRcrdAdjsted.Stroke = 400;
  w->Wizard->Lead = 10000;
  const char* fast = "bitbtnSetPtnRunFastestSysIdentify";
  Click(*w, fast);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.Shown(RavErrText(61)));  // error 62: positions and load needed
  boxes.boxes.clear();
  Set(*w, "edtMassTransportStartPosition", "10.00");
  Set(*w, "edtMassTransportEndPosition", "110.00");
  Set(*w, "edtMassTransport_MassTransport", "999.000");
  Click(*w, fast);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.Shown(RavErrText(24)));  // error 25: load above the maximum
  boxes.boxes.clear();
  // A velocity typed: asked before it is overwritten; No keeps it.
  Set(*w, "edtMassTransport_MassTransport", "2.000");
  Set(*w, "edtMassTransportVelocity", "100.00");
  boxes.answer = kIdNo;
  Click(*w, fast);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, RavConfText(2));
  EXPECT_EQ(T(*w, "edtMassTransportVelocity"), "100.00");
  // Start without an axis shows nothing and starts nothing.
  boxes.boxes.clear();
  Click(*w, "bitbtnMassTransportStartSystemIdentification");
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(page->Seq(), nullptr);
  // The run the page gives the sequence.
  const ident::SIdentRun r = page->RunOfPage();
  EXPECT_EQ(r.Page.Pos[1], "110.00");
  EXPECT_EQ(r.Act.NoModel, 1);
  EXPECT_EQ(r.Act.Lead, 10000);
  EXPECT_EQ(r.StrokeEnd, 400000);
  EXPECT_FALSE(r.Ctlr.Online);
}

}  // namespace
}  // namespace tavi
