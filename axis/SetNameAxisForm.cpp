/*
 * Edits an axis name and has the CAxisNameWrite sequence write it while a timer drives the steps.
 * btnSetNameAxisClick starts the sequence, and Timer1Timer advances it, shows progress and closes
 * the dialog on success. The step number is the shared state: 0 means idle, and any other value
 * blocks closing. Length is limited in bytes at two points, in the key filter before a character
 * or paste goes in and in edtNameAxisChange after the text has changed.
 */
#include "axis/SetNameAxisForm.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "alarm/DspMsgErr.h"
#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"
#include "common/dialogs/InputRules.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"

namespace tavi {

QPointer<TSetNameAxisForm> SetNameAxisForm;

namespace {

constexpr int kTimerMs = 100;
constexpr int kMinPoints = 12;
constexpr int kMsgCaption = 1343;
constexpr int kMsgSet = 1009;
constexpr int kMsgTooLong = 2092;
constexpr int kMsgDone = 2103;
constexpr int kMsgAsk = 2104;
constexpr int kMsgNotTeach = 1928;
constexpr int kErrNameWrite = 296;
constexpr int kMsgBusy = 215;  // "ﾃﾞｰﾀ送受信中です。"

}  // namespace

TSetNameAxisForm::TSetNameAxisForm(QWidget* owner, int axis)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), seq_(axis) {
  QFont f = OwnerFont(owner);
  // pointSize() is -1 for a font sized in pixels; such a font is left as it is.
  if (f.pointSize() > 0 && f.pointSize() < kMinPoints) f.setPointSize(kMinPoints);

  edtNameAxis = new QLineEdit(this);
  edtNameAxis->setObjectName(QStringLiteral("edtNameAxis"));
  btnSetNameAxis = new QPushButton(MsgText(kMsgSet), this);
  btnSetNameAxis->setObjectName(QStringLiteral("btnSetNameAxis"));
  // Keeps Enter in the edit field from pressing the button.
  btnSetNameAxis->setAutoDefault(false);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, CAxisNameWrite::kStepLast);
  ProgressBar1->setValue(0);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  SetFontAllCtrl(this, f);

  setWindowTitle(FormatMsg(MsgText(kMsgCaption), {axis}));
  // QLineEdit counts characters here, while the handlers below read the same number as a limit in
  // bytes. Seven two-byte characters pass the edit's own limit of 12 but take 14 bytes.
  edtNameAxis->setMaxLength(kAxisNameBytes);
  edtNameAxis->setText(AxisNameText(axis));
  const int w = WidthW(f), h = HeightW(f);
  edtNameAxis->setFixedSize(w * 14, h + 10);
  FitSizeCtrl(QFontMetrics(f), btnSetNameAxis);
  btnSetNameAxis->setFixedSize(btnSetNameAxis->size());

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 0);
  top->setSpacing(10);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(edtNameAxis);
  row->addWidget(btnSetNameAxis);
  top->addLayout(row);
  top->addWidget(ProgressBar1);
  top->setSizeConstraint(QLayout::SetFixedSize);

  edtNameAxis->installEventFilter(this);
  connect(edtNameAxis, &QLineEdit::textChanged, this, &TSetNameAxisForm::edtNameAxisChange);
  connect(btnSetNameAxis, &QPushButton::clicked, this, &TSetNameAxisForm::btnSetNameAxisClick);
  connect(Timer1, &QTimer::timeout, this, &TSetNameAxisForm::Timer1Timer);
}

TSetNameAxisForm::~TSetNameAxisForm() {
  if (SetNameAxisForm == this) SetNameAxisForm = nullptr;
  // The manufacturing region goes back to normal whatever the write left.
  const int axis = seq_.AxisNo();
  // Skipped for an axis that is no longer connected.
  if (IsAxisCnct(axis)) ModbusWriteCoilAt(axis, mi::DRGE.Area, mi::DRGE.Item, kDrgeNameEditBit, 0, 0, 0);
}

// Both ways of closing, reject() for Escape and closeEvent() for the title bar, ask this. accept()
// does not, so Timer1Timer can close the dialog itself.
bool TSetNameAxisForm::FormCloseQuery() const { return seq_.StepNo() == 0; }

void TSetNameAxisForm::reject() {
  if (FormCloseQuery()) QDialog::reject();
}

void TSetNameAxisForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

bool TSetNameAxisForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtNameAxis && event->type() == QEvent::KeyPress)
    return edtNameAxisKeyPress(static_cast<QKeyEvent*>(event));
  return QDialog::eventFilter(watched, event);
}

