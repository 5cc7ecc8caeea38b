/*
 * Turns key presses in the trigger edits into the text, selection and character that the rules of
 * SrvBufTrgRules.h or the caller's check judge. TrgValueKeyRefused serves the value and mask
 * edits, CycleEditKey the cycle and pre-trigger edits, with CycleEditKeyFilter acting on its
 * answer. The edit itself is not changed here: a key that passes is left for Qt to apply.
 */
#include "record/ui/TrgEditKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "record/SrvBufTrgRules.h"

namespace tavi {

namespace {

struct SSel {
  int start, len;
};

SSel Selection(const QLineEdit* edit) {
  if (edit->hasSelectedText()) return {edit->selectionStart(), int(edit->selectedText().size())};
  return {edit->cursorPosition(), 0};
}

}  // namespace

bool TrgValueKeyRefused(const QLineEdit* edit, const QKeyEvent* e, bool hex, uint16_t kind) {
  // Copy and cut pass without being judged, although a cut shortens the text.
  if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut)) return false;
  const bool paste = e->matches(QKeySequence::Paste);
  QChar key;
  if (paste) key = QChar(0);
  else if (e->key() == Qt::Key_Backspace) key = u'\b';
  else if (e->key() == Qt::Key_Delete) key = QChar(0x7F);
  else if (!e->text().isEmpty() && e->text()[0].isPrint()) key = e->text()[0];
  else return false;  // caret movement and the like
  const SSel s = Selection(edit);
  const QString clip = paste ? QApplication::clipboard()->text() : QString();
  return !TrgValueKeyOk(edit->text(), s.start, s.len, key, clip, hex, kind);
}

CycleKey CycleEditKey(const QLineEdit* edit, const QKeyEvent* e, const std::function<bool(const QString&)>& ok) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return CycleKey::Enter;
  if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut)) return CycleKey::Pass;
  // Deleting may leave text that ok() would refuse, such as an empty field, so that a value can be
  // retyped.
  if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) return CycleKey::Pass;
  const SSel s = Selection(edit);
  QString ins;
  if (e->matches(QKeySequence::Paste)) {
    // Cut to the room there is, so that ok() judges what the edit would really hold: maximum 5,
    // text of 4 with 2 selected leaves 5 - 4 + 2 = 3 characters.
    ins = QApplication::clipboard()->text().left(std::max(0, edit->maxLength() - int(edit->text().size()) + s.len));
    for (QChar ch : ins)
      if (!ch.isDigit() && ch != u'.') return CycleKey::Refuse;
  } else if (!e->text().isEmpty() && e->text()[0].isPrint()) {
    ins = e->text().left(1);
    if (ins == u"+" || ins == u"-") return CycleKey::Refuse;
  } else {
    return CycleKey::Pass;
  }
  // ok() sees the whole text as it would stand after the key, not the key alone.
  return ok(EditCandidate(edit->text(), s.start, s.len, QChar(0), ins).trimmed()) ? CycleKey::Pass : CycleKey::Refuse;
}

bool CycleEditKeyFilter(const QLineEdit* edit, const QKeyEvent* e, const std::function<bool(const QString&)>& ok,
                        const std::function<void()>& onEnter) {
  switch (CycleEditKey(edit, e, ok)) {
    case CycleKey::Enter:
      onEnter();
      return true;
    case CycleKey::Refuse:
      return true;
    case CycleKey::Pass:
      break;
  }
  return false;
}

}  // namespace tavi
