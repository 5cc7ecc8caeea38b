/*
 * Pushes a blank cursor onto Qt's override stack and pops it again; the flag pairs each pop with
 * one earlier push.
 */
#include "chart/MouseCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tavi {

namespace {
bool g_cursorHidden = false;
}

void HideMouseCursor() {
  if (g_cursorHidden) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  g_cursorHidden = true;
}

void ShowMouseCursor() {
  if (!g_cursorHidden) return;
  QGuiApplication::restoreOverrideCursor();
  g_cursorHidden = false;
}

bool IsMouseCursorHidden() { return g_cursorHidden; }

}  // namespace tavi
