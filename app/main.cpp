#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

#include "common/MsgText.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
