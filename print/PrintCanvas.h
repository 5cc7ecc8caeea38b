#pragma once
// What the table printer draws on: a canvas (texts that are never clipped,
// lines with a pen width, the brush colour behind texts, the measure of
// "W") and the paged device of one job (resolution, printable page size,
// orientation, document and pages). The printer and the PDF writer give a
// QPainter behind both; tests give a recorder.
#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class QPainter;

namespace tavi {

class IPrintCanvas {
 public:
  virtual ~IPrintCanvas() = default;
  virtual void SetFont(const QFont& font) = 0;
  virtual QFont Font() const = 0;
  // Bold or plain in the font in force.
  virtual void SetBold(bool on) = 0;
  // Width and height of the text "W" in the font in force, in device
  // pixels. Valid before the document begins.
  virtual QSize ExtentW() const = 0;
  // The text with its top-left corner at (x, y), never clipped; its
  // background takes the brush colour.
  virtual void TextOut(int x, int y, const QString& text) = 0;
  virtual void SetPenWidth(int width) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  // The outline of the rectangle (left, top) - (right, bottom): the lines
  // left/top to right/top, right/bottom, left/bottom and back.
  virtual void Frame(int left, int top, int right, int bottom) = 0;
  virtual QColor BrushColor() const = 0;
  virtual void SetBrushColor(const QColor& colour) = 0;
  // The painter of the open document, for pictures drawn into a page (a
  // chart); null where there is none.
  virtual QPainter* Painter() { return nullptr; }
};

class IPrintDevice {
 public:
  virtual ~IPrintDevice() = default;
  // Resolution in pixels per inch.
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;
  // The printable area of a page in device pixels.
  virtual QSize PageSize() const = 0;
  // 0 portrait, 1 landscape.
  virtual int Orientation() const = 0;
  virtual void SetOrientation(int orientation) = 0;
  // Begins a document under the job title; false when it cannot begin.
  virtual bool BeginDoc(const QString& title) = 0;
  // False when the device failed.
  virtual bool NewPage() = 0;
  // Ends the document; false when the job failed.
  virtual bool EndDoc() = 0;
  // Drops the open document (nothing is printed or kept).
  virtual void Abort() = 0;
  virtual bool IsPrinting() const = 0;
  // Measures from construction, draws between BeginDoc and EndDoc.
  virtual IPrintCanvas& Canvas() = 0;
};

}  // namespace tavi
