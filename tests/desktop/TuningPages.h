#pragma once
// The off-board tuning window's pages as a new user goes through them on
// the desktop (tests/desktop/DesktopUser.h): the model, the load, the
// method and the manual adjusters, up to the test-run page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "app/MainForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/desktop/DesktopUser.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneCtrls.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::test {

// Every question of the step answered Yes (a box without it OK).
inline User::Answer YesToEvery() {
  return [](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    QAbstractButton* b = box ? box->button(QMessageBox::Yes) : nullptr;
    if (box && !b) b = box->button(QMessageBox::Ok);
    if (!b) return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
  };
}

// The model page: the first linear actuator of the list whose strokes
// take the stroke, with its first lead.
inline bool ChooseLinearModel(TVozAzuTuningForm* t, int stroke) {
  const RavEriZeviFnTbl& rav = RavFns();
  auto* models = t->Ctrl<QComboBox>("cmbSelectModelNewKindModel");
  auto* leads = t->Ctrl<QComboBox>("cmbSelectModelNewKindModelLead");
  for (int m = 0; m < models->count(); ++m) {
    int32_t type = -1, least = 0, most = 0;
    if (rav.GetTypeMotionRavEriZevi(m, &type) != 0 || type != 0 || rav.GetMinStrokeRavEriZevi(m, &least) != 0 ||
        rav.GetMaxStrokeRavEriZevi(m, &most) != 0 || least > stroke || most < stroke)
      continue;
    models->setCurrentIndex(m);
    emit models->activated(m);
    if (leads->count() == 0) continue;
    leads->setCurrentIndex(0);
    emit leads->activated(0);
    t->Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(QString::number(stroke));
    return true;
  }
  return false;
}

inline TVozAzuTuningForm* TuningWindow(const TMainForm& w) {
  for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
    if (auto* f = qobject_cast<TVozAzuTuningForm*>(sub->widget())) return f;
  return nullptr;
}

// From the model page to the test-run page: the first linear actuator of
// 300 mm, a typed load, tuned by hand from the standard band, one step of
// an adjuster, the gains written with every question answered Yes. False
// (and the failure told) where a page did not come.
inline bool TuneByHandToTestRun(DesktopProgram& p, TVozAzuTuningForm* t) {
  auto next = [&](int to) {
    QTest::mouseClick(t->Ctrl<QAbstractButton>("spdbtnNext"), Qt::LeftButton);
    if (WaitFor([&] { return t->NoPage == to && !QApplication::activeModalWidget(); }, 60000)) return true;
    ADD_FAILURE() << "page " << to << " did not come: " << ::testing::PrintToString(p.user.met) << "; "
                  << FrontText(p.w.get());
    return false;
  };
  EXPECT_TRUE(ChooseLinearModel(t, 300));
  if (!next(1)) return false;
  QTest::mouseClick(t->Ctrl<QRadioButton>("rdbMassTransportAssignment"), Qt::LeftButton);
  t->Ctrl<QLineEdit>("edtMassTransportAssignment")->setText(QStringLiteral("5.821"));
  if (!next(2)) return false;
  QTest::mouseClick(t->Ctrl<QRadioButton>("rdbTuningMethodSimpleManual"), Qt::LeftButton);
  auto* base = t->Ctrl<QComboBox>("cmbTuningMethodBaseGain");
  base->setCurrentIndex(base->findText(RavCaption(224)));
  if (!next(3)) return false;
  for (const char* s : tune::kAdjstrSuffix) {
    auto* bar = t->Ctrl<QScrollBar>(QStringLiteral("slbManualTuningSetting") + QString::fromLatin1(s));
    if (bar && bar->isEnabled() && bar->value() < bar->maximum()) {
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    }
  }
  p.user.Will(YesToEvery());
  if (!next(4)) return false;
  p.user.StepDone();
  return true;
}

}  // namespace tavi::test
