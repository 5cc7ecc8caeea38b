/*
 * Runs the comment edit, copy or delete of one press program from a small fixed-size dialog. The
 * constructor fixes the mode and builds the widgets, then SetTextMode fills them and
 * ArrangeCtrlMode shows and places those the mode needs. OK enters btnOKClick, which refuses or
 * starts a CPrgTreeSteps sequence; Begin arms a single-shot timer, Timer1Timer advances the
 * sequence and rearms it, and Finish reports and closes. A nonzero NoStep() is the shared sign
 * that a sequence runs, and it blocks a second start and both ways of closing.
 */
#include "press/tree/EditPrgTreeViewForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/ErrCodes.h"
#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"
#include "common/dialogs/InputBoxLmtStrLenForm.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"
#include "platform/CodePage.h"

namespace tavi {

namespace {
// Indexed by mode_, so the order has to follow CPrgTreeSteps::Mode.
constexpr int kMsgCaption[] = {1518, 1519, 1520};  // comment, copy, delete
constexpr int kMsgCopyTarget = 1521;               // "ｺﾋﾟｰ先ﾌﾟﾛｸﾞﾗﾑNo."
constexpr int kMsgPrgNo = 1544;                    // " Prg.%02d"
constexpr int kMsgOk = 69, kMsgCancel = 70;
constexpr int kMsgMoving = 216, kMsgStopFirst = 217;
constexpr int kMsgBusy = 215;  // "ﾃﾞｰﾀ送受信中です。"
constexpr int kMsgPara = 101;                      // "ﾊﾟﾗﾒｰﾀ"
constexpr int kMsgCommErr = kMsgSliceErr + 55;     // "通信ｴﾗｰ"
constexpr int kMsgAskDelete = kMsgSliceErr + 414;  // the program will be deleted; continue?
constexpr int kMsgTargetEdited = kMsgSliceErr + 416;
constexpr int kMsgTargetSet = kMsgSliceErr + 417;  // the target is set; overwrite?
constexpr int kErrPrgWrite = 0x127;                // writing the press program failed
constexpr uint16_t kPpstRunning = 1u << 1;
}  // namespace

// The mode is clamped to 0..2 because it indexes kMsgCaption. steps_ is built from mode_, which
// relies on mode_ being declared before steps_ in the class: members are initialised in
// declaration order.
TEditPrgTreeViewForm::TEditPrgTreeViewForm(QWidget* owner, int axis, int program, int mode, EditorOpenFn editorOpen)
    : QDialog(owner),
      axis_(axis),
      program_(program),
      mode_(std::clamp(mode, 0, 2)),
      editorOpen_(std::move(editorOpen)),
      steps_(std::make_unique<CPrgTreeSteps>(axis, mode_)) {
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  lblMsg = NewPlainLabel(QStringLiteral("lblMsg"), this);
  lblSlctPrg = NewPlainLabel(QStringLiteral("lblSlctPrg"), this);
  edtInputCmnt = new QLineEdit(this);
  edtInputCmnt->setObjectName(QStringLiteral("edtInputCmnt"));
  cmbSlctPrg = new QComboBox(this);
  cmbSlctPrg->setObjectName(QStringLiteral("cmbSlctPrg"));
  btnOK = new QPushButton(this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setFocusPolicy(Qt::NoFocus);  // the bar never takes the focus
  Timer1 = new QTimer(this);
  // Single shot: a tick has to return before the next one is armed, so a slow tick cannot pile up
  // timeouts.
  Timer1->setSingleShot(true);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TEditPrgTreeViewForm::Timer1Timer);
  connect(btnOK, &QPushButton::clicked, this, &TEditPrgTreeViewForm::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TEditPrgTreeViewForm::reject);
  // Enter in the comment edit does not start the write.
  edtInputCmnt->installEventFilter(this);
  new CLmtStrLenGuard(edtInputCmnt);
  // Texts come before the layout, which measures the labels, the combo entries and the window
  // title.
  SetTextMode();
  ArrangeCtrlMode();
}

TEditPrgTreeViewForm::~TEditPrgTreeViewForm() = default;

void TEditPrgTreeViewForm::SetTextMode() {
  QString caption = AxisCaptionText(axis_, kMsgCaption[mode_]);
  if (mode_ == CPrgTreeSteps::kModeCmnt) {
    // The raw bytes are kept beside the decoded text so that btnOKClick can tell whether anything
    // changed.
    oldCmnt_ = PrssCmntInImg(axis_, program_);
    edtInputCmnt->setText(DecodeText(oldCmnt_));
  } else if (mode_ == CPrgTreeSteps::kModeCopy) {
    lblSlctPrg->setText(MsgText(kMsgCopyTarget));
    const int n = PrssPrgCount(axis_);
    for (int p = 0; p < n; ++p) cmbSlctPrg->addItem(QString::number(p));
    // A combo box selects its first entry when it is filled; -1 undoes that, so OK does nothing
    // until the user has picked a target.
    cmbSlctPrg->setCurrentIndex(-1);
  } else {
    lblMsg->setText(MsgTextAbs(kMsgAskDelete));
  }
  setWindowTitle(caption + FormatMsg(MsgText(kMsgPrgNo), {program_}));
  btnOK->setText(MsgText(kMsgOk));
  btnCancel->setText(MsgText(kMsgCancel));
}

// Lays the mode's control out at the top, the buttons right-aligned below it and the bar along the
// bottom edge, then fixes the dialog to the resulting size. The measures come from the owner's
// font, so the font has to be set first.
void TEditPrgTreeViewForm::ArrangeCtrlMode() {
  if (QWidget* main = parentWidget()) setFont(main->font());
  SetFontAllCtrl(this, font());
  const QFontMetrics fm(font());
  const int w = WidthW(font()), h = HeightW(font());
  FitWidthCombo(fm, cmbSlctPrg);
  FitSizeCtrl(fm, btnCancel);
  btnOK->resize(btnCancel->size());
  edtInputCmnt->resize(66 * w, h + 8);
  const int bw = btnCancel->width(), bh = btnCancel->height();
  edtInputCmnt->setVisible(mode_ == CPrgTreeSteps::kModeCmnt);
  lblSlctPrg->setVisible(mode_ == CPrgTreeSteps::kModeCopy);
  cmbSlctPrg->setVisible(mode_ == CPrgTreeSteps::kModeCopy);
  lblMsg->setVisible(mode_ == CPrgTreeSteps::kModeDel);
  int cancelRight = 0, buttonsTop = 0;
  if (mode_ == CPrgTreeSteps::kModeCmnt) {
    edtInputCmnt->move(15, 10);
    // This limit counts characters, while the record counts bytes. Text with multi-byte characters
    // can pass here and still be too long, which is why OK checks the length again.
    edtInputCmnt->setMaxLength(kPrssCmntBytes);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. An edit at y 10 with
    // height 30 has bottom 39, so the buttons start at 39 + 1 + 10 = 50.
    buttonsTop = edtInputCmnt->geometry().bottom() + 1 + 10;
    cancelRight = edtInputCmnt->geometry().right() + 1;
  } else if (mode_ == CPrgTreeSteps::kModeCopy) {
    lblSlctPrg->adjustSize();
    cmbSlctPrg->move(15 + lblSlctPrg->width() + 5, 10);
    lblSlctPrg->move(15, 10 + (cmbSlctPrg->height() - lblSlctPrg->height()) / 2);
    const int span = std::max(2 * bw + 10, cmbSlctPrg->geometry().right() + 1 - 15);
    buttonsTop = cmbSlctPrg->geometry().bottom() + 1 + 10;
    cancelRight = 15 + span;
  } else {
    lblMsg->adjustSize();
    lblMsg->move(15, 10);
    // At least two buttons and their gap must fit. With bw 80 and a short text the span is 170 and
    // cancelRight 185; Cancel then starts at 105 and OK at 15, flush with the left margin.
    const int span = std::max(lblMsg->width(), 2 * bw + 10);
    buttonsTop = lblMsg->geometry().bottom() + 1 + 20;
    cancelRight = 15 + span;
  }
  ProgressBar1->setFixedHeight(h + 8);
  int clientW = cancelRight + 15;
  // Wide enough for the caption, and for a window manager's title bar to
  // show it whole between its icon and buttons.
  const int captionW = std::max((int(EncodeText(windowTitle()).size()) + 5) * w, CaptionRoomWidth(this));
  if (clientW < captionW) {
    // When the caption decides the width, the buttons move along to keep the right margin of 15.
    clientW = captionW;
    cancelRight = clientW - 15;
  }
  btnCancel->move(cancelRight - bw, buttonsTop);
  btnOK->move(btnCancel->x() - 10 - bw, buttonsTop);
  const int clientH = buttonsTop + bh + ProgressBar1->height() + 10;
  ProgressBar1->setGeometry(0, clientH - ProgressBar1->height(), clientW, ProgressBar1->height());
  ProgressBar1->setRange(0, 1);
  ProgressBar1->setValue(0);
  setFixedSize(clientW, clientH);
  if (mode_ == CPrgTreeSteps::kModeCmnt) edtInputCmnt->setFocus();
  else if (mode_ == CPrgTreeSteps::kModeCopy) cmbSlctPrg->setFocus();
  else btnOK->setFocus();
}

// Returning true consumes the key, so neither the edit nor the dialog's default button sees it.
bool TEditPrgTreeViewForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtInputCmnt && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(watched, event);
}

