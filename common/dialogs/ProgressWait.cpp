/*
 * Runs two modal boxes whose lifetime is steered from outside while their own event loop spins.
 * The gauge box takes a range, then positions, then an end; an end that finds the box hidden is
 * remembered in endPending_ and carried out by showEvent. The text box polls instead: a timer
 * started by showEvent ticks, and each tick either closes the box or arms the next one. Both
 * swallow Escape, which QDialog would otherwise turn into a reject.
 */
#include "common/dialogs/ProgressWait.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

// QPointer turns null by itself when the box is destroyed, so a test for null tells whether the
// box still exists.
QPointer<TProgressBarForm> ProgressBarForm;
QPointer<TWaitForm> WaitForm;

namespace {

constexpr int kWaitTickMs = 500;

}  // namespace

// ---- TProgressBarForm --------------------------------------------------

TProgressBarForm::TProgressBarForm(QWidget* owner, const QFont& font)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  // Qt deletes the box once it has closed, so no caller may delete it or use a plain pointer to it
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(font);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  CGauge = new QProgressBar(this);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->setFont(font);
  CGauge->setRange(0, 100);
  CGauge->setValue(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CGauge);
  setFixedSize(30 * WidthW(font), 2 * HeightW(font));
}

void TProgressBarForm::StartProgress(const QString& caption, int maximum) {
  endPending_ = false;
  // A negative maximum becomes 0. With the range 0..0 Qt shows a busy indicator in place of a
  // percentage.
  CGauge->setRange(0, std::max(maximum, 0));
  CGauge->setValue(0);
  setWindowTitle(caption);
}

void TProgressBarForm::SetProgress(int value) {
  // QProgressBar ignores values outside its range, so an overshoot would leave the gauge standing;
  // with maximum 100, 120 is set as 100.
  CGauge->setValue(std::clamp(value, CGauge->minimum(), CGauge->maximum()));
}

void TProgressBarForm::EndProgress() {
  CGauge->setValue(0);
  if (isVisible()) {
    endPending_ = false;
    done(QDialog::Accepted);
  } else {
    // The job may end before the box is shown (its owner shows it from a
    // timer); the box must not then wait for an end that already came.
    endPending_ = true;
  }
}

void TProgressBarForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (endPending_) {
    endPending_ = false;
    // Closing is put off to the event loop because showEvent runs inside the show call, before
    // exec() has entered its loop. With this as context, the call is dropped if the box is
    // destroyed first.
    QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
  }
}

void TProgressBarForm::keyPressEvent(QKeyEvent* event) {
  // The job ends the box, not the user.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- TWaitForm ---------------------------------------------------------

TWaitForm::TWaitForm(QWidget* owner, const QString& text) : QDialog(owner), WaitMode(1) {
  Build(text);
}

TWaitForm::TWaitForm(QWidget* owner, const QString& text, int32_t waitTimeMs)
    : QDialog(owner), WaitTime(waitTimeMs), WaitMode(0) {
  Build(text);
}

void TWaitForm::Build(const QString& text) {
  // Only a title bar is asked for, so the window has no close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  WaitElapsed = 0;
  ReqCloseWait = 0;
  const QFont f = OwnerFont(parentWidget());
  setFont(f);
  setWindowTitle(MsgText(0));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2 = NewPlainLabel(QStringLiteral("Panel2"), Panel1);
  Panel2->setAlignment(Qt::AlignCenter);
  Panel2->setText(text);
  auto* inner = new QVBoxLayout(Panel1);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(Panel2);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Panel1);
  const QFontMetrics fm(f);
  const QSize textSize = fm.size(0, text);
  // The size is fixed from the text, so the box keeps its shape while the blinking label is
  // hidden.
  setFixedSize(textSize.width() + 30, textSize.height() + 20);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kWaitTickMs);
  connect(Timer1, &QTimer::timeout, this, &TWaitForm::Timer1Timer);
}

void TWaitForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Ticks count from the showing, so a close asked for before the box came
  // up still finds a tick that closes it.
  if (!Timer1->isActive()) Timer1->start();
}

void TWaitForm::Timer1Timer() {
  // The timer is stopped first and restarted only when the box stays open, so no tick follows
  // done().
  Timer1->stop();
  if (WaitMode == 0) {
    WaitElapsed += kWaitTickMs;
    // Time is counted in whole ticks: a WaitTime of 1200 gives 500, 1000, 1500 and closes on the
    // third tick.
    if (WaitElapsed >= WaitTime) {
      done(QDialog::Rejected);
      return;
    }
    // isHidden() reads the label's own state; isVisible() would also depend on its parents being
    // shown.
    Panel2->setVisible(Panel2->isHidden());
  } else if (ReqCloseWait) {
    done(QDialog::Rejected);
    return;
  }
  Timer1->start();
}

void TWaitForm::keyPressEvent(QKeyEvent* event) {
  // Only the job that showed the box ends it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace tavi

#include "moc_ProgressWait.cpp"
