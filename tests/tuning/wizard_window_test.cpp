// The tuning wizard on the window, offline over the built library: a new
// user's walk from the model page to a saved record and back to it, and the
// refusals that keep the page.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <string>

#include <vector>

#include "common/MsgBox.h"
#include "tests/app/AppTestUtil.h"
#include "common/MsgBoxFlags.h"
#include "tests/tuning/RavFixture.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tests/tuning/TuneWindowEnv.h"
#include "tunelib/RcrdFile.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

namespace tavi {
namespace {

// Boxes answered Yes unless told otherwise.
struct Boxes : test::BoxRecorder {
  // Another name for the base's own list, so clearing shown also empties what the recorder has
  // collected.
  std::vector<MsgBoxRequest>& shown = boxes;
};

// GoogleTest builds a new fixture object for each test, so the fake axis and the data folder start
// fresh every time. The function table behind RavFns() outlives a test, which is why SetUp fills
// it and TearDown puts it back.
class WizardWindowTest : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test works on a missing library
  // or folder. The table is copied rather than pointed to, so tests can replace single functions
  // without touching the library's own table.
  void SetUp() override {
    ASSERT_NE(Rav(), nullptr);
    RavFns() = *Rav();
    SetRavLang(0);
    ASSERT_TRUE(data.isValid());
  }
  // Runs even after the test body stopped at an ASSERT, so a replaced function, such as the
  // failing file write below, can't leak into the next test.
  void TearDown() override { RavFns() = *Rav(); }

  // The default axis of -1 opens the window offline; the S-motion test passes 0 for the fake axis.
  // The window gets the address of axes, so it must not outlive the fixture. Windows opened one
  // after the other in a test share the data folder, so the second finds what the first saved.
  std::unique_ptr<TVozAzuTuningForm> Open(int axis = -1) {
    return std::make_unique<TVozAzuTuningForm>(nullptr, 3, 0, 0, axis, 0, QFont(),
                                               test::OfflineTuneEnv(&axes, data.path()));
  }
  // Reads the text a user would see, whichever of the three widget kinds holds it. The last cast
  // is not checked, so the name must belong to a line edit, a combo box or a label.
  static QString T(TVozAzuTuningForm& w, const char* n) {
    QWidget* c = w.Ctrl(n);
    if (auto* e = qobject_cast<QLineEdit*>(c)) return e->text();
    if (auto* b = qobject_cast<QComboBox*>(c)) return b->currentText();
    return qobject_cast<QLabel*>(c)->text();
  }
  // Sets the value without a user's signals: setText emits no editingFinished and setCurrentIndex
  // no activated, so a test that needs them emits them itself. A text the combo box doesn't have
  // makes findText return -1, which clears the selection.
  static void Set(TVozAzuTuningForm& w, const char* n, const QString& t) {
    QWidget* c = w.Ctrl(n);
    if (auto* e = qobject_cast<QLineEdit*>(c)) e->setText(t);
    else if (auto* b = qobject_cast<QComboBox*>(c)) b->setCurrentIndex(b->findText(t));
  }
  // click() calls the handlers before it returns, so the page can be checked on the next line. It
  // does nothing on a disabled button.
  static void Next(TVozAzuTuningForm& w) { w.Ctrl<QPushButton>("spdbtnNext")->click(); }
  static void Back(TVozAzuTuningForm& w) { w.Ctrl<QPushButton>("spdbtnBack")->click(); }
  // The tool error codes of the boxes shown, by their texts.
  static std::vector<int> Codes(const Boxes& b) { return test::RavToolCodes(b.shown); }

