/*
 * Collects either one line of text or the four octets of an IPv4 address and writes the result
 * through the caller's pointer when OK is pressed. Both constructors call BuildCommon, which
 * creates the fields of both modes, then fill and limit the fields of their own mode, and call
 * FormCreate last to lay out just those. Key presses reach the dialog through its event filter
 * before the fields see them: text keys are filtered by kind, while octet keys are edited here and
 * may move the focus on. An octet is normalised whenever it is left and again on OK, so the joined
 * address has no empty octet.
 */
#include "common/dialogs/InputDlg.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

namespace {

QChar LocaleDecimalPoint() {
  const QString dp = QLocale::system().decimalPoint();
  return dp.isEmpty() ? QChar(u'.') : dp[0];
}

bool IsPrintable(QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; }

}  // namespace

TInputDlg::TInputDlg(QWidget* owner, int maxLength, int inptKind, QString* text,
                     const QString& prompt, const QString& caption)
    : QDialog(owner), pText(text), InptKind(inptKind) {
  BuildCommon(prompt, caption);
  // Must be set before FormCreate, which picks the field width from it.
  Memo1->setMaxLength(maxLength > 0 ? maxLength : 32767);
  Memo1->setText(text ? *text : QString());
  Memo1->selectAll();
  for (QLineEdit* m : OctetMemo) {
    m->hide();
    m->setEnabled(false);
  }
  for (QLabel* d : Dots) {
    d->hide();
    d->setEnabled(false);
  }
  FormCreate();
}

TInputDlg::TInputDlg(QWidget* owner, QString* address, const QString& firstKey,
                     const QString& prompt, const QString& caption)
    : QDialog(owner), pText(address), IsIPv4(true) {
  BuildCommon(prompt, caption);
  Memo1->hide();
  Memo1->setEnabled(false);
  for (QLineEdit* m : OctetMemo) m->setMaxLength(3);
  std::array<QString, 4> parts;
  // A null or unsplittable address leaves the octets empty and only sets the flag; showEvent then
  // ends the dialog and the caller's string stays as it was.
  if (!address || !SplitIPv4(*address, &parts)) {
    badAddress_ = true;
  } else {
    for (int i = 0; i < 4; ++i) OctetMemo[i]->setText(parts[i]);
    if (firstKey.isEmpty()) {
      OctetMemo[0]->selectAll();
    } else {
      OctetMemo[0]->setText(firstKey);
      firstKeyGiven_ = true;
      PlaceCaretAfterFirstKey();
    }
  }
  FormCreate();
}

