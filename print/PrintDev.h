#pragma once
// The devices a print job goes to: the program's one printer (its choice of
// printer and setup last until the program ends) and a PDF file (A4 at 600
// dpi without margins, for tests and for the job hook below), both drawn
// through a QPainter. Also the print font: the table layout needs a
// monospaced font in which a half-width character fills one cell.
#include <QFont>
#include <QPainter>
#include <QString>

#include <memory>

#include "common/SharedPrinter.h"
#include "print/PrintCanvas.h"

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace tavi {

// The font the print tables are laid out in: the Japanese monospaced font
// at 10 points.
QFont DefaultPrintFont();
// A font family that names the system's Japanese Gothic print font becomes
// the monospaced font installed here; any other family stays.
QString MapPrintFontFamily(const QString& family);

// A canvas and paged device over a QPainter; subclasses give the device.
class CPainterDevice : public IPrintDevice, public IPrintCanvas {
 public:
  CPainterDevice();
  ~CPainterDevice() override;

  // IPrintDevice
  int DpiX() const override;
  int DpiY() const override;
  QSize PageSize() const override;
  bool BeginDoc(const QString& title) override;
  bool NewPage() override;
  bool EndDoc() override;
  void Abort() override;
  bool IsPrinting() const override { return painter_.isActive(); }
  IPrintCanvas& Canvas() override { return *this; }

  // IPrintCanvas
  void SetFont(const QFont& font) override;
  QFont Font() const override { return font_; }
  void SetBold(bool on) override;
  QSize ExtentW() const override;
  void TextOut(int x, int y, const QString& text) override;
  void SetPenWidth(int width) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Frame(int left, int top, int right, int bottom) override;
  QColor BrushColor() const override { return brush_; }
  void SetBrushColor(const QColor& colour) override { brush_ = colour; }
  QPainter* Painter() override { return painter_.isActive() ? &painter_ : nullptr; }

 protected:
  // The device of the next document, set up and ready to begin; null when
  // there is none.
  virtual QPagedPaintDevice* OpenTarget(const QString& title) = 0;
  // The device the measures are taken on before a document begins.
  virtual QPagedPaintDevice* MeasureTarget() const = 0;
  // After the document ended (ok: it was printed) or was dropped.
  virtual void CloseTarget(bool ok, bool aborted) {}
  // Before the painter of a dropped document ends.
  virtual void AbortTarget() {}
  virtual bool TargetFailed() const { return false; }

 private:
  // The font's measures on the device in use, taken once per font.
  void Remeasure();

  QPainter painter_;
  QPagedPaintDevice* target_ = nullptr;
  QFont font_;
  QColor brush_ = Qt::white;
  int penWidth_ = 1;
  int painterPen_ = -1;  // the pen width the painter holds
  QSize extentW_;
  int ascent_ = 0;
};

// A PDF file of A4 pages at 600 dpi without margins.
class CPdfDevice : public CPainterDevice {
 public:
  explicit CPdfDevice(const QString& path);
  ~CPdfDevice() override;
  int Orientation() const override { return orientation_; }
  void SetOrientation(int orientation) override;
  const QString& Path() const { return path_; }

 protected:
  QPagedPaintDevice* OpenTarget(const QString& title) override;
  QPagedPaintDevice* MeasureTarget() const override;
  void CloseTarget(bool ok, bool aborted) override;

 private:
  QString path_;
  int orientation_ = 0;
  std::unique_ptr<QPdfWriter> measure_;
  std::unique_ptr<QPdfWriter> writer_;
};

// The shared printer (common/SharedPrinter.h): under its PDF prefix every
// document goes to a numbered PDF file of its own, in the printer's
// orientation.
class CPrinterDevice : public CPainterDevice {
 public:
  CPrinterDevice();
  ~CPrinterDevice() override;
  QSize PageSize() const override;
  int Orientation() const override;
  void SetOrientation(int orientation) override;

  // The PDF prefix of the shared printer (SetSharedPdfPrefix).
  static void SetPdfPrefix(const QString& prefix);
  static QString PdfPrefix();
  // The file of the last document sent under the hook.
  static QString LastPdf();

 protected:
  QPagedPaintDevice* OpenTarget(const QString& title) override;
  QPagedPaintDevice* MeasureTarget() const override;
  void CloseTarget(bool ok, bool aborted) override;
  void AbortTarget() override;
  bool TargetFailed() const override;

 private:
  std::unique_ptr<QPdfWriter> measure_;
  CSharedPrintDoc doc_;
};

}  // namespace tavi
