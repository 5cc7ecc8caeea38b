#pragma once
// The main window's tuning action in tests: a program folder holding the
// built tuning library and its data folder, the axis dialog answered from a
// timer, and the tuning window found among the child windows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "link/MotionSeq.h"
#include "record/ui/MonitSrvBuf.h"
#include "tests/link/LinkTestUtil.h"
#include "tests/srvbuf/SrvBufTestUtil.h"
#include "tests/support/EventWait.h"
#include "tests/tuning/RavFixture.h"
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::test {

// The longest a run (an identification, a test run) stands still on its
// own: a move to its end
// (the motion sequencer's deadline, as long as a home return's), with a
// request's tries on top for the poll that sees the end. Past that the
// program itself would have ended the run.
constexpr int kRunStillMs =
    int(std::max(SCtrlMotionTiming{}.MoveLimitMs, SCtrlMotionTiming{}.HomeLimitMs) + kProgramRequestMs);

// Where a run stands (what moving on changes): its step and, with its
// engine, the samples read and where the engine is.
inline std::string RunMark(int step, CMonitSrvBuf* engine) {
  std::string m = "step " + std::to_string(step);
  if (engine) m += ", samples " + std::to_string(engine->GetPointCount(0)) + ", " + EngineWhere(engine->Core());
  return m;
}

// Waits while a run goes on (running()) and moves (its mark); a run that
// stood still longer than it may on its own fails, naming where it stood
// and what where() adds (the simulator's side, the boxes shown).
inline ::testing::AssertionResult RunWhileMoving(const char* what, const std::function<bool()>& running,
                                                 const std::function<std::string()>& mark,
                                                 const std::function<std::string()>& where = {}) {
  std::string stood;
  if (PumpWhileMoving([&] { return !running(); }, mark, kRunStillMs, &stood)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " stood still for " << kRunStillMs << " ms at " << stood
                                       << (where ? "; " + where() : std::string());
}

// All files, or all but the attribute data of kind 0, variant 3.
inline void MakeProgramFolder(const QString& folder, bool withAtrM0D3) {
  const QString db = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/");
  QDir dir(folder);
  QFile::link(QStringLiteral(TAVI_RAV_DIR "/libRavEriZevi.so"), dir.filePath(QStringLiteral("libRavEriZevi.so")));
  dir.mkpath(QStringLiteral("DB_VOZAZU"));
  for (const QString& f : QDir(db).entryList(QDir::Files)) {
    if (!withAtrM0D3 && f == QStringLiteral("AtrDatActuator_M0_D3.csv")) continue;
    QFile::link(db + f, dir.filePath(QStringLiteral("DB_VOZAZU/") + f));
  }
}

// Answers the axis dialog: online with the axis, or Cancel; counts it.
struct AxisDialogAnswerer {
  explicit AxisDialogAnswerer(int axis) {
    QObject::connect(&timer, &QTimer::timeout, [this, axis] {
      auto* d = qobject_cast<TSlctAxisRavEriZeviForm*>(QApplication::activeModalWidget());
      if (!d) return;
      ++shown;
      listed.clear();
      for (int i = 0; i < d->cmbNoAxis->count(); ++i) listed.push_back(d->cmbNoAxis->itemText(i).toInt());
      if (axis < 0) {
        d->btnCancelClick();
        return;
      }
      d->rbOnLine->setChecked(true);
      d->cmbNoAxis->setCurrentText(QString::number(axis));
      d->btnOkClick();
    });
    timer.start(5);
  }
  QTimer timer;
  int shown = 0;
  std::vector<int> listed;
};

// What the user sees of a widget: its centre lies inside every widget
// around it up to its window (nothing clips it: not scrolled away, not cut
// off by a frame), and no other widget covers it there.
inline bool SeenOnScreen(QWidget* w) {
  if (!w || w->isHidden()) return false;
  QWidget* top = w->window();
  const QPoint centre = w->rect().center();
  for (QWidget* p = w; p && p != top; p = p->parentWidget()) {
    const QWidget* up = p->parentWidget();
    if (!up) return false;
    if (!up->rect().contains(w->mapTo(up, centre))) return false;
  }
  QWidget* hit = top->childAt(w->mapTo(top, centre));
  return hit == w || (hit && w->isAncestorOf(hit));
}

// Scrolls every scroll area around the widget so that it shows, as the
// user does with the scroll bars.
inline void ScrollIntoView(QWidget* w) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* a = qobject_cast<QScrollArea*>(p)) a->ensureWidgetVisible(w);
  QCoreApplication::processEvents();
}

// The window whole in the work area, as it opened: its body without a
// scroll bar and every named control of the page it shows in sight, and
// the further controls given (a form whose controls carry no names).
inline void ExpectWhole(QWidget* window, const std::vector<QWidget*>& more = {}) {
  QCoreApplication::processEvents();
  auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry()))
      << sub->width() << "x" << sub->height() << " in " << sub->mdiArea()->viewport()->width() << "x"
      << sub->mdiArea()->viewport()->height();
  for (auto* body : window->findChildren<QScrollArea*>(QStringLiteral("scrollBody"))) {
    EXPECT_FALSE(body->horizontalScrollBar()->isVisible()) << window->metaObject()->className();
    EXPECT_FALSE(body->verticalScrollBar()->isVisible()) << window->metaObject()->className();
  }
  for (QWidget* c : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
                         (qobject_cast<QComboBox*>(c) && !qobject_cast<QLineEdit*>(c->parentWidget()));
    if (!control || !c->isVisible() || c->objectName().isEmpty() || qobject_cast<QLineEdit*>(c->parentWidget()) ||
        qobject_cast<QComboBox*>(c->parentWidget()))
      continue;
    EXPECT_TRUE(SeenOnScreen(c)) << window->metaObject()->className() << " " << c->objectName().toStdString();
  }
  for (size_t i = 0; i < more.size(); ++i) {
    ASSERT_NE(more[i], nullptr) << i;
    EXPECT_TRUE(SeenOnScreen(more[i])) << window->metaObject()->className() << " control " << i;
  }
}

// A chart that can be read: at least wide x high pixels.
inline void ExpectChart(QWidget* panel, int wide, int high) {
  ASSERT_NE(panel, nullptr);
  EXPECT_GE(panel->width(), wide) << panel->objectName().toStdString();
  EXPECT_GE(panel->height(), high) << panel->objectName().toStdString();
}

// On the model page: the first linear actuator of the tuning data whose
// lead is at least minLead and whose strokes include stroke, with that lead,
// chosen as the user chooses in the two lists. False when there is none.
inline bool ChooseLinearModel(TVozAzuTuningForm* w, const RavEriZeviFnTbl& rav, double minLead, int stroke) {
  auto* models = w->Ctrl<QComboBox>("cmbSelectModelNewKindModel");
  for (const Axis& a : Axes(rav)) {
    if (a.type != 0 || a.lead < minLead || a.strokeMin > stroke || a.strokeMax < stroke || a.model >= models->count())
      continue;
    models->setCurrentIndex(a.model);
    emit models->activated(a.model);
    auto* leads = w->Ctrl<QComboBox>("cmbSelectModelNewKindModelLead");
    for (int i = 0; i < leads->count(); ++i) {
      if (leads->itemText(i).toDouble() != a.lead) continue;
      leads->setCurrentIndex(i);
      emit leads->activated(i);
      return true;
    }
  }
  return false;
}

inline TVozAzuTuningForm* TuningWindow(TMainForm& w) {
  for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
    if (auto* f = qobject_cast<TVozAzuTuningForm*>(sub->widget())) return f;
  return nullptr;
}

}  // namespace tavi::test