// Creates the fields of both modes, so the event filter and the constructors can use every pointer
// without a null check. The filters are installed here, before any text is set.
void TInputDlg::BuildCommon(const QString& prompt, const QString& caption) {
  decimalPoint_ = LocaleDecimalPoint();
  setFont(OwnerFont(parentWidget()));
  setWindowTitle(caption);
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setText(prompt);

  Memo1 = new QLineEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->installEventFilter(this);

  // Octets take digits only, whatever way text reaches them.
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
  for (int i = 0; i < 4; ++i) {
    auto* m = new QLineEdit(this);
    m->setObjectName(QStringLiteral("Memo%1").arg(i + 2));
    m->setValidator(digits);
    // The context menu and drops would bring in text without passing the key filter, so both are
    // turned off; MemoKeyPress refuses the paste key.
    m->setContextMenuPolicy(Qt::NoContextMenu);
    m->setAcceptDrops(false);
    m->installEventFilter(this);
    OctetMemo[i] = m;
  }
  for (int i = 0; i < 3; ++i) {
    QLabel* d = NewPlainLabel(QStringLiteral("Label%1").arg(i + 2), this);
    d->setText(QStringLiteral("."));
    Dots[i] = d;
  }

  BitBtn1 = new QPushButton(MsgText(69).trimmed(), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(MsgText(70).trimmed(), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  connect(BitBtn1, &QPushButton::clicked, this, &TInputDlg::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TInputDlg::FormCreate() {
  const QFont f = font();
  const int h = HeightW(f);
  const int w = WidthW(f);
  QFont dotFont = f;
  dotFont.setPointSize(15);
  dotFont.setBold(true);
  for (QLabel* d : Dots) d->setFont(dotFont);

  auto* entry = new QHBoxLayout;
  entry->setSpacing(5);
  if (IsIPv4) {
    for (int i = 0; i < 4; ++i) {
      OctetMemo[i]->setFixedSize(3 * w + 20, h + 4);
      entry->addWidget(OctetMemo[i]);
      if (i < 3) entry->addWidget(Dots[i]);
    }
  } else {
    // A limit below 21 characters gets a field 20 characters wide, a larger one 60; a limit of 8,
    // for example, gives 20 * w + 20 pixels.
    Memo1->setFixedSize((Memo1->maxLength() < 21 ? 20 * w : 60 * w) + 20, h + 4);
    entry->addWidget(Memo1);
  }
  entry->addStretch();

  const QFontMetrics fm(f);
  const int bw = std::max(fm.horizontalAdvance(BitBtn1->text()), fm.horizontalAdvance(BitBtn2->text())) + w + 10;
  BitBtn1->setFixedSize(bw, h + 10);
  BitBtn2->setFixedSize(bw, h + 10);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addSpacing(10);
  buttons->addWidget(BitBtn2);
  buttons->addStretch();

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 20, 10);
  top->setSpacing(5);
  top->addWidget(Label1);
  top->addLayout(entry);
  top->addSpacing(5);
  top->addLayout(buttons);
  top->setSizeConstraint(QLayout::SetFixedSize);

  if (IsIPv4) {
    setTabOrder(OctetMemo[0], OctetMemo[1]);
    setTabOrder(OctetMemo[1], OctetMemo[2]);
    setTabOrder(OctetMemo[2], OctetMemo[3]);
    setTabOrder(OctetMemo[3], BitBtn1);
    OctetMemo[0]->setFocus();
  } else {
    setTabOrder(Memo1, BitBtn1);
    Memo1->setFocus();
  }
  setTabOrder(BitBtn1, BitBtn2);
}

void TInputDlg::PlaceCaretAfterFirstKey() {
  OctetMemo[0]->deselect();
  OctetMemo[0]->setCursorPosition(int(OctetMemo[0]->text().size()));
}

// Both actions are posted with a zero timer so that they run once the event loop is going. The
// caret must be placed after the focus change that selects the text, and done() can only end the
// loop of exec() when that loop has started, which happens after show() returns.
void TInputDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing a dialog focuses its first field as if by Tab, which selects
  // the field's text; the key the user started with must not be typed over.
  if (firstKeyGiven_) QTimer::singleShot(0, this, [this] { PlaceCaretAfterFirstKey(); });
  // An address that could not be split is never edited.
  if (badAddress_) QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

// Writes to the caller's string only on the way to accept(), so every other way out leaves it
// unchanged. A null pointer is allowed and simply stores nothing. In text mode the line is passed
// on unchecked.
void TInputDlg::BitBtn1Click() {
  if (IsIPv4) {
    if (badAddress_) {
      reject();
      return;
    }
    // The octet being edited has not been left yet when OK is pressed with
    // Enter; it is tidied the same way.
    QStringList octets;
    for (QLineEdit* m : OctetMemo) {
      // An empty field becomes "0" and "007" becomes "7", so the join yields exactly four
      // non-empty parts.
      m->setText(NormaliseOctet(m->text()));
      octets << m->text();
    }
    if (pText) *pText = octets.join(u'.');
  } else if (pText) {
    *pText = Memo1->text();
  }
  accept();
}

bool TInputDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1 && event->type() == QEvent::KeyPress)
    return Memo1KeyPress(static_cast<QKeyEvent*>(event));
  for (int i = 0; i < 4; ++i) {
    if (watched != OctetMemo[i]) continue;
    if (event->type() == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(event);
      // Arrow keys are tried first; MemoKeyPress runs only for keys that MemoKeyDown left alone.
      // True keeps the key from the field.
      return MemoKeyDown(i, ke) || MemoKeyPress(i, ke);
    }
    if (event->type() == QEvent::FocusOut) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Switching to another window or opening a popup does not count as leaving the octet, so a
      // half-typed or empty field is not rewritten then.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) MemoExit(i);
    }
    return false;
  }
  return QDialog::eventFilter(watched, event);
}

