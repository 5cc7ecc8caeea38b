/*
 * Draws small icons as vector shapes and decides which icon belongs to which button.
 * MakeTuneImageList paints the icons on a common 16 x 16 grid scaled to the requested size, in the
 * order of ETuneImg, so an enum value is also the index into the returned list. TuneImageOf turns
 * a button's object name into that index through a fixed name table. A caller builds the list
 * once, looks up the index by name and must test for -1 before it uses it on the list.
 */
#include "tuning/window/ui/TuneGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <utility>

namespace tavi {

namespace {

const QColor kInk(0x30, 0x30, 0x30), kPaper(0xFF, 0xFF, 0xF4), kBlue(0x20, 0x50, 0xB0), kFolder(0xE0, 0xB0, 0x40),
    kGo(0x20, 0x90, 0x30), kHalt(0xC0, 0x20, 0x20);

// A double arrow along one axis, its heads outwards (zoom in) or inwards.
void DoubleArrow(QPainter& p, bool vertical, bool outwards) {
  // The shape is described for the vertical case. For the horizontal one the painter is moved and
  // turned so that a point (x, y) lands on (16 - y, x): the shaft from (8, 2) to (8, 14) then runs
  // from (14, 8) to (2, 8). Save and restore keep that turn from reaching later drawing.
  p.save();
  if (!vertical) {
    p.translate(16, 0);
    p.rotate(90);
  }
  p.setPen(QPen(kBlue, 1.6));
  p.drawLine(QPointF(8, 2), QPointF(8, 14));
  p.setBrush(kBlue);
  // A head points to the side on which its tip lies from its base. Outwards the upper head has its
  // tip at 1 and its base at 5, so it points up; inwards the tip is at 6 and the base at 2, so it
  // points down to the middle.
  const double tip1 = outwards ? 1 : 6, base1 = outwards ? 5 : 2;
  const double tip2 = outwards ? 15 : 10, base2 = outwards ? 11 : 14;
  p.drawPolygon(QPolygonF({QPointF(8, tip1), QPointF(4.5, base1), QPointF(11.5, base1)}));
  p.drawPolygon(QPolygonF({QPointF(8, tip2), QPointF(4.5, base2), QPointF(11.5, base2)}));
  p.restore();
}

void Sheet(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(r);
  // Text lines start 3 below the top edge and stop 1 short of the bottom. A sheet from 1.5 to 11.5
  // gets lines at 4.5, 7 and 9.5.
  for (double y = r.top() + 3; y < r.bottom() - 1; y += 2.5) p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void Disk(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(kBlue);
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  p.setBrush(kPaper);
  p.drawRect(QRectF(4.5, 2.5, 7, 4.5));
  p.setBrush(QColor(0xC0, 0xC0, 0xC0));
  p.drawRect(QRectF(5, 9.5, 6, 4));
}

void Draw(QPainter& p, ETuneImg img) {
  switch (img) {
    case ETuneImg::SaveCsv:
      Disk(p);
      break;
    case ETuneImg::Copy:
      Sheet(p, QRectF(2.5, 1.5, 8, 10));
      // Drawn second, this sheet covers the lower right part of the first one.
      Sheet(p, QRectF(5.5, 4.5, 8, 10));
      break;
    case ETuneImg::ZoomInY: DoubleArrow(p, true, true); break;
    case ETuneImg::ZoomOutY: DoubleArrow(p, true, false); break;
    case ETuneImg::ZoomInX: DoubleArrow(p, false, true); break;
    case ETuneImg::ZoomOutX: DoubleArrow(p, false, false); break;
    case ETuneImg::OpenFile: {
      p.setPen(QPen(kInk, 1));
      p.setBrush(kFolder.darker(115));
      p.drawRect(QRectF(1.5, 4.5, 12, 9));
      p.drawRect(QRectF(1.5, 3, 5, 1.5));
      p.setBrush(kFolder);
      p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
      break;
    }
    case ETuneImg::SaveFile: Disk(p); break;
    case ETuneImg::Start:
      p.setPen(Qt::NoPen);
      p.setBrush(kGo);
      p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
      break;
    case ETuneImg::Stop:
      p.setPen(Qt::NoPen);
      p.setBrush(kHalt);
      p.drawRect(QRectF(3, 3, 10, 10));
      break;
    case ETuneImg::Fastest:
      p.setPen(Qt::NoPen);
      p.setBrush(kGo);
      p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(8, 8), QPointF(1, 13)}));
      p.drawPolygon(QPolygonF({QPointF(8, 3), QPointF(15, 8), QPointF(8, 13)}));
      break;
    case ETuneImg::Count: break;
  }
}

