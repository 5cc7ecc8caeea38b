// The press monitor settings dialog, tried as a user would: typing into
// its fields, leaving them, switching the radix and pressing Set; and the
// rules it stands on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "PrssMonitTestUtil.h"
#include "common/MsgText.h"
#include "press/monitor/PrssMonitRules.h"
#include "press/monitor/SetMonitPrssForm.h"

namespace tavi {
namespace {

using test::PrssEngine;
using test::QuietEnv;

const QString kInputError = MsgTextAbs(1750);  // the title of alarm 0x122

// Each test has a simulated press on axis 0 and its own engine. Maker mode is on from the start,
// so a test that needs the user's view has to turn it off before it opens the dialog.
class PrssMonitFormTest : public ::testing::Test {
 protected:
  QuietEnv env;
  std::unique_ptr<PrssEngine> engine;
  PrssMonitFormTest() {
    test::ResetLinkState();
    sim::CSimAxis ctl(test::PressConfig());
    test::InstallSimMap(0, ctl);
    EnvSetting.ModeMaker.Store(1);
    engine = std::make_unique<PrssEngine>(0, QStringLiteral("0"));
  }
  ~PrssMonitFormTest() override {
    EnvSetting.ModeMaker.Store(0);
    // The engine goes before the queues are cleared, because its destruction queues a stop command
    // that would otherwise be left for the next test.
    engine.reset();
    CommUnit().ClearQueues();
  }
  std::unique_ptr<TSetMonitPrssForm> Open() {
    std::unique_ptr<TSetMonitPrssForm> f(TSetMonitPrssForm::Create(nullptr, engine->core.get(), 0));
    // Create gives null when the dialog can't be opened, so the result is tested before it is
    // shown.
    if (f) f->show();
    return f;
  }
  // Types text into an edit, key by key, as the user would.
  static void Type(QLineEdit* e, const QString& text) {
    // Keys are added at the cursor and pass the field's key checks, which setText() would go
    // round. Existing text stays, so a test clears the field first when it wants a fresh entry.
    e->setFocus();
    QTest::keyClicks(e, text);
  }
  void ChooseDataType(TSetMonitPrssForm& f, uint16_t code) {
    // The position of a code depends on maker mode: code 5 is at 4 with it and at 2 without. Qt
    // reports a choice as activated only when the user makes it, so the handler is called by hand.
    f.cmbDataType->setCurrentIndex(PrssDataTypePos(EnvSetting.ModeMaker.Load() != 0, code));
    f.cmbDataTypeSelect();
  }
  bool ErrorShown() const { return env.Shown(kInputError); }
};

TEST_F(PrssMonitFormTest, ListsByMakerMode) {
  const auto items = PrssMonitItemList(37, test::kPressType);
  ASSERT_EQ(items.size(), 20u);
  std::vector<int> user;
  for (const SMonitChItem& e : PrssChannelChoices(items, false)) user.push_back(e.Code);
  // Outside maker mode 11 of the 20 items are offered. Item 45 is not among them, which a later
  // test relies on.
  EXPECT_EQ(user, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 12, 36}));
  EXPECT_EQ(PrssChannelChoices(items, true).size(), 20u);
  EXPECT_EQ(PrssDataTypeList(false).size(), 3u);
  EXPECT_EQ(PrssDataTypePos(false, 5), 2);
  EXPECT_EQ(PrssDataTypePos(true, 5), 4);
  EXPECT_EQ(PrssTrgTypeList(3).size(), 9u);
  EXPECT_TRUE(PrssTrgTypeList(5).empty());
  EXPECT_EQ(PrssCycleMax(test::kPressType), 1000);
  // The cycle shown on opening is held between 1 and the maximum: 0 becomes 1 and 5000 becomes
  // 1000.
  EXPECT_EQ(PrssOpenCycle(0, 0, 1000), 1);
  EXPECT_EQ(PrssOpenCycle(5000, 2, 1000), 1000);
  // The clock has a date, or the PC's time stands in.
  const QDateTime pc(QDate(2031, 5, 6), QTime(7, 8, 9));
  // 86400 + 61 seconds is one day, one minute and one second after the start of year 0, so January
  // 2, 00:01:01. A count above the maximum is no date, and the PC's 2031 then appears as year 31.
  EXPECT_EQ(PrssTrgDatePreset(true, 86400 + 61, pc), (SRtcDateTime{0, 1, 2, 0, 1, 1}));
  EXPECT_EQ(PrssTrgDatePreset(true, kRtcCountMax + 1, pc), (SRtcDateTime{31, 5, 6, 7, 8, 9}));
}