bool TInputDlg::Memo1KeyPress(QKeyEvent* event) {
  const QString t = event->text();
  if (t.size() != 1 || !IsPrintable(t[0])) return false;  // editing and control keys
  const QChar c = FilterInptDlgKey(InptKind, t[0], decimalPoint_);
  if (c.isNull()) return true;
  // The filter turned the decimal separator into ".": with "," as separator, a typed comma in a
  // free-text field is swallowed and "." inserted instead. insert() replaces a selection just as
  // typing does.
  if (c != t[0]) {
    Memo1->insert(QString(c));
    return true;
  }
  return false;
}

bool TInputDlg::MemoKeyDown(int octet, QKeyEvent* event) {
  QLineEdit* m = OctetMemo[octet];
  if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
  // With a selection the arrow key goes to the field, which drops the selection. As FocusOctet
  // selects the whole octet, the first arrow press after a move clears that selection and the next
  // one moves on.
  if (m->hasSelectedText()) return false;
  if (event->key() == Qt::Key_Left) {
    FocusNextFrom(octet, false);
    return true;
  }
  if (event->key() == Qt::Key_Right) {
    FocusNextFrom(octet, true);
    return true;
  }
  return false;
}

bool TInputDlg::MemoKeyPress(int octet, QKeyEvent* event) {
  QLineEdit* m = OctetMemo[octet];
  // Has to come before the test for printable characters: Ctrl+V carries a control code, which
  // that test would hand to the field, and the field would paste.
  if (event->matches(QKeySequence::Paste)) return true;  // octets are typed only
  const QString t = event->text();
  if (t.size() != 1) return false;
  const QChar c = t[0];
  if (c == u'\b') {
    // Backspace in an empty octet steps back to the end of the previous one without deleting
    // there; in the first octet it does nothing.
    if (!m->text().isEmpty()) return false;
    if (octet > 0) {
      MemoExit(octet);
      QLineEdit* prev = OctetMemo[octet - 1];
      prev->setFocus(Qt::OtherFocusReason);
      prev->deselect();
      prev->setCursorPosition(int(prev->text().size()));
    }
    return true;
  }
  if (!IsPrintable(c)) return false;  // Enter, Escape, Tab go on to the dialog
  if (c == u'.') {
    if (!m->text().isEmpty() && octet < 3) FocusNextFrom(octet, true);
    return true;
  }
  if (c < u'0' || c > u'9') return true;
  const int selStart = m->hasSelectedText() ? m->selectionStart() : 0;
  const int selLength = m->hasSelectedText() ? int(m->selectedText().size()) : 0;
  // Digits are never inserted by the field itself. OctetDigit works out the whole new text, and a
  // refused digit is swallowed, leaving the octet unchanged.
  const OctetEdit r = OctetDigit(m->text(), m->cursorPosition(), selStart, selLength, c);
  if (!r.accepted) return true;
  m->setText(r.text);
  m->setCursorPosition(r.caret);
  if (r.moveNext) FocusNextFrom(octet, true);
  return true;
}

// Sets the text only when it differs, since setText would move the caret and drop the selection.
// That also makes the second call, from the focus-out event after FocusNextFrom, harmless.
void TInputDlg::MemoExit(int octet) {
  QLineEdit* m = OctetMemo[octet];
  const QString s = NormaliseOctet(m->text());
  if (s != m->text()) m->setText(s);
}

void TInputDlg::FocusOctet(int octet) {
  QLineEdit* m = OctetMemo[octet];
  m->setFocus(Qt::TabFocusReason);
  // Selected text is replaced by the next digit, so an octet reached this way can be typed over at
  // once.
  m->selectAll();
}

void TInputDlg::FocusNextFrom(int octet, bool forward) {
  // The field is left: tidy it now, as the focus change will (the focus
  // only changes hands this way while the window is active).
  MemoExit(octet);
  // Past either end the focus goes to a button: forward from octet 3 to OK, backward from octet 0
  // to Cancel.
  const int next = forward ? octet + 1 : octet - 1;
  if (next >= 0 && next < 4) {
    FocusOctet(next);
    return;
  }
  QWidget* target = forward ? static_cast<QWidget*>(BitBtn1) : static_cast<QWidget*>(BitBtn2);
  target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

}  // namespace tavi

#include "moc_InputDlg.cpp"
