// The stage diagram's geometry with fixed text sizes: golden points for
// font sizes 8, 12 and 13, the size rules, and a drawing too small for
// its units.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include "press/prg/StgGeom.h"

namespace tavi {
namespace {

// Every character pt pixels wide (ASCII half), the height 4/3 of pt.
struct FixedMetrics final : IStgMetrics {
  int Width(const QString& s, int pt) const override {
    int w = 0;
    for (QChar ch : s) w += ch.unicode() < 0x80 || (ch.unicode() >= 0xFF61 && ch.unicode() <= 0xFF9F) ? pt / 2 : pt;
    return w;
  }
  int Height(const QString&, int pt) const override { return pt * 4 / 3; }
};

QString Dump(const SStgGeom& g) {
  QString out;
  QTextStream s(&out);
  s << "units " << g.E << ' ' << g.C << " sizes " << g.LblSize << ' ' << g.TitleSize << " pens " << g.OrgThick << ' '
    << g.HeadLen << ' ' << g.HalfShaft << ' ' << g.Barb << '\n';
  const auto pts = [&](const char* name, const QPoint* p, int n) {
    s << name;
    for (int i = 0; i < n; ++i) s << ' ' << p[i].x() << ',' << p[i].y();
    s << '\n';
  };
  pts("time", g.AxisT, 5);
  pts("pos", g.AxisP, 5);
  pts("org", g.Org, 2);
  for (int i = 1; i < kQntStg; ++i) {
    if (i == 6) continue;
    pts(qPrintable(QStringLiteral("shape%1").arg(i)), g.Shape[i], g.Count[i]);
  }
  pts("labels", g.Lbl, kQntStg);
  s << "judge " << g.Judge.left() << ',' << g.Judge.top() << ' ' << g.Judge.right() << ',' << g.Judge.bottom() << '\n';
  return out;
}

TEST(StgGeom, GoldenPoints) {
  for (int pt : {8, 12, 13}) {
    SCOPED_TRACE(pt);
    const QString got = Dump(CalcStgGeom(300, 220, pt, FixedMetrics()));
    const QString path = QStringLiteral(TAVI_PRG_GOLDEN "/geom_%1.txt").arg(pt);
    if (qEnvironmentVariableIsSet("TAVI_UPDATE_GOLDEN")) {
      QDir().mkpath(QStringLiteral(TAVI_PRG_GOLDEN));
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(got.toUtf8());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(got, QString::fromUtf8(f.readAll()));
  }
}

TEST(StgGeom, HandChecked) {
  // Font 8: labels 7 pt, titles 6 pt. "原点" is 14 wide, so X = 15, and
  // e = (300 - 14) / 18 = 15; "(停止)" is 9 high and "時間" 8 high, so
  // c = (220 - 9 - 8) / 14 = 14.
  const SStgGeom g = CalcStgGeom(300, 220, 8, FixedMetrics());
  EXPECT_EQ(g.E, 15);
  EXPECT_EQ(g.C, 14);
  EXPECT_EQ(g.AxisT[0], QPoint(15, 8));
  EXPECT_EQ(g.AxisP[1], QPoint(15, 219));
  // Approach tail (X + 1 + e, Ht + c + 1), tip e right and 7c down.
  EXPECT_EQ(g.Shape[1][0], QPoint(31, 23));
  EXPECT_EQ(g.Shape[1][4], QPoint(46, 121));
  // The return ends on the origin level; the wait arrow runs to W - 9.
  EXPECT_EQ(g.Shape[7][0].y(), 23);
  EXPECT_EQ(g.Shape[7][4], QPoint(291, 23));
  EXPECT_EQ(g.Org[0], QPoint(16, 22));
  EXPECT_EQ(g.Org[1].x(), g.Shape[7][0].x() - 1);
  // Label 0 sits left of the position axis at x 0: "Prg", then "原点" below.
  EXPECT_EQ(g.Lbl[0].x(), 0);
}

TEST(StgGeom, SizeRules) {
  struct Case {
    int pt, lbl, title, thick, head, shaft, barb;
  };
  const Case cases[] = {
      {13, 12, 11, 4, 8, 3, 6}, {12, 11, 10, 2, 6, 2, 3}, {7, 6, 5, 2, 6, 2, 3}, {6, 5, 6, 2, 6, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pt);
    const SStgGeom g = CalcStgGeom(300, 220, c.pt, FixedMetrics());
    EXPECT_EQ(g.LblSize, c.lbl);
    EXPECT_EQ(g.TitleSize, c.title);
    EXPECT_EQ(g.OrgThick, c.thick);
    EXPECT_EQ(g.HeadLen, c.head);
    EXPECT_EQ(g.HalfShaft, c.shaft);
    EXPECT_EQ(g.Barb, c.barb);
  }
}

TEST(StgGeom, TooSmallStillComputes) {
  // Units of 0 or less would divide by zero: they become 1, and a shape
  // without length is left out.
  for (QSize s : {QSize(1, 1), QSize(0, 0), QSize(20, 300)}) {
    SCOPED_TRACE(s.width());
    const SStgGeom g = CalcStgGeom(s.width(), s.height(), 9, FixedMetrics());
    EXPECT_EQ(g.E, 1);
    EXPECT_GE(g.C, 1);
    EXPECT_EQ(g.Count[1], 8);
  }
  // Font 9: "原点" 16 wide, X 17, e 1: the wait arrow starts at x 32, which
  // is W - 9 for a width of 41.
  const SStgGeom g = CalcStgGeom(41, 100, 9, FixedMetrics());
  EXPECT_EQ(g.E, 1);
  EXPECT_EQ(g.Count[7], 0);
  EXPECT_EQ(g.Count[5], 8);
}

}  // namespace
}  // namespace tavi
