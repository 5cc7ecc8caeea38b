#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QMessageBox>

#include "app/AppHooks.h"
#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/OsCheck.h"
#include "app/QuitSignals.h"
#include "app/ScanHooks.h"
#include "app/SrvBufHooks.h"
#include "app/StartOptions.h"
#include "common/MsgText.h"
#include "frequency/core/CfgFrana.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Menus and dialogs in a font that carries the Japanese texts, half-width
  // forms included.
  QFont ui(QStringLiteral("Noto Sans CJK JP"));
  ui.setPointSize(app.font().pointSize() > 0 ? app.font().pointSize() : 9);
  app.setFont(ui);
  // Qt's own dialogs and buttons (file dialogs, Yes and No) in the
  // language of the desktop, where Qt's translations are installed.
  tavi::InstallQtTexts(app, QLocale::system());

  // The system check speaks through a plain box, before any window exists.
  const tavi::OsVerdict verdict = tavi::VerdictOf(tavi::ChkOsVersion());
  if (verdict != tavi::OsVerdict::Silent) {
    const bool refuse = verdict == tavi::OsVerdict::Refuse;
    QMessageBox box(refuse ? QMessageBox::Critical : QMessageBox::Warning, tavi::MsgText(1993),
                    tavi::MsgText(refuse ? 1991 : 1992), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    if (refuse) return 0;
  }

  // Settings and history beside the program: Shift and Ctrl held at start,
  // or the command-line switch where the display server does not tell.
  tavi::MainFormOptions options;
  options.useExeFolder = tavi::ParseStartArgs(app.arguments()).useProgramFolder ||
                         tavi::ModifiersAskProgramFolder(QGuiApplication::queryKeyboardModifiers());

  tavi::InstallLink();
  tavi::InstallScanHooks();
  tavi::InstallSrvBufHooks();
  // The frequency tool's settings: read at start, written at exit.
  tavi::Hooks().readFileCfgFrana = [] { (void)tavi::ReadFileCfg_Frana(); };
  tavi::Hooks().wrtFileCfgFrana = [] { (void)tavi::WrtFileCfg_Frana(); };
  auto* main = new tavi::TMainForm(options);
  tavi::InstallSrvBufWindows(*main);
  main->show();
  // A logout or shutdown ends the program as File > exit does.
  tavi::InstallQuitSignals([main] { main->EndWithoutAsking(); });
  const int r = app.exec();
  delete main;  // writes the settings and the history
  (void)r;
  return 0;
}
