// The print settings and program-range dialogs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "print/Print.h"
#include "print/SetPrintForm.h"
#include "tests/print/PrintRecorder.h"

namespace tavi {
namespace {

// Ties one dialog to a fresh engine and recorder. settings holds top margin, left margin, line
// spacing and orientation (1 is landscape); the dialog writes into this copy through the pointer
// it gets, so results are read here and not from the array passed in. form is declared last and so
// destroyed first, while the engine and the array still exist.
struct Dlg {
  explicit Dlg(std::array<uint8_t, 4> s) : settings(s) {
    engine.SetDevice(&dev);
    form = std::make_unique<TSetPrintForm>(nullptr, &engine, settings.data());
  }
  CRecorder dev;
  CPrint engine;
  std::array<uint8_t, 4> settings;
  std::unique_ptr<TSetPrintForm> form;
};

TEST(SetPrintForm, StoredValuesAboveTheirRangeBecomeTheDefaults) {
  struct Case {
    std::array<uint8_t, 4> in;
    const char *top, *left, *row;
    std::array<uint8_t, 4> stored;
    bool land;
  };
  // The limits themselves, 99 for the margins and 9 for the line spacing, are kept. {0, 100, 10,
  // 1} becomes {0, 5, 2, 1}: 0 is a valid top margin, while 100 and 10 are one too many.
  const Case cases[] = {
      {{120, 5, 2, 0}, "5", "5", "2", {5, 5, 2, 0}, false},
      {{0, 100, 10, 1}, "0", "5", "2", {0, 5, 2, 1}, true},
      {{99, 99, 9, 0}, "99", "99", "9", {99, 99, 9, 0}, false},
  };
  for (const Case& c : cases) {
    Dlg d(c.in);
    EXPECT_EQ(d.form->eTop->text(), QString::fromLatin1(c.top));
    EXPECT_EQ(d.form->eLeft->text(), QString::fromLatin1(c.left));
    EXPECT_EQ(d.form->eRow->text(), QString::fromLatin1(c.row));
    EXPECT_EQ(d.form->rbLand->isChecked(), c.land);
    EXPECT_EQ(d.settings, c.stored) << "reset in the record as the dialog opens";
    d.form->bPrint->click();
    EXPECT_EQ(d.form->result(), 1);
    EXPECT_EQ(d.settings, c.stored);
    EXPECT_EQ(d.engine.GetTopMarginMm(), c.stored[0]);
    EXPECT_EQ(d.dev.Orientation(), c.land ? 1 : 0);
  }
}

TEST(SetPrintForm, AnEmptyFieldStopsPrintAndTakesTheFocus) {
  for (int field = 0; field < 3; ++field) {
    Dlg d({7, 8, 3, 0});
    QLineEdit* e = std::array<QLineEdit*, 3>{d.form->eTop, d.form->eLeft, d.form->eRow}[field];
    e->clear();
    // The focus must start on another field, or finding it on e would prove nothing: eTop serves
    // for fields 1 and 2, eLeft for field 0.
    d.form->eTop->setFocus();
    if (field == 0) d.form->eLeft->setFocus();
    d.form->bPrint->click();
    // Print would give 1 and Cancel 2, so 0 means that neither has finished the dialog.
    EXPECT_EQ(d.form->result(), 0) << field;
    EXPECT_EQ(d.form->focusWidget(), e) << field;
    EXPECT_EQ(d.settings, (std::array<uint8_t, 4>{7, 8, 3, 0})) << "nothing stored";
    // A new engine starts with 5, not the 7 of the record, so an applied value would show.
    EXPECT_EQ(d.engine.GetTopMarginMm(), 5) << "nothing applied";
  }
}

TEST(SetPrintForm, LeftMarginZeroIsStoredAsZeroAndPrintedWithOneMillimetre) {
  Dlg d({5, 0, 2, 0});
  d.form->rbLand->setChecked(true);
  d.form->bPrint->click();
  EXPECT_EQ(d.settings[1], 0);
  EXPECT_EQ(d.settings[3], 1);
  EXPECT_EQ(d.engine.GetLeftMarginMm(), 1);
  // At the recorder's 254 dpi a millimetre is 10 pixels, so the raised margin of 1 mm gives 10.
  EXPECT_EQ(d.engine.GetLeftMarginPx(d.dev), 10);
}

TEST(SetPrintForm, EditsTakeDigitsOnly) {
  Dlg d({5, 5, 2, 0});
  d.form->eTop->clear();
  // The letters and the minus sign are dropped, 1 and 2 fill the field, and 3 no longer fits.
  QTest::keyClicks(d.form->eTop, QStringLiteral("a1-2x3"));
  EXPECT_EQ(d.form->eTop->text(), QStringLiteral("12")) << "two digits at most";
  d.form->eRow->clear();
  QTest::keyClicks(d.form->eRow, QStringLiteral("45"));
  EXPECT_EQ(d.form->eRow->text(), QStringLiteral("4"));
}

TEST(SetPrintForm, AfterDisableLayoutOnlyPrinterPrintAndCancelRespond) {
  Dlg d({12, 3, 1, 1});
  d.form->DisableLayout();
  TSetPrintForm& f = *d.form;
  for (QWidget* w : std::initializer_list<QWidget*>{f.gbOrientation, f.rbPort, f.rbLand, f.gbMargin, f.eTop, f.eLeft,
                                                    f.eRow, f.lTop, f.lLeft, f.lRow, f.btnSetFont})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  for (QWidget* w : std::initializer_list<QWidget*>{f.btnSetPrntr, f.bPrint, f.bCancel})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  QTest::keyClicks(f.eTop, QStringLiteral("9"));
  EXPECT_EQ(f.eTop->text(), QStringLiteral("12"));
  f.bPrint->click();
  EXPECT_EQ(f.result(), 1);
  EXPECT_EQ(d.settings, (std::array<uint8_t, 4>{12, 3, 1, 1})) << "the values shown are applied";
  // These differ from the engine's first settings of 5 and 2, so Print must have passed them on
  // from the disabled fields.
  EXPECT_EQ(d.engine.GetTopMarginMm(), 12);
  EXPECT_EQ(d.engine.GetRowSpacingMm(), 1);
}

TEST(SetPrintForm, CancelChangesNothing) {
  Dlg d({5, 5, 2, 0});
  // 30 is within the range, so only Cancel keeps it out of the record and the engine.
  d.form->eTop->setText(QStringLiteral("30"));
  d.form->bCancel->click();
  EXPECT_EQ(d.form->result(), 2);
  EXPECT_EQ(d.settings[0], 5);
  EXPECT_EQ(d.engine.GetTopMarginMm(), 5);
}

TEST(SetRangeNoPrgForm, OffersZeroToCountLessOneAndReturnsTheChoiceUnordered) {
  int first = -1, last = -1;
  TSetRangeNoPrgForm f(nullptr, &first, &last, 64);
  for (QComboBox* cb : {f.cbNoPrgStart, f.cbNoPrgEnd}) {
    ASSERT_EQ(cb->count(), 64);
    EXPECT_EQ(cb->itemText(0), QStringLiteral("0"));
    EXPECT_EQ(cb->itemText(63), QStringLiteral("63"));
    EXPECT_EQ(cb->currentIndex(), 0);
  }
  // A start above the end is neither swapped nor refused: 40 and 7 come back as chosen, so the
  // caller has to cope with either order.
  f.cbNoPrgStart->setCurrentIndex(40);
  f.cbNoPrgEnd->setCurrentIndex(7);
  f.btOk->click();
  EXPECT_EQ(f.result(), 1);
  EXPECT_EQ(first, 40);
  EXPECT_EQ(last, 7);
  // The lists do not offer -1, so finding it after Cancel shows that the variable was not written.
  int a = -1, b = -1;
  TSetRangeNoPrgForm g(nullptr, &a, &b, 3);
  g.btCancel->click();
  EXPECT_EQ(g.result(), 2);
  EXPECT_EQ(a, -1);
}

}  // namespace
}  // namespace tavi
