// The operation pattern choice, offscreen.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "parameter/ui/PIOSlctForm.h"

namespace tavi {
namespace {

// Checks how the operation pattern dialog preselects an item from the caller's word, and that the
// word changes on OK but not on cancel or close. WhenShown queues an action with a zero timer, so
// it must be called before ShowModal, whose event loop then runs it against the open form.
void WhenShown(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }

TEST(PIOSlctForm, OffersPatternSixOnlyOnThePositionerRows) {
  for (int row = 0; row < 60; ++row) {
    const bool six = row == 19 || row == 20 || row == 25 || row == 26;
    EXPECT_EQ(PIOPatternCount(row), six ? 7 : 6) << row;
  }
}

TEST(PIOSlctForm, PreselectsTheWordAndWritesTheChoiceOnOkOnly) {
  struct Case {
    int row;
    uint16_t in;
    int choose;          // item clicked, -1 none
    const char* finish;  // "btOk", "btCancel" or "close"
    int preselected;
    int result;
    uint16_t out;
  } cases[] = {
      {12, 2, -1, "btOk", 2, 1, 2},
      {12, 6, -1, "btOk", 5, 1, 5},  // pattern 6 not offered: the last item
      {12, 0xffff, -1, "btOk", 5, 1, 5},
      {19, 6, -1, "btOk", 6, 1, 6},
      {26, 0, 6, "btOk", 0, 1, 6},
      {12, 3, 1, "btCancel", 3, 2, 3},
      {20, 4, 0, "close", 4, 2, 4},
  };
  for (const Case& c : cases) {
    uint16_t word = c.in;
    // The form writes the choice through this pointer on OK, so word must outlive it. With row 12
    // and word 0xffff the last of six items is preselected, and OK alone turns the word into 5.
    auto* f = new TPIOSlctForm(nullptr, c.row, -1, &word);
    EXPECT_EQ(f->windowTitle(), MsgText(894));
    WhenShown([&] {
      auto* g = PIOSlctForm->findChild<CRadioGroup*>(QStringLiteral("RadioGroup1"));
      EXPECT_EQ(g->Count(), PIOPatternCount(c.row));
      EXPECT_EQ(g->ItemIndex(), c.preselected);
      // Item texts start at message 911: with seven items the last is 917, with six it is 916.
      EXPECT_EQ(g->Button(g->Count() - 1)->text(), MsgText(911 + g->Count() - 1));
      if (c.choose >= 0) g->Button(c.choose)->click();
      if (QString::fromLatin1(c.finish) == QLatin1String("close"))
        PIOSlctForm->close();
      else
        PIOSlctForm->findChild<QPushButton*>(QString::fromLatin1(c.finish))->click();
    });
    EXPECT_EQ(f->ShowModal(), c.result) << c.row << " " << c.in;
    EXPECT_EQ(word, c.out) << c.row << " " << c.in;
  }
}

}  // namespace
}  // namespace tavi
