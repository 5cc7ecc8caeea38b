#include "press/prg/StgGeom.h"

#include <cmath>
#include <cstdlib>

#include "common/MsgText.h"

namespace tavi {

QString StgLblText(int index) {
  static const int kMsg[kQntStg] = {1495, 1496, 1497, 1498, 1499, 1500, 1501, 1502, 1503};
  return index >= 0 && index < kQntStg ? MsgText(kMsg[index]) : QString();
}
QString StgOrgText() { return MsgText(1494); }
QString StgTimeText() { return MsgText(1490); }
QString StgPosText() { return MsgText(1491); }

namespace {

int R(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A thick arrow from tail t to tip p (8 points); false when it has no length.
bool CalcArrow(const SStgGeom& g, QPoint t, QPoint p, QPoint* out) {
  const double dx = p.x() - t.x(), dy = p.y() - t.y();
  const double l = std::sqrt(dx * dx + dy * dy);
  if (l <= 0) return false;
  const double h = g.HeadLen, s = g.HalfShaft, b = g.Barb;
  const QPoint base(p.x() - R(h * dx / l), p.y() - R(h * dy / l));
  const int u = R(s * dy / l), w = R(s * dx / l), ub = R(b * dy / l), wb = R(b * dx / l);
  out[0] = t;
  out[1] = {t.x() + u, t.y() - w};
  out[2] = {base.x() + u, base.y() - w};
  out[3] = {out[2].x() + ub, out[2].y() - wb};
  out[4] = p;
  out[6] = {base.x() - u, base.y() + w};
  out[5] = {out[6].x() - ub, out[6].y() + wb};
  out[7] = {t.x() - u, t.y() + w};
  return true;
}

// The press band from the explore tip q to the stop tail s, cut square at
// the stop arrow's shaft; false when the two ends share a height.
bool CalcShapePrss(const SStgGeom& g, QPoint q, QPoint s, const QPoint* stop, bool stopOk, QPoint* out) {
  const int dx = s.x() - q.x(), dy = s.y() - q.y();
  const double l = std::sqrt(double(dx) * dx + double(dy) * dy);
  if (dy == 0 || l <= 0 || !stopOk) return false;
  const double t = g.HalfShaft;
  out[0] = q;
  out[1] = {q.x() + R(t * dy / l), q.y() - R(t * dx / l)};
  out[5] = {q.x() - R(t * dy / l), q.y() + R(t * dx / l)};
  const int y2 = stop[1].y(), y4 = stop[7].y();
  out[2] = {out[1].x() + dx * (y2 - out[1].y()) / dy, y2};
  out[4] = {out[5].x() + dx * (y4 - out[5].y()) / dy, y4};
  out[3] = {out[2].x(), out[4].y()};
  return true;
}

}  // namespace

SStgGeom CalcStgGeom(int w, int h, int fontPt, const IStgMetrics& m) {
  SStgGeom g;
  g.W = w;
  g.H = h;
  const bool big = fontPt > 12;
  g.OrgThick = big ? 4 : 2;
  g.HeadLen = big ? 8 : 6;
  g.HalfShaft = big ? 3 : 2;
  g.Barb = big ? 6 : 3;
  g.LblSize = fontPt - 1;
  g.TitleSize = fontPt >= 7 ? fontPt - 2 : 6;
  const int ls = g.LblSize, ts = g.TitleSize;
  const QString org = StgOrgText();
  // A drawing too small for the units still draws: each unit is at least 1.
  g.E = std::max(1, (w - m.Width(org, ls)) / 18);
  g.C = std::max(1, (h - m.Height(StgLblText(8), ls) - m.Height(StgTimeText(), ts)) / 14);
  const int e = g.E, c = g.C;

  const int x = m.Width(org, ls) + 1, ht = m.Height(StgTimeText(), ts);
  const QPoint t[5] = {{x, ht}, {w - 1, ht}, {w - 5, ht - 2}, {w - 5, ht + 2}, {w - 1, ht}};
  const QPoint p[5] = {{x, ht}, {x, h - 1}, {x + 2, h - 5}, {x - 2, h - 5}, {x, h - 1}};
  std::copy(t, t + 5, g.AxisT);
  std::copy(p, p + 5, g.AxisP);

  const int y0 = ht + c + g.OrgThick / 2;
  const QPoint aT(x + 1 + e, y0), aP = aT + QPoint(e, 7 * c);
  const QPoint eT = aP, eP = eT + QPoint(3 * e, 2 * c);
  const QPoint sT = eP + QPoint(2 * e, 3 * c), sP = sT + QPoint(4 * e, 0);
  const QPoint dT = sP, dP = dT + QPoint(2 * e, -4 * c);
  const QPoint rT = dP, rP = rT + QPoint(e, -8 * c);
  const QPoint wT = rP, wP(w - 9, wT.y());
  const auto arrow = [&](int idx, QPoint a, QPoint b) { g.Count[idx] = CalcArrow(g, a, b, g.Shape[idx]) ? 8 : 0; };
  arrow(1, aT, aP);
  arrow(2, eT, eP);
  arrow(8, sT, sP);
  g.Count[3] = CalcShapePrss(g, eP, sT, g.Shape[8], g.Count[8] != 0, g.Shape[3]) ? 6 : 0;
  arrow(4, dT, dP);
  arrow(5, rT, rP);
  arrow(7, wT, wP);
  g.Org[0] = {x + 1, ht + c};
  g.Org[1] = {wT.x() - 1, ht + c};

  // Label places; every shape's points exist (a left-out shape keeps its
  // zero points, so its label still has a place).
  const QPoint* A = g.Shape[1];
  const QPoint* X = g.Shape[2];
  const QPoint* B = g.Shape[3];
  const QPoint* D = g.Shape[4];
  const QPoint* Rt = g.Shape[5];
  const QPoint* Wt = g.Shape[7];
  const QPoint* S = g.Shape[8];
  const int hw = m.Height(QStringLiteral("W"), ls), tsh = g.HalfShaft;
  const QString judge = StgLblText(6);
  g.Lbl[0] = {g.AxisP[3].x() - m.Width(org, ls) + 1, std::abs(ht + c - hw)};
  g.Lbl[1] = {A[1].x() + e / 2, aT.y() + 3};
  g.Lbl[2] = {(X[1].x() + X[2].x()) / 2, (X[1].y() + X[2].y()) / 2 - hw};
  g.Lbl[3] = {sT.x() - m.Width(StgLblText(3), ls) - e - 2 * tsh, (D[6].y() + D[7].y()) / 2};
  g.Lbl[4] = {(D[6].x() + D[7].x()) / 2 + 1, (D[6].y() + D[7].y()) / 2};
  g.Lbl[5] = {(Rt[1].x() + Rt[2].x()) / 2 - m.Width(StgLblText(5), ls) - tsh, (rT.y() + rP.y()) / 2 - hw / 2};
  g.Lbl[6] = {B[4].x() + (sP.x() - B[4].x() - m.Width(judge, ls)) / 2, S[3].y() - m.Height(judge, ls)};
  g.Lbl[7] = {Wt[7].x() + 4, Wt[5].y() + 3};
  g.Lbl[8] = {B[4].x() + (sP.x() - B[4].x() - m.Width(StgLblText(8), ls)) / 2, S[5].y() + 3};
  // The box of a GDI rectangle leaves out its right and bottom edges.
  g.Judge = QRect(QPoint(B[4].x(), g.Lbl[6].y() - 1), QPoint(sP.x(), S[5].y()));
  return g;
}

}  // namespace tavi
