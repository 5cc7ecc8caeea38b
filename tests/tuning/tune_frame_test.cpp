// The tuning window frame's own handlers: the safety-speed question, the
// save button and the record candidates, the controller's actuator setting
// on the model page, the chart tool buttons' pictures and hidden buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <vector>

#include "common/MsgBoxFlags.h"
#include "record/ui/MonitSrvBuf.h"
#include "tests/app/AppTestUtil.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tuning/ident/ui/IdentPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/TuneGlyphs.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {
namespace {

// Runs the real tuning form against a scripted axis, with message boxes caught by a recorder, and
// checks what its handlers leave behind in control texts, the wizard, the chart and the mode
// variable. The fixture holds the axis data and the mode, and Open hands the form pointers to
// both, so a test prepares them before Open and can read the mode after the form has changed it.
// The library function table outlives a single test, so it is refilled before and after each one
// and a replaced entry does not reach the next.
class TuneFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here also keeps gtest from running the test body, which needs the library
    // table.
    ASSERT_NE(Rav(), nullptr);
    RavFns() = *Rav();
    SetRavLang(0);
  }
  void TearDown() override { RavFns() = *Rav(); }
  TVozAzuTuningForm* Open(int axis) {
    auto* w = new TVozAzuTuningForm(nullptr, 3, 0, mode, axis, 0, QFont(), test::TuneWindowEnv(&axes, &mode));
    // The tests hold the form in a unique_ptr and read its members after close(). If closing
    // deleted the form, those reads would touch freed memory and the unique_ptr would delete it a
    // second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
  }
  // Reads a line edit or a combo box by control name. The control must be one of these two kinds,
  // because the second cast is used without a null check.
  static QString Text(TVozAzuTuningForm& w, const char* n) {
    QWidget* c = w.Ctrl(n);
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    return qobject_cast<QComboBox*>(c)->currentText();
  }
  tune::FakeTuneAxis axes;
  int mode = 0;
};

TEST_F(TuneFrameTest, SafetySpeedQuestionAndTheModeGivenBackOnClose) {
  // Mode 1 needs no question. From 0 or 2, Yes switches to 1 and No leaves the mode alone. For {2,
  // Yes} the mode goes 2, 1 and back to 2 on close, which costs one more box; for {0, No} nothing
  // changed, so closing is silent.
  const struct {
    int mode, answer;
    bool asked;
    int modeAfter;
  } cases[] = {{0, kIdYes, true, 1}, {0, kIdNo, true, 0}, {2, kIdYes, true, 1}, {1, kIdYes, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " answer " << c.answer);
    mode = c.mode;
    std::unique_ptr<TVozAzuTuningForm> w(Open(-1));
    // Created after the form, so boxes from opening it are not in the count.
    test::BoxRecorder boxes;
    boxes.answer = c.answer;
    w->ChkSafetySpeed();
    ASSERT_EQ(boxes.boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes.boxes[0].text, RavConfText(31));
      EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("確認"));
      // The mask keeps the low four bits, the button set, so higher flag bits do not affect the
      // comparison.
      EXPECT_EQ(boxes.boxes[0].flags & 0xF, unsigned(kMbYesNo));
    }
    EXPECT_EQ(mode, c.modeAfter);
    // Closing gives back the mode the window found, with confirmation 5.
    boxes.boxes.clear();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(boxes.boxes.size(), c.modeAfter != c.mode ? 1u : 0u);
  }
}

TEST_F(TuneFrameTest, IdentificationPageAsksTheWindowsSafetySpeedQuestion) {
  std::unique_ptr<TVozAzuTuningForm> w(Open(-1));
  TIdentPage* page = InstallIdentPage(w.get());
  ASSERT_NE(page, nullptr);
  test::BoxRecorder boxes;
  // The mode starts at the fixture's 0 and the recorder keeps its default answer, which must count
  // as consent for the mode to end at 1.
  page->SafetySpeed();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, RavConfText(31));
  EXPECT_EQ(mode, 1);
}

// A plain function has no state of its own, so the count is global and the test resets it before
// the part it measures.
int32_t g_deleted = 0;
int32_t CountDelete() { return ++g_deleted, 0; }
// Refuses every record, which gives the save button's path a visible result: one error box.
int16_t AddFails(const SDatRcrdAdjsted*) { return -1; }