// Returning true swallows the key; false lets the edit handle it. A paste that fits is left to the
// edit, while one that must be cut is inserted here and swallowed so that it does not go in twice.
bool TSetNameAxisForm::edtNameAxisKeyPress(QKeyEvent* event) {
  QLineEdit* e = edtNameAxis;
  const int limit = e->maxLength();
  if (event->matches(QKeySequence::Paste)) {
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty()) return false;
    const int selStart = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int selLength = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
    const LmtPaste r = FitPasteToLimit(e->text(), selStart, selLength, clip, limit);
    if (!r.cut) return false;
    ShowMsgBox(MsgTextAbs(kMsgTooLong), kMbIconInformation);
    // setText() emits textChanged at once; the flag keeps edtNameAxisChange from trimming text
    // that is already fitted.
    inChange_ = true;
    e->setText(r.text);
    inChange_ = false;
    // Must follow setText(), which moves the cursor to the end.
    e->setCursorPosition(r.caret);
    return true;
  }
  const QString t = event->text();
  // A printable character is refused once the name is full, unless it
  // replaces a selection; control keys (Enter and Escape too) pass.
  if (t.size() >= 1 && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7F)
    if (AnsiByteLen(e->text()) >= limit && !e->hasSelectedText()) return true;
  return false;
}

// Catches what the key filter lets through, such as input method text, or a two-byte character
// typed when 11 of 12 bytes are used, which makes 13.
void TSetNameAxisForm::edtNameAxisChange() {
  if (inChange_) return;
  QLineEdit* e = edtNameAxis;
  const int limit = e->maxLength();
  if (AnsiByteLen(e->text()) <= limit) return;
  inChange_ = true;
  const LmtTrim r = TrimBeforeCaret(e->text(), e->cursorPosition(), limit);
  e->setText(r.text);
  e->setCursorPosition(r.caret);
  inChange_ = false;
}

void TSetNameAxisForm::btnSetNameAxisClick() {
  if (seq_.StepNo() != 0) return;
  if (ShowMsgBox(MsgTextAbs(kMsgAsk), kMbOkCancel | kMbIconQuestion) != kIdOk) return;
  // A refused start leaves the button enabled and the dialog idle; the user gets a message only if
  // the axis is busy.
  if (!seq_.Start(PackAxisName(edtNameAxis->text()))) {
    // Another transfer holds the axis.
    if (IsAxisBusy(seq_.AxisNo())) ShowMsgBox(MsgText(kMsgBusy), kMbIconWarning);
    return;
  }
  // The disabled button also tells Timer1Timer that a write was started and the button has to come
  // back.
  btnSetNameAxis->setEnabled(false);
  ProgressBar1->setRange(0, CAxisNameWrite::kStepLast);
  // After a failure the timer keeps running, so a second attempt may find it active.
  if (!Timer1->isActive()) {
    Timer1->setInterval(kTimerMs);
    Timer1->start();
  }
}

void TSetNameAxisForm::Timer1Timer() {
  // Message boxes run their own event loop, so the timer stays stopped until the end to keep a
  // tick from entering this method again.
  Timer1->stop();
  // Tests the step, not the result of Tick(), so the button also returns when the sequence goes
  // idle without reporting a failure. This happens one tick after the step drops to 0.
  if (seq_.StepNo() == 0 && !btnSetNameAxis->isEnabled()) {
    btnSetNameAxis->setEnabled(true);
    if (isVisible()) btnSetNameAxis->setFocus();
  }
  const ESeq r = seq_.Tick();
  if (r == ESeq::kFailed) DspMsgErr(kErrNameWrite, seq_.AxisNo(), -1);
  if (ProgressBar1->value() != seq_.StepNo()) ProgressBar1->setValue(seq_.StepNo());
  if (r == ESeq::kDone) {
    ShowMsgBox(MsgTextAbs(kMsgDone), kMbIconInformation);
    accept();
    // Leaves the timer stopped, as the dialog is closing.
    return;
  }
  Timer1->start();
}

// Returns 0 whenever the dialog was shown, even if the user closed it without writing a name.
int ExecSetNameAxisForm(QWidget* owner, int axis) {
  if (!IsModeTeach(axis)) {
    ShowMsgBox(MsgText(kMsgNotTeach), kMbIconWarning);
    return -1;
  }
  TSetNameAxisForm dlg(owner, axis);
  SetNameAxisForm = &dlg;
  dlg.exec();
  SetNameAxisForm = nullptr;
  return 0;
}

}  // namespace tavi

#include "moc_SetNameAxisForm.cpp"
