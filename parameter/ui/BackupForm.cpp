/*
 * Shows the progress of a backup or restore run that a sequence object carries out. The form owns
 * the sequence and is also the interface it calls back, so ticks go down into the sequence while
 * texts, gauge values and the end of the run come back up. A successful preparation during
 * construction allows ShowModal to open the window, and showing it starts the run. Every way of
 * closing passes through done(), which halts the sequence before the dialog result is set.
 */
#include "parameter/ui/BackupForm.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

QPointer<TBackupForm> BackupForm;

namespace {

constexpr int kBkupMsgOk = 69;
constexpr int kMsgSizing = 400;  // fourteen blanks

// CustomizeWindowHint with no close button hint leaves a title bar that has no close box.
constexpr Qt::WindowFlags kFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

TBackupForm::TBackupForm(QWidget* owner, int mode, int pntLimit, int axis)
    : QDialog(owner, kFlags), seq_(std::make_unique<CBkupSeq>(static_cast<IBkupUi&>(*this), mode, pntLimit, axis)) {
  InitBackupDialog();
}

TBackupForm::TBackupForm(QWidget* owner, int mode, const uint8_t* dumpFlg, const uint16_t* dumpVal, int axis)
    : QDialog(owner, kFlags), seq_(std::make_unique<CBkupSeq>(static_cast<IBkupUi&>(*this), mode, dumpFlg, dumpVal, axis)) {
  InitBackupDialog();
}

TBackupForm::TBackupForm(QWidget* owner, int mode, uint32_t* maskResult, uint32_t axisMask)
    : QDialog(owner, kFlags), seq_(std::make_unique<CBkupSeq>(static_cast<IBkupUi&>(*this), mode, maskResult, axisMask)) {
  // With no axes the window parts are never created and prepared_ stays false, so ShowModal
  // deletes the form and returns cancel.
  if (seq_->AxisCount() > 0) InitBackupDialog();
}

// Needed for a form deleted without done(), as ShowModal does when preparation failed; after a
// normal close this is a second Halt.
TBackupForm::~TBackupForm() { seq_->Halt(); }

void TBackupForm::InitBackupDialog() {
  setAttribute(Qt::WA_DeleteOnClose);
  BackupForm = this;

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Box);
  Panel1->setFrameShadow(QFrame::Plain);
  CGauge = new QProgressBar(Panel1);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->setTextVisible(false);
  CGauge->setRange(0, 1);
  CGauge->setValue(0);
  CGauge->setStyleSheet(QStringLiteral("QProgressBar{border:0;background:palette(button);}"
                                       "QProgressBar::chunk{background:navy;}"));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setAlignment(Qt::AlignCenter);
  bOK = new QPushButton(MsgText(kBkupMsgOk), this);
  bOK->setObjectName(QStringLiteral("bOK"));
  connect(bOK, &QPushButton::clicked, this, [this] { seq_->Acknowledge(); });

  QFont f = OwnerFont(parentWidget());
  f.setPointSize(12);
  setFont(f);
  LayoutForm();

  // Comes after the widgets exist, because the sequence holds this form as its interface and the
  // callbacks use the label and gauge without null checks.
  prepared_ = seq_->Prepare();
  if (prepared_) bOK->setEnabled(false);
}

void TBackupForm::LayoutForm() {
  const QFontMetrics fm(font());
  const int w = WidthW(font());
  const int h = HeightW(font());
  Label1->setText(MsgText(kMsgSizing));
  // The width is fixed from a sizing text, so later texts do not resize the window. If
  // WidthTextHalf gives 14 and w is 8, the label is 14 * 8 + 100 = 212 wide and the form 10 + 212
  // + 10 = 232.
  const int labelW = WidthTextHalf(MsgText(kMsgSizing)) * w + 100;
  Label1->setFixedSize(labelW, h + 4);
  Panel1->setFixedSize(labelW, h + 10);
  CGauge->setGeometry(Panel1->contentsRect());
  bOK->setFixedSize(2 * w + 40, h + 10);
  Panel1->move(10, 10);
  Label1->move(10, Panel1->geometry().bottom() + 1 + 10);
  bOK->move(Panel1->x() + (Panel1->width() - bOK->width()) / 2, Label1->geometry().bottom() + 1 + 10);
  setFixedSize(Panel1->geometry().right() + 1 + 10, bOK->geometry().bottom() + 1 + 10);
}

// Clamped before the cast, as a negative interval would otherwise become a huge unsigned one.
void TBackupForm::SetTickMs(int ms) { seq_->SetTickMs(static_cast<uint32_t>(std::max(ms, 1))); }

void TBackupForm::SetStallLimitMs(uint32_t ms) { seq_->SetStallLimitMs(ms); }

void TBackupForm::Timer1Timer() { seq_->Tick(); }

// The form is gone on both paths, so nothing after exec() may touch a member and the caller must
// drop its pointer.
int TBackupForm::ShowModal() {
  if (!prepared_) {
    delete this;
    return kIdCancel;
  }
  // exec() deletes the window (it closes itself); only the result is kept.
  const int r = exec();
  return r == kIdOk ? kIdOk : kIdCancel;
}

void TBackupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (prepared_) seq_->Start();
}

void TBackupForm::closeEvent(QCloseEvent* event) {
  // The window offers no way to stop a run.
  if (!seq_->Ended()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// QDialog turns Escape into reject(), which does not go through closeEvent, so the key has to be
// stopped here as well.
void TBackupForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();  // no way to stop a run
    return;
  }
  QDialog::keyPressEvent(event);
}

void TBackupForm::done(int result) {
  seq_->Halt();
  QDialog::done(result);
}

// ---- What the run shows -----------------------------------------------------------------------------

void TBackupForm::SetCaption(const QString& text) { setWindowTitle(text); }

void TBackupForm::SetText(const QString& text) { Label1->setText(text); }

void TBackupForm::ShowGauge(int maximum) {
  // A range of 0 to 0 would turn QProgressBar into a busy indicator, so a maximum of 0 becomes 1.
  CGauge->setRange(0, std::max(maximum, 1));
  CGauge->setValue(0);
  CGauge->setVisible(true);
}

void TBackupForm::SetGauge(int value) { CGauge->setValue(value); }

void TBackupForm::HideGauge() {
  CGauge->setValue(0);
  CGauge->setVisible(false);
}

void TBackupForm::ShowEnd() {
  Label1->setVisible(false);
  bOK->setEnabled(true);
}

void TBackupForm::Finished(bool completed, int errCode, int axis) {
  // Closing comes first so that the alarm box does not appear under this stay-on-top window. The
  // object itself lives until exec() has returned. An errCode of 0 or less shows nothing.
  done(completed ? kIdOk : kIdCancel);
  if (errCode > 0) DspMsgErr(errCode, axis, -1);
}

}  // namespace tavi

#include "moc_BackupForm.cpp"
