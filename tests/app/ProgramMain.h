#pragma once
// The main window of the tests that start the program as its entry does
// (app/main.cpp): the program's font, the link, the connection scan's and
// the servo monitor's hooks, the main window shown; and its end, its child
// windows closed first.
#include <QApplication>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "app/SrvBufHooks.h"

namespace tavi::test {

// Menus and dialogs in a font that carries the Japanese texts, as the
// program's entry sets it.
inline void UseProgramFont(QApplication& app) {
  QFont ui(QStringLiteral("Noto Sans CJK JP"));
  ui.setPointSize(app.font().pointSize() > 0 ? app.font().pointSize() : 9);
  app.setFont(ui);
}

inline std::unique_ptr<TMainForm> StartMainWindow() {
  InstallLink();
  InstallScanHooks();
  InstallSrvBufHooks();
  auto w = std::make_unique<TMainForm>(MainFormOptions{});
  InstallSrvBufWindows(*w);
  w->show();
  return w;
}

inline void EndMainWindow(std::unique_ptr<TMainForm>& w) {
  if (w) {
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList()) delete s;
    w->close();
  }
  w.reset();
}

}  // namespace tavi::test
