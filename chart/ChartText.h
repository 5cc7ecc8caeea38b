#pragma once
// Axis labels drawn fast: each character of a font is drawn once into a
// small coverage image and then blended into the chart image wherever it
// is needed, so that the dozens of labels of every redraw cost no text
// shaping. Meant for labels (digits, signs, separators, units); texts that
// need shaping across characters go through QPainter.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>

namespace tavi {

class CChartGlyphs {
 public:
  // The cache of a font (one per font, kept for the program's life).
  static CChartGlyphs& For(const QFont& font);

  // Width of a one-line text, the sum of its characters' advances.
  int Width(const QString& text);
  int Height() const { return height_; }
  // Draws text with its top-left corner at (x, top) into an RGB32 image,
  // inside clip.
  void Draw(QImage* image, int x, int top, const QString& text, QRgb colour, const QRect& clip);

 private:
  explicit CChartGlyphs(const QFont& font);
  struct Glyph {
    QImage coverage;  // Alpha8, the character at (kPad, kPad + ascent)
    int advance = 0;
  };
  const Glyph& Get(QChar c);

  QFont font_;
  int ascent_ = 0, height_ = 0;
  QHash<char16_t, Glyph> glyphs_;
};

}  // namespace tavi
