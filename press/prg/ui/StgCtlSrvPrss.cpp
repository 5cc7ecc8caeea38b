/*
 * Paints the nine-stage diagram of a press cycle from a geometry worked out once, when the widget
 * is made, and a colour kept for each stage. The Draw methods filter the index, then store the
 * colour through SetColour, which asks for a repaint when the colour is new; paintEvent reads both
 * and does the drawing. The owner must have its final size and font before the widget is
 * constructed, as neither is measured again.
 */
#include "press/prg/ui/StgCtlSrvPrss.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

namespace tavi {

const QColor CStgCtlSrvPrss::kRed(255, 0, 0);
const QColor CStgCtlSrvPrss::kSilver(192, 192, 192);

namespace {

// QFont gives -1 points for a font set in pixels; QFontInfo then tells the size really used.
int FontPt(const QFont& f) { return f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize(); }

QFont Sized(QFont f, int pt) {
  f.setPointSize(std::max(pt, 1));
  return f;
}

class CQtStgMetrics final : public IStgMetrics {
 public:
  explicit CQtStgMetrics(const QFont& base) : base_(base) {}
  int Width(const QString& text, int pt) const override { return QFontMetrics(Sized(base_, pt)).horizontalAdvance(text); }
  int Height(const QString&, int pt) const override { return QFontMetrics(Sized(base_, pt)).height(); }

 private:
  QFont base_;
};

}  // namespace

CStgCtlSrvPrss::CStgCtlSrvPrss(QWidget* owner) : QWidget(owner) {
  setFont(owner->font());
  const QRect r = owner->contentsRect();
  setGeometry(8, 8, std::max(r.width() - 16, 1), std::max(r.height() - 16, 1));
  geom_ = CalcStgGeom(width(), height(), FontPt(font()), CQtStgMetrics(font()));
  for (QColor& c : colour_) c = Qt::black;
  // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
  // rectangle first or old pixels would stay.
  setAttribute(Qt::WA_OpaquePaintEvent);
  show();
}

QFont CStgCtlSrvPrss::SizedFont(int pt) const { return Sized(font(), pt); }

QColor CStgCtlSrvPrss::Colour(int index) const { return index >= 0 && index < kQntStg ? colour_[index] : QColor(); }

QColor CStgCtlSrvPrss::JudgeFill(const QColor& colour) {
  return colour.rgb() == kRed.rgb() ? QColor(255, 208, 208) : QColor(255, 239, 108);
}

void CStgCtlSrvPrss::SetColour(int index, const QColor& colour) {
  if (colour_[index] == colour) return;
  colour_[index] = colour;
  update();
}

void CStgCtlSrvPrss::DrawLbl(int index, const QColor& colour) {
  if (index >= 0 && index < kQntStg) SetColour(index, colour);
}

void CStgCtlSrvPrss::DrawShape(int index, const QColor& colour) {
  // Index 0 has a line and index 6 a box instead of a polygon, so they go through DrawLineOrg and
  // DrawJudge.
  if (index >= 1 && index < kQntStg && index != 6) SetColour(index, colour);
}

void CStgCtlSrvPrss::DrawJudge(const QColor& colour) { SetColour(6, colour); }
void CStgCtlSrvPrss::DrawLineOrg(const QColor& colour) { SetColour(0, colour); }

void CStgCtlSrvPrss::paintEvent(QPaintEvent*) {
  const SStgGeom& g = geom_;
  QPainter p(this);
  p.fillRect(rect(), parentWidget() ? parentWidget()->palette().color(QPalette::Window) : palette().color(QPalette::Window));
  const QFont lblFont = SizedFont(g.LblSize), titleFont = SizedFont(g.TitleSize);
  const QFontMetrics lm(lblFont), tm(titleFont);
  const auto text = [&](QPoint at, const QString& s, const QFont& f) {
    p.setFont(f);
    p.drawText(QRect(at, QSize(QFontMetrics(f).horizontalAdvance(s) + 2, QFontMetrics(f).height())),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
  };

  // The judgement box first: the shapes drawn later lie over it.
  const QColor judge = colour_[6];
  p.setPen(JudgeFill(judge));
  p.setBrush(JudgeFill(judge));
  p.drawRect(g.Judge.adjusted(0, 0, -1, -1));
  p.setPen(judge);
  text(g.Lbl[6], StgLblText(6), lblFont);

  for (int i = 0; i < kQntStg; ++i) {
    if (i == 6) continue;
    p.setPen(colour_[i]);
    text(g.Lbl[i], StgLblText(i), lblFont);
    if (i == 0) text(g.Lbl[0] + QPoint(0, lm.height()), StgOrgText(), lblFont);
  }
  p.setPen(Qt::black);
  text({g.AxisT[2].x() - tm.horizontalAdvance(StgTimeText()), 0}, StgTimeText(), titleFont);
  text({g.AxisP[3].x() - tm.horizontalAdvance(StgPosText()), g.AxisP[2].y() - tm.height()}, StgPosText(), titleFont);

  p.setBrush(Qt::NoBrush);
  p.drawPolyline(g.AxisT, 5);
  p.drawPolyline(g.AxisP, 5);

  p.setPen(QPen(colour_[0], 1, Qt::DashLine));
  // The thickness comes from stacking one-pixel dashed lines: an OrgThick of 2 draws them at y and
  // y + 1.
  for (int i = 0; i < g.OrgThick; ++i) p.drawLine(g.Org[0] + QPoint(0, i), g.Org[1] + QPoint(0, i));

  // The order is the stacking order: where polygons meet, the later one covers the earlier, so 4
  // lies over 8. Entries with no points are skipped.
  for (int i : {1, 2, 3, 8, 4, 5, 7}) {
    if (!g.Count[i]) continue;
    p.setPen(QPen(colour_[i], 1));
    p.setBrush(colour_[i]);
    p.drawPolygon(g.Shape[i], g.Count[i]);
  }
}

}  // namespace tavi
