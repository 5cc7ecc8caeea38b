/*
 * Shows a blinking text while each timer tick advances the restart sequence by one call of Tick.
 * The tick's result decides whether the dialog ends as rejected, ends as accepted or waits for
 * another interval. The form registers itself in SoftRstForm for its lifetime and deletes itself
 * on closing, so it must be created with new.
 */
#include "parameter/ui/SoftRstForm.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

#include <algorithm>

#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

QPointer<TSoftRstForm> SoftRstForm;

namespace {

constexpr int kTimerMs = 500;
constexpr int kMsgRestarting = 986;

}  // namespace

TSoftRstForm::TSoftRstForm(QWidget* owner, int32_t* pAxisMask, SSoftRstEnv env, SSoftRstLimits limits)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      seq_(pAxisMask, EnvSetting.Prt, std::move(env), limits) {
  SoftRstForm = this;
  setAttribute(Qt::WA_DeleteOnClose);
  const QFont f = OwnerFont(owner);
  setFont(f);
  setWindowTitle(MsgText(0));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Label1->setText(MsgText(kMsgRestarting));
  FitToLabel();
  connect(Timer1, &QTimer::timeout, this, &TSoftRstForm::Timer1Timer);
  Timer1->setInterval(kTimerMs);
  Timer1->start();
}

TSoftRstForm::~TSoftRstForm() {
  // Cleared only if it still points here, so that a newer dialog's entry survives.
  if (SoftRstForm == this) SoftRstForm = nullptr;
}

void TSoftRstForm::FitToLabel() {
  Label1->adjustSize();
  Label1->move(10, 10);
  // Wide enough for the caption too, and for a window manager's title bar
  // to show it whole between its icon and buttons.
  const int captionW = 10 + WidthW(font()) * WidthTextHalf(windowTitle());
  // QRect's right() is the last pixel inside: a label 200 wide at x 10 gives 209, hence the 1
  // added before the margin of 10.
  const int right = Label1->geometry().right() + 1;
  setFixedSize(std::max(std::max(captionW, right) + 10, CaptionRoomWidth(this)), Label1->geometry().bottom() + 1 + 10);
}

// The dialog has a fixed size, so a new text needs a new fit.
void TSoftRstForm::SetLabelText(const QString& text) {
  Label1->setText(text);
  FitToLabel();
}

int TSoftRstForm::ShowModal() { return exec(); }

void TSoftRstForm::closeEvent(QCloseEvent* event) {
  if (!seq_.Finished()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TSoftRstForm::Timer1Timer() {
  // Restarted only in the last branch, so no tick follows once the dialog has ended.
  Timer1->stop();
  Label1->setVisible(!Label1->isVisible());
  if (seq_.Tick() != 0) {
    done(QDialog::Rejected);
  } else if (seq_.Finished()) {
    done(QDialog::Accepted);
  } else {
    Timer1->start();
  }
}

}  // namespace tavi

#include "moc_SoftRstForm.cpp"