TEST_F(PrssMonitFormTest, AControllerWithoutPressMonitorGetsNoDialog) {
  sim::SAxisConfig other;
  other.TypeCode = 0xAE30;
  test::InstallSimMap(1, sim::CSimAxis(other));
  // The engine belongs to axis 0, but the dialog is asked for axis 1. The refusal therefore
  // follows the axis given to Create and not the engine's own.
  std::unique_ptr<TSetMonitPrssForm> f(TSetMonitPrssForm::Create(nullptr, engine->core.get(), 1));
  EXPECT_EQ(f, nullptr);
  EXPECT_TRUE(env.Shown(MsgTextErr(327)));
}

TEST_F(PrssMonitFormTest, WordDataRefusesKeysThatMakeItInvalid) {
  auto f = Open();
  ChooseDataType(*f, 3);
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {{"65536", "6553"}, {"007", "0"}, {"-", ""}, {"65535", "65535"}};
  // Every key is judged by the text it would produce. The last 6 of 65536 would exceed 65535 and
  // is dropped, a digit after a leading 0 is refused, and a word has no sign, so "-" leaves the
  // field empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    f->edtData->clear();
    Type(f->edtData, QString::fromLatin1(c.typed));
    EXPECT_EQ(f->edtData->text(), QString::fromLatin1(c.kept));
  }
  // The radix button turns 65535 into FFFF and back.
  f->sbtnRadix->click();
  EXPECT_EQ(f->edtData->text(), QStringLiteral("FFFF"));
  f->sbtnRadix->click();
  EXPECT_EQ(f->edtData->text(), QStringLiteral("65535"));
}

TEST_F(PrssMonitFormTest, DoubleWordDataInDecimalAndHexadecimal) {
  auto f = Open();
  ChooseDataType(*f, 4);
  // Decimal double words are signed, so the largest is 2147483647. The final 8 would go one beyond
  // it and is dropped.
  Type(f->edtData, QStringLiteral("2147483648"));
  EXPECT_EQ(f->edtData->text(), QStringLiteral("214748364"));
  // "-" alone can be typed but not left.
  f->edtData->clear();
  Type(f->edtData, QStringLiteral("-"));
  EXPECT_EQ(f->edtData->text(), QStringLiteral("-"));
  // A sign alone is let through while typing, because -1 could not be entered otherwise. The check
  // for a complete number comes on leaving the field.
  EXPECT_FALSE(f->edtMaskDataExit(f->edtData));
  EXPECT_TRUE(ErrorShown());
  // -1 turns into FFFFFFFF and back.
  Type(f->edtData, QStringLiteral("1"));
  f->sbtnRadix->click();
  EXPECT_EQ(f->edtData->text(), QStringLiteral("FFFFFFFF"));
  f->sbtnRadix->click();
  EXPECT_EQ(f->edtData->text(), QStringLiteral("-1"));
}

TEST_F(PrssMonitFormTest, PreTriggerTimeBecomesWholeCycles) {
  auto f = Open();
  f->edtCycleBuf->setText(QStringLiteral("3"));
  f->edtBeforeTrgr->setText(QStringLiteral("1"));
  ASSERT_TRUE(f->edtCycleBufExit(f->edtBeforeTrgr));
  // 1 s at a cycle of 3 ms is 333.3 records. It is rounded up to 334, and the field then shows 334
  // x 3 ms = 1.002 s.
  EXPECT_EQ(f->edtBeforeTrgr->text(), QStringLiteral("1.002"));
  EXPECT_TRUE(f->lblBeforeTrgrRcrd->text().contains(QStringLiteral("334")));
  ASSERT_TRUE(f->btnSetClick());
  // The engine receives the records and not the time, so this value has to match the label next to
  // the field.
  EXPECT_EQ(engine->core->GetSetBTrg(), 334);
  EXPECT_EQ(engine->core->GetCycle(), 3);
  // A time beyond the recording is capped at its records.
  auto g = Open();
  g->edtBeforeTrgr->setText(QStringLiteral("99999"));
  ASSERT_TRUE(g->edtCycleBufExit(g->edtBeforeTrgr));
  EXPECT_TRUE(g->lblBeforeTrgrRcrd->text().contains(QString::number(engine->core->GetMaxRecords())));
}

