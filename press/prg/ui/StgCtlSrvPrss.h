#pragma once
// The stage diagram of a press cycle on a panel: the drawing of StgGeom in
// nine colours, one per stage index (label and shape; index 0 also the
// origin line, index 6 the judgement box). Users colour single stages to
// show the stage being edited or run, and those switched off. Painted
// whole on every paint event; the geometry is fixed at construction.
#include <QColor>
#include <QWidget>

#include "press/prg/StgGeom.h"

namespace tavi {

class CStgCtlSrvPrss : public QWidget {
 public:
  // A child of owner, 8 pixels inside its client area, with owner's font.
  explicit CStgCtlSrvPrss(QWidget* owner);

  // Other indexes are ignored; DrawLbl of 6 is DrawJudge.
  void DrawLbl(int index, const QColor& colour);
  void DrawShape(int index, const QColor& colour);
  void DrawJudge(const QColor& colour);
  void DrawLineOrg(const QColor& colour);

  QColor Colour(int index) const;
  const SStgGeom& Geom() const { return geom_; }
  // The judgement box's fill for a label colour.
  static QColor JudgeFill(const QColor& colour);

  static const QColor kRed, kSilver;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetColour(int index, const QColor& colour);
  QFont SizedFont(int pt) const;

  SStgGeom geom_;
  QColor colour_[kQntStg];
};

}  // namespace tavi
