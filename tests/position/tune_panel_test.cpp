// The simple-tuning panel on the editor of a connected register axis:
// what it shows of the controller's setting, the actuator and load
// commands written into the simulated controller, a write that fails, the
// mode and the row fill, and an editor without the library.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>

#include "common/FrmtVal.h"
#include "common/MsgText.h"
#include "position/tune/ui/SmplTuneDlgs.h"
#include "position/tune/ui/SmplTunePanel.h"
#include "tests/position/PntSimRig.h"
#include "tests/position/TuneRig.h"

namespace tavi {
namespace {

using test::kStn1Sl28Lead5;
using test::Stn2;

// Joins the editor's rig to the built tuning library and attaches the panel with dialogs that
// answer themselves. A test calls Start() first, which makes the simulated controller and opens
// the editor, then Attach(). The dialog hooks read chooseActuator and loadTexts when a button is
// clicked, so a test may change those between clicks.
class TunePanel : public test::PntModbusRig {
 protected:
  // The library table is a process-wide object. It is pointed at the built functions and the
  // sample data before a test can open an editor.
  void SetUp() override {
    PntModbusRig::SetUp();
    ASSERT_NE(test::TuneTbl(), nullptr);
    SmplTuneLib().fn = test::TuneTbl();
    SmplTuneLib().dataFolder = test::SampleDbFolder();
  }
  // The library is emptied again so that a later test does not inherit it.
  void TearDown() override {
    SmplTuneLib() = STuneLib{};
    PntModbusRig::TearDown();
  }
  // Station, type code and number of positions are fixed here and overwrite what the caller gave;
  // the rest of the configuration, such as the setting words, is the caller's. The axis returned
  // is the simulated one, where tests check what really arrived.
  sim::CSimAxis& Start(sim::SAxisConfig c = {}) {
    c.Station = 1;
    c.TypeCode = 0xAA02;
    c.Positions = 8;
    sim::CSimAxis& a = Controller(c);
    Open();
    return a;
  }
  // Passing false stands for an editor whose library action is not visible. The panel gets ctUi as
  // it is at this moment, so a test that needs its own must set it before the call.
  CSmplTunePanel* Attach(bool lib = true) {
    SSmplTuneEnv e;
    e.libVisible = lib;
    e.restartCntlr = [this](int axis) { restarted.push_back(axis); };
    // The dialog is never run modally. The test's hook fills its fields, the click handler is
    // called directly, and result() tells whether the dialog accepted them.
    e.actuatorDlg = [this](QWidget* owner, int variant, int kind, SDatActuator* s, IPntAsk& a) {
      TSetActuator_SmplTuneForm dlg(owner, variant, kind, s, a);
      if (chooseActuator) chooseActuator(dlg);
      dlg.btnSetClick();
      return dlg.result() == QDialog::Accepted;
    };
    e.loadDlg = [this](QWidget* owner, SDatActuator* s, IPntAsk& a) {
      TSetLoadCrrier_SmplTuneForm dlg(owner, s, a);
      // An empty text leaves the field as the dialog itself filled it.
      for (int i = 0; i < 4; ++i)
        if (!loadTexts[size_t(i)].isEmpty()) dlg.edtLoadCrrier[size_t(i)]->setText(loadTexts[size_t(i)]);
      dlg.btnOkClick();
      return dlg.result() == QDialog::Accepted;
    };
    e.ctUi = ctUi;
    e.writeDeadlineMs = 5000;
    return panel = AttachSmplTune(form, std::move(e));
  }
  // The 10 s limit is longer than the 5 s deadline given to the write, so a write that ends by its
  // deadline is still seen to end here.
  bool WaitWrite() { return test::PumpUntil([this] { return !panel->Writing(); }, 10000); }
  // Reads the six setting words from the simulated controller, items 14 to 19 of area 6, in the
  // order ActToWords() gives them.
  ActWords SimWords(const sim::CSimAxis& a) const {
    ActWords w{};
    for (int i = 0; i < 6; ++i) w[size_t(i)] = a.ItemLong(6, 14 + i);
    return w;
  }

