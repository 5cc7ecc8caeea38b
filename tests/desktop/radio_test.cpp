// The radio buttons of the off-board tuning window choose one of their
// group, on a desktop with a window manager (tests/support/run_under_wm.sh
// runs this program on Xvfb managed by openbox): the program started as a
// new user starts it, the window opened through the main window's menu,
// online on an axis, and each radio clicked with the X server's mouse, the
// one not chosen and then the chosen one again, page after page. After
// each click the clicked radio is checked and the others of its group are
// not, as the screen shows them, and every other group of the page keeps
// its choice; the load page and the method page then go on with Next.
//
// One table holds every radio group of the window; all of them run in one
// start of the program.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/app/AppTestUtil.h"
#include "tests/desktop/DesktopUser.h"
#include "tests/desktop/Hands.h"
#include "tests/support/InSight.h"
#include "tests/support/ShownPixels.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::test {
namespace radio_test {
namespace {

// One group of radios on a page of the window, in the order the user clicks
// them; the last is the choice the page goes on with. A radio the window
// offers disabled (the tuning record's, without a record file) is passed by.
struct SRadioGroup {
  int page;
  std::vector<const char*> radios;
};

const SRadioGroup kGroups[] = {
    {0, {"rdbSelectModelLogTuningModel", "rdbSelectModelNewTuningModel"}},
    // The identification chart's series are offered while identification
    // is chosen, as it is when the page comes online.
    {1, {"rdbMassTransportResultRunGraphCurrent", "rdbMassTransportResultRunGraphVelocity"}},
    {1, {"rdbMassTransportSystemIdentification", "rdbMassTransportAssignment"}},
    {2, {"rdbTuningMethodSetStandardControlZone", "rdbTuningMethodSimpleManual", "rdbTuningMethodSimpleTuning"}},
    {4, {"rdbDspSeriesCurTestRunResult", "rdbDspSeriesVelTestRunResult"}},
};

// Two register controllers the tuning tools serve, with an actuator setting.
const QStringList kTunedAxes = {QStringLiteral("--axes"), QStringLiteral("2"), QStringLiteral("--type"),
                                QStringLiteral("AA02"), QStringLiteral("--actuator"), QStringLiteral("0,2,300")};

class TuningRadiosOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  std::vector<std::string> failures;

  QRadioButton* Radio(const char* name) const { return t->Ctrl<QRadioButton>(QString::fromLatin1(name)); }

  // The checked radio of each group of the page, by the group's first name.
  std::vector<std::string> Choices(int page) const {
    std::vector<std::string> out;
    for (const SRadioGroup& g : kGroups) {
      if (g.page != page) continue;
      std::string on;
      for (const char* r : g.radios)
        if (Radio(r)->isChecked()) on += std::string(on.empty() ? "" : "+") + r;
      out.push_back(std::string(g.radios.front()) + ": " + (on.empty() ? "none" : on));
    }
    return out;
  }

  // What the user sees of the group after a click on `clicked`: only it
  // checked, each radio's circle in sight and the screen showing it as the
  // radio paints itself (checked or not); empty when so.
  std::string Seen(const SRadioGroup& g, const QRadioButton* clicked) const {
    auto right = [&] {
      for (const char* r : g.radios) {
        QRadioButton* b = Radio(r);
        const QRect circle = ClickArea(b);
        if (b->isChecked() != (b == clicked) || !PartInSight(b).contains(circle) || UnlikeOwnPainting(b, circle) > 0)
          return false;
      }
      return true;
    };
    if (ShownOnceStill(right, [&] { return Radio(g.radios[0])->window()->grab().toImage(); })) return {};
    std::string out;
    for (const char* r : g.radios) {
      QRadioButton* b = Radio(r);
      const QRect circle = ClickArea(b);
      out += std::string(out.empty() ? "" : "; ") + r + (b->isChecked() ? " checked" : " unchecked");
      if (!PartInSight(b).contains(circle)) out += ", its circle out of sight";
      if (const int n = UnlikeOwnPainting(b, circle); n > 0)
        out += ", the screen shows " + std::to_string(n) + " pixels of its circle otherwise";
    }
    return out;
  }

