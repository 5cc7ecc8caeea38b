/*
 * Shows a one-line text entry and keeps its content within kLmtStrLenBytes as measured by
 * AnsiByteLen. The constructor builds the edit and its buttons, then attaches a guard that watches
 * the edit in two ways: an event filter sees key presses before the edit does, and a slot on
 * textChanged repairs what got past the filter. OK runs one more check and closes the dialog only
 * when the text already fits. The cutting is done by functions of InputRules that return a new
 * text, with a caret where one is needed, and the code here puts the result into the edit.
 */
#include "common/dialogs/InputBoxLmtStrLenForm.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"
#include "common/dialogs/InputRules.h"
#include "platform/CodePage.h"

namespace tavi {

namespace {

constexpr int kMsgTooLong = 2092;

}  // namespace

TInputBoxLmtStrLenForm::TInputBoxLmtStrLenForm(QWidget* owner, int maxLength,
                                               const QByteArray& initialText,
                                               const QString& caption, const QFont& font)
    : QDialog(owner) {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFont(font);
  const int h = HeightW(font);
  const int w = WidthW(font);
  if (maxLength <= 0) maxLength = kLmtStrLenBytes;

  edtInputStr = new QLineEdit(this);
  edtInputStr->setObjectName(QStringLiteral("edtInputStr"));
  // Counts UTF-16 units, not bytes, so it cannot hold the byte limit alone: 40 double-byte
  // characters pass a maxLength of 64 but take 80 bytes.
  edtInputStr->setMaxLength(maxLength);
  edtInputStr->setText(DecodeText(initialText));
  edtInputStr->setFixedSize(w * (maxLength + 2), h + 8);
  setWindowTitle(caption);

  btnOk = new QPushButton(MsgText(69), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(MsgText(70), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  const QFontMetrics fm(font);
  const QSize bs(fm.horizontalAdvance(btnCancel->text()) + 20, fm.height() + 10);
  btnCancel->setFixedSize(bs);
  btnOk->setFixedSize(bs);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(w, h, w, h);
  top->setSpacing(h);
  top->addWidget(edtInputStr);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(w);
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  top->addLayout(buttons);
  top->setSizeConstraint(QLayout::SetFixedSize);

  // Attached after the initial text is set, so an initial text over the byte limit is shown uncut
  // until the first change or OK. The edit is the guard's parent and deletes it.
  new CLmtStrLenGuard(edtInputStr);
  connect(btnOk, &QPushButton::clicked, this, &TInputBoxLmtStrLenForm::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  edtInputStr->setFocus();
}

QString TInputBoxLmtStrLenForm::Text() const { return edtInputStr->text(); }

CLmtStrLenGuard::CLmtStrLenGuard(QLineEdit* edit) : QObject(edit), edit_(edit) {
  edit->installEventFilter(this);
  connect(edit, &QLineEdit::textChanged, this, &CLmtStrLenGuard::Changed);
}

bool CLmtStrLenGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) return KeyPress(static_cast<QKeyEvent*>(event));
  return QObject::eventFilter(watched, event);
}

bool CLmtStrLenGuard::KeyPress(QKeyEvent* event) {
  QLineEdit* e = edit_;
  if (event->matches(QKeySequence::Paste)) {
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty()) return false;
    const int selStart = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const int selLength = e->hasSelectedText() ? int(e->selectedText().size()) : 0;
    const LmtPaste r = FitPasteToLimit(e->text(), selStart, selLength, clip, kLmtStrLenBytes);
    if (!r.cut) return false;  // fits: the edit pastes as usual
    ShowMsgBox(MsgTextAbs(kMsgTooLong), kMbIconInformation);
    // setText moves the caret to the end, so the caret has to be placed after it.
    e->setText(r.text);
    e->setCursorPosition(r.caret);
    return true;
  }
  const QString t = event->text();
  // Keys such as Backspace or Enter carry control codes here, so they stay usable when the text is
  // full.
  if (t.size() >= 1 && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7F) {
    // A typed character: refused once the text is full, unless it replaces
    // a selection.
    if (AnsiByteLen(e->text()) >= kLmtStrLenBytes && !e->hasSelectedText()) return true;
  }
  return false;
}

void CLmtStrLenGuard::Changed() {
  // Catches whatever the key filter does not see: pasting by mouse or
  // menu, input methods, a character that takes 2 bytes at 63.
  if (inChange_) return;
  QLineEdit* e = edit_;
  if (AnsiByteLen(e->text()) <= kLmtStrLenBytes) return;
  // setText below emits textChanged and so calls this slot again; the flag makes the nested call
  // return at once.
  inChange_ = true;
  // New input ends at the caret, so cutting just before it drops what was added last and keeps the
  // text that stood behind it.
  const LmtTrim r = TrimBeforeCaret(e->text(), e->cursorPosition(), kLmtStrLenBytes);
  e->setText(r.text);
  e->setCursorPosition(r.caret);
  inChange_ = false;
}

bool CLmtStrLenGuard::CheckOnOk(QLineEdit* e) {
  if (AnsiByteLen(e->text()) <= kLmtStrLenBytes) return true;
  ShowMsgBox(MsgTextAbs(kMsgTooLong), kMbIconInformation);
  // Keeps the shortening from reaching Changed and any other listener of textChanged.
  const QSignalBlocker quiet(e);
  e->setText(TrimEndToLimit(e->text(), kLmtStrLenBytes));
  e->setFocus();
  e->deselect();
  e->setCursorPosition(int(e->text().size()));
  return false;
}

void TInputBoxLmtStrLenForm::btnOkClick() {
  if (CLmtStrLenGuard::CheckOnOk(edtInputStr)) accept();  // else it stays open with the shortened text
}

}  // namespace tavi

#include "moc_InputBoxLmtStrLenForm.cpp"
