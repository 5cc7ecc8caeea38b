#pragma once
// The colours of the second family's screen and load dialog: each motion's
// own (outward, return) behind its group box and its rows of the transfer
// history, the history's title row, and each quantity's own (acceleration,
// speed, deceleration) in the frames of its fields and in its title of the
// history.
#include <QColor>
#include <QString>

#include "position/qv/QvRules.h"

namespace tavi {

inline QColor QvSideColour(int side) { return side == 1 ? QColor(0xEC, 0xFA, 0xCA) : QColor(0xEF, 0xFB, 0xFF); }

inline QColor QvTitleRowColour() { return QColor(0xB8, 0xC8, 0xD8); }

// Acceleration green, speed blue, deceleration orange (tags 1 to 3).
inline QColor QvQuantityColour(int tag) {
  switch (tag) {
    case kQvTagAcc: return QColor(0x13, 0xC5, 0x15);
    case kQvTagVel: return QColor(0x00, 0x00, 0xFF);
    default: return QColor(0xF9, 0x9A, 0x27);
  }
}

// The style of a side's group box: its colour behind it.
inline QString QvSideBoxStyle(int side) {
  return QStringLiteral("QGroupBox{background:%1}").arg(QvSideColour(side).name());
}

}  // namespace tavi
