/*
 * Builds and paints the plain widgets the monitor windows are made of: coloured value panels,
 * read-only grids and tool-button pictures. A logical cell colour is turned into a QColor in one
 * place, and both the panels and the grid delegate go through it, so a lime or red cell looks the
 * same in either. A grid is created empty of decoration and leaves the look of its cells to the
 * delegate, which reads the text and the out-of-range mark from the model at each paint. No state
 * is kept here between calls.
 */
#include "monitor/ui/MonitWidgets.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <qdrawutil.h>

#include "common/MsgText.h"

namespace tavi {

QColor CellBgColor(CellBg bg, const QPalette& pal) {
  switch (bg) {
    case CellBg::Yellow: return QColor(0xFF, 0xFF, 0x00);
    case CellBg::Red: return QColor(0xFF, 0x00, 0x00);
    case CellBg::Aqua: return QColor(0x00, 0xFF, 0xFF);
    case CellBg::Lime: return QColor(0x00, 0xFF, 0x00);
    // The button face follows the palette passed in, while the other backgrounds are fixed colours
    // whatever the desktop theme.
    case CellBg::Face: return pal.color(QPalette::Button);
    default: return QColor(Qt::white);
  }
}

QColor CellFgColor(CellFg fg) {
  switch (fg) {
    case CellFg::White: return QColor(Qt::white);
    case CellFg::Red: return QColor(0xFF, 0x00, 0x00);
    case CellFg::Grey: return QColor(0x80, 0x80, 0x80);
    default: return QColor(Qt::black);
  }
}

QLabel* NewValuePanel(QWidget* parent, const char* name, Qt::Alignment align) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setAutoFillBackground(true);
  l->setAlignment(align);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Meant to be called again and again with mostly unchanged values: text and palette are set only
// when they differ, which spares needless repaints.
void ShowCell(QLabel* panel, const QString& text, CellBg bg, CellFg fg) {
  if (panel->text() != text) panel->setText(text);
  QPalette pal = panel->palette();
  // The face colour is taken from the parent, so the panel blends with the surface it lies on;
  // without a parent its own palette serves.
  const QColor b = CellBgColor(bg, panel->parentWidget() ? panel->parentWidget()->palette() : pal);
  const QColor f = CellFgColor(fg);
  if (pal.color(QPalette::Window) == b && pal.color(QPalette::WindowText) == f) return;
  pal.setColor(QPalette::Window, b);
  pal.setColor(QPalette::WindowText, f);
  panel->setPalette(pal);
}

// Draws the whole cell itself without calling the base class, so no selection or focus look
// appears. The tests run in order: a fixed cell stays in the button face even if its text or mark
// would colour it.
void CMonitGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  const bool fixed = index.row() < fixedRows_ || index.column() < fixedCols_;
  const QString text = index.data().toString();
  QColor bg = option.palette.color(QPalette::Base);
  if (fixed)
    bg = option.palette.color(QPalette::Button);
  else if (kind_ == Kind::Port && text == MsgText(228))
    bg = CellBgColor(CellBg::Lime, option.palette);
  else if (kind_ == Kind::Data && index.data(kRoleRed).toBool())
    bg = CellBgColor(CellBg::Red, option.palette);
  p->fillRect(r, bg);
  // Drawn after the fill, which would otherwise cover the raised edge.
  if (fixed) qDrawShadePanel(p, r, option.palette, false, 1);

  int align = Qt::AlignVCenter;
  // The row test comes first, so a corner cell that is in both a fixed row and a fixed column is
  // centred like a heading.
  if (index.row() < fixedRows_)
    align |= Qt::AlignHCenter;
  else if (index.column() < fixedCols_)
    align |= Qt::AlignLeft;
  else
    align |= kind_ == Kind::Port ? Qt::AlignHCenter : Qt::AlignRight;
  const int inset = kind_ == Kind::Port ? 2 : 4;
  const QRect tr = kind_ == Kind::Port ? r.adjusted(inset, inset, -inset, -inset) : r.adjusted(inset, 0, -inset, 0);
  p->setPen(option.palette.color(QPalette::Text));
  p->setFont(option.font);
  QString shown = text;
  // A bare line feed is enough for drawText to break the line, so the carriage return is dropped
  // from the drawn copy; the model keeps its text.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  p->drawText(tr, align, shown);
}

// The view does not take ownership of the delegate, so the caller must keep it alive as long as
// the grid, for instance through its QObject parent.
QTableWidget* NewMonitGrid(QWidget* parent, const char* name, int rows, int cols, CMonitGridDelegate* delegate) {
  auto* g = new QTableWidget(rows, cols, parent);
  g->setObjectName(QString::fromLatin1(name));
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::NoSelection);
  g->setFocusPolicy(Qt::NoFocus);
  g->setItemDelegate(delegate);
  g->setWordWrap(false);
  return g;
}

QSize GridExtent(const QTableWidget* grid) {
  int w = 0, h = 0;
  for (int c = 0; c < grid->columnCount(); ++c) w += grid->columnWidth(c);
  for (int r = 0; r < grid->rowCount(); ++r) h += grid->rowHeight(r);
  // The frame lies on both sides: columns of 50, 50 and 60 with a frame of 1 give a width of 162.
  const int frame = 2 * grid->frameWidth();
  return QSize(w + frame, h + frame);
}

QIcon MonitIcon(const QString& glyph, const QColor& colour) {
  QPixmap pm(22, 22);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colour);
  p.setPen(colour.darker(160));
  // The half-pixel offset puts the one-pixel outline on whole pixels, so it stays sharp under
  // antialiasing.
  p.drawRect(QRectF(2.5, 2.5, 17, 17));
  QFont f = p.font();
  // Glyph texts of three or more characters get the smaller font to fit the tile.
  f.setPixelSize(glyph.size() > 2 ? 8 : 11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, glyph);
  return QIcon(pm);
}

}  // namespace tavi
