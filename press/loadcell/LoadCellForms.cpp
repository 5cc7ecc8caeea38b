/*
 * Drives a load-cell sequence object from a modal dialog: each timer tick advances the sequence by
 * one step, and the first outcome other than Running ends the dialog. The base class holds the
 * label, the timer and the block on closing, while each derived form supplies Step and Outcome
 * from its own sequence and sizes itself to its text. The forms have to be created with new, since
 * they delete themselves.
 */
#include "press/loadcell/LoadCellForms.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>

#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

QPointer<TClbLoadCellForm> ClbLoadCellForm;
QPointer<TInvalidLCForm> InvalidLCForm;

namespace {
constexpr int kTimerMs = 500;
}  // namespace

// ---- Shared -------------------------------------------------------------------------------------

TLoadCellWaitForm::TLoadCellWaitForm(QWidget* owner, const char* name, bool blink)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), blink_(blink) {
  setObjectName(QString::fromLatin1(name));
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(OwnerFont(owner));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setFont(font());
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kTimerMs);
  connect(Timer1, &QTimer::timeout, this, &TLoadCellWaitForm::Timer1Timer);
}

int TLoadCellWaitForm::RunModal() {
  Timer1->start();
  // With WA_DeleteOnClose set, exec() deletes the dialog before it returns, so no member may be
  // touched after this call.
  return exec() == QDialog::Accepted ? 1 : 2;
}

void TLoadCellWaitForm::closeEvent(QCloseEvent* event) {
  if (Outcome() == LcOutcome::Running) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TLoadCellWaitForm::Timer1Timer() {
  // Stopped during the step, because Step() may open the servo question, whose own event loop
  // would otherwise deliver more ticks and re-enter the sequence.
  Timer1->stop();
  if (blink_) Label1->setVisible(!Label1->isVisible());
  const LcOutcome o = Step();
  if (o == LcOutcome::Running)
    Timer1->start();
  else
    done(o == LcOutcome::Done ? QDialog::Accepted : QDialog::Rejected);
}

// ---- Calibration ------------------------------------------------------------------------------

TClbLoadCellForm::TClbLoadCellForm(QWidget* owner, int axis, SLoadCellLimits limits, LcClock clock,
                                   LcHoldPoll holdPoll)
    : TLoadCellWaitForm(owner, "ClbLoadCellForm", false), seq_(axis, limits, std::move(clock), std::move(holdPoll)) {
  setWindowTitle(MsgText(1056));
  Label1->setText(MsgText(1057));
  Label1->adjustSize();
  Label1->move(20, 20);
  // right() and bottom() are the last pixel inside the label, hence the + 1: a label 200 wide at x
  // 20 has right() 219, which gives a width of 240.
  setFixedSize(Label1->geometry().right() + 1 + 20, Label1->geometry().bottom() + 1 + 20);
}

int TClbLoadCellForm::ShowModal() {
  if (seq_.Start() != 0) {
    // exec() is not reached on this path, so WA_DeleteOnClose does not act and the form is deleted
    // by hand.
    delete this;
    return 2;
  }
  ClbLoadCellForm = this;
  return RunModal();
}

// ---- Invalidation -----------------------------------------------------------------------------

namespace {

// Fills in the message box only where the caller gave no question of its own; for lo = 2 the text
// gets 2, 3, 2, 3.
SInvalidLcEnv WithQuestion(SInvalidLcEnv env) {
  if (!env.askServoOff)
    env.askServoOff = [](int lo) {
      return ShowMsgBox(FormatMsg(MsgText(1281), {lo, lo + 1, lo, lo + 1}), kMbYesNo | kMbIconQuestion) == kIdYes;
    };
  return env;
}

}  // namespace

// The sequence enters its first step while seq_ is constructed, so ShowModal has nothing left to
// start but the timer.
TInvalidLCForm::TInvalidLCForm(QWidget* owner, int axis, SInvalidLcEnv env, SLoadCellLimits limits, LcClock clock)
    : TLoadCellWaitForm(owner, "InvalidLCForm", true),
      seq_(axis, WithQuestion(std::move(env)), limits, std::move(clock)) {
  setWindowTitle(MsgText(0));
  Label1->setText(FormatMsg(MsgText(1280), {axis}));
  Label1->adjustSize();
  Label1->move(10, 10);
  // Wide enough for the caption too, and for a window manager's title bar
  // to show it whole between its icon and buttons.
  const int captionW = WidthW(font()) * WidthTextHalf(windowTitle()) + 10;
  setFixedSize(std::max(std::max(Label1->geometry().right() + 1, captionW) + 10, CaptionRoomWidth(this)),
               Label1->geometry().bottom() + 1 + 10);
  InvalidLCForm = this;
}

TInvalidLCForm::~TInvalidLCForm() {
  // The comparison keeps a dying form from clearing the pointer of a newer one.
  if (InvalidLCForm == this) InvalidLCForm = nullptr;
}

}  // namespace tavi

#include "moc_LoadCellForms.cpp"
