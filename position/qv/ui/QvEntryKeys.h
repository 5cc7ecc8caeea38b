#pragma once
// The key handling both numeric entry fields of the simple two-end screen
// and of its load dialog share: which keys commit, tab, give up or move
// the cursor, and the typed characters, filtered by the field's format,
// the first of which clears the field and starts the entry.
#include "common/NumUtil.h"

class QKeyEvent;
class QLineEdit;

namespace tavi {

enum class QvKeyAct { Commit, Tab, Escape, Pass, Eaten };

// *entry and *entryEdit: whether an entry is in progress, and its field.
QvKeyAct QvEntryKey(QLineEdit* e, const QKeyEvent& k, const SInptLmt& fmt, bool* entry, QLineEdit** entryEdit);

}  // namespace tavi
