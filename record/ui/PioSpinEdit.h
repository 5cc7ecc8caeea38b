#pragma once
// The spin edits of a PIO page (the servo monitor's and the press monitor
// viewer's): right-aligned, without a context menu (so nothing is pasted
// past the key rules), and the key rules of PioPageRules.h on their text.
class QKeyEvent;
class QObject;
class QSpinBox;
class QWidget;

namespace tavi {

// A spin edit of the page; its line edit still needs the window's event
// filter (installEventFilter) for FilterPioSpinKey.
QSpinBox* NewPioSpin(QWidget* parent, int min, int max, int value);
// A key pressed in the line edit of such a spin edit: true when it was
// eaten (refused, or its change made here).
bool FilterPioSpinKey(QObject* obj, QKeyEvent* event);

}  // namespace tavi