  tune::FakeTuneAxis axes;
  QTemporaryDir data;
};

TEST_F(WizardWindowTest, NewUserTunesSavesAndFindsTheRecordAgain) {
  QString tunedPos, tunedP, tunedI;
  {
    // The inner block destroys the first window before the second is opened, so what the second
    // shows must come from the record file. The tuned gains are kept outside the block for that
    // comparison.
    Boxes boxes;
    auto w = Open();
    TTuneWizard& z = *w->Wizard;
    // The model page: unique models, leads as "2.5", horizontal first.
    auto* models = w->Ctrl<QComboBox>("cmbSelectModelNewKindModel");
    models->setCurrentIndex(0);
    // Changing the index in code doesn't emit activated, which Qt keeps for a choice by the user,
    // so it is sent by hand.
    emit models->activated(0);
    EXPECT_EQ(T(*w, "cmbSelectModelNewKindModelLead"), "2.5");
    EXPECT_FALSE(w->Ctrl("rdbSelectModelLogTuningModel")->isEnabled());  // no record file yet
    Set(*w, "edtSelectModelNewKindModelStroke", "300");
    Next(*w);
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(w->NoPage, 1);
    EXPECT_EQ(T(*w, "pnlStrokeLength"), "300");
    EXPECT_FALSE(w->Ctrl("rdbMassTransportSystemIdentification")->isEnabled());  // offline: typed load only
    // Carrier load 5 kg; simple tuning, Tight.
    Set(*w, "edtMassTransportAssignment", "5.000");
    Next(*w);
    EXPECT_EQ(w->NoPage, 2);
    w->Ctrl<QRadioButton>("rdbTuningMethodSimpleTuning")->setChecked(true);
    Set(*w, "cmbTuningMethodTuningRule", "Tight");
    Next(*w);
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(w->NoPage, 4);  // the manual page is skipped
    // "Tight" is rule 1; the reopened record is checked for the same number in its NoRule.
    EXPECT_EQ(z.NoRuleSmplTune, 1);
    tunedPos = T(*w, "pnlTestRunGainTuned_PG");
    tunedP = T(*w, "pnlTestRunGainTuned_PrptnlLoopVel");
    tunedI = T(*w, "pnlTestRunGainTuned_IntgrlLoopVel");
    EXPECT_FALSE(tunedPos.isEmpty());
    EXPECT_GT(tunedP.toInt(), 0);
    // Back lands on the method page, Next on the test run again.
    Back(*w);
    EXPECT_EQ(w->NoPage, 2);
    Next(*w);
    EXPECT_EQ(w->NoPage, 4);
    Next(*w);
    EXPECT_EQ(w->NoPage, 5);
    EXPECT_EQ(T(*w, "pnlSelectModelGainTuned_PrptnlLoopVel"), tunedP);  // tuned beside the gains before
    EXPECT_EQ(T(*w, "pnlSelectModelGainTuned_IntgrlLoopVel"), tunedI);
    EXPECT_EQ(T(*w, "pnlSelectModelTuningRule"), "Tight");
    Set(*w, "edtSelectModelComment", QStringLiteral("初回ﾁｭｰﾆﾝｸﾞ"));
    w->Ctrl<QPushButton>("bitbtnSaveDataSave")->click();
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(QFile::exists(data.path() + "/DB_VOZAZU/RcrdAdjsted_D3_M0.oksd"));
    // Records count from 0, so the first one saved to a new file is number 0.
    EXPECT_EQ(z.NoRcrdAdjsted, 0);
    EXPECT_TRUE(w->Ctrl("bitbtnSaveDataOverWrt")->isEnabled());
    // Next on page 5 answered No keeps everything.
    boxes.answer = kIdNo;
    Next(*w);
    EXPECT_EQ(w->NoPage, 5);
    EXPECT_EQ(T(*w, "edtSelectModelComment"), QStringLiteral("初回ﾁｭｰﾆﾝｸﾞ"));
    EXPECT_EQ(T(*w, "pnlStrokeLength"), "300");
    // The load is kept as a whole number of thousandths: "5.000" typed in kg is 5000 here.
    EXPECT_EQ(z.DatRcrdAdjsted.LoadCrrier, 5000);
  }
  // Reopened: the record side lists it, the filters find it, Next restores it.
  Boxes boxes;
  auto w = Open();
  TTuneWizard& z = *w->Wizard;
  EXPECT_EQ(w->NameFileRcrdAdjsted, data.path() + "/DB_VOZAZU/RcrdAdjsted_D3_M0.oksd");
  auto* log = w->Ctrl<QRadioButton>("rdbSelectModelLogTuningModel");
  ASSERT_TRUE(log->isEnabled());
  log->click();
  // The count label is the caption with the number of matching records joined to it, so the whole
  // text is compared.
  EXPECT_EQ(T(*w, "lblSelectModelDenominato"), RavCaption(16) + "1");
  EXPECT_EQ(T(*w, "edtSelectModelComment"), QStringLiteral("初回ﾁｭｰﾆﾝｸﾞ"));
  EXPECT_EQ(T(*w, "pnlStrokeLogKindDataSlcted"), "300");
  auto* stroke = w->Ctrl<QLineEdit>("edtSelectModelLogKindModelStroke");
  stroke->setText("100");
  // The filter runs when the edit is finished, not when its text is set. No record has stroke 100,
  // so the count falls to 0 and so does the record number; going back to 300 finds the one record
  // again.
  emit stroke->editingFinished();
  EXPECT_EQ(T(*w, "lblSelectModelDenominato"), RavCaption(16) + "0");
  EXPECT_EQ(T(*w, "edtSelectModelNumerator"), "0");
  stroke->setText("300");
  emit stroke->editingFinished();
  EXPECT_EQ(T(*w, "lblSelectModelDenominato"), RavCaption(16) + "1");
  // From the record side, Next takes the stored record instead of the new-model fields, so the
  // load, method and rule below are already filled in and two more steps reach the test run.
  Next(*w);
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
  EXPECT_EQ(w->NoPage, 1);
  EXPECT_EQ(T(*w, "edtMassTransportAssignment"), "5.000");
  EXPECT_TRUE(w->Ctrl<QRadioButton>("rdbTuningMethodSimpleTuning")->isChecked());
  EXPECT_EQ(T(*w, "cmbTuningMethodTuningRule"), "Tight");
  EXPECT_EQ(z.NoRcrdAdjsted, 0);
  EXPECT_EQ(z.DatRcrdAdjsted.NoRule, 1);
  Next(*w);
  Next(*w);
  EXPECT_EQ(w->NoPage, 4);
  EXPECT_EQ(T(*w, "pnlTestRunGainTuned_PG"), tunedPos);
  EXPECT_EQ(T(*w, "pnlTestRunGainTuned_PrptnlLoopVel"), tunedP);
  EXPECT_EQ(T(*w, "pnlTestRunGainTuned_IntgrlLoopVel"), tunedI);
}

TEST_F(WizardWindowTest, RefusalsShowTheirMessageAndKeepThePage) {
  Boxes boxes;
  auto w = Open();
  // 32768 is one above the largest signed 16-bit value and gives 2, as does an empty stroke. 9999
  // is a readable number but no stroke for this model, and gives 1.
  const struct {
    const char *lead, *stroke;
    int code;
  } cases[] = {{"2.5", "32768", 2}, {"2.5", "", 2}, {"2.5", "9999", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stroke);
    // The recorder keeps adding boxes, so it is emptied before each case; otherwise Codes would
    // also list those of earlier cases.
    boxes.shown.clear();
    Set(*w, "edtSelectModelNewKindModelStroke", c.stroke);
    Next(*w);
    EXPECT_EQ(w->NoPage, 0);
    EXPECT_EQ(Codes(boxes), std::vector<int>{c.code});
    // The header is still empty, so a refused model page has passed nothing on.
    EXPECT_EQ(T(*w, "pnlStrokeLength"), "");
  }
  Set(*w, "edtSelectModelNewKindModelStroke", "300");
  boxes.shown.clear();
  Next(*w);
  ASSERT_EQ(w->NoPage, 1);
  const int32_t max = w->Wizard->DatRcrdAdjsted.Stroke;  // (model values are taken)
  EXPECT_EQ(max, 300);
  // An empty load gives 73 and one too large for the model gives 25. In both cases the record's
  // load stays 0, so the refused value was not stored.
  for (const auto& [load, code] : std::vector<std::pair<QString, int>>{{"", 73}, {"999.000", 25}}) {
    boxes.shown.clear();
    Set(*w, "edtMassTransportAssignment", load);
    Next(*w);
    EXPECT_EQ(w->NoPage, 1);
    EXPECT_EQ(Codes(boxes), std::vector<int>{code});
    EXPECT_EQ(w->Wizard->DatRcrdAdjsted.LoadCrrier, 0);
  }
  // The manual method without the manual page's preparation: its error, page kept.
  Set(*w, "edtMassTransportAssignment", "1.000");
  Next(*w);
  ASSERT_EQ(w->NoPage, 2);
  w->Ctrl<QRadioButton>("rdbTuningMethodSimpleManual")->setChecked(true);
  boxes.shown.clear();
  Next(*w);
  EXPECT_EQ(w->NoPage, 2);
  EXPECT_EQ(Codes(boxes), std::vector<int>{59});
  Back(*w);
  Back(*w);
  EXPECT_EQ(w->NoPage, 0);
  // isHidden asks about the button's own state. isVisible would be false for every widget here,
  // since the window is never shown.
  EXPECT_TRUE(w->Ctrl("spdbtnBack")->isHidden());
}

// Walks a new model to the save page: SL28-S, 2.5, 300, 1 kg, standard band.
void ToSavePage(TVozAzuTuningForm& w) {
  // Nothing is checked on the way: a refused step leaves the window on an earlier page, so callers
  // assert that NoPage is 5 before they go on.
  w.Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText("300");
  w.Ctrl<QPushButton>("spdbtnNext")->click();
  w.Ctrl<QLineEdit>("edtMassTransportAssignment")->setText("1.000");
  // The three steps go from page 1 to 2, from 2 to 4, since the manual page is skipped, and from 4
  // to 5.
  for (int i = 0; i < 3; ++i) w.Ctrl<QPushButton>("spdbtnNext")->click();
}

// A record file of n records of the first sample model (model No. model).
void WriteRecords(const QString& folder, int n, std::vector<int> models = {}) {
  QDir(folder).mkpath("DB_VOZAZU");
  // Fields not set below stay zero, so each record is of model 0 unless models says otherwise.
  SDatRcrdAdjsted r{};
  r.Stroke = 300;
  r.LoadCrrier = 1000;
  r.GainPosTuned = 30;
  r.BandVelTuned = 60;
  r.RateAttnTuned = 100;
  r.NoGainSetBefore = r.NoGainSetTuned = r.NoRule = r.CodeMethod = -1;
  std::vector<SDatRcrdAdjsted> recs(size_t(n), r);
  // Numbers go to the records in order, and a list shorter than n leaves the rest on model 0. With
  // n = 4 and {9, 0, 9, 1}, records 0 and 2 get model 9.
  for (size_t i = 0; i < models.size() && i < recs.size(); ++i) recs[i].NoModel = uint16_t(models[i]);
  // The file has the name the window looks for in its data folder, so this must run before Open
  // for the records to be found at the start. A failed ASSERT leaves only this helper; the calling
  // test runs on.
  ASSERT_EQ(rav::WriteFileAtomic((folder + "/DB_VOZAZU/RcrdAdjsted_D3_M0.oksd").toStdString(), rav::FormatOksd(recs)),
            0);
}

TEST_F(WizardWindowTest, SavingAtTheRecordLimitIsRefusedWith40) {
  // One record short of the limit, so the first save fits exactly and the second is one too many.
  WriteRecords(data.path(), rav::kQntRcrdAdjstedMax - 1);
  Boxes boxes;
  auto w = Open();
  ToSavePage(*w);
  ASSERT_EQ(w->NoPage, 5);
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
  auto* save = w->Ctrl<QPushButton>("bitbtnSaveDataSave");
  save->click();  // the 32,767th
  EXPECT_TRUE(boxes.shown.empty());
  // With records counted from 0, the last place is the limit less one: 32766 for 32,767 records.
  EXPECT_EQ(w->Wizard->NoRcrdAdjsted, rav::kQntRcrdAdjstedMax - 1);
  save->click();
  EXPECT_EQ(Codes(boxes), std::vector<int>{40});
  // The library's own count is unchanged too, so the refused record was not added in memory
  // either.
  EXPECT_EQ(RavFns().GetQntRcrdDatRcrdAdjstedRavEriZevi(), rav::kQntRcrdAdjstedMax);
}

TEST_F(WizardWindowTest, AFailedWriteShows39AndKeepsTheFile) {
  WriteRecords(data.path(), 2);
  const QString path = data.path() + "/DB_VOZAZU/RcrdAdjsted_D3_M0.oksd";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  Boxes boxes;
  auto w = Open();
  ToSavePage(*w);
  ASSERT_EQ(w->NoPage, 5);
  // Replaces the library's write with one that touches no file and reports 5. A lambda without
  // captures converts to the plain function pointer the table holds. The window shows its own
  // code, 39, not the library's 5.
  RavFns().WrtFileDatRcrdAdjstedRavEriZevi = [](const char16_t*, int32_t) { return int32_t(5); };
  w->Ctrl<QPushButton>("bitbtnSaveDataSave")->click();
  EXPECT_EQ(Codes(boxes), std::vector<int>{39});
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The bytes are compared with those read before the window was opened, so even a partly
  // rewritten file would fail here.
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(w->NameFileRcrdAdjsted, path);
}

TEST_F(WizardWindowTest, EnterInTheRecordStrokeEditFilters) {
  WriteRecords(data.path(), 3);
  Boxes boxes;
  auto w = Open();
  w->Ctrl<QRadioButton>("rdbSelectModelLogTuningModel")->click();
  EXPECT_EQ(T(*w, "lblSelectModelDenominato"), RavCaption(16) + "3");
  auto* stroke = w->Ctrl<QLineEdit>("edtSelectModelLogKindModelStroke");
  stroke->setText("25");
  // The event is sent straight to the widget, so neither keyboard focus nor a shown window is
  // needed.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(stroke, &enter);
  EXPECT_EQ(T(*w, "lblSelectModelDenominato"), RavCaption(16) + "0");
  // Browsing: a number field above the count shows the last and is rewritten.
  stroke->clear();
  // An empty stroke takes the filter away, so all three records can be browsed again.
  QCoreApplication::sendEvent(stroke, &enter);
  auto* num = w->Ctrl<QLineEdit>("edtSelectModelNumerator");
  num->setText("9");
  QCoreApplication::sendEvent(num, &enter);
  EXPECT_EQ(num->text(), "3");
  // Already at the last record, the increment stays at 3 instead of running past the count.
  w->Ctrl<QPushButton>("bitbtnSelectModelIncrement")->click();
  EXPECT_EQ(num->text(), "3");
  w->Ctrl<QPushButton>("bitbtnSelectModelDoubleDecrement")->click();
  w->Ctrl<QPushButton>("bitbtnSelectModelDecrement")->click();
  // The two steps back end at 1, the lowest number while records are listed.
  EXPECT_EQ(num->text(), "1");
  num->setText("x");
  QCoreApplication::sendEvent(num, &enter);
  EXPECT_EQ(Codes(boxes), std::vector<int>{24});
  // One press of Enter gives one box, even if it sets off more than one of the edit's signals.
  EXPECT_TRUE(boxes.shown.size() == 1);
}

TEST_F(WizardWindowTest, RecordsOfUnknownModelsAreLeftOutWithOneNotice) {
  // Model 9 is not in the sample data, so records 0 and 2 are left out and those of models 0 and 1
  // remain.
  WriteRecords(data.path(), 4, {9, 0, 9, 1});
  Boxes boxes;
  auto w = Open();
  // Two records were left out, yet there is one box: the notice is given for the list, not for
  // each record.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("使用中のｱｸﾁｭｴｰﾀ属性ﾃﾞｰﾀﾌｧｲﾙでは表示できない")));
  auto* models = w->Ctrl<QComboBox>("cmbSelectModelLogKindModel");
  ASSERT_EQ(models->count(), 3);  // any, and the two named models
  EXPECT_EQ(models->itemText(0), "");
  w->Ctrl<QRadioButton>("rdbSelectModelLogTuningModel")->click();
  EXPECT_EQ(T(*w, "lblSelectModelDenominato"), RavCaption(16) + "2");
  // Each refill says it once more.
  emit w->Ctrl<QComboBox>("cmbSelectModelLogKindData")->activated(0);
  EXPECT_EQ(boxes.shown.size(), 2u);
}

// Attribute-data names the library gives: only a plain name is joined to
// the data folder.
decltype(RavEriZeviFnTbl::GetDfltNameFileAtrDatActuatorRavEriZevi) realAtrName = nullptr;
// The replacement function below can't capture anything, as the table holds plain function
// pointers, so it reads the name for each case and the real function from these namespace
// variables.
const char16_t* customAtrName = u"";

TEST_F(WizardWindowTest, OnlyAPlainCustomFileNameOffersTheCustomKind) {
  // Taken from the library's table, not from RavFns(), whose entry is replaced in the loop;
  // otherwise the replacement would end up calling itself.
  realAtrName = Rav()->GetDfltNameFileAtrDatActuatorRavEriZevi;
  const struct {
    const char16_t* name;
    int kinds;
  } cases[] = {{u"AtrDatActuator_M0_D0.csv", 2},
               {u"../DB_VOZAZU/AtrDatActuator_M0_D0.csv", 1},
               {u"sub/AtrDatActuator_M0_D0.csv", 1},
               {u"..", 1},
               {u"AtrDatActuator_Missing.csv", 1}};
  // The first name is that of a file in the data folder, so the custom kind joins the standard one
  // and makes 2. Names with a folder part, "..", and a plain name without a file leave just the
  // standard kind, even where the path would lead to a real file.
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
    customAtrName = c.name;
    RavFns().GetDfltNameFileAtrDatActuatorRavEriZevi = [](char16_t* buf, int32_t len, int32_t kind, int32_t variant,
                                                           int32_t kindDat) -> int32_t {
      // Data kind 0 still gets the library's own answer, so the standard data load as usual in
      // every case.
      if (kindDat == 0) return realAtrName(buf, len, kind, variant, kindDat);
      std::u16string n = customAtrName;
      // The buffer must also hold the closing zero: the 24 characters of
      // "AtrDatActuator_M0_D0.csv" need a len of at least 25. The >= refuses 24, as buf[n.size()]
      // would then lie one past the end.
      if (int32_t(n.size()) >= len) return 3;
      std::copy(n.begin(), n.end(), buf);
      buf[n.size()] = 0;
      return 0;
    };
    Boxes boxes;
    // Opened anew for each case, after the function is replaced, so the list of kinds is filled
    // from the new name.
    auto w = Open();
    EXPECT_EQ(w->Ctrl<QComboBox>("cmbSelectModelNewKindData")->count(), c.kinds);
    EXPECT_TRUE(boxes.shown.empty());
  }
}

