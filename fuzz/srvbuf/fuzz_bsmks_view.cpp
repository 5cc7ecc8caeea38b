// What the waveform viewer does with a recording once it has read it: an
// offline engine made for the file (its model and decimals from the
// header), the recording loaded through the program's reading path (a cut
// one with its missing samples as 0), the chart's ranges, the CSV export,
// and the texts the viewer shows from the header's trigger, time and port
// fields.
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>

#include <QGuiApplication>

#include "MemFile.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "data/PioSig.h"
#include "data/RtcCalendar.h"
#include "record/MonitFile.h"
#include "record/SrvBufCore.h"
#include "record/SrvBufGeometry.h"
#include "record/SrvBufTrgRules.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void EnsureApp() {
  static int argc = 1;
  static char name[] = "fuzz_bsmks_view";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
    // The refusals' boxes are answered without a window.
    tavi::SetMsgBoxHook([](const tavi::MsgBoxRequest&) { return int(tavi::kIdOk); });
  }
}

}  // namespace

int FuzzOne(const uint8_t* data, size_t size) {
  using namespace tavi;
  EnsureApp();
  static fuzz::MemFile file("fuzz_bsmks_view");
  if (!file.Write(data, size)) return 0;
  const QString path = file.Path();
  SMonitFileHdr hdr;
  if (ReadMonitFileHdr(path, &hdr) != 0) return 0;  // the viewer refuses it before an engine is made

  CSrvBufChartModel chart;
  std::unique_ptr<CSrvBufCore> core;
  try {
    // Refused as the viewer refuses it (unknown model, decimals not 0, 2, 3).
    core = std::make_unique<CSrvBufCore>(nullptr, -1, path, chart);
  } catch (const std::exception&) {
    return 0;
  }
  chart.Bind(core.get());
  const int rc = core->LoadBinary(path);
  if (rc != 0) {
    Check(core->GetRecordsStored() == 0 && !core->LoadedCut());
  } else {
    const uint32_t n = core->GetRecordsStored();
    Check(n <= kMonitRcrdMax && n == hdr.Slot[kHdrRcrd]);
    Check(!core->LoadedCut() || n > 0);
    Check(size >= 4ull * n + 2ull * hdr.Slot[kHdrCh]);
    for (int c = 0; c < kMonitChMax; ++c)
      if (n > 0) {
        core->Sample(c, 0);
        core->Sample(c, n - 1);
      }
    double lo = 0, hi = 0;
    core->PlottedRange(&lo, &hi);
    Check(!std::isnan(lo) && !std::isnan(hi));
    const QStringList csv = core->CsvLines();
    Check(csv.size() >= kMonitCsvKeyCount);

    // The viewer's texts from the header's fields.
    const uint16_t kind = core->GetTrgKind();
    const uint16_t cond = core->GetTrgCond();
    TrgCondPos(kind, true, cond);
    TrgCondPos(kind, false, cond);
    QString m, desc;
    PioSigText(0, core->GetTrgDatId(), &m, &desc);
    PioSigText(1, core->GetTrgDatId(), &m, &desc);
    TrgValueText(core->GetTrgDat(), false, kind);
    TrgValueText(core->GetTrgDat(), true, kind);
    TrgValueText(core->GetTrgMask(), core->GetTrgMaskHex() != 0, kind);
    TrgRegMnem(kind, core->GetTrgDatId());
    SRtcDateTime t;
    if (CnvSecToDateRtc(static_cast<uint32_t>(core->GetTrgDat()), &t) == 0)
      Check(t.Year <= 99 && t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= 31 && t.Hour <= 23 &&
            t.Minute <= 59 && t.Second <= 59);
    PreTrgText(core->GetCycle(), core->GetPreTrg());
    TrgTimeText(static_cast<uint32_t>(core->GetTrgTime()), false);
    FormatMntrTime(uint32_t(core->GetCycle()) * n);
    for (int k = 0; k < 2; ++k)
      for (int p = 0; p < 16; ++p) PioSigText(k, core->GetPortFunc(k, p), &m, &desc);
    PeakText(core->GetPlottedMinY(), core->GetDecimals());
    PeakText(core->GetPlottedMaxY(), core->GetDecimals());
  }
  core.reset();
  chart.Bind(nullptr);
  return 0;
}