  CSmplTunePanel* panel = nullptr;
  std::function<void(TSetActuator_SmplTuneForm&)> chooseActuator;
  std::array<QString, 4> loadTexts;
  // The axis numbers for which the panel asked for a restart, in order; empty when the question
  // was answered No.
  std::vector<int> restarted;
  ICTOptimzUi* ctUi = nullptr;
};

// Follows one setting through display, actuator change and load change. Loads are held in
// thousandths, so the word 1000 shows as "1.000". The later steps build on the state the earlier
// ones left in the panel and in the controller.
TEST_F(TunePanel, ShowsTheSettingAndWritesTheChosenOne) {
  sim::SAxisConfig c;
  c.ActuatorSet[0] = kStn1Sl28Lead5;
  c.ActuatorSet[1] = Stn2(150, false, false, 0x3);
  c.ActuatorSet[2] = 1000;
  c.ActuatorSet[3] = 2000;
  sim::CSimAxis& a = Start(c);
  Attach();
  ASSERT_TRUE(panel->IsEnbSmplTune());
  EXPECT_TRUE(panel->isVisibleTo(form));
  EXPECT_EQ(panel->pnlTypeAct_SmplTune->text(), QStringLiteral("SL28-S"));
  EXPECT_EQ(panel->pnlLead_SmplTune->text(), QStringLiteral("5"));
  EXPECT_EQ(panel->pnlStroke_SmplTune->text(), QStringLiteral("150"));
  EXPECT_EQ(panel->pnlDir_SmplTune->text(), MsgTextAbs(1152));
  EXPECT_EQ(panel->pnlTypeDat_SmplTune->text(), MsgTextAbs(1216));
  EXPECT_EQ(panel->pnlDspLoad_SmplTune->text(), QStringLiteral("1.000"));
  EXPECT_TRUE(panel->IsCTOptimz());
  EXPECT_TRUE(form->JudgeRiskOvershoot->isVisible());
  EXPECT_FALSE(form->SetAccFromVel->isVisible());
  EXPECT_FALSE(form->SetAccVelFromDistnc->isVisible());

  // Another model, lead, stroke and posture: the loads are cleared, 1985
  // and 1975 answered Yes, the restart question No.
  chooseActuator = [](TSetActuator_SmplTuneForm& d) {
    // The model is chosen first because the lead and posture lists belong to it; findText() must
    // search the lists of the new model.
    d.SelectModel(QStringLiteral("SL42-M"));
    d.cmbLead->setCurrentIndex(d.cmbLead->findText(QStringLiteral("10")));
    d.edtStroke->setText(QStringLiteral("400"));
    d.cmbDir->setCurrentIndex(d.cmbDir->findText(MsgTextAbs(1153)));
  };
  ask.Answer(kIdYes);
  ask.Answer(kIdYes);
  ask.Answer(kIdNo);
  panel->btnSlctAct_SmplTuneClick();
  // The editor is locked against closing while the write runs, and the lock must be gone once it
  // has ended.
  EXPECT_TRUE(form->IsLockClose);
  ASSERT_TRUE(WaitWrite());
  EXPECT_FALSE(form->IsLockClose);
  EXPECT_TRUE(ask.AskedText(MsgTextAbs(1985)));
  EXPECT_TRUE(ask.AskedText(MsgTextAbs(1975)));
  EXPECT_TRUE(ask.AskedText(MsgTextAbs(213)));
  EXPECT_TRUE(restarted.empty());
  // The number of the 10 mm lead is looked up in the library for model 1, so the test does not
  // depend on the order of leads in the data. The number goes into the high half of the first
  // word, the model into the low half.
  int32_t noLead = -1;
  ASSERT_EQ(test::TuneTbl()->GetNoAtrDatLeadRavEriZevi(1, 10.0, &noLead), 0);
  const ActWords want{uint32_t(noLead) << 16 | 1u, Stn2(400, true), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                      0xFFFFFFFFu};
  // Three copies have to agree after a good write: the panel's current setting, its copy of the
  // controller's, and the words in the simulated controller. The four loads are all ones, which is
  // -1, not set.
  EXPECT_EQ(ActToWords(panel->ActSetCur()), want);
  EXPECT_EQ(ActToWords(panel->ActSetCntlr()), want);
  EXPECT_EQ(SimWords(a), want);
  EXPECT_EQ(panel->pnlTypeAct_SmplTune->text(), QStringLiteral("SL42-M"));
  EXPECT_EQ(panel->pnlDir_SmplTune->text(), MsgTextAbs(1153));
  EXPECT_TRUE(panel->pnlDspLoad_SmplTune->text().isEmpty());

  // The four loads; the restart question answered Yes.
  loadTexts = {QStringLiteral("1.5"), QStringLiteral("2"), QStringLiteral("0.5"), QStringLiteral("0")};
  ask.Answer(kIdYes);
  ask.Answer(kIdYes);
  panel->btnSetLoad_SmplTuneClick();
  ASSERT_TRUE(WaitWrite());
  // The texts are turned into thousandths: "1.5" becomes 1500. The text "0" gives a real load of
  // 0, which differs from the -1 of a load not set.
  const ActWords loads = SimWords(a);
  EXPECT_EQ(loads[2], 1500u);
  EXPECT_EQ(loads[3], 2000u);
  EXPECT_EQ(loads[4], 500u);
  EXPECT_EQ(loads[5], 0u);
  // The first write was answered No to the restart, so the single entry, axis 0, comes from this
  // second write.
  EXPECT_EQ(restarted, std::vector<int>{0});
  EXPECT_EQ(panel->pnlDspLoad_SmplTune->text(), QStringLiteral("1.500"));
}

// The panel keeps two settings apart: the current one takes the new stroke of 200 at once, while
// the controller's copy may change only after a write that succeeded. The failure must also
// release the lock on closing and must not lead to the restart question.
TEST_F(TunePanel, AFailedWriteIsReportedAndTheControllerCopyKept) {
  sim::SAxisConfig c;
  c.ActuatorSet[0] = kStn1Sl28Lead5;
  c.ActuatorSet[1] = Stn2(150);
  c.ActuatorSet[2] = 1000;
  Start(c);
  Attach();
  const ActWords before = ActToWords(panel->ActSetCntlr());
  chooseActuator = [](TSetActuator_SmplTuneForm& d) { d.edtStroke->setText(QStringLiteral("200")); };
  panel->btnSlctAct_SmplTuneClick();
  ASSERT_TRUE(panel->Writing());
  // The axis is dropped after the write has begun, so the failure comes from the running job and
  // not from a refusal at its start.
  SetAxisCnct(0, 0);
  ASSERT_TRUE(WaitWrite());
  EXPECT_TRUE(ask.AskedText(MsgTextAbs(1957)));
  EXPECT_FALSE(ask.AskedText(MsgTextAbs(213)));
  EXPECT_FALSE(ask.AskedText(MsgTextAbs(1985)));  // only the stroke changed
  EXPECT_EQ(ActToWords(panel->ActSetCntlr()), before);
  EXPECT_EQ(panel->ActSetCur().Stroke, 200);
  EXPECT_EQ(panel->ActSetCur().Load[0], 1000);  // kept: only the stroke changed
  EXPECT_FALSE(form->IsLockClose);
}

// After the first No the current stroke is 250 and the controller's copy still 150. The second
// click chooses 250 again, which changes nothing in the current setting, yet the write question
// must return because the controller still differs.
TEST_F(TunePanel, NoToTheWriteQuestionAsksAgainNextTime) {
  sim::SAxisConfig c;
  c.ActuatorSet[0] = kStn1Sl28Lead5;
  c.ActuatorSet[1] = Stn2(150);
  sim::CSimAxis& a = Start(c);
  Attach();
  chooseActuator = [](TSetActuator_SmplTuneForm& d) { d.edtStroke->setText(QStringLiteral("250")); };
  ask.Answer(kIdNo);
  panel->btnSlctAct_SmplTuneClick();
  EXPECT_FALSE(panel->Writing());
  EXPECT_EQ(panel->pnlStroke_SmplTune->text(), QStringLiteral("250"));
  EXPECT_EQ(panel->ActSetCntlr().Stroke, 150);
  // The record is emptied so that the check below can find only a question of the second click.
  ask.asked.clear();
  ask.Answer(kIdNo);
  panel->btnSlctAct_SmplTuneClick();
  EXPECT_TRUE(ask.AskedText(MsgTextAbs(1975)));
  // Item 15 holds the stroke in its low half, so the mask drops the flags above it.
  EXPECT_EQ(a.ItemLong(6, 15) & 0xFFFF, 150u);
}

// The panel is wider than the editor of a small screen: it scrolls sideways
// in its own row, the editor no wider for it, every command within reach
// and nothing cut off below.
TEST_F(TunePanel, ScrollsSidewaysRatherThanWidenTheEditor) {
  Start();
  // The layout is activated before each size hint is read, because a hint taken from a layout not
  // yet worked out could be an old one. The first reading has to come before Attach().
  form->layout()->activate();
  const int before = form->minimumSizeHint().width();
  Attach();
  ASSERT_TRUE(panel->IsEnbSmplTune());
  form->layout()->activate();
  EXPECT_LE(form->minimumSizeHint().width(), before);
  // A widget inside a QScrollArea is the child of the viewport, and the viewport is the child of
  // the scroll area, hence two steps up.
  auto* scroll = qobject_cast<QScrollArea*>(panel->parentWidget()->parentWidget());
  ASSERT_NE(scroll, nullptr);
  const int wide = panel->sizeHint().width();
  // The first width leaves room for the whole panel, the second is 300 pixels short of it, so the
  // case with and the case without a scroll bar are both tried.
  for (const int width : {wide + 100, wide - 300}) {
    form->resize(width, form->height());
    test::PumpUntil([&] { return form->width() == width && scroll->width() < width; }, 2000);
    QApplication::processEvents();
    // Whether a bar is due is worked out from the viewport's real width, since margins take some
    // of the editor's. The height check matters most with the bar shown, because the bar takes its
    // room from the same row.
    const bool cut = scroll->viewport()->width() < panel->minimumSizeHint().width();
    EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), cut) << width;
    EXPECT_GE(scroll->viewport()->height(), panel->minimumSizeHint().height()) << width;
    for (QWidget* b : std::initializer_list<QWidget*>{panel->btnSetLoad_SmplTune, panel->btnSlctAct_SmplTune,
                                                      panel->bitbtnCTOptimz}) {
      // With margins of 0 the area scrolls just far enough. The button's rectangle is then mapped
      // into the viewport and must lie wholly inside it.
      scroll->ensureWidgetVisible(b, 0, 0);
      QApplication::processEvents();
      const QRect at(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
      EXPECT_TRUE(scroll->viewport()->rect().contains(at)) << width << " " << b->objectName().toStdString();
    }
  }
}

// With the library action hidden, the panel and the three menu actions that go with it disappear,
// and the gain column keeps the title made of messages 528 and 529.
TEST_F(TunePanel, HiddenWithoutTheLibraryOrTheSettingItems) {
  Start();
  Attach(false);
  EXPECT_FALSE(panel->IsEnbSmplTune());
  EXPECT_FALSE(panel->isVisibleTo(form));
  EXPECT_FALSE(form->JudgeRiskOvershoot->isVisible());
  EXPECT_FALSE(form->SetAccFromVel->isVisible());
  EXPECT_FALSE(form->SetAccVelFromDistnc->isVisible());
  EXPECT_FALSE(panel->IsCTOptimz());
  EXPECT_EQ(form->Grid()->Header(kColGain), FormatMsg(MsgTextAbs(199), {MsgTextAbs(528), MsgTextAbs(529)}));
}

// The same column is titled with messages 1180 and 1181 when the controller has no gain sets to
// choose from.
TEST_F(TunePanel, ColumnThirteenTitledCarrierLoadWithoutGainSets) {
  sim::SAxisConfig c;
  c.GainSets = false;
  Start(c);
  Attach();
  EXPECT_EQ(form->Grid()->Header(kColGain), FormatMsg(MsgTextAbs(199), {MsgTextAbs(1180), MsgTextAbs(1181)}));
}

// The panel is offered although the controller holds no actuator. Its texts stay empty, a click on
// the mode button is ignored, and the load button is off because a load needs an actuator first.
TEST_F(TunePanel, NotSetShowsEmptyPanelsAndTheModeOff) {
  Start();  // STN1 -1: nothing set
  Attach();
  ASSERT_TRUE(panel->IsEnbSmplTune());
  EXPECT_TRUE(panel->pnlTypeAct_SmplTune->text().isEmpty());
  EXPECT_FALSE(panel->IsCTOptimz());
  panel->bitbtnCTOptimzClick();  // a panel is empty: nothing happens
  EXPECT_FALSE(panel->IsCTOptimz());
  EXPECT_FALSE(panel->btnSetLoad_SmplTune->isEnabled());
}

// Nothing set yet: the actuator dialog opens on its first model with that
// model's leads and postures listed, so that the stroke is all that is left
// to give before 設定.
TEST_F(TunePanel, TheActuatorDialogOpensWithTheListsOfTheModelShown) {
  Start();  // STN1 -1: nothing set
  Attach();
  // The hook takes these by reference. That works because the dialog is built and answered inside
  // the click, while they still exist.
  QString model;
  int leads = -1, postures = -1;
  chooseActuator = [&](TSetActuator_SmplTuneForm& d) {
    model = d.cmbTypeActuator->currentText();
    leads = d.cmbLead->count();
    postures = d.cmbDir->count();
    d.edtStroke->setText(QStringLiteral("100"));
  };
  ask.Answer(kIdYes);
  ask.Answer(kIdYes);
  ask.Answer(kIdNo);
  panel->btnSlctAct_SmplTuneClick();
  ASSERT_TRUE(WaitWrite());
  EXPECT_FALSE(model.isEmpty());
  EXPECT_GT(leads, 0);
  EXPECT_GT(postures, 0);
  EXPECT_FALSE(ask.AskedText(MsgTextAbs(1964)));
}

// The panel is still offered when the data the setting asks for is missing. It shows no actuator
// and keeps the mode off, but the words read from the controller stay intact, with stroke 150 and
// load 1000, and no message appears.
TEST_F(TunePanel, CustomDataMissingOpensWithTheFallback) {
  sim::SAxisConfig c;
  c.ActuatorSet[0] = kStn1Sl28Lead5;
  c.ActuatorSet[1] = Stn2(150, false, true);  // custom data, which the sample folder lacks
  c.ActuatorSet[2] = 1000;
  Start(c);
  Attach();
  ASSERT_TRUE(panel->IsEnbSmplTune());
  EXPECT_TRUE(panel->pnlTypeAct_SmplTune->text().isEmpty());
  EXPECT_FALSE(panel->IsCTOptimz());
  EXPECT_EQ(panel->ActSetCntlr().Stroke, 150);
  EXPECT_EQ(panel->ActSetCur().Load[0], 1000);
  EXPECT_TRUE(ask.asked.empty());
}

// The load button is off while the tuning window is on this editor's axis, 0, and comes back when
// the window is on axis 3.
TEST_F(TunePanel, TheTuningWindowOnTheAxisKeepsTheLoadButtonOff) {
  sim::SAxisConfig c;
  c.ActuatorSet[0] = kStn1Sl28Lead5;
  c.ActuatorSet[1] = Stn2(150);
  Start(c);
  env.tuneWindowAxis = [] { return 0; };
  form->SetEnv(env);
  Attach();
  ASSERT_TRUE(panel->IsCTOptimz());
  EXPECT_FALSE(panel->btnSetLoad_SmplTune->isEnabled());
  env.tuneWindowAxis = [] { return 3; };
  form->SetEnv(env);
  // The new environment alone is not relied on to refresh the button; the combo's change handler
  // is called to work its state out again.
  panel->cmbNoLoad_SmplTuneChange();
  EXPECT_TRUE(panel->btnSetLoad_SmplTune->isEnabled());
}

// Answers the fill's questions without a window: method 1, by distance, then kind 1 with 50000
// thousandths, that is 50 mm. The two position numbers are left as they came.
struct FillUi final : ICTOptimzUi {
  bool SlctMethod(int16_t* m) override {
    *m = 1;
    return true;
  }
  bool SetRng(int, int16_t* kind, int32_t* d, int16_t*, int16_t*) override {
    *kind = 1;
    *d = 50000;
    return true;
  }
  void Msg(const QString& text, unsigned) override { msgs.push_back(text); }
  std::vector<QString> msgs;
};

TEST_F(TunePanel, ANewRowIsFilledInTheCycleTimeMode) {
  sim::SAxisConfig c;
  c.ActuatorSet[0] = kStn1Sl28Lead5;
  c.ActuatorSet[1] = Stn2(150);
  c.ActuatorSet[2] = 1000;
  c.ActuatorSet[3] = 2000;
  Start(c);
  FillUi ui;
  // Set before Attach(), which hands the pointer on to the panel.
  ctUi = &ui;
  Attach();
  ASSERT_TRUE(panel->IsCTOptimz());
  // Index 1 chooses pattern 1, so the gain column must become "1" and the second load, 2000, must
  // be used for the fill.
  panel->cmbNoLoad_SmplTune->setCurrentIndex(1);
  CPntTable& t = form->Table();
  const int row = 5;
  // The row is emptied from column 1 on so that it counts as new, then given a position before its
  // defaults are filled in.
  for (int col = 1; col < t.QntCol(); ++col) t.SetCell(col, row, QString());
  t.SetCell(kColPos, row, QStringLiteral("10.00"));
  t.FillRowDefaults(row);
  EXPECT_TRUE(ui.msgs.empty());
  EXPECT_EQ(t.Cell(kColGain, row), QStringLiteral("1"));
  SDatActuator s = panel->ActSetCur();
  int16_t acc = 0;
  int32_t vel = 0;
  // The library is asked directly with the same load, distance and gain pattern, so the expected
  // values follow the sample data instead of being written here.
  ASSERT_EQ(test::TuneTbl()->GetAccVelShortestTimeRunFromDistncTingeWithSMotion_RavEriZevi(
                s.NoModel, s.Lead, s.Stroke, s.Load[1], s.Viscs, s.FrctnDyn, 0, 0, 50000, s.Scrv,
                GetGainSetPosFf(0, 1), IsTextOne(t.Cell(kColAccMode, row)) ? 1 : 0, &acc, &vel),
            0);
  const int32_t maxv = MapItemLong(0, mi::MAXV);
  // The library's velocity is in thousandths and the table's in hundredths, hence the division by
  // 10: 123456 becomes 12345. Velocity, acceleration and deceleration are then each cut to the
  // axis's own limit.
  EXPECT_EQ(TextToIntX100(t.Cell(kColVel, row)), std::min(vel / 10, maxv));
  EXPECT_EQ(TextToIntX100(t.Cell(kColAcc, row)), std::min<int32_t>(acc, MapItemLong(0, mi::MAXA)));
  EXPECT_EQ(TextToIntX100(t.Cell(kColDcl, row)), std::min<int32_t>(acc, MapItemLong(0, mi::MAXD)));
  // A row with values greys both panels; an empty one enables them.
  panel->UpdatePanelByRow(row);
  EXPECT_FALSE(panel->pnlTypeAct_SmplTune->isEnabled());
  for (int col = 1; col < t.QntCol(); ++col) t.SetCell(col, 6, QString());
  panel->UpdatePanelByRow(6);
  EXPECT_TRUE(panel->pnlTypeAct_SmplTune->isEnabled());
}

// OK takes over all four loads or none. The first field holds a good "1.2", but the third fails,
// first as text that is no number and then as 999, so the first load must stay 1000 as well.
TEST(TuneLoadDialog, AFailedOkKeepsEveryLoad) {
  ASSERT_NE(test::TuneTbl(), nullptr);
  SmplTuneLib().fn = test::TuneTbl();
  SmplTuneLib().dataFolder = test::SampleDbFolder();
  ASSERT_EQ(LoadFileAtrDatActuator(0, 3, 0), 0);
  test::CRecordAsk ask;
  SDatActuator s;
  ActFromWords({kStn1Sl28Lead5, Stn2(150), 1000, 0xFFFFFFFFu, 3000, 4000}, &s);
  {
    TSetLoadCrrier_SmplTuneForm dlg(nullptr, &s, ask);
    QString max;
    CnvValToTextFrmt(dlg.MaxLoad(), FrmtLoad(false), &max);
    EXPECT_EQ(dlg.edtLoadCrrier[1]->text(), max);  // never set: the maximum
    dlg.edtLoadCrrier[0]->setText(QStringLiteral("1.2"));
    dlg.edtLoadCrrier[2]->setText(QStringLiteral("abc"));
    dlg.btnOkClick();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ask.AskedText(MsgTextAbs(1966)));
    dlg.edtLoadCrrier[2]->setText(QStringLiteral("999"));
    dlg.btnOkClick();
    EXPECT_TRUE(ask.AskedText(MsgTextAbs(1965)));
    dlg.reject();
  }
  EXPECT_EQ(s.Load[0], 1000);
  EXPECT_EQ(s.Load[1], -1);
  EXPECT_EQ(s.Load[2], 3000);
  // This test has no fixture to do it, so it empties the process-wide library itself.
  SmplTuneLib() = STuneLib{};
}