// Names must match the object names exactly, case included. The rows with "Horizontal" in the name
// carry the vertical arrow, because those buttons zoom the vertical axis.
constexpr std::pair<const char*, ETuneImg> kButtonImg[] = {
    {"spdbtnSaveCsvBitmapMovResultSysIdentify", ETuneImg::SaveCsv},
    {"spdbtnSaveCsvBitmapTestRunResult", ETuneImg::SaveCsv},
    {"spdbtnCopyToClipboardBitmapMovResultSysIdentify", ETuneImg::Copy},
    {"spdbtnCopyToClipboardBitmapTestRunResult", ETuneImg::Copy},
    {"spdbtnMassTransportResultRunGraphHorizontalExtension", ETuneImg::ZoomInY},
    {"spdbtnMassTransportResultRunGraphHorizontalReduction", ETuneImg::ZoomOutY},
    {"spdbtnMassTransportResultRunGraphVerticalExtension", ETuneImg::ZoomInX},
    {"spdbtnMassTransportResultRunGraphVerticalReduction", ETuneImg::ZoomOutX},
    {"spdbtnZoomInLeftAxisTestRunResult", ETuneImg::ZoomInY},
    {"spdbtnZoomOutLeftAxisTestRunResult", ETuneImg::ZoomOutY},
    {"spdbtnZoomInBottomAxisTestRunResult", ETuneImg::ZoomInX},
    {"spdbtnZoomOutBottomAxisTestRunResult", ETuneImg::ZoomOutX},
    {"spdbtnOpenBsmks", ETuneImg::OpenFile},
    {"spdbtnSaveBsmks", ETuneImg::SaveFile},
    {"spdbtnOpenFileDatRcrdAdjsted", ETuneImg::OpenFile},
    {"bitbtnSetPtnRunFastestSysIdentify", ETuneImg::Fastest},
    {"bitbtnMassTransportStartSystemIdentification", ETuneImg::Start},
    {"bitbtnMassTransportStopSystemIdentification", ETuneImg::Stop},
    {"bitbtnTestRunStartTestRun", ETuneImg::Start},
    {"bitbtnTestRunStopTestRun", ETuneImg::Stop},
    {"bitbtnSaveDataSave", ETuneImg::SaveFile},
    {"bitbtnSaveDataOverWrt", ETuneImg::SaveFile},
};

}  // namespace

std::vector<QIcon> MakeTuneImageList(int size) {
  std::vector<QIcon> list;
  for (int i = 0; i < int(ETuneImg::Count); ++i) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // With size 24 the factor is 1.5, so grid point 8 falls on pixel 12.
    p.scale(size / 16.0, size / 16.0);  // drawn on a 16 x 16 grid
    Draw(p, ETuneImg(i));
    // Painting has to be finished before the pixmap is copied into an icon.
    p.end();
    list.emplace_back(pm);
  }
  return list;
}

// A leading "tlbtn" (5 characters) is exchanged for "spdbtn" before the search, so
// tlbtnZoomInLeftAxisTestRunResult finds the row of spdbtnZoomInLeftAxisTestRunResult and gives
// ZoomInY, index 2. Other names are searched as they are.
int TuneImageOf(const QString& button) {
  // A hidden tool button shows what its speed button shows.
  const QString n = button.startsWith(u"tlbtn") ? QStringLiteral("spdbtn") + button.mid(5) : button;
  for (const auto& [name, img] : kButtonImg)
    if (n == QLatin1String(name)) return int(img);
  return -1;
}

}  // namespace tavi
