// The press program table window driven through its grids offscreen: the
// drawing of empty, invalid and changed cells, choosing a mode, switching
// a stage off, typing a value, Esc, an unchanged text, crossing from grid
// to grid, and the locale's decimal comma.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "press/ui/SlctNoPrgrmForm.h"

namespace tavi {
namespace {

// Sends mouse and key events to the window's grids and checks both the table behind them and the
// pixels drawn. No controller is involved: the programs come from a fixture file. Tests name a
// cell by program and item; the item table turns the item into a grid and a row, and the program
// is the column. Boxes are recorded and answered with OK, and a test that opens a dialog installs
// a runner for it beforehand, so nothing waits for a user.
class PrssWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      return int(kIdOk);
    });
    form = new TPrgrmTblSrvPrssForm(nullptr, false, -1);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_EQ(form->ReadFilePrg(TAVI_PRESS_FIXTURES "/table.prg"), 0);
    form->resize(1000, 900);
    form->show();
    form->activateWindow();
    // Key events and hasFocus depend on an active window, so no test starts before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  }
  void TearDown() override {
    delete form;
    // Runner and hook are global, and the hook captures this fixture, so neither may outlast it.
    SetPrssDlgRunner(nullptr);
    SetMsgBoxHook(nullptr);
  }
  CPrssPrgTbl& T() { return form->Table(); }
  QTableView* GridOf(int item) { return form->Grid(PrssItemTbl[item].Group); }
  // Row counts from 1 in the item table and from 0 in the model.
  QModelIndex IndexOf(int prg, int item) { return GridOf(item)->model()->index(PrssItemTbl[item].Row - 1, prg); }
  void Select(int prg, int item) {
    QTableView* v = GridOf(item);
    v->setFocus();
    v->scrollTo(IndexOf(prg, item));
    v->setCurrentIndex(IndexOf(prg, item));
    QApplication::processEvents();
  }
  void DoubleClick(int prg, int item) {
    QTableView* v = GridOf(item);
    // Scrolling comes before visualRect, since a cell outside the viewport would give a point that
    // the click cannot hit.
    v->scrollTo(IndexOf(prg, item));
    const QPoint at = v->visualRect(IndexOf(prg, item)).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  }
  // The cell as drawn.
  QImage Cell(int prg, int item) {
    QTableView* v = GridOf(item);
    v->scrollTo(IndexOf(prg, item));
    // One pixel is cut off on each side, so that a border is not taken for the cell's own colour.
    return v->viewport()->grab(v->visualRect(IndexOf(prg, item)).adjusted(1, 1, -1, -1)).toImage();
  }
  bool Grey(int prg, int item) {
    const QImage img = Cell(prg, item);
    // A point near the corner shows the background rather than the text.
    return img.pixelColor(2, 2) == form->palette().color(QPalette::Button);
  }
  bool RedText(int prg, int item) {
    const QImage img = Cell(prg, item);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        // White and grey fail on green and blue, and black fails on red, so a single matching
        // pixel proves red text.
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
      }
    return false;
  }
  // The keys go to the grid itself, not to an editor opened beforehand. The last key decides the
  // outcome: Return takes the text, Escape drops it.
  void Type(int prg, int item, const char* keys, int finish = Qt::Key_Return) {
    Select(prg, item);
    QTest::keyClicks(GridOf(item), QString::fromLatin1(keys));
    QTest::keyClick(GridOf(item), Qt::Key(finish));
    QApplication::processEvents();
  }

  TPrgrmTblSrvPrssForm* form = nullptr;
  std::vector<QString> boxes;
};

TEST_F(PrssWindow, EmptyAndInvalidProgramsAreGrey) {
  // Program 3 is empty: grey and blank but its mode; program 2 is invalid.
  EXPECT_TRUE(Grey(3, kPiOrg));
  // The mode cell stays usable, because choosing a mode there is how an empty program gets
  // defined.
  EXPECT_FALSE(Grey(3, kPiMode));
  EXPECT_TRUE(Grey(2, kPiOrg));
  EXPECT_FALSE(Grey(2, kPiCmnt));
  EXPECT_FALSE(Grey(0, kPiOrg));
}

TEST_F(PrssWindow, ChoosingAModeFillsRedInitialValues) {
  // Runs in place of the user: it picks entry 5, presses OK and hands back the dialog's result. It
  // must be set before the double click opens the dialog.
  SetPrssDlgRunner([](QDialog& d) {
    d.findChild<QComboBox*>("cbSlctVal")->setCurrentIndex(5);
    d.findChild<QPushButton*>("btOk")->click();
    return d.result();
  });
  DoubleClick(3, kPiMode);
  EXPECT_EQ(T().Mode[3], 5);
  EXPECT_EQ(T().Cell[3][kPiTimeLmtPrg], "60.0");
  EXPECT_TRUE(RedText(3, kPiTimeLmtPrg));
  EXPECT_FALSE(Grey(3, kPiOrg));
  EXPECT_EQ(form->StatusText(1), MsgText(183));
}

