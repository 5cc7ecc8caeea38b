// The tuning window's servo-monitor engine, its motion sequencer, the tool
// buttons of its charts and the pictures of its buttons.
#include <QAbstractButton>
#include <QFontMetrics>
#include <QLayout>
#include <QRadioButton>

#include "data/AxisData.h"
#include "link/MotionSeq.h"
#include "record/ui/MonitSrvBuf.h"
#include "tuning/window/ui/TuneGlyphs.h"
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

void TVozAzuTuningForm::SetChartFontFrom(const QFont& font) {
  QFont f = font;
  if (f.pointSizeF() > kMaxChartPoints) f.setPointSizeF(kMaxChartPoints);
  pMonitSrvBuf->SetChartFont(f);
}

void TVozAzuTuningForm::CreateMonitSrvBuf(const QFont& font) {
  const bool online = NoAxis >= 0 && env_.liveAxes;
  monit_ = std::make_unique<CMonitSrvBuf>(this, online ? NoAxis : -1, QStringLiteral("0"));
  pMonitSrvBuf = monit_.get();
  pMonitSrvBuf->EnableSelBandDrag(false);
  SetChartFontFrom(font);
  if (online) {
    pCtrlMotion = std::make_unique<CCtrlMotion>(this, NoAxis);
  }
}

void PlaceChartBelowBar(CMonitSrvBuf* chart, QWidget* panel, QWidget* bar) {
  if (!chart || !panel) return;
  chart->SetParentCtrl(panel);
  if (!bar || bar->parentWidget() != panel) return;
  panel->layout()->setContentsMargins(0, bar->geometry().bottom() + 1, 0, 0);
  bar->raise();
}

// The chart fills the identification graph panel below its tool bar.
void TVozAzuTuningForm::PlaceChart() {
  PlaceChartBelowBar(pMonitSrvBuf, Ctrl("pnlMassTransportIdentificationGraph"),
                     Ctrl("tlbMassTransportResultRunGraphTop"));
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
  // The bars' hidden tool buttons: one step of zoom, copy, and the csv
  // buttons do what their speed buttons do.
  const std::pair<const char*, void (TVozAzuTuningForm::*)()> hidden[] = {
      {"tlbtnCopyToClipboardBitmapMovResultSysIdentify", &TVozAzuTuningForm::tlbtnCopyToClipboardBitmapClick},
      {"tlbtnCopyToClipboardBitmapTestRunResult", &TVozAzuTuningForm::tlbtnCopyToClipboardBitmapClick},
      {"tlbtnMassTransportResultRunGraphHorizontalExtension", &TVozAzuTuningForm::tlbtnZoomInLeftAxisClick},
      {"tlbtnMassTransportResultRunGraphHorizontalReduction", &TVozAzuTuningForm::tlbtnZoomOutLeftAxisClick},
      {"tlbtnMassTransportResultRunGraphVerticalExtension", &TVozAzuTuningForm::tlbtnZoomInBottomAxisClick},
      {"tlbtnMassTransportResultRunGraphVerticalReduction", &TVozAzuTuningForm::tlbtnZoomOutBottomAxisClick},
      {"tlbtnZoomInLeftAxisTestRunResult", &TVozAzuTuningForm::tlbtnZoomInLeftAxisClick},
      {"tlbtnZoomOutLeftAxisTestRunResult", &TVozAzuTuningForm::tlbtnZoomOutLeftAxisClick},
      {"tlbtnZoomInBottomAxisTestRunResult", &TVozAzuTuningForm::tlbtnZoomInBottomAxisClick},
      {"tlbtnZoomOutBottomAxisTestRunResult", &TVozAzuTuningForm::tlbtnZoomOutBottomAxisClick},
  };
  for (const auto& [name, fn] : hidden)
    connect(Ctrl<QAbstractButton>(name), &QAbstractButton::clicked, this, fn);
  for (const char* csv : {"SaveCsvBitmapMovResultSysIdentify", "SaveCsvBitmapTestRunResult"}) {
    auto* speed = Ctrl<QAbstractButton>(QStringLiteral("spdbtn") + csv);
    connect(Ctrl<QAbstractButton>(QStringLiteral("tlbtn") + csv), &QAbstractButton::clicked, speed,
            &QAbstractButton::click);
  }
  for (const char* n : {"rdbDspSeriesVelTestRunResult", "rdbDspSeriesCurTestRunResult"})
    connect(Ctrl<QAbstractButton>(n), &QAbstractButton::clicked, this, [this] { rdbDspSeriesTestRunResultClick(); });
}

// The tool buttons take their pictures from the image list (no text); a
// button with a caption shows its glyph left of it where both fit.
void TVozAzuTuningForm::SetImagesForm() {
  const int h = QFontMetrics(font()).height();
  imglstVozAzuTuningForm = MakeTuneImageList(h);
  for (auto it = ctrls_.cbegin(); it != ctrls_.cend(); ++it) {
    const int img = TuneImageOf(it.key());
    auto* b = qobject_cast<QAbstractButton*>(it.value());
    if (img < 0 || !b) continue;
    if (b->text().isEmpty() || b->width() >= b->fontMetrics().horizontalAdvance(b->text()) + h + 20) {
      b->setIcon(imglstVozAzuTuningForm[size_t(img)]);
      b->setIconSize(QSize(h, h));
    }
  }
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