// The distance comes out in thousandths whatever the table's decimals: "12.34" with two decimals
// gives 12340. Kind 1 sets the start to -1 and leaves the end alone; kind 0 reads an empty start
// as 0 and sets the distance to -1. When the text is refused, the outputs keep the values they
// had, 9, 4 and 9.
TEST(TuneRangeDialog, DistanceAndPositionsByTheTablesDecimals) {
  test::CRecordAsk ask;
  struct Case {
    int decimals;
    int16_t kind;
    const char *start, *end, *distance;
    bool ok;
    int16_t outStart, outEnd;
    int32_t outDistance;
  } const cases[] = {
      {3, 1, "", "", "12.345", true, -1, 4, 12345},
      {2, 1, "", "", "12.34", true, -1, 4, 12340},
      {2, 0, "", "7", "", true, 0, 7, -1},
      {2, 1, "", "", "x", false, 9, 4, 9},
  };
  for (const Case& c : cases) {
    int16_t kind = c.kind, start = 9, end = 4;
    int32_t distance = 9;
    // The constructor takes the end before the start; both are pointers to the same type, so a
    // swap would still compile.
    TSetRng_SmplTuneForm dlg(nullptr, c.decimals, &kind, &distance, &end, &start, ask);
    dlg.edtNoPos_Start->setText(QString::fromUtf8(c.start));
    dlg.edtNoPos_End->setText(QString::fromUtf8(c.end));
    dlg.edtDistnc->setText(QString::fromUtf8(c.distance));
    dlg.btnOkClick();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.ok) << c.distance;
    EXPECT_EQ(start, c.outStart) << c.distance;
    EXPECT_EQ(end, c.outEnd) << c.distance;
    EXPECT_EQ(distance, c.outDistance) << c.distance;
  }
  EXPECT_TRUE(ask.AskedText(MsgTextAbs(1970)));
}

}  // namespace
}  // namespace tavi