TEST_F(PrssWindow, ApproachOffGreysItsItemsButNotItsSwitch) {
  DoubleClick(0, kPiAprchOn);
  EXPECT_FALSE(T().SwAprch[0]);
  for (int i = 17; i <= 21; ++i) EXPECT_TRUE(Grey(0, i)) << i;
  // The switch itself stays active, otherwise the stage could not be switched on again.
  EXPECT_FALSE(Grey(0, kPiAprchOn));
  EXPECT_TRUE(RedText(0, kPiAprchOn));
}

TEST_F(PrssWindow, TypingEnterEscAndTheSameText) {
  Type(0, kPiOrg, "1");
  EXPECT_EQ(T().Cell[0][kPiOrg], "1.000");
  EXPECT_TRUE(RedText(0, kPiOrg));
  // Row counts from 1, so as a model index it already means the row below the edited one.
  EXPECT_EQ(GridOf(kPiOrg)->currentIndex().row(), PrssItemTbl[kPiOrg].Row);  // moved down

  Type(0, 7, "5", Qt::Key_Escape);
  EXPECT_EQ(T().Cell[0][7], "0.0");
  EXPECT_FALSE(T().Chg[0][7]);

  // Program 1 already holds 0.000, so this edit ends without a change mark.
  Type(1, kPiOrg, "0.000");
  EXPECT_EQ(T().Cell[1][kPiOrg], "0.000");
  EXPECT_FALSE(T().Chg[1][kPiOrg]);

  // A value out of range: the box, and the old text back.
  const QString acc = T().Cell[1][18];
  Type(1, 18, "0");
  EXPECT_EQ(T().Cell[1][18], acc);
  EXPECT_FALSE(T().Chg[1][18]);
  ASSERT_FALSE(boxes.empty());
}

TEST_F(PrssWindow, UpCrossesFromGridThreeToGridTwo) {
  Select(1, kPiExplOn);  // first item row of the explore grid
  QTest::keyClick(form->Grid(3), Qt::Key_Up);
  QApplication::processEvents();
  EXPECT_TRUE(form->Grid(2)->hasFocus());
  EXPECT_EQ(form->Grid(2)->currentIndex().row(), PrssGrpRows[2] - 2);
  // Crossing to another grid keeps the program, here column 1.
  EXPECT_EQ(form->Grid(2)->currentIndex().column(), 1);
}

// The settings' decimal separator types the point; the widget's own
// locale has no say.
TEST_F(PrssWindow, SettingsDecimalSeparatorTypesAPoint) {
  const QString before = EnvSetting.DecimalPoint;
  EnvSetting.DecimalPoint = QStringLiteral(",");
  // The C locale writes a point, so a comma accepted here can come only from the setting.
  form->setLocale(QLocale(QLocale::C));
  Select(0, kPiOrg);
  QTest::keyClicks(GridOf(kPiOrg), QStringLiteral("2,5"));
  // The table follows the typing before Return; Return then fills up the decimals to 2.500.
  EXPECT_EQ(T().Cell[0][kPiOrg], "2.5");
  QTest::keyClick(GridOf(kPiOrg), Qt::Key_Return);
  EXPECT_EQ(T().Cell[0][kPiOrg], "2.500");

  EnvSetting.DecimalPoint = QStringLiteral(".");
  // The reverse case: German uses a comma, but the setting says point, so the comma is dropped and
  // 3,5 becomes 35.
  form->setLocale(QLocale(QLocale::German));
  Select(0, kPiOrg);
  QTest::keyClicks(GridOf(kPiOrg), QStringLiteral("3,5"));
  EXPECT_EQ(T().Cell[0][kPiOrg], "35") << "a comma is no separator here";
  QTest::keyClick(GridOf(kPiOrg), Qt::Key_Escape);
  EnvSetting.DecimalPoint = before;
}

TEST(PrssNoPrgrm, OkNeedsAProgramToChoose) {
  // 7 is a value none of the choices below gives, so -1 and 2 can come only from the clicks.
  int32_t result = 7;
  TSlctNoPrgrmForm single(nullptr, 0, &result, true);
  EXPECT_FALSE(single.btnOk->isEnabled());
  TSlctNoPrgrmForm choice(nullptr, 0, &result, false);
  EXPECT_FALSE(choice.btnOk->isEnabled());
  choice.rbPrgAll->setChecked(true);
  EXPECT_TRUE(choice.btnOk->isEnabled());
  choice.btnOk->click();
  // All programs is reported as -1, which cannot be mistaken for a program number counted from 0.
  EXPECT_EQ(result, -1);
  TSlctNoPrgrmForm three(nullptr, 3, &result, true);
  // With three programs the entries are 0 to 2, so this picks the last one.
  three.cbNoPrg->setCurrentIndex(2);
  three.btnOk->click();
  EXPECT_EQ(result, 2);
}

}  // namespace
}  // namespace tavi
