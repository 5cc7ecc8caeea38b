// Screenshots of the alarm list and the register information window for a
// person, taken from the real windows opened through the main window's
// menu against simulated controllers, and the alarm list printed to PDF
// (alarm.sh runs it under a virtual display):
//   alarm_screens <folder>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

#include <cstdio>

#include "alarm/ErrorForm.h"
#include "alarm/InfoRegForm.h"
#include "tests/valuemonit/MainSession.h"

using namespace tavi;

namespace {

bool Save(QWidget* w, const QString& path) {
  test::WaitFor([] { return false; }, 400);  // let the refreshes and paints settle
  const bool ok = w->grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toLocal8Bit().constData());
  return ok;
}

int Shots(const QString& dir) {
  const QString pdfPrefix = QDir::temp().filePath(QStringLiteral("tavi-alarm-print"));
  qputenv("TAVI_PRINT_PDF", pdfPrefix.toLocal8Bit());
  test::SimLine line;
  sim::SAxisConfig c;
  c.Station = 1;
  c.AlarmClock = true;
  sim::CSimAxis* ax = &line.Bus().AddAxis(c);
  for (int code : {0xB0, 0, 0xE7, 0, 0xC8, 0, 0xE0, 0}) ax->SetAlarm(code);
  // Times an hour or so apart, the newest on 2026-12-13 09:41:07.
  for (int rec = 0; rec < 4; ++rec) {
    sim::CSimAxis::SAlmRec r = ax->AlarmRecord(rec);
    r.Alt = 0x32B124B3u - uint32_t(rec) * 4000u;
    ax->SetAlarmRecord(rec, r);
  }
  test::MainSession s;
  s.fontSize = 9;
  if (!s.Connect(line, 1)) return 1;
  s.w->resize(1250, 900);
  int rc = 0;

  test::MainSession::ChooseFirstAxis();
  s.w->Act(QStringLiteral("MoniErr"))->trigger();
  if (auto* f = s.WaitWindow<TErrorForm>()) {
    test::WaitFor([&] { return !f->Waiting(); }, 5000);
    rc |= Save(test::FrameOf(f), dir + QStringLiteral("/alarm-list.png")) ? 0 : 1;
    // The print, through the print settings dialog, to a PDF file.
    test::OnNextModal([](QDialog* d) {
      if (auto* b = d->findChild<QPushButton*>(QStringLiteral("bPrint"))) b->click();
    });
    f->PrintList();
    const QStringList pdfs = QDir(QDir::tempPath()).entryList({QStringLiteral("tavi-alarm-print*.pdf")}, QDir::Files,
                                                            QDir::Time);
    if (!pdfs.isEmpty()) {
      QProcess::execute(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                         QDir::temp().filePath(pdfs.front()), dir + QStringLiteral("/alarm-list-print")});
      std::printf("wrote %s/alarm-list-print.png\n", dir.toLocal8Bit().constData());
      for (const QString& p : pdfs) QFile::remove(QDir::temp().filePath(p));
    } else {
      std::printf("no print\n");
      rc = 1;
    }
    test::FrameOf(f)->close();
  } else {
    rc = 1;
  }

  // The register window on the status block, a row with named bits.
  test::OnNextModal([&](QDialog* d) {
    auto* f = qobject_cast<TInfoRegForm*>(d);
    if (!f) {
      rc = 1;
      d->reject();
      return;
    }
    f->AddressField()->setText(QStringLiteral("0B0A"));
    f->JumpRegAddr();
    f->SetPosition(f->Position(), 5);
    test::WaitFor([] { return false; }, 800);
    rc |= Save(f, dir + QStringLiteral("/register-information.png")) ? 0 : 1;
    f->done(0);
  });
  s.w->Act(QStringLiteral("MoniDat"))->trigger();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont ui(QStringLiteral("Noto Sans CJK JP"));
  ui.setPointSize(9);
  app.setFont(ui);
  return Shots(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
}
