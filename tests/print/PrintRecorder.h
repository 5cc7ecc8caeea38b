/*
 * Plays both the printer and its canvas, turning drawing calls into strings that tests can match.
 * Canvas() returns the same object, so document steps and drawing land in one list, ops, in call
 * order. Setters log nothing themselves: the pen width shows up in later line entries, and a brush
 * other than white puts later text into coloured as well. Two flags let a test make the start of a
 * document or of a further page fail.
 */
#pragma once
// A paged device that records what the engine draws: "W" is 10 x 20
// pixels, 254 dpi (10 pixels a millimetre), the page size is chosen.
#include <QRegularExpression>
#include <QStringList>

#include "print/PrintCanvas.h"

namespace tavi {

class CRecorder final : public IPrintDevice, public IPrintCanvas {
 public:
  explicit CRecorder(QSize page = QSize(2100, 2970)) : page_(page) {}

  int DpiX() const override { return 254; }
  int DpiY() const override { return 254; }
  QSize PageSize() const override { return page_; }
  int Orientation() const override { return orientation_; }
  void SetOrientation(int o) override { orientation_ = o; }
  bool BeginDoc(const QString& title) override {
    // A refused start is neither logged nor counted, and the printing state stays as it was.
    if (failBegin) return false;
    ops << QStringLiteral("begin ") + title;
    printing_ = true;
    ++pages;
    return true;
  }
  bool NewPage() override {
    ops << QStringLiteral("page");
    ++pages;
    // Unlike a refused BeginDoc, a failed page has already been logged and counted here.
    return !failNewPage;
  }
  bool EndDoc() override {
    ops << QStringLiteral("end");
    printing_ = false;
    return true;
  }
  void Abort() override {
    ops << QStringLiteral("abort");
    printing_ = false;
  }
  bool IsPrinting() const override { return printing_; }
  IPrintCanvas& Canvas() override { return *this; }

  void SetFont(const QFont& f) override { font_ = f; }
  QFont Font() const override { return font_; }
  void SetBold(bool on) override { font_.setBold(on); }
  QSize ExtentW() const override { return QSize(10, 20); }
  void TextOut(int x, int y, const QString& text) override {
    ops << QStringLiteral("text %1 %2 %3").arg(x).arg(y).arg(text);
    if (brush_ != QColor(Qt::white)) coloured << QStringLiteral("%1 %2").arg(brush_.name(), text);
  }
  void SetPenWidth(int w) override { pen_ = w; }
  void Line(int x1, int y1, int x2, int y2) override {
    ops << QStringLiteral("line %1 %2 %3 %4 pen %5").arg(x1).arg(y1).arg(x2).arg(y2).arg(pen_);
  }
  void Frame(int l, int t, int r, int b) override {
    Line(l, t, r, t);
    Line(r, t, r, b);
    Line(r, b, l, b);
    Line(l, b, l, t);
  }
  QColor BrushColor() const override { return brush_; }
  void SetBrushColor(const QColor& c) override { brush_ = c; }

  // The recorded operations that start with prefix.
  QStringList Ops(const QString& prefix) const { return ops.filter(QRegularExpression(u'^' + prefix)); }

  // Ops() searches this with its prefix as an unescaped regular expression, so special characters
  // in a prefix act as a pattern.
  QStringList ops;
  QStringList coloured;  // "#rrggbb text" of every text drawn on a colour
  int pages = 0;
  bool failBegin = false;
  bool failNewPage = false;

 private:
  QSize page_;
  QFont font_;
  QColor brush_ = Qt::white;
  int orientation_ = 0;
  int pen_ = 1;
  bool printing_ = false;
};

}  // namespace tavi
