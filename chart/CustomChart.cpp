/*
 * Joins the chart model to its widgets. A model change arrives in OnModelChanged, which sets the
 * scroll bars from the model and asks the canvas for a repaint; the canvas then redraws its cached
 * series layer only if that is out of date and paints the overlay over it. In the other direction,
 * bar moves and mouse events are handed to the model. Printing bypasses the cached layer and draws
 * the chart through the painter with the grid pens switched for the time of the job.
 */
#include "chart/CustomChart.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/SharedPrinter.h"
#include "chart/ChartRender.h"

namespace tavi {

namespace {

constexpr int kBarThickness = 16;
constexpr double kPrintMarginMm = 15.0;

// Shown when the printer refuses the job or fails while printing.
const char16_t* const kPrintFailedText = u"ﾁｬｰﾄを印刷できませんでした。\nﾌﾟﾘﾝﾀの設定と状態を確認してください。";

}  // namespace

// ---- Canvas ---------------------------------------------------------------

CChartCanvas::CChartCanvas(CCustomChart* chart, QWidget* parent) : QWidget(parent), chart_(chart) {
  // paintEvent covers the widget with the layer image, so Qt need not fill the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, moves would arrive only while a button is held.
  setMouseTracking(true);
  setMinimumSize(32, 32);
}

const QImage& CChartCanvas::SeriesLayer() {
  // A change of the overlay alone leaves the revision and size as they were, so the layer is
  // reused and only the overlay is drawn anew.
  if (layerRev_ != chart_->SeriesRevision() || layer_.size() != chart_->ViewSize()) {
    RenderChartImage(*chart_, chart_->Layout(), &layer_);
    layerRev_ = chart_->SeriesRevision();
  }
  return layer_;
}

void CChartCanvas::paintEvent(QPaintEvent*) {
  // Cleared before drawing, so that a change reported from here on can ask for another repaint.
  updatePending_ = false;
  // The size must reach the model first: both the test in SeriesLayer and the layout depend on it.
  chart_->SetViewSize(size());
  const QImage& layer = SeriesLayer();
  QPainter p(this);
  p.drawImage(0, 0, layer);
  DrawChartOverlay(p, *chart_, chart_->Layout(), true);
}

void CChartCanvas::resizeEvent(QResizeEvent*) { chart_->SetViewSize(size()); }

void CChartCanvas::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  chart_->OnChartMouseDown(e->button(), pos.x(), pos.y());
}

void CChartCanvas::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  chart_->OnChartMouseMove(e->buttons(), pos.x(), pos.y());
}

void CChartCanvas::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  chart_->OnChartMouseUp(e->button(), pos.x(), pos.y());
}

void CChartCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends a double-click in place of the second press, so the mouse tools are given that press
  // here, before the handler runs.
  mousePressEvent(e);
  if (chart_->dblClick_) chart_->dblClick_();
}

// ---- View -----------------------------------------------------------------

