// Pictures of the frequency tool for a person: the data-source dialog with
// its history, the sampling page with the decaying 14.2 Hz measurement
// loaded, and the result page after a run with the peak line. Run on a
// virtual display by docs/screenshots/frequency.sh; the pictures go into
// the folder given.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "common/MsgBox.h"
#include "frequency/tool/FranaForms.h"
#include "tests/frequency/DecayCsv.h"
#include "tests/frequency/FakeFranaHost.h"

using namespace tavi;

namespace {

bool Save(QWidget* w, const QString& folder, const char* name) {
  QApplication::processEvents();
  const QString path = QDir(folder).filePath(QString::fromLatin1(name));
  if (w->grab().save(path)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder for the pictures>\n", argv[0]);
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("decay_14_2Hz.csv"));
  if (!test::WriteDecayCsv(csv)) return 1;
  test::FakeFranaHost host(dir.path());
  SHisFrana his;
  his.ext = {csv, dir.filePath(QStringLiteral("bench_run_2.csv"))};
  his.anly = {dir.filePath(QStringLiteral("axis0_resonance.frsdk"))};
  WrtFileHis_Frana(host.Folders(), his);
  SetMsgBoxHook([](const MsgBoxRequest& r) {
    std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
    return 1;
  });
  QFont font = app.font();
  font.setPointSize(9);
  app.setFont(font);

  CfgFrana.TypeDat = 1;
  TFranaSlctDatForm dlg(host);
  dlg.show();
  dlg.cmbFileExt->setCurrentIndex(0);
  bool ok = Save(&dlg, out, "frequency-source-dialog.png");
  dlg.btnOk->click();
  TFranaMainForm* w = FranaMainForm();
  if (!w) return 1;
  w->show();
  ok = Save(w, out, "frequency-sampling.png") && ok;
  w->ExecFft();
  ok = Save(w, out, "frequency-result.png") && ok;
  delete w;
  return ok ? 0 : 1;
}
