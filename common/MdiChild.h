#pragma once
// Puts a window into the main window's work area at the size its form
// asks: the size the form gave itself, at least its size hint, plus the
// frame. The frame is deleted with the window.
#include <Qt>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace tavi {

// Adds the form as a child of the area; call ShowMdiChild once the frame
// is set up (registered, flags set).
QMdiSubWindow* AddMdiChild(QMdiArea* area, QWidget* form, Qt::WindowFlags flags = {});
// Shows the frame at the size its form asks.
void ShowMdiChild(QMdiSubWindow* sub);
// Both in one.
QMdiSubWindow* OpenMdiChild(QMdiArea* area, QWidget* form, Qt::WindowFlags flags = {});

}  // namespace tavi
