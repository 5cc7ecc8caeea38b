// Draws the windows that tell of a file cut short (the press program
// table, the parameter editor, the servo monitor viewer, the three position
// editors), the second family's screen of a file, and the settings and
// version dialogs, as the main window opens them on the screen it runs on
// (docs/screenshots/cut-files.sh; not a test). Pictures go to argv[1].
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "app/FileActions.h"
#include "app/MainForm.h"
#include "app/SrvBufHooks.h"
#include "record/MonitFile.h"
#include "press/ui/PrgrmTblSrvPrssForm.h"
#include "press/ui/SlctNoPrgrmForm.h"
#include "tests/app/AppTestUtil.h"
#include "tests/support/CutFile.h"

using namespace tavi;

namespace {

void Settle(int ms = 400) {
  test::WaitFor([] { return false; }, ms);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QFont ui(QStringLiteral("Noto Sans CJK JP"));
  ui.setPointSize(9);
  app.setFont(ui);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  const QString tag = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("shot");
  test::TempHome home;
  home.WriteSettings(test::SettingsText({{"Axis:", "1"}}));
  home.boxes.answer = kIdOk;
  MainFormOptions mo;
  mo.programFolder = home.programFolder;
  auto* w = new TMainForm(mo);
  InstallSrvBufWindows(*w);
  // Maximised: without a window manager the screen's size is set by hand.
  w->showMaximized();
  w->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  Settle(2500);

  QTemporaryDir dir;
  const QString fx = QStringLiteral(TAVI_TEST_FIXTURES);
  struct Shot {
    const char* name;
    QString from;
    int percent;
  } shots[] = {
      {"cut-prg-table", fx + "/press/table.prg", 20},
      {"cut-para", fx + "/paraedit/file_ct11.prx09", 40},
      {"cut-servo-monitor", fx + "/srvbuf/two_channels.bsmks", 0},
      {"second-family-file", fx + "/position/qv_push.ptx52", 100},
      // Position files cut inside their last line.
      {"cut-positions", fx + "/position/example_ext.ptx06", -1},
      {"cut-positions-small", fx + "/position/dova_pattern6.ptx18", -1},
      {"cut-second-family", fx + "/position/qv_push.ptx52", -1},
  };
  SetPrssDlgRunner([](QDialog& d) {
    auto& dlg = static_cast<TSlctNoPrgrmForm&>(d);
    dlg.rbPrgAll->click();
    dlg.btnOk->click();
    return dlg.result();
  });
  for (const Shot& s : shots) {
    const QString path = dir.filePath(QString::fromLatin1(s.name) + u'.' + QFileInfo(s.from).suffix());
    if (s.percent >= 100) {
      QFile::copy(s.from, path);
    } else if (s.percent < 0) {
      QFile in(s.from);
      in.open(QIODevice::ReadOnly);
      const QByteArray b = in.readAll();
      QFile o(path);
      o.open(QIODevice::WriteOnly);
      o.write(b.left(b.size() - 3));  // the line end and a character before it
    } else if (s.percent > 0) {
      test::WriteCutCopy(s.from, path, s.percent);
    } else {
      // A recording cut inside its samples, started at once (mode 1).
      QFile in(s.from);
      in.open(QIODevice::ReadOnly);
      QByteArray b = in.readAll().left(300);
      b[4 * kHdrMode] = 1;
      QFile o(path);
      o.open(QIODevice::WriteOnly);
      o.write(b);
    }
    OpenFileAuto(w->FileHost(), path);
    Settle();
    w->grab().save(out + u'/' + QString::fromLatin1(s.name) + u'-' + tag + QStringLiteral(".png"));
    w->MdiArea()->closeAllSubWindows();
    Settle(200);
  }
  w->ActionList1Update();
  for (const char* act : {"SettingAppl", "HelpAbout1"}) {
    const QString name = QString::fromLatin1(act == std::string("SettingAppl") ? "settings" : "version");
    test::OnNextModal([&](QDialog* d) {
      QTimer::singleShot(300, d, [d, name, out, tag] {
        d->grab().save(out + u'/' + name + u'-' + tag + QStringLiteral(".png"));
        d->reject();
      });
    });
    w->Act(QString::fromLatin1(act))->trigger();
    Settle(200);
  }
  SetPrssDlgRunner(nullptr);
  delete w;
  return 0;
}
