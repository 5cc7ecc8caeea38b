#pragma once
// The tuning window's pictures, drawn by the program: the image list of its
// chart tool buttons and the glyphs of its buttons.
#include <QIcon>
#include <QString>

#include <vector>

namespace tavi {

enum class ETuneImg {
  SaveCsv,
  Copy,
  ZoomInY,
  ZoomOutY,
  ZoomInX,
  ZoomOutX,
  OpenFile,
  SaveFile,
  Start,
  Stop,
  Fastest,
  Count
};

// The image list, one icon per ETuneImg in that order, drawn at size x size
// pixels.
std::vector<QIcon> MakeTuneImageList(int size);
// The picture of a button by its object name; -1: the button has none.
int TuneImageOf(const QString& button);

}  // namespace tavi
