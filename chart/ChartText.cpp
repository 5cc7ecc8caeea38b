/*
 * Blends one-line labels into an image from cached per-character coverage images. For returns the
 * font's cache, and Get fills it when a character is first met. Width and Draw both step by the
 * advance that Get stored, so a measured width matches the drawn one.
 */
#include "chart/ChartText.h"

#include <QFontMetrics>
#include <QPainter>

#include <map>
#include <memory>

namespace tavi {

namespace {
constexpr int kPad = 2;  // room for parts of a glyph outside its advance
}

CChartGlyphs& CChartGlyphs::For(const QFont& font) {
  // The map holds pointers, so a returned reference stays valid while other fonts are added.
  static std::map<QString, std::unique_ptr<CChartGlyphs>> caches;
  auto& slot = caches[font.key()];
  if (!slot) slot.reset(new CChartGlyphs(font));
  return *slot;
}

CChartGlyphs::CChartGlyphs(const QFont& font) : font_(font) {
  const QFontMetrics fm(font_);
  ascent_ = fm.ascent();
  height_ = fm.height();
}

// The reference points into the hash, where a later insert may move entries: use it before the
// next Get.
const CChartGlyphs::Glyph& CChartGlyphs::Get(QChar c) {
  auto it = glyphs_.find(c.unicode());
  if (it != glyphs_.end()) return *it;
  Glyph g;
  const QFontMetrics fm(font_);
  g.advance = fm.horizontalAdvance(c);
  g.coverage = QImage(g.advance + 2 * kPad, height_ + 2 * kPad, QImage::Format_Alpha8);
  g.coverage.fill(0);
  {
    QPainter p(&g.coverage);
    p.setFont(font_);
    p.setPen(Qt::black);
    p.drawText(QPoint(kPad, kPad + ascent_), QString(c));
  }
  return *glyphs_.insert(c.unicode(), std::move(g));
}

int CChartGlyphs::Width(const QString& text) {
  int w = 0;
  for (QChar c : text) w += Get(c).advance;
  return w;
}

void CChartGlyphs::Draw(QImage* image, int x, int top, const QString& text, QRgb colour, const QRect& clip) {
  const QRect area = clip & image->rect();
  const int cr = qRed(colour), cg = qGreen(colour), cb = qBlue(colour);
  for (QChar c : text) {
    const Glyph& g = Get(c);
    const int gx = x - kPad, gy = top - kPad;
    // A glyph wholly outside the area gives an empty rectangle and draws nothing, yet x still
    // advances.
    const QRect r = QRect(gx, gy, g.coverage.width(), g.coverage.height()) & area;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      const uchar* a = g.coverage.constScanLine(y - gy) + (r.left() - gx);
      QRgb* d = reinterpret_cast<QRgb*>(image->scanLine(y)) + r.left();
      for (int k = 0; k < r.width(); ++k) {
        const int alpha = a[k];
        if (alpha == 0) continue;
        const QRgb v = d[k];
        // Alpha 255 gives the text colour; 51 moves a channel from 200 a fifth of the way to 0, to
        // 160.
        d[k] = qRgb(qRed(v) + (cr - qRed(v)) * alpha / 255, qGreen(v) + (cg - qGreen(v)) * alpha / 255,
                    qBlue(v) + (cb - qBlue(v)) * alpha / 255);
      }
    }
    x += g.advance;
  }
}

}  // namespace tavi