TEST_F(TuneFrameTest, SaveButtonSavesAndTheCandidatesGoOnClose) {
  RavFns().AddDatRcrdAdjstedRavEriZevi = AddFails;
  RavFns().DeleteMemoryTblDatCntrlAdjstManuRavEriZevi = CountDelete;
  std::unique_ptr<TVozAzuTuningForm> w(Open(-1));
  test::BoxRecorder boxes;
  // Another sender does nothing; the button saves (here the library
  // refuses the record: tool error 39).
  w->bitbtnSaveDataSaveClick(w->Ctrl("bitbtnSaveDataOverWrt"));
  EXPECT_TRUE(boxes.boxes.empty());
  // click() goes through the button's own signal, so the box also proves that the button is
  // connected to the save handler.
  w->Ctrl<QAbstractButton>("bitbtnSaveDataSave")->click();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, RavErrText(38));
  // The candidates are the wizard's list; closing empties and frees it and
  // gives up the library's manual-adjust work table.
  w->Wizard->Cands = {0, 2, 5};
  w->ClearListRcrdAdjsted();
  EXPECT_TRUE(w->Wizard->Cands.empty());
  w->Wizard->Cands = {1, 3};
  // Reset here so that only calls made by close() are counted.
  g_deleted = 0;
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(w->Wizard->Cands.empty());
  // An emptied vector normally keeps its storage, so zero capacity is what tells a freed list from
  // one that was merely cleared.
  EXPECT_EQ(w->Wizard->Cands.capacity(), 0u);
  EXPECT_EQ(g_deleted, 1);
}

// The sample data's SL42-M (model 1): strokes 50..800, leads No. 1..3.
constexpr uint32_t kStn1Sl42Lead5 = 1u | 1u << 16;
// Flags carried in the second word above the stroke. A vertical axis with stroke 300 is 300 +
// 1048576 = 1048876.
constexpr uint32_t kVertical = 1u << 20, kCustom = 1u << 21;

