#pragma once
// The program's one printer: the printer chosen and set up in the printer
// dialog stays chosen until the program ends. Every print goes to it (the
// table prints of print/ and the chart prints), one document at a time
// through CSharedPrintDoc.
//
// With TAVI_PRINT_PDF=<prefix> in the environment every document goes to a
// PDF file of its own instead: the prefix followed by 001.pdf, 002.pdf ...
// (A4 in the document's orientation, 600 dpi), whose pages keep a border of
// kSharedPdfMarginMm unprinted as a printer's paper does.
#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace tavi {

QPrinter& SharedPrinter();

// The prefix of the numbered PDF files in force: the one set here, else
// TAVI_PRINT_PDF of the environment; empty: documents go to the printer.
// Setting a prefix (or the environment naming another) numbers from 001.
void SetSharedPdfPrefix(const QString& prefix);
QString SharedPdfPrefix();
// The file of the last document that went to a PDF file.
QString LastSharedPdf();

constexpr int kSharedPdfMarginMm = 5;

// A PDF writer of A4 pages at 600 dpi whose painter starts marginMm inside
// the paper's corner; an empty path writes to a buffer that is thrown away
// (for measuring).
std::unique_ptr<QPdfWriter> NewPdfWriter(const QString& path, QPageLayout::Orientation orientation,
                                         int marginMm = 0);

// One document on the program's one printer, or its numbered PDF file.
class CSharedPrintDoc {
 public:
  CSharedPrintDoc();
  ~CSharedPrintDoc();  // drops a document still open
  CSharedPrintDoc(const CSharedPrintDoc&) = delete;
  CSharedPrintDoc& operator=(const CSharedPrintDoc&) = delete;

  // The device of a new document in the given orientation (the printer's
  // own orientation comes back when the document closes); fullPage: the
  // painter's origin is the paper's corner, else the printable area's.
  // Null when there is nowhere to print: no printer installed and none
  // chosen (the caller tells the user).
  QPagedPaintDevice* Open(const QString& title, QPageLayout::Orientation orientation, bool fullPage);
  // The printer reports an error.
  bool Failed() const;
  // Before the painter of a dropped document ends: the printer's job is
  // aborted.
  void Abort();
  // After the painter ended: ok keeps the document (a PDF file becomes
  // LastSharedPdf), else its file is removed.
  void Close(bool ok);
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
  bool onPrinter_ = false;
  QPageLayout::Orientation printerOrientation_ = QPageLayout::Portrait;
  std::unique_ptr<QPdfWriter> writer_;
  QString path_;
};

// A document of one page drawn by paint (the painter's origin as Open
// says): 0, or -1 when there is nowhere to print or the printer failed.
int PrintSharedPage(const QString& title, QPageLayout::Orientation orientation, bool fullPage,
                    const std::function<void(QPainter& painter, const QPagedPaintDevice& page)>& paint);

}  // namespace tavi