// A PC motion on any axis, or a press program running on this one.
bool TEditPrgTreeViewForm::Refused() {
  const unsigned flags = kMbOk | kMbIconWarning;
  if (IsAxisBusy(axis_)) {
    ShowMsgBox(MsgText(kMsgBusy), flags);
    return true;
  }
  if (const int moving = FindAxisPcMotion(); moving >= 0) {
    ShowMsgBoxAxisPnt(kMsgMoving, kMsgStopFirst, moving, -1, flags);
    return true;
  }
  uint16_t ppst = 0;
  // The running bit counts only when the image read succeeds with 0.
  if (GetMapItemVal(axis_, mi::PPST.Area, mi::PPST.Item, 0, &ppst) == 0 && (ppst & kPpstRunning)) {
    ShowMsgBoxAxisPnt(kMsgMoving, kMsgStopFirst, axis_, -1, flags);
    return true;
  }
  return false;
}

// Starts the sequence of the mode unless one runs, the dialog has ended or the axis is refused.
// Questions to the user come before the Start call, because that call takes the hold on the axis.
void TEditPrgTreeViewForm::btnOKClick() {
  if (NoStep() != 0 || ending_ || Refused()) return;
  CPrgTreeSteps::Result r = CPrgTreeSteps::kGoOn;
  if (mode_ == CPrgTreeSteps::kModeCmnt) {
    // Too long: cut at whole characters, and the user confirms again.
    if (!CLmtStrLenGuard::CheckOnOk(edtInputCmnt)) return;
    // Compared in the byte form that would be written, so a difference that does not survive the
    // encoding causes no write.
    const QByteArray now = PrssCmntBytes(edtInputCmnt->text());
    if (now == oldCmnt_) {
      ending_ = true;
      done(QDialog::Rejected);  // nothing to write
      return;
    }
    edtInputCmnt->setEnabled(false);
    r = steps_->StartComment(program_, now);
  } else if (mode_ == CPrgTreeSteps::kModeCopy) {
    const int target = cmbSlctPrg->currentIndex();
    // Nothing chosen, or the program would be copied onto itself.
    if (target < 0 || target == program_) {
      cmbSlctPrg->setFocus();
      return;
    }
    if (editorOpen_ && editorOpen_(axis_, target)) {
      ShowMsgBox(MsgTextAbs(kMsgTargetEdited), kMbIconStop);
      cmbSlctPrg->setFocus();
      return;
    }
    // The upper 16 bits are taken as a signed number: 0xFFFF0000 gives -1 and the target is
    // overwritten without a question, 0x00020000 gives 2 and the user is asked first.
    int32_t pmcp = 0;
    if (GetMapItemLong(axis_, kAreaPrssPrg, 59, target, &pmcp) == 0 && static_cast<int16_t>(static_cast<uint32_t>(pmcp) >> 16) >= 0 &&
        ShowMsgBox(MsgTextAbs(kMsgTargetSet), kMbYesNo | kMbIconQuestion) != kIdYes) {
      cmbSlctPrg->setFocus();
      return;
    }
    cmbSlctPrg->setEnabled(false);
    r = steps_->StartCopy(program_, target);
  } else {
    r = steps_->StartDelete(program_);
  }
  Begin(r);
}