TEST_F(TuneFrameTest, ControllersActuatorSettingFillsTheNewModelSide) {
  const struct {
    const char* what;
    // stn1 packs the model number in its low 16 bits and the lead number above them, so 1u | 40u
    // << 16 means model 1 with lead No. 40. stn2 holds the stroke plus the two flags. A lead
    // number is an index, not the lead itself: No. 1 appears on the page as "5".
    uint32_t stn1, stn2;
    bool shown;    // the setting reaches the model page
  } cases[] = {
      {"horizontal", kStn1Sl42Lead5, 300, true},
      {"vertical", kStn1Sl42Lead5, 300 | kVertical, true},
      {"stroke beyond the model's", kStn1Sl42Lead5, 900, false},
      {"lead No. the data has not", 1u | 40u << 16, 300, false},
      {"model No. the data has not", 999, 300, false},
      {"nothing set (a new controller)", 0, 0, false},
      {"custom data missing: the standard data, nothing more", kStn1Sl42Lead5, 300 | kCustom, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the items of the previous case, since the axis belongs to the fixture and outlives one
    // pass of the loop.
    axes = {};
    tune::OnlineAxis(axes, true);
    // Both words must be in place before Open, because the page is checked straight after it with
    // no further load.
    axes.Item(0, 6, 14, int32_t(c.stn1));
    axes.Item(0, 6, 15, int32_t(c.stn2));
    // Created before the form this time, so that a box raised while opening is caught.
    test::BoxRecorder boxes;
    std::unique_ptr<TVozAzuTuningForm> w(Open(0));
    // A setting the data cannot show is not told: the window's record
    // names no actuator yet (the box is for a record that does).
    EXPECT_EQ(boxes.boxes.size(), 0u) << boxes.Texts();
    if (c.shown) {
      EXPECT_EQ(Text(*w, "cmbSelectModelNewKindData"), QStringLiteral("標準品"));
      EXPECT_EQ(Text(*w, "cmbSelectModelNewKindModel"), QStringLiteral("SL42-M"));
      EXPECT_EQ(Text(*w, "cmbSelectModelNewKindModelLead"), QStringLiteral("5"));
      EXPECT_EQ(Text(*w, "edtSelectModelNewKindModelStroke"), QStringLiteral("300"));
      const bool vertical = c.stn2 & kVertical;
      EXPECT_EQ(Text(*w, "cmbSelectModelNewKindModelTypeDirInstll"), QString(vertical ? "垂直" : "水平"));
      // The same flag has to reach the wizard as well as the combo box; a correct text alone would
      // not show that.
      EXPECT_EQ(w->Wizard->Attitude, vertical ? 1 : 0);
    } else {
      // A refused setting must leave no half-filled page: the model stays at the first entry and
      // the stroke stays empty.
      EXPECT_EQ(w->Ctrl<QComboBox>("cmbSelectModelNewKindModel")->currentIndex(), 0);
      EXPECT_TRUE(Text(*w, "edtSelectModelNewKindModelStroke").isEmpty());
    }
    EXPECT_TRUE(w->close());
  }
  // Without the setting's items nothing is looked at.
  axes = {};
  tune::OnlineAxis(axes, true);
  // Removes just the second word's item, so the axis still answers but the setting is incomplete.
  axes.addr.erase({0, 6, 15});
  test::BoxRecorder boxes;
  std::unique_ptr<TVozAzuTuningForm> w(Open(0));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(TuneFrameTest, ToolButtonsShowTheImageListAndTheHiddenOnesZoomAndCopy) {
  std::unique_ptr<TVozAzuTuningForm> w(Open(-1));
  ASSERT_EQ(w->imglstVozAzuTuningForm.size(), size_t(ETuneImg::Count));
  for (const QIcon& i : w->imglstVozAzuTuningForm) EXPECT_FALSE(i.isNull());
  // findChildren also returns the bar's other buttons, so the name prefix picks out the speed
  // buttons.
  for (const char* bar : {"tlbMassTransportResultRunGraphTop", "tlbTestRunResultGraphTop"})
    for (auto* b : w->Ctrl(bar)->findChildren<QAbstractButton*>())
      if (b->objectName().startsWith(u"spdbtn")) {
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
      }
  EXPECT_FALSE(w->Ctrl<QAbstractButton>("spdbtnOpenFileDatRcrdAdjsted")->icon().isNull());
  // The hidden tool buttons: never shown, the speed buttons' hints.
  const struct {
    const char* hidden;
    const char* speed;
  } pairs[] = {
      {"tlbtnSaveCsvBitmapMovResultSysIdentify", "spdbtnSaveCsvBitmapMovResultSysIdentify"},
      {"tlbtnCopyToClipboardBitmapMovResultSysIdentify", "spdbtnCopyToClipboardBitmapMovResultSysIdentify"},
      {"tlbtnMassTransportResultRunGraphHorizontalExtension", "spdbtnMassTransportResultRunGraphHorizontalExtension"},
      {"tlbtnMassTransportResultRunGraphHorizontalReduction", "spdbtnMassTransportResultRunGraphHorizontalReduction"},
      {"tlbtnMassTransportResultRunGraphVerticalExtension", "spdbtnMassTransportResultRunGraphVerticalExtension"},
      {"tlbtnMassTransportResultRunGraphVerticalReduction", "spdbtnMassTransportResultRunGraphVerticalReduction"},
      {"tlbtnSaveCsvBitmapTestRunResult", "spdbtnSaveCsvBitmapTestRunResult"},
      {"tlbtnCopyToClipboardBitmapTestRunResult", "spdbtnCopyToClipboardBitmapTestRunResult"},
      {"tlbtnZoomInLeftAxisTestRunResult", "spdbtnZoomInLeftAxisTestRunResult"},
      {"tlbtnZoomOutLeftAxisTestRunResult", "spdbtnZoomOutLeftAxisTestRunResult"},
      {"tlbtnZoomInBottomAxisTestRunResult", "spdbtnZoomInBottomAxisTestRunResult"},
      {"tlbtnZoomOutBottomAxisTestRunResult", "spdbtnZoomOutBottomAxisTestRunResult"},
  };
  // isVisible() is false for every child of a window that is not shown, so without this the hidden
  // check below would prove nothing.
  w->show();
  for (const auto& p : pairs) {
    QWidget* h = w->Ctrl(p.hidden);
    ASSERT_NE(h, nullptr) << p.hidden;
    EXPECT_FALSE(h->isVisible()) << p.hidden;
    EXPECT_EQ(h->toolTip(), w->Ctrl(p.speed)->toolTip()) << p.hidden;
    EXPECT_EQ(h->parentWidget(), w->Ctrl(p.speed)->parentWidget()) << p.hidden;
  }
  // One zoom step a click, and back: page 1's "Vertical" buttons the
  // horizontal axis, its "Horizontal" ones the vertical axis.
  CMonitSrvBuf& chart = *w->pMonitSrvBuf;
  const struct {
    const char *in, *out;
    int axis;
  } zooms[] = {
      {"tlbtnMassTransportResultRunGraphVerticalExtension", "tlbtnMassTransportResultRunGraphVerticalReduction",
       kAxisBottom},
      {"tlbtnMassTransportResultRunGraphHorizontalExtension", "tlbtnMassTransportResultRunGraphHorizontalReduction",
       kAxisLeft},
      {"tlbtnZoomInLeftAxisTestRunResult", "tlbtnZoomOutLeftAxisTestRunResult", kAxisLeft},
      {"tlbtnZoomInBottomAxisTestRunResult", "tlbtnZoomOutBottomAxisTestRunResult", kAxisBottom}};
  for (const auto& z : zooms) {
    // 1 - z.axis names the other axis, which relies on the two axis constants being 0 and 1.
    const int before = chart.Axis(z.axis).level, other = chart.Axis(1 - z.axis).level;
    // click() works on a hidden button as long as it is enabled, so these handlers can be driven
    // without showing the buttons.
    w->Ctrl<QAbstractButton>(z.in)->click();
    EXPECT_NE(chart.Axis(z.axis).level, before) << z.in;
    EXPECT_EQ(chart.Axis(1 - z.axis).level, other) << z.in;
    w->Ctrl<QAbstractButton>(z.out)->click();
    // Returning to the exact starting level shows that one click out undoes one click in, and
    // leaves the chart unchanged for the next pair.
    EXPECT_EQ(chart.Axis(z.axis).level, before) << z.out;
  }
  // Each click is a press and a release, so no repeat may still be running after the last one.
  EXPECT_FALSE(chart.IsZoomRepeating());
}

}  // namespace
}  // namespace tavi
