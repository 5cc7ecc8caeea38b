#pragma once
// The keys typed into an editable combo box, seen once wherever they are
// sent. The combo box holds the focus (its line edit is only its focus
// proxy) and hands each key and its leaving to the line edit directly,
// past any filter set on the line edit; a filter set on the combo alone
// misses what is sent to the line edit itself. FilterComboKeys watches
// both, so each key passes the filter exactly once before it types.
#include <functional>

class QComboBox;
class QKeyEvent;

namespace tavi {

struct SComboKeys {
  // A key going down: true when the key is used up (refused, or handled by
  // the filter); false lets the combo type it.
  std::function<bool(QKeyEvent*)> key;
  // The combo box lost the focus: what was typed is committed.
  std::function<void()> leave;
};

// For every editable combo box whose typing is filtered or committed. The
// filter lives as long as the combo box.
void FilterComboKeys(QComboBox* combo, SComboKeys keys);

// The filter ends before its combo box does: for a window whose filter
// calls back into it, from the window's destructor (the combo box may still
// hear of the focus going while the window's widgets are taken down).
void EndComboKeys(QComboBox* combo);

// A key that types a letter a..z types its capital instead (true: done).
bool TypeCapital(QComboBox* combo, QKeyEvent* key);

}  // namespace tavi
