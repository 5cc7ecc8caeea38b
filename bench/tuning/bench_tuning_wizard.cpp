// The tuning wizard's figures, offline over the sample data: filtering a
// full record file (32,767 records) and refilling the record side's lists,
// and Next from the tuning-method page with the tuned gains computed; best
// of several runs each.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/tuning/BenchRav.h"
#include "bench/tuning/BenchBest.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "tunelib/RcrdFile.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/ui/VozAzuTuningForm.h"
#include "tuning/wizard/ui/TuneWizard.h"

using namespace tavi;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ToolLib lib(kRavEriZeviDesc);
  if (!LoadRavForBench(lib)) return 1;
  // A full record file of the sample models in the data folder.
  QTemporaryDir data;
  QDir(data.path()).mkpath(QStringLiteral("DB_VOZAZU"));
  std::vector<SDatRcrdAdjsted> recs(size_t(rav::kQntRcrdAdjstedMax));
  for (size_t i = 0; i < recs.size(); ++i) {
    SDatRcrdAdjsted& r = recs[i];
    r = SDatRcrdAdjsted{};
    r.NoModel = uint16_t(i % 3);
    r.NoLead = uint16_t(1 + i % 2);
    r.Stroke = uint16_t(100 + i % 200);
    r.NoGainSetBefore = r.NoGainSetTuned = r.NoRule = r.CodeMethod = -1;
    r.LoadCrrier = 1000;
    r.GainPosTuned = 30;
    r.BandVelTuned = 60;
    r.RateAttnTuned = 100;
  }
  if (rav::WriteFileAtomic((data.path() + "/DB_VOZAZU/RcrdAdjsted_D3_M0.oksd").toStdString(), rav::FormatOksd(recs)) !=
      0)
    return 1;
  SVozAzuTuningEnv env;
  env.axes = &tune::RegImageTuneAxis();  // (offline: the tuning-method pages are there)
  env.programFolder = QStringLiteral(TAVI_RAV_DIR "/");
  env.dataFolder = data.path() + "/";
  env.fileExists = [](const QString& p) { return QFile::exists(p); };
  bool ok = true;
  // A box would stop the figures: each is reported and counts as a failure.
  SetMsgBoxHook([&ok](const MsgBoxRequest& r) {
    std::fprintf(stderr, "box: %s\n", qPrintable(r.text));
    ok = false;
    return kIdOk;
  });
  double filter = 0, next = 0;
  try {
    TVozAzuTuningForm w(nullptr, 3, 0, 0, -1, 0, app.font(), env);
    auto* kind = w.Ctrl<QComboBox>("cmbSelectModelLogKindData");
    const QString denom = w.Ctrl<QLabel>("lblSelectModelDenominato")->text();
    ok &= denom.endsWith(QString::number(rav::kQntRcrdAdjstedMax));
    // The record side's data kind chosen again: filter, show, refill.
    filter = BestMs([&] { emit kind->activated(0); });
    // To the method page, then Next (gains computed) and Back.
    w.Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke")->setText(QStringLiteral("300"));
    auto* nextBtn = w.Ctrl<QPushButton>("spdbtnNext");
    nextBtn->click();
    w.Ctrl<QLineEdit>("edtMassTransportAssignment")->setText(QStringLiteral("5.000"));
    nextBtn->click();
    ok &= w.NoPage == 2;
    next = BestMs([&] {
      nextBtn->click();
      ok &= w.NoPage == 4;
      w.Ctrl<QPushButton>("spdbtnBack")->click();
    });
  } catch (...) {
    ok = false;
  }
  std::printf("tuning wizard, filtering 32,767 records and refilling the lists: %.2f ms (bound 100 ms)%s\n", filter,
              ok ? "" : " FAILED");
  std::printf("tuning wizard, Next from the method page with the gains computed (and Back): %.2f ms (bound 50 ms)%s\n",
              next, ok ? "" : " FAILED");
  return ok && filter < 100 && next < 50 ? 0 : 1;
}