TEST_F(PrssMonitFormTest, AMakerOnlyItemOutsideMakerModeStoresNothing) {
  engine->core->SetChannelItem(45, 2);
  EnvSetting.ModeMaker.Store(0);
  auto f = Open();
  // Item 45 is not in the user's list, so the box has nothing selected. Set then stores 0 for the
  // channel and the old item is gone.
  EXPECT_EQ(f->cmbChList[2]->currentIndex(), -1);
  EXPECT_EQ(f->cmbDataType->count(), 3);
  ASSERT_TRUE(f->btnSetClick());
  EXPECT_EQ(engine->core->GetChannelItem(2), 0);
  EXPECT_EQ(engine->core->GetDatType(), 1);  // never set: PIO input, rising edge
  EXPECT_EQ(engine->core->GetTrgType(), 1);
}

TEST_F(PrssMonitFormTest, AFailedCheckStoresNothing) {
  bool applied = false;
  std::unique_ptr<TSetMonitPrssForm> f(
      TSetMonitPrssForm::Create(nullptr, engine->core.get(), 0, [&] { applied = true; }));
  f->show();
  // February 30 of the time trigger.
  ChooseDataType(*f, 5);
  // The item and the cycle are valid on their own. They are changed so that the checks below can
  // show that Set tests all fields before it stores the first one.
  f->cmbChList[2]->setCurrentIndex(3);  // a new item for channel 3
  f->edtCycleBuf->setText(QStringLiteral("7"));
  f->cmbMonth->setCurrentIndex(1);
  // The lists count from 0, so index 1 is February and index 29 is day 30.
  f->cmbDay->setCurrentIndex(29);
  EXPECT_FALSE(f->btnSetClick());
  EXPECT_TRUE(env.Shown(MsgTextAbs(1927)));
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(engine->core->GetChannelItem(2), 0);
  EXPECT_EQ(engine->core->GetCycle(), 2);
  EXPECT_FALSE(applied);
  // Word data left empty.
  ChooseDataType(*f, 3);
  // The boxes from the date error are removed, so the next check sees only the message about the
  // empty data field.
  env.boxes.clear();
  EXPECT_FALSE(f->btnSetClick());
  EXPECT_TRUE(ErrorShown());
  EXPECT_EQ(engine->core->GetCycle(), 2);
  // Set with good values stores them all and hands over.
  Type(f->edtData, QStringLiteral("100"));
  ASSERT_TRUE(f->btnSetClick());
  EXPECT_TRUE(applied);
  // The cycle typed before the two failed attempts is still in the dialog and is stored now, which
  // shows that a refusal does not reset the fields.
  EXPECT_EQ(engine->core->GetCycle(), 7);
  EXPECT_EQ(engine->core->GetDatType(), 3);
  EXPECT_EQ(engine->core->GetTrgDat(), 100u);
}

TEST_F(PrssMonitFormTest, ReopeningShowsWhatWasSet) {
  engine->core->SetDatType(4);
  engine->core->SetTrgType(12);
  engine->core->SetDatId(11);  // STAT
  engine->core->SetTrgDat(0xFFFFFFFF);
  engine->core->SetRdxData(1);
  engine->core->SetMask(0x00F0);
  auto f = Open();
  EXPECT_EQ(f->DataTypeCode(), 4);
  // The data and the mask each have their own radix. RdxData 1 shows the data in hexadecimal,
  // while the mask stays decimal and 0x00F0 appears as 240.
  EXPECT_EQ(f->edtData->text(), QStringLiteral("FFFFFFFF"));
  EXPECT_EQ(f->edtMask->text(), QStringLiteral("240"));
  EXPECT_TRUE(f->edtMask->isEnabled());
  EXPECT_EQ(f->cmbData->currentText(), QStringLiteral("STAT"));
}

}  // namespace
}  // namespace tavi
