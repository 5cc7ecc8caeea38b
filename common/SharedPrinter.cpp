/*
 * Hands out a paint device for one document at a time, either a numbered PDF file or the
 * process-wide QPrinter. A PDF prefix in force takes precedence over the printer. Callers open a
 * CSharedPrintDoc, paint, end the painter and then close it; PrintSharedPage runs that sequence
 * for one page. The numbering and the last kept path live in a single static record shared by all
 * documents.
 */
#include "common/SharedPrinter.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace tavi {

namespace {

constexpr int kPdfDpi = 600;

struct SPdfJobs {
  QString set;        // set by the program; empty: the environment's
  QString numbering;  // the prefix the count belongs to
  int count = 0;
  QString last;
};
SPdfJobs& PdfJobs() {
  static SPdfJobs jobs;
  return jobs;
}

}  // namespace

QPrinter& SharedPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

void SetSharedPdfPrefix(const QString& prefix) {
  PdfJobs().set = prefix;
  // Clearing this makes the next Open restart at 001 even when the same prefix is set again.
  PdfJobs().numbering.clear();
  PdfJobs().count = 0;
}

QString SharedPdfPrefix() {
  const SPdfJobs& j = PdfJobs();
  return j.set.isEmpty() ? qEnvironmentVariable("TAVI_PRINT_PDF") : j.set;
}

QString LastSharedPdf() { return PdfJobs().last; }

std::unique_ptr<QPdfWriter> NewPdfWriter(const QString& path, QPageLayout::Orientation orientation, int marginMm) {
  std::unique_ptr<QPdfWriter> w;
  if (path.isEmpty()) {
    static QBuffer sink;
    w = std::make_unique<QPdfWriter>(&sink);
  } else {
    w = std::make_unique<QPdfWriter>(path);
  }
  w->setResolution(kPdfDpi);
  w->setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(marginMm, marginMm, marginMm, marginMm),
                  QPageLayout::Millimeter));
  return w;
}

CSharedPrintDoc::CSharedPrintDoc() = default;

CSharedPrintDoc::~CSharedPrintDoc() {
  if (open_) Close(false);
}

QPagedPaintDevice* CSharedPrintDoc::Open(const QString& title, QPageLayout::Orientation orientation, bool fullPage) {
  if (open_) return nullptr;
  const QString prefix = SharedPdfPrefix();
  if (!prefix.isEmpty()) {
    SPdfJobs& j = PdfJobs();
    if (j.numbering != prefix) {
      j.numbering = prefix;
      j.count = 0;
    }
    // The count rises before use, so prefix "out" gives "out001.pdf" first. A dropped document
    // still uses up its number.
    path_ = prefix + QString::asprintf("%03d.pdf", ++j.count);
    writer_ = NewPdfWriter(path_, orientation, fullPage ? 0 : kSharedPdfMarginMm);
    writer_->setTitle(title);
    writer_->setCreator(title);
    open_ = true;
    return writer_.get();
  }
  QPrinter& p = SharedPrinter();
  // Without an installed printer the printer writes PDF, and only to a file
  // the user chose in the printer dialog: no file, nowhere to print.
  if (p.outputFormat() == QPrinter::PdfFormat && p.outputFileName().isEmpty()) return nullptr;
  // The printer is shared, so its orientation is remembered here for Close to put back.
  printerOrientation_ = p.pageLayout().orientation();
  p.setPageOrientation(orientation);
  p.setFullPage(fullPage);
  p.setDocName(title);
  open_ = true;
  onPrinter_ = true;
  return &p;
}

bool CSharedPrintDoc::Failed() const { return onPrinter_ && SharedPrinter().printerState() == QPrinter::Error; }

void CSharedPrintDoc::Abort() {
  if (onPrinter_ && SharedPrinter().printerState() == QPrinter::Active) SharedPrinter().abort();
}

void CSharedPrintDoc::Close(bool ok) {
  if (!open_) return;
  open_ = false;
  if (onPrinter_) {
    onPrinter_ = false;
    SharedPrinter().setPageOrientation(printerOrientation_);
    return;
  }
  // The writer goes first, so that the file is finished and closed before it is kept or removed.
  writer_.reset();
  if (ok)
    PdfJobs().last = path_;
  else
    QFile::remove(path_);
}

int PrintSharedPage(const QString& title, QPageLayout::Orientation orientation, bool fullPage,
                    const std::function<void(QPainter& painter, const QPagedPaintDevice& page)>& paint) {
  // Declared before the painter, so that on an early exit the painter is destroyed first and the
  // device it paints on afterwards.
  CSharedPrintDoc doc;
  QPagedPaintDevice* device = doc.Open(title, orientation, fullPage);
  bool ok = false;
  QPainter painter;
  if (device && painter.begin(device)) {
    paint(painter, *device);
    // Ending the painter finishes the job, so the printer's error state is read only after that.
    ok = painter.end() && !doc.Failed();
  }
  doc.Close(ok);
  return ok ? 0 : -1;
}

}  // namespace tavi
