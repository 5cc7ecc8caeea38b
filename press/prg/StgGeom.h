#pragma once
// The fixed drawing of a press cycle's stages, computed once from the
// drawing's size and its font: a time axis along the top, a position axis
// pointing down, thick arrows for the stages (approach, explore, the press
// band into the stop, depress, return, wait), a dashed origin line, a
// judgement box, and where each stage's label goes. No widgets: the text
// sizes come through IStgMetrics.
#include <QPoint>
#include <QRect>
#include <QString>

namespace tavi {

// Stage indexes: 0 program origin, 1 approach, 2 explore, 3 press,
// 4 depress, 5 return, 6 judgement, 7 wait, 8 stop.
constexpr int kQntStg = 9;

// Text sizes at a font size (points).
class IStgMetrics {
 public:
  virtual ~IStgMetrics() = default;
  virtual int Width(const QString& text, int pt) const = 0;
  virtual int Height(const QString& text, int pt) const = 0;
};

// The texts of the drawing.
QString StgLblText(int index);  // "Prg" for 0 ("原点" goes below it)
QString StgOrgText();           // "原点"
QString StgTimeText();          // "時間"
QString StgPosText();           // "位置"

struct SStgGeom {
  int W = 0, H = 0;  // the drawing's size
  int TitleSize = 0, LblSize = 0;
  int E = 1, C = 1;  // horizontal and vertical units, at least 1
  int OrgThick = 0, HeadLen = 0, HalfShaft = 0, Barb = 0;
  QPoint AxisT[5], AxisP[5];
  QPoint Org[2];  // origin line start and end
  // Shapes by stage index (none for 0 and 6); Count 0 marks a shape that
  // is left out because it has no length.
  QPoint Shape[kQntStg][8];
  int Count[kQntStg] = {};
  QPoint Lbl[kQntStg];  // top left of each label
  QRect Judge;          // the judgement box, right and bottom inclusive
};

// w, h: the drawing's size; fontPt: the owner's font size.
SStgGeom CalcStgGeom(int w, int h, int fontPt, const IStgMetrics& m);

}  // namespace tavi
