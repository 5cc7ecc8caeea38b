// Draws the tuning tool's windows for docs/screenshots/tuning.sh (not a
// test): the axis dialog, the six pages of the tuning window in Japanese
// at 9 points, page 0 in English at 16 points and the wizard walked to its
// tuned gains, its saved record and that record on the model page, and the
// manual tuning page, into the folder named by TAVI_SHOTS_DIR.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

#include "app/ToolLibs.h"
#include "tests/tuning/TuneFakeAxis.h"
#include "tuning/manual/ui/ManualPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace {

void Save(QWidget* w, const char* name) {
  w->show();
  QApplication::processEvents();
  const QString path = qEnvironmentVariable("TAVI_SHOTS_DIR", QStringLiteral(".")) + u'/' + QString::fromLatin1(name);
  if (!w->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  using namespace tavi;
  ToolLib lib(kRavEriZeviDesc);
  if (lib.Load(QStringLiteral(TAVI_RAV_DIR)) != 0 ||
      !FillRavEriZeviFnTbl(lib.Entries().data(), int(lib.Entries().size()), &RavFns())) {
    std::fprintf(stderr, "libRavEriZevi.so did not load from %s\n", TAVI_RAV_DIR);
    return 1;
  }
  tune::FakeTuneAxis axes;
  for (int a : {0, 1, 3}) axes.axes[a] = {};
  int mode = 0;
  QFont f9 = app.font();
  f9.setPointSize(9);
  {
    SSlctAxisEnv env;
    env.axes = &axes;
    env.atrFileName = [](int k, int v) { return QStringLiteral("AtrDatActuator_M%1_D%2.csv").arg(k).arg(v); };
    env.dataFolder = QStringLiteral(TAVI_RAV_DIR "/DB_VOZAZU/");
    env.fileExists = [](const QString& p) { return QFile::exists(p); };
    int16_t v = 0, k = 0;
    int32_t ax = 0;
    TSlctAxisRavEriZeviForm dlg(nullptr, &v, &k, &ax, f9, env);
    Save(&dlg, "tuning-axis-dialog.png");
  }
  SVozAzuTuningEnv env;
  env.axes = &axes;
  env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
  env.fileExists = [](const QString& p) { return QFile::exists(p); };
  env.modeManu = [&mode] { return mode; };
  env.setModeManu = [&mode](int m) { mode = m; };
  try {
    TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, f9, env);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    for (int p = 0; p < 6; ++p) {
      w.ShowPage(p);
      const QByteArray name = "tuning-page" + QByteArray::number(p) + ".png";
      Save(&w, name.constData());
    }
    QFont f16 = app.font();
    f16.setPointSize(16);
    TVozAzuTuningForm en(nullptr, 3, 0, 0, -1, 1, f16, env);
    en.setAttribute(Qt::WA_DeleteOnClose, false);
    Save(&en, "tuning-page0-english-16.png");
    // The wizard walked offline: tuned gains on the test-run page, then the
    // saved record on the model page's record side of a new window.
    QTemporaryDir data;
    SVozAzuTuningEnv envData = env;
    envData.dataFolder = data.path() + u'/';
    {
      TVozAzuTuningForm z(nullptr, 3, 0, 0, -1, 0, f9, envData);
      z.setAttribute(Qt::WA_DeleteOnClose, false);
      auto* next = z.Ctrl<QPushButton>("spdbtnNext");
      z.Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(QStringLiteral("300"));
      next->click();
      z.Ctrl<QLineEdit>("edtMassTransportAssignment")->setText(QStringLiteral("5.000"));
      next->click();
      z.Ctrl<QRadioButton>("rdbTuningMethodSimpleTuning")->setChecked(true);
      z.Ctrl<QComboBox>("cmbTuningMethodTuningRule")->setCurrentIndex(1);
      next->click();
      Save(&z, "tuning-wizard-gains.png");
      next->click();
      z.Ctrl<QLineEdit>("edtSelectModelComment")->setText(QStringLiteral("初回ﾁｭｰﾆﾝｸﾞ 5kg Tight"));
      z.Ctrl<QPushButton>("bitbtnSaveDataSave")->click();
      Save(&z, "tuning-wizard-save.png");
    }
    // The manual page prepared from the rated base band for 5 kg, the
    // velocity band moved two steps up.
    {
      TVozAzuTuningForm m(nullptr, 3, 0, 0, -1, 0, f9, envData);
      m.setAttribute(Qt::WA_DeleteOnClose, false);
      InstallManualPage(&m);
      auto* next = m.Ctrl<QPushButton>("spdbtnNext");
      m.Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(QStringLiteral("300"));
      next->click();
      m.Ctrl<QLineEdit>("edtMassTransportAssignment")->setText(QStringLiteral("5.000"));
      next->click();
      m.Ctrl<QRadioButton>("rdbTuningMethodSimpleManual")->setChecked(true);
      next->click();
      auto* bar = m.Ctrl<QScrollBar>("slbManualTuningSettingBandCntrlVel");
      for (int i = 0; i < 2; ++i) {
        bar->setSliderDown(true);
        bar->setValue(bar->value() + 1);
        bar->setSliderDown(false);
      }
      Save(&m, "tuning-manual.png");
    }
    TVozAzuTuningForm r(nullptr, 3, 0, 0, -1, 0, f9, envData);
    r.setAttribute(Qt::WA_DeleteOnClose, false);
    r.Ctrl<QRadioButton>("rdbSelectModelLogTuningModel")->click();
    Save(&r, "tuning-wizard-records.png");
  } catch (...) {
    std::fprintf(stderr, "the tuning window did not open\n");
    return 1;
  }
  return 0;
}
