/*
 * Draws a print job through one QPainter, whichever device stands behind it, and leaves the choice
 * of that device to the subclasses. Font, brush and pen width are kept in the object, so they can
 * be set and measured before a document begins; BeginDoc hands font and pen to the painter.
 * NewPage and the drawing calls have an effect only between BeginDoc and EndDoc or Abort. Both
 * endings finish the painter first and then let CloseTarget release the target, because a QPainter
 * must not outlive the device it paints on.
 */
#include "print/PrintDev.h"

#include <QFile>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>

namespace tavi {

namespace {

const char16_t* const kGothicFamily = u"ＭＳ ゴシック";
const char* const kMonoFamily = "Noto Sans Mono CJK JP";

QPageLayout::Orientation QtOrientation(int o) { return o == 1 ? QPageLayout::Landscape : QPageLayout::Portrait; }

}  // namespace

QFont DefaultPrintFont() {
  QFont f(QString::fromLatin1(kMonoFamily));
  f.setPointSize(10);
  f.setStyleHint(QFont::TypeWriter);
  return f;
}

// The comparison is exact and case-sensitive: "MS Gothic" becomes kMonoFamily, while "ms gothic"
// comes back as it was.
QString MapPrintFontFamily(const QString& family) {
  const QString g = QString::fromUtf16(kGothicFamily);
  if (family == g || family == QStringLiteral("MS Gothic") || family == QStringLiteral("ＭＳ ゴシック"))
    return QString::fromLatin1(kMonoFamily);
  return family;
}

// ---- Over a QPainter --------------------------------------------------------------------------------

CPainterDevice::CPainterDevice() : font_(DefaultPrintFont()) {}
CPainterDevice::~CPainterDevice() = default;

int CPainterDevice::DpiX() const { return MeasureTarget()->logicalDpiX(); }
int CPainterDevice::DpiY() const { return MeasureTarget()->logicalDpiY(); }

QSize CPainterDevice::PageSize() const {
  const QPagedPaintDevice* d = MeasureTarget();
  return QSize(d->width(), d->height());
}

bool CPainterDevice::BeginDoc(const QString& title) {
  // A running document is left untouched; this must be tested before OpenTarget, which would
  // replace its target.
  if (painter_.isActive()) return false;
  target_ = OpenTarget(title);
  if (!target_ || !painter_.begin(target_)) {
    target_ = nullptr;
    CloseTarget(false, true);
    return false;
  }
  painter_.setFont(font_);
  painter_.setBrush(Qt::NoBrush);
  // begin() resets the painter's pen, and SetPenWidth skips a width equal to painterPen_. Without
  // the -1, a width left over from the last document would not be set again.
  painterPen_ = -1;
  SetPenWidth(penWidth_);
  // The target may differ from the device measured so far, so the measures are taken again on it.
  Remeasure();
  return true;
}

bool CPainterDevice::NewPage() {
  if (!painter_.isActive() || !target_) return false;
  return target_->newPage() && !TargetFailed();
}

bool CPainterDevice::EndDoc() {
  if (!painter_.isActive()) return false;
  const bool ok = painter_.end() && !TargetFailed();
  // Cleared first because CloseTarget may destroy the object it points to.
  target_ = nullptr;
  CloseTarget(ok, false);
  return ok;
}

void CPainterDevice::Abort() {
  if (!painter_.isActive()) return;
  // The target must learn of the drop while the painter is still active, since painter_.end()
  // would otherwise finish the document normally.
  AbortTarget();
  painter_.end();
  target_ = nullptr;
  CloseTarget(false, true);
}

void CPainterDevice::Remeasure() {
  const QPaintDevice* d = painter_.isActive() ? static_cast<QPaintDevice*>(target_) : MeasureTarget();
  const QFontMetrics fm(font_, d);
  extentW_ = QSize(fm.horizontalAdvance(QLatin1Char('W')), fm.height());
  ascent_ = fm.ascent();
}

void CPainterDevice::SetFont(const QFont& font) {
  font_ = font;
  font_.setFamily(MapPrintFontFamily(font.family()));
  if (painter_.isActive()) painter_.setFont(font_);
  Remeasure();
}

void CPainterDevice::SetBold(bool on) {
  font_.setBold(on);
  font_.setItalic(false);
  font_.setUnderline(false);
  font_.setStrikeOut(false);
  if (painter_.isActive()) painter_.setFont(font_);
  Remeasure();
}

QSize CPainterDevice::ExtentW() const {
  // Measured on first use: the constructor cannot do it, as MeasureTarget is still pure virtual
  // there.
  if (extentW_.isEmpty()) const_cast<CPainterDevice*>(this)->Remeasure();
  return extentW_;
}

void CPainterDevice::TextOut(int x, int y, const QString& text) {
  if (!painter_.isActive()) return;
  if (brush_ != QColor(Qt::white)) {
    const QFontMetrics fm(font_, target_);
    painter_.fillRect(QRect(x, y, fm.horizontalAdvance(text), extentW_.height()), brush_);
  }
  // drawText places the baseline, not the top edge: with y = 100 and an ascent of 70 the text is
  // drawn at 170.
  painter_.drawText(QPoint(x, y + ascent_), text);
}

void CPainterDevice::SetPenWidth(int width) {
  penWidth_ = width;
  if (!painter_.isActive() || painterPen_ == width) return;
  painterPen_ = width;
  painter_.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
}

void CPainterDevice::Line(int x1, int y1, int x2, int y2) {
  if (painter_.isActive()) painter_.drawLine(x1, y1, x2, y2);
}

void CPainterDevice::Frame(int left, int top, int right, int bottom) {
  // One closed path: a quarter of the page content of four lines.
  if (painter_.isActive()) painter_.drawRect(left, top, right - left, bottom - top);
}

// ---- A PDF file --------------------------------------------------------------------------------------

CPdfDevice::CPdfDevice(const QString& path) : path_(path), measure_(NewPdfWriter(QString(), QPageLayout::Portrait)) {}
// Called here and not in the base destructor, where the virtual calls would no longer reach this
// class and writer_ would already be gone.
CPdfDevice::~CPdfDevice() { Abort(); }

void CPdfDevice::SetOrientation(int orientation) {
  orientation_ = orientation == 1 ? 1 : 0;
  measure_->setPageOrientation(QtOrientation(orientation_));
}

QPagedPaintDevice* CPdfDevice::OpenTarget(const QString& title) {
  writer_ = NewPdfWriter(path_, QtOrientation(orientation_));
  writer_->setTitle(title);
  writer_->setCreator(title);
  return writer_.get();
}

QPagedPaintDevice* CPdfDevice::MeasureTarget() const { return measure_.get(); }

void CPdfDevice::CloseTarget(bool ok, bool aborted) {
  // Destroying the writer closes the file, which has to happen before it is removed.
  writer_.reset();
  if (aborted && !path_.isEmpty()) QFile::remove(path_);
}

// ---- The shared printer -----------------------------------------------------------------------------

CPrinterDevice::CPrinterDevice() = default;
CPrinterDevice::~CPrinterDevice() { Abort(); }

void CPrinterDevice::SetPdfPrefix(const QString& prefix) { SetSharedPdfPrefix(prefix); }
QString CPrinterDevice::PdfPrefix() { return SharedPdfPrefix(); }
QString CPrinterDevice::LastPdf() { return LastSharedPdf(); }

QSize CPrinterDevice::PageSize() const {
  if (!PdfPrefix().isEmpty()) return CPainterDevice::PageSize();
  QPrinter& p = SharedPrinter();
  // The printable area: the painter's origin is its top-left corner.
  p.setFullPage(false);
  return p.pageLayout().paintRectPixels(p.resolution()).size();
}

int CPrinterDevice::Orientation() const {
  return SharedPrinter().pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

void CPrinterDevice::SetOrientation(int orientation) {
  SharedPrinter().setPageOrientation(QtOrientation(orientation));
}

QPagedPaintDevice* CPrinterDevice::MeasureTarget() const {
  if (PdfPrefix().isEmpty()) return &SharedPrinter();
  auto* self = const_cast<CPrinterDevice*>(this);
  if (!self->measure_) self->measure_ = NewPdfWriter(QString(), QtOrientation(Orientation()), kSharedPdfMarginMm);
  // Set on each call, since the shared printer's orientation can change after measure_ was made.
  self->measure_->setPageOrientation(QtOrientation(Orientation()));
  return measure_.get();
}

QPagedPaintDevice* CPrinterDevice::OpenTarget(const QString& title) {
  return doc_.Open(title, QtOrientation(Orientation()), false);
}

void CPrinterDevice::CloseTarget(bool ok, bool aborted) { doc_.Close(ok && !aborted); }

void CPrinterDevice::AbortTarget() { doc_.Abort(); }

bool CPrinterDevice::TargetFailed() const { return doc_.Failed(); }

}  // namespace tavi