TEST_F(WizardWindowTest, SwitchingTheDataKindResetsStrokeAndDirection) {
  Boxes boxes;
  auto w = Open();
  // The sample data have no custom file: only the standard kind.
  auto* kind = w->Ctrl<QComboBox>("cmbSelectModelNewKindData");
  ASSERT_EQ(kind->count(), 1);
  Set(*w, "edtSelectModelNewKindModelStroke", "300");
  auto* dir = w->Ctrl<QComboBox>("cmbSelectModelNewKindModelTypeDirInstll");
  dir->setCurrentIndex(1);
  emit dir->activated(1);
  EXPECT_EQ(w->Wizard->Attitude, 1);
  // Choosing the same kind again is enough: activated is also sent when the index doesn't change,
  // and the reset hangs on the choice, not on a different value.
  emit kind->activated(0);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(T(*w, "edtSelectModelNewKindModelStroke"), "");
  EXPECT_EQ(dir->currentIndex(), 0);
  EXPECT_EQ(w->Wizard->Attitude, 0);
}

}  // namespace
}  // namespace tavi

namespace tavi {
namespace {

// Types one character. The key code is 0 and the text alone carries the character. Unlike setText,
// this goes through the edit's key handling, so its filter can refuse it.
void Key(QWidget* w, QChar c) {
  QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
  QCoreApplication::sendEvent(w, &k);
}
// The first sample model with stroke 300, on to the carrier-load page.
void ToLoadPage(TVozAzuTuningForm& w) {
  w.Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText("300");
  w.Ctrl<QPushButton>("spdbtnNext")->click();
}
// Sends the focus-out event directly, so the edit finishes its text as when the user moves on,
// without having had the focus.
void Leave(QWidget* w) {
  QFocusEvent f(QEvent::FocusOut);
  QCoreApplication::sendEvent(w, &f);
}

TEST_F(WizardWindowTest, EditsFilterKeysByTheirFormatAndTakeItsFormWhenLeft) {
  Boxes boxes;
  auto w = Open();
  ToLoadPage(*w);
  ASSERT_EQ(w->NoPage, 1);
  // The carrier load in kg: three decimals, on all three load edits.
  for (const char* n : {"edtMassTransportAssignment", "edtTestRunMassTransport"}) {
    auto* e = w->Ctrl<QLineEdit>(n);
    // setText leaves the cursor at the end, so typed keys are appended. The 3 fills the third
    // decimal; the 4 would be a fourth and the x is no digit, so both are dropped.
    e->setText("5.12");
    Key(e, u'3');
    Key(e, u'4');
    Key(e, u'x');
    EXPECT_EQ(e->text(), "5.123") << n;
  }
  // The third load edit is checked by its tag property instead of by typing.
  EXPECT_EQ(w->Ctrl("edtMassTransport_MassTransport")->property("tag").toInt(), 7);
  EXPECT_EQ(T(*w, "lblTestRunMassTransport"), RavCaption(36));
  auto* load = w->Ctrl<QLineEdit>("edtMassTransportAssignment");
  // The filter lets a short number stand while it is being typed; the missing decimals are added
  // when the edit is left.
  load->setText("5");
  Leave(load);
  EXPECT_EQ(load->text(), "5.000");
  // Acceleration (identification settings): one integer digit, two decimals.
  w->Ctrl<QRadioButton>("rdbMassTransportSystemIdentification")->setChecked(true);
  auto* acc = w->Ctrl<QLineEdit>("edtMassTransportAcceleration");
  acc->setText("0.3");
  // The 0 is taken as the second decimal, and the 1 would be a third, so the text ends as "0.30".
  Key(acc, u'0');
  Key(acc, u'1');
  EXPECT_EQ(acc->text(), "0.30");
  acc->setText("1");
  Leave(acc);
  EXPECT_EQ(acc->text(), "1.00");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WizardWindowTest, TheLoadMethodSwitchesThePage) {
  Boxes boxes;
  auto w = Open();
  ToLoadPage(*w);
  ASSERT_EQ(w->NoPage, 1);
  auto on = [&](const char* n) { return w->Ctrl(n)->isEnabled(); };
  EXPECT_TRUE(on("edtMassTransportAssignment"));
  EXPECT_FALSE(on("edtMassTransportStartPosition"));
  EXPECT_FALSE(on("cmbSlctFinPosSysIdentify"));
  // Offline this button is disabled, so click() would do nothing; setChecked still switches it and
  // sends the signals that change the page.
  w->Ctrl<QRadioButton>("rdbMassTransportSystemIdentification")->setChecked(true);
  EXPECT_FALSE(on("edtMassTransportAssignment"));
  for (const char* n : {"edtMassTransportStartPosition", "lblMassTransport_Jt", "pnlMassTransport_Jt",
                        "bitbtnMassTransportStartSystemIdentification", "cmbSlctFinPosSysIdentify",
                        "rdbMassTransportResultRunGraphCurrent"})
    EXPECT_TRUE(on(n)) << n;
  // Around an identification run.
  w->Wizard->EnblCtrlSysIdentify(false);
  // During a run the inputs and the start button are locked, while the result label stays enabled.
  // Passing true afterwards unlocks them, as the identification method is still chosen.
  EXPECT_FALSE(on("edtMassTransportStartPosition"));
  EXPECT_FALSE(on("bitbtnMassTransportStartSystemIdentification"));
  EXPECT_TRUE(on("lblMassTransport_Jt"));
  w->Wizard->EnblCtrlSysIdentify(true);
  EXPECT_TRUE(on("edtMassTransportStartPosition"));
  w->Ctrl<QRadioButton>("rdbMassTransportAssignment")->setChecked(true);
  EXPECT_TRUE(on("edtMassTransportAssignment"));
  EXPECT_FALSE(on("edtMassTransportStartPosition"));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WizardWindowTest, ManualChoicesAreShownAndTheContentsRebuiltThroughTheHook) {
  Boxes boxes;
  auto w = Open();
  auto* base = w->Ctrl<QComboBox>("cmbTuningMethodBaseGain");
  auto* dir = w->Ctrl<QComboBox>("cmbTuningMethodDirectionality");
  base->addItems({"a", "b"});
  // No activated is sent here: the panels follow any change of the index, also one made in code.
  base->setCurrentIndex(1);
  EXPECT_EQ(T(*w, "pnlManualTuningBaseGain"), "b");
  dir->setCurrentIndex(dir->count() - 1);
  EXPECT_EQ(T(*w, "pnlManualTuningDirectionality"), dir->currentText());
  EXPECT_EQ(T(*w, "pnlTestRunDirectionality"), dir->currentText());
  auto* contents = w->Ctrl<QComboBox>("cmbManualTuningContents");
  emit contents->activated(0);  // no manual page: nothing happens
  int calls = 0;
  // Fails with 60 on the first call and succeeds on the second. Two calls but one box show that a
  // code other than 0 is reported and 0 passes silently.
  w->Wizard->ManualContentsChange = [&] { return ++calls == 1 ? 60 : 0; };
  emit contents->activated(0);
  emit contents->activated(0);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Codes(boxes), std::vector<int>{60});
}

TEST_F(WizardWindowTest, AnotherRecordFileIsOpenedOrTheOneInUseKept) {
  QTemporaryDir other;
  WriteRecords(other.path(), 3);
  const QString path = other.path() + "/DB_VOZAZU/RcrdAdjsted_D3_M0.oksd";
  const QString bad = other.path() + "/bad.oksd";
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a record file");
  f.close();
  Boxes boxes;
  auto w = Open();
  // No record file yet: the new side, and opening one is offered.
  EXPECT_FALSE(w->Ctrl("rdbSelectModelLogTuningModel")->isEnabled());
  auto* open = w->Ctrl<QAbstractButton>("spdbtnOpenFileDatRcrdAdjsted");
  EXPECT_TRUE(open->isEnabled());
  QString folder, answer;
  // Stands in for the file dialog: it notes the start folder and returns answer, where an empty
  // text means the user cancelled.
  w->Wizard->OpenFileDlg = [&](const QString& start, const QString& filter) {
    folder = start;
    EXPECT_TRUE(filter.endsWith("(*.oksd)"));
    return answer;
  };
  open->click();  // cancelled
  // With no record file in use, the dialog starts in the library's own folder; once a file is
  // open, it starts in that file's folder, as checked further down.
  EXPECT_EQ(folder, QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU"));
  EXPECT_FALSE(w->Ctrl<QRadioButton>("rdbSelectModelLogTuningModel")->isChecked());
  answer = path;
  open->click();
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(w->NameFileRcrdAdjsted, path);
  EXPECT_TRUE(w->Ctrl<QRadioButton>("rdbSelectModelLogTuningModel")->isChecked());
  EXPECT_EQ(T(*w, "lblSelectModelDenominato"), RavCaption(16) + "3");
  EXPECT_EQ(T(*w, "lblNameFileDatRcrdAdjsted"), "RcrdAdjsted_D3_M0.oksd");
  EXPECT_EQ(T(*w, "pnlStrokeLogKindDataSlcted"), "300");
  // A file that does not read: 80, and the file in use stays.
  answer = bad;
  open->click();
  EXPECT_EQ(folder, other.path() + "/DB_VOZAZU");
  EXPECT_EQ(Codes(boxes), std::vector<int>{80});
  EXPECT_EQ(w->NameFileRcrdAdjsted, path);
  EXPECT_EQ(T(*w, "lblSelectModelDenominato"), RavCaption(16) + "3");
  // The library also still holds the three records, so the unreadable file has not replaced them
  // in memory.
  EXPECT_EQ(RavFns().GetQntRcrdDatRcrdAdjstedRavEriZevi(), 3);
}

TEST_F(WizardWindowTest, TheHeaderCountAndSaveButtonsAreLaidOut) {
  Boxes boxes;
  auto w = Open();
  auto* den = w->Ctrl<QLabel>("lblSelectModelDenominato");
  // Measured with 32767, the record limit and so the widest count the label has to show.
  EXPECT_GE(den->width(), den->fontMetrics().horizontalAdvance(RavCaption(16) + "32767"));
  ToSavePage(*w);
  ASSERT_EQ(w->NoPage, 5);
  // The model header ends 8 pixels from the strip's right edge.
  QWidget* stroke = w->Ctrl("pnlStrokeLength");
  EXPECT_EQ(stroke->x() + stroke->width(), w->Ctrl("pnlModelInformation")->width() - 8);
  EXPECT_EQ(T(*w, "lblLeadLength"), T(*w, "lblSelectModelNewKindModelLead"));
  EXPECT_EQ(w->Ctrl("bitbtnSaveDataSave")->nextInFocusChain(), w->Ctrl("bitbtnSaveDataOverWrt"));
  // The comment takes 32 columns.
  auto* comment = w->Ctrl<QLineEdit>("edtSelectModelComment");
  comment->setText(QString(31, u'a'));
  // After 31 characters the b fills column 32 and the c no longer fits.
  Key(comment, u'b');
  Key(comment, u'c');
  EXPECT_EQ(comment->text(), QString(31, u'a') + "b");
  EXPECT_TRUE(boxes.shown.empty());
}

// Online: S-motion parameters changed during the test run are kept or
// written back, and a pending restart is offered, before the page changes.
TEST_F(WizardWindowTest, ChangedSMotionParametersAreKeptOrWrittenBack) {
  // The axis is made ready before Open(0), so the window finds it online with its ratio already
  // set.
  tune::OnlineAxis(axes, true);
  axes.Item(0, 8, 39, 100);  // the S-motion ratio
  Boxes boxes;
  auto w = Open(0);
  TTuneWizard& z = *w->Wizard;
  std::vector<wiz::SParaList> written;
  int writeRc = 0;
  // Records each list instead of writing it, so the fake registers keep their changed values.
  // writeRc is captured by reference, which lets the test make later writes fail.
  z.WrtParaList = [&](const wiz::SParaList& l, uint8_t*) {
    written.push_back(l);
    return writeRc;
  };
  bool restart = false;
  z.OfferRestart = [&] { return restart; };
  z.QntGainSet = [] { return 4; };
  ToLoadPage(*w);
  w->Ctrl<QRadioButton>("rdbMassTransportAssignment")->setChecked(true);
  // The gain-set choices of a new record: the four sets, without "*" (it
  // keeps no gains before tuning of its own).
  auto* noGain = w->Ctrl<QComboBox>("cmbNoGain");
  ASSERT_EQ(noGain->count(), 4);
  EXPECT_EQ(noGain->findText(RavCaption(182)), -1);
  EXPECT_EQ(noGain->itemText(0), "0");
  EXPECT_EQ(noGain->itemText(3), "3");
  Set(*w, "edtMassTransportAssignment", "1.000");
  Next(*w);
  EXPECT_EQ(w->Ctrl<QComboBox>("cmbNoGainAdjsting")->currentIndex(), 1);  // no tuned set yet
  Next(*w);  // standard band
  ASSERT_EQ(w->NoPage, 4);
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
  // A copy, because the window's own values are read again each time the test run page is entered.
  // Entries 0 to 3 hold the feed-forward gain of each gain set and entry 4 the ratio.
  const wiz::SValSMotion init = w->ValSMotionInit;
  EXPECT_EQ(init[0], 11);   // set 0's feed-forward gain
  EXPECT_EQ(init[4], 100);  // the ratio
  const uint16_t ffSet2 = axes.ItemAddr(0, 8, 84);
  // Changes the gain of set 2 directly on the fake axis, as if it had been altered during the test
  // run.
  axes.regs[{0, ffSet2}] = 90;
  // Cancel stays; No writes the values before the test run back.
  boxes.answer = kIdCancel;
  Next(*w);
  EXPECT_EQ(w->NoPage, 4);
  EXPECT_EQ(boxes.shown.back().text, RavConfText(35));
  boxes.answer = kIdNo;
  Next(*w);
  EXPECT_EQ(w->NoPage, 5);
  ASSERT_EQ(written.size(), 1u);
  // The write back covers all five values, not just the changed one. The feed-forward addresses
  // lie six entries apart in ParaInit, one for each gain set, and the ratio's comes last.
  const std::vector<uint16_t> addr{w->ParaInit.Addr[1], w->ParaInit.Addr[7], w->ParaInit.Addr[13],
                                   w->ParaInit.Addr[19], axes.ItemAddr(0, 8, 39)};
  EXPECT_EQ(written[0].Addr, addr);
  EXPECT_EQ(written[0].Val, (std::vector<int32_t>{init[0], init[1], init[2], init[3], 100}));
  // Back to the test run (which reads the values again), a changed ratio:
  // Yes keeps it; a failed write back shows 75 and goes on.
  Back(*w);
  ASSERT_EQ(w->NoPage, 4);
  // Set 2's gain still stands at 90, but entering the page made that the new starting value. Only
  // the ratio now counts as changed.
  axes.regs[{0, axes.ItemAddr(0, 8, 39)}] = 50;
  boxes.answer = kIdYes;
  Back(*w);
  EXPECT_EQ(w->NoPage, 2);
  // Leaving by Back asks the same question as Next. With Yes, the changed ratio becomes the value
  // the next comparison starts from.
  EXPECT_EQ(w->ValSMotionInit[4], 50);
  Next(*w);
  ASSERT_EQ(w->NoPage, 4);
  axes.regs[{0, axes.ItemAddr(0, 8, 39)}] = 60;
  boxes.answer = kIdNo;
  writeRc = -1;
  boxes.shown.clear();
  Next(*w);
  EXPECT_EQ(Codes(boxes), std::vector<int>{75});
  EXPECT_EQ(w->NoPage, 5);
  // A restart left pending: declined keeps the page.
  Back(*w);
  // Entering the page read the ratio of 60 as its starting value, so nothing counts as changed and
  // just the pending restart can hold the page.
  ASSERT_EQ(w->NoPage, 4);
  z.FlgRestartPend = 1;
  Next(*w);
  EXPECT_EQ(w->NoPage, 4);
  restart = true;
  boxes.answer = kIdYes;
  Next(*w);
  EXPECT_EQ(w->NoPage, 5);
  // Accepting the restart clears the flag, so it isn't offered again on the next page change.
  EXPECT_EQ(z.FlgRestartPend, 0);
}

// A rotary actuator: gear ratio and swing angle captions that fit, the
// load in kgm² on all three load labels with six decimals.
TEST_F(WizardWindowTest, ARotaryActuatorTakesItsCaptionsAndLoadFormat) {
  Boxes boxes;
  auto w = Open();
  auto* models = w->Ctrl<QComboBox>("cmbSelectModelNewKindModel");
  models->setCurrentIndex(models->findText("RT40-T"));
  // findText gives -1 for a missing model, and the activated signal below would then carry an
  // invalid index.
  ASSERT_GE(models->currentIndex(), 0);
  emit models->activated(models->currentIndex());
  for (const auto& [n, cap] : {std::pair<const char*, int>{"lblSelectModelNewKindModelLead", 191},
                               {"lblSelectModelNewKindModelStroke", 192}}) {
    auto* l = w->Ctrl<QLabel>(n);
    EXPECT_EQ(l->text(), RavCaption(cap));
    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << n;
  }
  ToLoadPage(*w);
  ASSERT_EQ(w->NoPage, 1);
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
  for (const char* n : {"lblMassTransportAssignment", "lblTestRunMassTransport", "lblMassTransport_MassTransport"})
    EXPECT_EQ(T(*w, n), RavCaption(166)) << n;
  EXPECT_EQ(T(*w, "lblLeadLength"), RavCaption(191));
  auto* load = w->Ctrl<QLineEdit>("edtMassTransportAssignment");
  load->setText("0.00012");
  // The 5 is the sixth decimal and is taken; the 6 would be a seventh and is dropped. The kg
  // format would have stopped after three.
  Key(load, u'5');
  Key(load, u'6');
  EXPECT_EQ(load->text(), "0.000125");
}

}  // namespace
}  // namespace tavi