  // Each group of the page, each offered radio clicked twice: once to
  // choose it, once more while it is chosen.
  void ClickGroups(int page) {
    ASSERT_EQ(t->NoPage, page);
    for (const SRadioGroup& g : kGroups) {
      if (g.page != page) continue;
      for (const char* r : g.radios) {
        QRadioButton* b = Radio(r);
        if (!b->isEnabled()) {
          EXPECT_NE(r, g.radios.back()) << "the choice the page goes on with is not offered";
          continue;
        }
        for (const char* time : {"first", "second"}) {
          std::vector<std::string> others = Choices(page);
          ASSERT_TRUE(hands.Click(b)) << r;
          ASSERT_TRUE(QuietInFront(w.get())) << r << ": " << ::testing::PrintToString(user.met);
          const std::string what = std::string(r) + " clicked a " + time + " time: ";
          if (const std::string s = Seen(g, b); !s.empty()) failures.push_back(what + s);
          // The other groups of the page keep their choice.
          std::vector<std::string> now = Choices(page);
          for (size_t i = 0; i < others.size(); ++i)
            if (others[i] != now[i] && others[i].rfind(g.radios.front(), 0) != 0)
              failures.push_back(what + "the group " + others[i] + " became " + now[i]);
        }
      }
    }
  }

  // Next clicked: the window goes on to the page, with no box in the way.
  void Next(int to) {
    const size_t boxes = user.met.size();
    QAbstractButton* next = t->Ctrl<QAbstractButton>(QStringLiteral("spdbtnNext"));
    ASSERT_TRUE(WaitFor([next] { return next->isVisible() && next->isEnabled(); }, 20000));
    ASSERT_TRUE(hands.Click(next));
    ASSERT_TRUE(QuietInFront(w.get(), [&] { return t->NoPage == to; }))
        << "page " << to << " did not come; the user met "
        << ::testing::PrintToString(std::vector<std::string>(user.met.begin() + long(boxes), user.met.end()))
        << "; " << ::testing::PrintToString(failures);
  }

  CHands hands;
  TVozAzuTuningForm* t = nullptr;
};

TEST_F(TuningRadiosOnTheDesktop, EachGroupKeepsOneChoice) {
  Start(kTunedAxes, 2);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get(), [this] { return StartQuestionsAnswered(); })) << ::testing::PrintToString(user.met);
  user.Will(TuneOnline(0));
  ChooseMenu({"MenuPara", "MenuParaTool", "ParaRavEriZevi"});
  ASSERT_TRUE(QuietInFront(w.get(), [this] {
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
      if ((t = qobject_cast<TVozAzuTuningForm*>(s->widget()))) return true;
    return false;
  })) << ::testing::PrintToString(user.met);
  user.StepDone();

  // The table holds every radio of the window, each once.
  std::set<std::string> listed;
  for (const SRadioGroup& g : kGroups)
    for (const char* r : g.radios) EXPECT_TRUE(listed.insert(r).second) << r << " listed twice";
  for (const QRadioButton* r : t->findChildren<QRadioButton*>())
    EXPECT_EQ(listed.count(r->objectName().toStdString()), 1u) << r->objectName().toStdString() << " not listed";

  // Page by page: the model, the load (typed into its field, whose
  // entering click selects its text), the method (the simple tuning goes
  // on to the test run), the test run.
  const std::vector<std::function<void()>> steps = {
      [this] { ClickGroups(0); },
      [this] { Next(1); },
      [this] { ClickGroups(1); },
      [this] {
        auto* load = t->Ctrl<QLineEdit>(QStringLiteral("edtMassTransportAssignment"));
        ASSERT_TRUE(hands.Click(load));
        ASSERT_TRUE(hands.Type(QStringLiteral("5")));
      },
      [this] { Next(2); },
      [this] { ClickGroups(2); },
      [this] { Next(4); },
      [this] { ClickGroups(4); },
  };
  for (const std::function<void()>& step : steps) {
    step();
    if (HasFatalFailure()) break;
  }
  EXPECT_EQ(failures, std::vector<std::string>{}) << ::testing::PrintToString(user.met);
}

}  // namespace
}  // namespace radio_test
}  // namespace tavi::test