// Anything but kGoOn means that the start itself failed and no step runs, so the dialog ends at
// once. Otherwise the buttons are locked and the first tick is armed, unless the caller ticks by
// hand.
void TEditPrgTreeViewForm::Begin(CPrgTreeSteps::Result r) {
  if (r != CPrgTreeSteps::kGoOn) {
    Finish(r);
    return;
  }
  btnOK->setEnabled(false);
  btnCancel->setEnabled(false);
  if (!driven_) Timer1->start();
}

void TEditPrgTreeViewForm::Timer1Timer() {
  const CPrgTreeSteps::Result r = steps_->Tick();
  // The maximum stays at 1 or more because a QProgressBar with the range 0..0 turns into a busy
  // indicator.
  ProgressBar1->setMaximum(std::max(steps_->BarMax(), 1));
  ProgressBar1->setValue(std::clamp(steps_->BarPos(), 0, ProgressBar1->maximum()));
  if (r != CPrgTreeSteps::kGoOn) {
    Finish(r);
    return;
  }
  if (NoStep() != 0 && !driven_) Timer1->start();
}

// The end of a sequence: its box, then the dialog closes.
void TEditPrgTreeViewForm::Finish(CPrgTreeSteps::Result r) {
  Timer1->stop();
  // Set before the boxes open, so that Finished() and btnOKClick already see the end while a
  // message is showing.
  ending_ = true;
  switch (r) {
    case CPrgTreeSteps::kNotQueued:
      ShowMsgBox(FormatMsg(QStringLiteral("%ls %ls"), {MsgText(kMsgPara), MsgTextAbs(kMsgCommErr)}),
                 kMbIconStop | kMbTopMost);
      DspMsgErr(kErrPrgWrite, axis_, -1);
      break;
    case CPrgTreeSteps::kFailed: DspMsgErr(kErrPrgWrite, axis_, -1); break;
    case CPrgTreeSteps::kTimedOut: DspMsgErr(kErrRecvTimeout, axis_, -1); break;
    case CPrgTreeSteps::kBusy: ShowMsgBox(MsgText(kMsgBusy), kMbOk | kMbIconWarning); break;
    // kDone and kLost close without a message.
    default: break;
  }
  done(r == CPrgTreeSteps::kDone ? QDialog::Accepted : QDialog::Rejected);
}

// Cancel and the Escape key both arrive here.
void TEditPrgTreeViewForm::reject() {
  if (NoStep() != 0) return;  // a running transfer is not cut off
  QDialog::reject();
}

// Closing by the title bar comes as a close event, which has to be ignored explicitly to keep the
// window during a transfer.
void TEditPrgTreeViewForm::closeEvent(QCloseEvent* e) {
  if (NoStep() != 0) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

}  // namespace tavi

#include "moc_EditPrgTreeViewForm.cpp"
