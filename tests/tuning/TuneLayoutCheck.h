#pragma once
// Checks a computed layout of the tuning window: every shown control lies
// inside its parent and no two shown siblings overlap.
#include <string>
#include <vector>

#include "tuning/window/TuneCtrls.h"
#include "tuning/window/TuneLayout.h"

namespace tavi::tune {

inline bool ShownAtConstruction(const SCtrlDef& d, bool maker) {
  if (d.Name.startsWith("spdbtnCopyToClipboardBitmap") || d.Name.endsWith("GraphSeparatorCenter")) return maker;
  return !d.Hidden;
}

inline std::vector<std::string> LayoutFaults(const SLayoutOut& out, bool maker) {
  std::vector<std::string> faults;
  const auto& defs = TuneCtrlDefs();
  for (size_t i = 0; i < defs.size(); ++i) {
    const SCtrlDef& a = defs[i];
    if (!ShownAtConstruction(a, maker) || a.Parent.isEmpty()) continue;
    const QRect ra = out.Of(a.Name);
    const SCtrlDef* parent = FindTuneCtrl(a.Parent);
    const QRect rp = out.Of(a.Parent);
    if (ra.isEmpty()) faults.push_back(a.Name.toStdString() + " has no size");
    if (parent && (ra.left() < 0 || ra.top() < 0 || ra.right() > rp.width() - 1 || ra.bottom() > rp.height() - 1))
      faults.push_back(a.Name.toStdString() + " outside " + a.Parent.toStdString());
    for (size_t j = i + 1; j < defs.size(); ++j) {
      const SCtrlDef& b = defs[j];
      if (b.Parent != a.Parent || !ShownAtConstruction(b, maker)) continue;
      // The manual grid's separator shapes are lines drawn over the gauges' edges.
      if (a.Kind == CtrlKind::Shape || b.Kind == CtrlKind::Shape) continue;
      if (ra.intersects(out.Of(b.Name))) faults.push_back(a.Name.toStdString() + " overlaps " + b.Name.toStdString());
    }
  }
  return faults;
}

}  // namespace tavi::tune
