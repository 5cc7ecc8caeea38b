// The stage diagram drawn offscreen: a fresh one in black, the judgement
// box's two fills, single stages lit, and golden pictures.
#include <gtest/gtest.h>

#include <QFrame>

#include "press/prg/ui/StgCtlSrvPrss.h"
#include "tests/pressprg/PrgTestUtil.h"

namespace tavi {
namespace {

using test::CountColour;

struct Panel {
  explicit Panel(int pt = 9) {
    owner.resize(320, 240);
    owner.setFont(QFont(QStringLiteral("Noto Sans CJK JP"), pt));
    QPalette pal = owner.palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    owner.setPalette(pal);
    stg = new CStgCtlSrvPrss(&owner);
  }
  QImage Image() { return stg->grab().toImage(); }
  QFrame owner;
  CStgCtlSrvPrss* stg;
};

// Pixels with a colour of their own (not a grey of the black drawing on
// the panel's colour) outside an area.
int Coloured(const QImage& image, const QRect& besides) {
  const QImage im = image.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < im.height(); ++y) {
    for (int x = 0; x < im.width(); ++x) {
      if (besides.contains(x, y)) continue;
      const QRgb c = im.pixel(x, y);
      n += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
    }
  }
  return n;
}

TEST(StgCtl, FreshDiagramIsBlack) {
  Panel p;
  EXPECT_EQ(p.stg->geometry(), QRect(8, 8, 304, 224));
  const QImage im = p.Image();
  const QRect box = p.stg->Geom().Judge;
  // Only the judgement box has a colour; everything else is black on grey.
  EXPECT_EQ(Coloured(im, box), 0);
  EXPECT_GT(CountColour(im, qRgb(255, 239, 108)), box.width() * box.height() / 2);
  EXPECT_GT(CountColour(im, qRgb(0, 0, 0)), 500);
  for (int i = 0; i < kQntStg; ++i) EXPECT_EQ(p.stg->Colour(i), QColor(Qt::black)) << i;
}

TEST(StgCtl, JudgementBoxColours) {
  struct Case {
    QColor colour;
    QRgb fill;
  };
  const Case cases[] = {
      {CStgCtlSrvPrss::kRed, qRgb(255, 208, 208)},
      {CStgCtlSrvPrss::kSilver, qRgb(255, 239, 108)},
      {QColor(0, 0, 255), qRgb(255, 239, 108)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour.name().toStdString());
    Panel p;
    p.stg->DrawLbl(6, c.colour);  // passed on to the box
    const QImage im = p.Image();
    EXPECT_GT(CountColour(im, c.fill), 100);
    EXPECT_EQ(CountColour(im, c.fill == qRgb(255, 208, 208) ? qRgb(255, 239, 108) : qRgb(255, 208, 208)), 0);
  }
}

TEST(StgCtl, IndexesOutOfRangeDrawNothing) {
  Panel p;
  for (int i : {0, 6, 9, -1}) p.stg->DrawShape(i, CStgCtlSrvPrss::kRed);
  p.stg->DrawLbl(9, CStgCtlSrvPrss::kRed);
  EXPECT_EQ(CountColour(p.Image(), qRgb(255, 0, 0)), 0);
  p.stg->DrawShape(3, CStgCtlSrvPrss::kRed);
  EXPECT_GT(CountColour(p.Image(), qRgb(255, 0, 0)), 100);
}

TEST(StgCtl, GoldenPictures) {
  struct Case {
    const char* name;
    int pt;
    std::function<void(CStgCtlSrvPrss&)> draw;
  };
  const Case cases[] = {
      {"stg_fresh_9", 9, [](CStgCtlSrvPrss&) {}},
      {"stg_press_lit_13", 13,
       [](CStgCtlSrvPrss& s) {
         for (int i : {3, 8}) s.DrawLbl(i, CStgCtlSrvPrss::kRed), s.DrawShape(i, CStgCtlSrvPrss::kRed);
         s.DrawLbl(5, CStgCtlSrvPrss::kSilver);
         s.DrawShape(5, CStgCtlSrvPrss::kSilver);
       }},
      {"stg_judge_8", 8, [](CStgCtlSrvPrss& s) { s.DrawJudge(CStgCtlSrvPrss::kRed); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel p(c.pt);
    c.draw(*p.stg);
    test::ExpectGoldenImage(p.Image(), QStringLiteral(TAVI_PRG_GOLDEN), QString::fromLatin1(c.name));
  }
}

}  // namespace
}  // namespace tavi
