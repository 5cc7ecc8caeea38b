#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMessageBox>

#include "app/OsCheck.h"
#include "common/MsgText.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);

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

  QMainWindow main;
  main.setObjectName(QStringLiteral("MainForm"));
  main.setWindowTitle(tavi::MsgText(0));
  auto* mdi = new QMdiArea(&main);
  mdi->setObjectName(QStringLiteral("MdiArea"));
  main.setCentralWidget(mdi);
  main.resize(1024, 700);
  main.show();
  return app.exec();
}
