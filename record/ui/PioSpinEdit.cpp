/*
 * Makes the spin boxes of a PIO page and filters the keys typed into them, handing each key to
 * PioSpinKey as plain values and carrying out its verdict on the line edit.
 */
#include "record/ui/PioSpinEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

#include "record/PioPageRules.h"

namespace tavi {

QSpinBox* NewPioSpin(QWidget* parent, int min, int max, int value) {
  auto* s = new QSpinBox(parent);
  s->setRange(min, max);
  s->setValue(value);
  s->setAlignment(Qt::AlignRight);
  s->setContextMenuPolicy(Qt::NoContextMenu);
  return s;
}

bool FilterPioSpinKey(QObject* obj, QKeyEvent* e) {
  auto* edit = qobject_cast<QLineEdit*>(obj);
  // The line edit is a direct child of its spin box, which supplies the range.
  auto* spin = edit ? qobject_cast<QSpinBox*>(edit->parent()) : nullptr;
  if (!spin) return false;
  QChar key;
  QString clip;
  if (e->matches(QKeySequence::Paste)) {
    // A null character stands for a paste, with the clipboard text beside it.
    key = QChar(0);
    clip = QGuiApplication::clipboard()->text();
  } else if (e->key() == Qt::Key_Backspace) {
    key = u'\b';
  } else if (!e->text().isEmpty() && e->text()[0].isPrint()) {
    key = e->text()[0];
  } else {
    return false;
  }
  QString text = edit->text();
  // With a selection the caret is its start, whichever end the cursor is on.
  int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const int selLen = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
  switch (PioSpinKey(spin->minimum(), spin->maximum(), &text, &caret, selLen, key, clip)) {
    case SpinKey::Refuse:
      return true;
    case SpinKey::Pass:
      return false;
    case SpinKey::Changed:
      edit->setText(text);
      // setText moves the cursor to the end, so the caret must be set after it.
      edit->setCursorPosition(caret);
      return true;
  }
  return false;
}

}  // namespace tavi
