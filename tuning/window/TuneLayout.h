#pragma once
// Layout of the off-board tuning window, computed from measured text sizes
// so that one window serves every caption language and font size: the
// rectangles of the strips, the six pages and their controls (by the names
// of TuneCtrls.h, in their parent's coordinates) and the client size. The
// window only applies them and is then fixed in size.
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <map>

namespace tavi::tune {

struct SLayoutIn {
  int W = 0;   // width of "W" in the window's font
  int H = 0;   // height of "W"
  int E = 0;   // height of an edit in the window's font
  int codeLang = 0;      // caption language (0 Japanese)
  bool makerMode = false;  // maker service features on
  int lenTypeName = 0;   // longest actuator type name the library reports
  int digitDecPos = 2;   // position decimals of the axis
  // The client width the window may take: the strips, the groups that
  // follow the window's width and the charts in them take it (0: as wide
  // as the widest page).
  int roomWidth = 0;
  std::function<int(const QString&)> textWidth;  // width of a text in the window's font
  // What a value panel takes beside its text: its frame on both sides and
  // a little air, so that no digit touches the frame.
  int panelPad = 0;
};

struct SLayoutOut {
  std::map<QString, QRect> rect;  // every control, in its parent's coordinates
  QSize client;                   // the window's client size
  QRect Of(const QString& name) const {
    const auto it = rect.find(name);
    return it == rect.end() ? QRect() : it->second;
  }
};

SLayoutOut LayoutTuningForm(const SLayoutIn& in);

// Format lengths of the window's field formats (GetMaxLenFrmt of entry i).
int TuneFrmtLen(int i);

// Page-4 gap: 4 with the Japanese captions, 2 with any other language.
inline int GapPage4(int codeLang) { return codeLang == 0 ? 4 : 2; }

}  // namespace tavi::tune