CCustomChart::CCustomChart(QObject* /*owner*/, int count) : CChartModel(count) {
  // The panel has no parent yet. Once SetParentCtrl gives it one, that parent may delete it first,
  // which the QPointer notices.
  base_ = new QWidget();
  base_->hide();
  auto* column = new QVBoxLayout(base_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  canvas_ = new CChartCanvas(this, base_);
  barY_ = new QScrollBar(Qt::Vertical, base_);
  barY_->setFixedWidth(kBarThickness);
  row->addWidget(canvas_, 1);
  row->addWidget(barY_);
  column->addLayout(row, 1);

  bottom_ = new QWidget(base_);
  bottom_->setFixedHeight(kBarThickness);
  auto* bottomRow = new QHBoxLayout(bottom_);
  bottomRow->setContentsMargins(0, 0, 0, 0);
  bottomRow->setSpacing(0);
  barX_ = new QScrollBar(Qt::Horizontal, bottom_);
  // Takes up the width of the vertical bar, so the horizontal one ends where the canvas does.
  corner_ = new QWidget(bottom_);
  corner_->setFixedWidth(kBarThickness);
  bottomRow->addWidget(barX_, 1);
  bottomRow->addWidget(corner_);
  column->addWidget(bottom_);

  QObject::connect(barX_, &QScrollBar::valueChanged, [this](int v) {
    if (!syncing_) SetBarPosX(v);
  });
  QObject::connect(barY_, &QScrollBar::valueChanged, [this](int v) {
    if (!syncing_) SetBarPosY(v);
  });
  // The user moves the vertical bar: a move past the limits is refused
  // before the position changes.
  QObject::connect(barY_, &QScrollBar::actionTriggered, [this](int) {
    // When this signal comes, the slider position is already the wanted one while the bar's value
    // is still the old one, so correcting the position here keeps the refused value from reaching
    // valueChanged.
    const int want = barY_->sliderPosition();
    const int take = OnScrollBarScrollY(want);
    if (take != want) barY_->setSliderPosition(take);
  });

  SetOnChanged([this](unsigned what) { OnModelChanged(what); });
  SyncBars();
}

CCustomChart::~CCustomChart() {
  // The repeat and the change callback are stopped before the widgets go, so neither can reach a
  // deleted one. Deleting the base panel frees the canvas and bars inside it; if the parent window
  // has already deleted it, the pointer is null and nothing happens.
  StopZoomRepeat();
  SetOnChanged(nullptr);
  delete base_.data();
}

void CCustomChart::OnModelChanged(unsigned what) {
  if (what & kChangedBars) SyncBars();
  // Points come by the thousand: one repaint request until it is served.
  if ((what & (kChangedSeries | kChangedOverlay)) && canvas_ && !canvas_->updatePending_) {
    canvas_->updatePending_ = true;
    canvas_->update();
  }
}

void CCustomChart::SyncBars() {
  if (!barX_ || !barY_) return;
  // Setting a range can clip the value and emit valueChanged before the model's position is set:
  // at value 80, a new range of 0..50 reports 50. The flag keeps such values from being written
  // back to the model.
  syncing_ = true;
  for (auto [bar, m] : {std::pair{barX_, ScrollBarX()}, std::pair{barY_, ScrollBarY()}}) {
    bar->setRange(m.min, m.max);
    bar->setValue(m.pos);
    bar->setSingleStep(m.smallChange);
    bar->setPageStep(m.largeChange);
  }
  syncing_ = false;
}

void CCustomChart::SetParentCtrl(QWidget* parent) {
  // Null once the window that held the panel has deleted it. A null parent is accepted and makes
  // the panel a window of its own.
  if (!base_) return;
  base_->setParent(parent);
  if (parent) {
    // A layout the parent already has is used as it stands, with its own margins.
    if (!parent->layout()) {
      auto* l = new QVBoxLayout(parent);
      l->setContentsMargins(0, 0, 0, 0);
    }
    parent->layout()->addWidget(base_);
  }
  base_->show();
  SetChartFont(ChartFont());  // refits the label boxes
}

void CCustomChart::ShowScrollBars(bool on) {
  barY_->setVisible(on);
  bottom_->setVisible(on);
}

// Asks whether the bar itself was hidden; isVisible would also say no while the window around it
// is not shown.
bool CCustomChart::IsScrollBarYVisible() const { return !barY_->isHidden(); }

// ---- Printing and the clipboard ------------------------------------------

QPrinter& CCustomChart::Printer() { return SharedPrinter(); }

QString CCustomChart::PrintFailedText() { return QString::fromUtf16(kPrintFailedText); }

// Switches to the paper grid and returns the screen pens, read from the left axis. The caller must
// hand them back to SetGridPens when the drawing is done.
CCustomChart::GridPens CCustomChart::PaperGrid() {
  const SChartAxisState& left = Axis(kAxisLeft);
  const GridPens screen{left.gridColor, left.minorGridColor, left.gridSmallDots, left.minorGridSmallDots};
  SetGridPens(kChartGridPaper, kChartGridScreen, false, false);
  return screen;
}

int CCustomChart::PrintChart() {
  const GridPens screen = PaperGrid();
  const int rc = PrintSharedPage(MsgText(0), QPageLayout::Landscape, true,
                                 [this](QPainter& painter, const QPagedPaintDevice& page) {
                                   // Millimetres to device dots: at 600 dpi, 15 mm is 600 * 15 /
                                   // 25.4, cut to 354.
                                   const int mx = int(page.logicalDpiX() * kPrintMarginMm / 25.4);
                                   const int my = int(page.logicalDpiY() * kPrintMarginMm / 25.4);
                                   PaintChartVector(painter, *this,
                                                    QRect(mx, my, page.width() - 2 * mx, page.height() - 2 * my),
                                                    kPrintResolutionPage);
                                 });
  // Restored before the result is looked at, so a failed print also gets its screen grid back, and
  // before the message box opens.
  SetGridPens(screen.grid, screen.minor, screen.gridDots, screen.minorDots);
  if (rc != 0) ShowMsgBox(PrintFailedText(), kMbIconStop);
  return rc;
}

int CCustomChart::PrintChartToCanvas(QPainter* canvas, const QRect& rect, int resolution) {
  // Refused before the pens are switched, so there is nothing to restore on this way out.
  if (!canvas || !canvas->isActive()) return -1;
  const GridPens screen = PaperGrid();
  PaintChartVector(*canvas, *this, rect, resolution);
  SetGridPens(screen.grid, screen.minor, screen.gridDots, screen.minorDots);
  return 0;
}

QImage CCustomChart::ChartImage() {
  // The overlay goes into a copy, since the cached layer must stay free of it for later repaints.
  QImage image = canvas_->SeriesLayer().copy();
  QPainter p(&image);
  DrawChartOverlay(p, *this, Layout(), false);
  return image;
}

void CCustomChart::CopyToClipboard() {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setImage(ChartImage());
}

}  // namespace tavi

#include "moc_CustomChart.cpp"
