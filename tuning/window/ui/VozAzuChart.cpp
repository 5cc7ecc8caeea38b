// The tuning window's servo-monitor engine, its motion sequencer and the
// tool buttons of its charts.
#include <QAbstractButton>
#include <QLayout>
#include <QRadioButton>

#include "data/AxisData.h"
#include "link/MotionSeq.h"
#include "monitor/srvbuf/MonitSrvBuf.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi {

namespace {

// The press-and-hold zoom buttons of both charts and their zoom kinds. On
// the identification chart the buttons named "Horizontal" zoom the
// vertical axis and those named "Vertical" the horizontal one, as their
// hints say.
constexpr struct {
  const char* name;
  int kind;
} kZoomButtons[] = {
    {"spdbtnMassTransportResultRunGraphHorizontalExtension", kZoomInY},
    {"spdbtnMassTransportResultRunGraphHorizontalReduction", kZoomOutY},
    {"spdbtnMassTransportResultRunGraphVerticalExtension", kZoomInX},
    {"spdbtnMassTransportResultRunGraphVerticalReduction", kZoomOutX},
    {"spdbtnZoomInLeftAxisTestRunResult", kZoomInY},
    {"spdbtnZoomOutLeftAxisTestRunResult", kZoomOutY},
    {"spdbtnZoomInBottomAxisTestRunResult", kZoomInX},
    {"spdbtnZoomOutBottomAxisTestRunResult", kZoomOutX},
};

constexpr int kMaxChartPoints = 9;

}  // namespace

void TVozAzuTuningForm::CreateMonitSrvBuf(const QFont& font) {
  const bool online = NoAxis >= 0 && env_.liveAxes;
  monit_ = std::make_unique<CMonitSrvBuf>(this, online ? NoAxis : -1, QStringLiteral("0"));
  pMonitSrvBuf = monit_.get();
  pMonitSrvBuf->EnableSelBandDrag(false);
  QFont f = font;
  if (f.pointSizeF() > kMaxChartPoints) f.setPointSizeF(kMaxChartPoints);
  pMonitSrvBuf->SetChartFont(f);
  if (online) {
    pCtrlMotion = std::make_unique<CCtrlMotion>(this, NoAxis);
  }
}

// The chart fills the identification graph panel below its tool bar.
void TVozAzuTuningForm::PlaceChart() {
  if (!pMonitSrvBuf) return;
  QWidget* panel = Ctrl("pnlMassTransportIdentificationGraph");
  pMonitSrvBuf->SetParentCtrl(panel);
  panel->layout()->setContentsMargins(0, Ctrl("tlbMassTransportResultRunGraphTop")->geometry().bottom() + 1, 0, 0);
}

void TVozAzuTuningForm::BindChartButtons() {
  for (const char* n : {"spdbtnCopyToClipboardBitmapMovResultSysIdentify", "spdbtnCopyToClipboardBitmapTestRunResult"})
    connect(Ctrl<QAbstractButton>(n), &QAbstractButton::clicked, this, [this] { tlbtnCopyToClipboardBitmapClick(); });
  for (const auto& z : kZoomButtons) {
    auto* b = Ctrl<QAbstractButton>(z.name);
    const int kind = z.kind;
    connect(b, &QAbstractButton::pressed, this, [this, kind] { ZoomMouseDown(kind); });
    connect(b, &QAbstractButton::released, this, [this] { tlbtnZoomInLeftAxisMouseUp(); });
  }
  for (const char* n : {"rdbDspSeriesVelTestRunResult", "rdbDspSeriesCurTestRunResult"})
    connect(Ctrl<QAbstractButton>(n), &QAbstractButton::clicked, this, [this] { rdbDspSeriesTestRunResultClick(); });
}

void TVozAzuTuningForm::tlbtnCopyToClipboardBitmapClick() {
  if (pMonitSrvBuf) pMonitSrvBuf->CopyToClipboard();
}

void TVozAzuTuningForm::tlbtnZoomInLeftAxisClick() {
  if (pMonitSrvBuf) pMonitSrvBuf->ZoomInY();
}

void TVozAzuTuningForm::tlbtnZoomOutLeftAxisClick() {
  if (pMonitSrvBuf) pMonitSrvBuf->ZoomOutY();
}

void TVozAzuTuningForm::tlbtnZoomInBottomAxisClick() {
  if (pMonitSrvBuf) pMonitSrvBuf->ZoomInX();
}

void TVozAzuTuningForm::tlbtnZoomOutBottomAxisClick() {
  if (pMonitSrvBuf) pMonitSrvBuf->ZoomOutX();
}

void TVozAzuTuningForm::ZoomMouseDown(int kind) {
  if (pMonitSrvBuf) pMonitSrvBuf->StartZoomRepeat(kind);
}

void TVozAzuTuningForm::tlbtnZoomInLeftAxisMouseUp() {
  if (pMonitSrvBuf) pMonitSrvBuf->StopZoomRepeat();
}

void TVozAzuTuningForm::rdbDspSeriesTestRunResultClick() {
  if (!pMonitSrvBuf) return;
  if (DspSeriesCmpr) DspSeriesCmpr();
  if (ShowTimeSettle) ShowTimeSettle();
}

}  // namespace tavi
