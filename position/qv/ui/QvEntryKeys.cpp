/*
 * Sorts a key press into an action for the caller and inserts accepted characters itself; it only
 * ever sets the entry state, so ending an entry is up to the caller.
 */
#include "position/qv/ui/QvEntryKeys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace tavi {

QvKeyAct QvEntryKey(QLineEdit* e, const QKeyEvent& k, const SInptLmt& fmt, bool* entry, QLineEdit** entryEdit) {
  switch (k.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QvKeyAct::Commit;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QvKeyAct::Tab;
    case Qt::Key_Escape: return QvKeyAct::Escape;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End: return QvKeyAct::Pass;
    default: break;
  }
  const QString typed = k.text();
  if (typed.isEmpty()) return QvKeyAct::Pass;
  QChar c = typed.at(0);
  if (c == u'"') return QvKeyAct::Eaten;
  // Where the locale's decimal point is a comma, a typed ',' goes on as '.'.
  if (c == QLocale().decimalPoint().at(0)) c = u'.';
  // Until an entry starts the field still shows its old value, so the character is tested against
  // an empty text; a refused one leaves that value standing.
  if (FilterKeyNumInpt(*entry ? e->text() : QString(), c, fmt) != 0) return QvKeyAct::Eaten;
  if (!*entry) {
    *entry = true;
    *entryEdit = e;
    e->clear();
    e->setAlignment(Qt::AlignLeft);
  }
  e->insert(QString(c));
  return QvKeyAct::Eaten;
}

}  // namespace tavi
