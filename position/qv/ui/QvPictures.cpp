/*
 * Draws the actuator and places the three field groups over it, both from the same design
 * positions and the same stretch factor. Scale() derives that factor from the size hints of the
 * shown fields, and the panel's size hint, the group positions and the painting all use it.
 * Whatever alters the picture, the shown fields or the font therefore has to announce a new size
 * hint and lay the groups out again.
 */
#include "position/qv/ui/QvPictures.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/MsgText.h"
#include "position/ui/PntWidgets.h"

namespace tavi {

namespace {

constexpr int kDesignWidth = 474;  // the width the field places are given in
// Must hold all that paintEvent draws below PictureTop(): the body ends at 26 + 18 = 44, the
// arrows run at 54 and the larger head reaches 4 further, to 58.
constexpr int kPictureHeight = 60;
constexpr int kGap = 8;            // least room between two fields

const QColor kBody(0xD4, 0xD8, 0xDC), kMotor(0x80, 0x86, 0x8C), kMover(0x4F, 0x7C, 0xC0), kOutline(0x40, 0x40, 0x40),
    kWork(0xC0, 0x90, 0x50), kPushArrow(0xC0, 0x20, 0x20);

// Meant for horizontal lines: the head is built from the x direction alone. It is filled with the
// painter's current brush, so callers set pen and brush first.
void Arrow(QPainter& p, QPointF from, QPointF to, double head) {
  p.drawLine(from, to);
  const double dir = to.x() >= from.x() ? 1.0 : -1.0;
  const QPointF tip[] = {to, {to.x() - dir * head, to.y() - head / 2}, {to.x() - dir * head, to.y() + head / 2}};
  p.drawPolygon(tip, 3);
}

}  // namespace

QIcon QvLedIcon(bool on) { return LampIcon(on ? QColor(0, 190, 0) : QColor(150, 150, 150)); }

CQvPositionPanel::CQvPositionPanel(QWidget* parent) : QWidget(parent) {
  for (QWidget*& g : group_) g = new QWidget(this);
}

// To be called once per field, since a group can take only one layout. The caption and note
// pointers may be null; an empty note hands back a null label.
void CQvPositionPanel::SetField(int f, const QString& caption, QLineEdit* edit, const QString& note,
                                QLabel** captionLabel, QLabel** noteLabel) {
  QWidget* g = group_[f];
  auto* v = new QVBoxLayout(g);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(1);
  auto* c = new QLabel(caption, g);
  c->setAlignment(Qt::AlignHCenter);
  v->addWidget(c);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  edit->setParent(g);
  row->addWidget(edit);
  row->addWidget(new QLabel(MsgText(539), g));
  v->addLayout(row);
  QLabel* n = nullptr;
  if (!note.isEmpty()) {
    n = new QLabel(note, g);
    n->setAlignment(Qt::AlignHCenter);
    v->addWidget(n);
  }
  if (captionLabel) *captionLabel = c;
  if (noteLabel) *noteLabel = n;
  updateGeometry();
  Relayout();
}

void CQvPositionPanel::SetFieldVisible(int f, bool on) {
  if (shown_[f] == on) return;
  shown_[f] = on;
  group_[f]->setVisible(on);
  updateGeometry();
  Relayout();
  update();
}

void CQvPositionPanel::SetPicture(const SQvPicture& p) {
  pic_ = p;
  updateGeometry();
  Relayout();
  update();
}

int CQvPositionPanel::DesignX(int f) const {
  return f == kQvPosBackward ? pic_.BackwardX : f == kQvPosForward ? pic_.ForwardX : pic_.PushX;
}

// The smallest stretch, never below 1, at which each shown field fits inside the panel with 2
// pixels to spare and neighbours keep kGap between them. A field 120 wide at design x 40 needs (60
// + 2) / 40 = 1.55, which makes the panel 735 wide; two such fields 100 apart need (120 + 8) / 100
// = 1.28.
double CQvPositionPanel::Scale() const {
  double s = 1.0;
  for (int i = 0; i < 3; ++i) {
    if (!shown_[i]) continue;
    const double wi = group_[i]->sizeHint().width();
    const int xi = DesignX(i);
    s = std::max({s, (wi / 2 + 2) / std::max(1, xi), (wi / 2 + 2) / std::max(1, kDesignWidth - xi)});
    for (int j = i + 1; j < 3; ++j) {
      if (!shown_[j]) continue;
      const int dx = std::abs(DesignX(j) - xi);
      // Two fields at the same place cannot be parted by stretching, and the division below would
      // fail.
      if (dx == 0) continue;
      s = std::max(s, ((wi + group_[j]->sizeHint().width()) / 2.0 + kGap) / dx);
    }
  }
  return s;
}

// Hidden groups count too, so showing or hiding a field does not move the picture up or down.
int CQvPositionPanel::PictureTop() const {
  int h = 0;
  for (QWidget* g : group_) h = std::max(h, g->sizeHint().height());
  return h + 6;
}

QSize CQvPositionPanel::sizeHint() const {
  return {int(std::ceil(kDesignWidth * Scale())), PictureTop() + kPictureHeight};
}

int CQvPositionPanel::FieldCentre(int f) const { return group_[f]->geometry().center().x(); }

void CQvPositionPanel::Relayout() {
  const double s = Scale();
  // Centred in the panel when the group box gives it more room.
  const int left = std::max(0, (width() - int(std::ceil(kDesignWidth * s))) / 2);
  for (int f = 0; f < 3; ++f) {
    const QSize h = group_[f]->sizeHint();
    // The scaled design position is the group's centre, hence half the width is taken off. The
    // group gets exactly its size hint, the size Scale() reckoned with.
    group_[f]->setGeometry(left + int(std::lround(DesignX(f) * s)) - h.width() / 2, 0, h.width(), h.height());
  }
}

void CQvPositionPanel::resizeEvent(QResizeEvent* ev) {
  QWidget::resizeEvent(ev);
  Relayout();
}

void CQvPositionPanel::changeEvent(QEvent* ev) {
  QWidget::changeEvent(ev);
  // Another font changes the groups' size hints and with them the scale.
  if (ev->type() == QEvent::FontChange) {
    updateGeometry();
    Relayout();
  }
}

void CQvPositionPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = Scale();
  const double w = kDesignWidth * s;
  const double left = std::max(0.0, (width() - w) / 2);
  const double top = PictureTop();
  auto X = [&](int designX) { return left + designX * s; };
  const double bx = X(pic_.BackwardX), fx = X(pic_.ForwardX), px = X(pic_.PushX);
  // The sign that mirrors the drawing: with the forward end left of the backward end it is -1, and
  // the motor moves to the right.
  const double dir = fx >= bx ? 1.0 : -1.0;  // from the backward end toward the forward end
  const bool homeLeft = dir > 0;
  const double bodyTop = top + 26, bodyH = 18;

  // Where each shown field sets the actuator: a dotted line down to it.
  p.setPen(QPen(kOutline, 1, Qt::DotLine));
  // Taken from the groups' real geometry, not from X(), so that the lines meet the fields despite
  // the rounding in Relayout.
  for (int f = 0; f < 3; ++f)
    if (shown_[f]) p.drawLine(QPointF(group_[f]->geometry().center().x(), group_[f]->geometry().bottom() + 2),
                              QPointF(group_[f]->geometry().center().x(), bodyTop - 2));

  // The motor on the home side.
  const double motorW = 30;
  const QRectF motor(homeLeft ? left + 4 : left + w - 4 - motorW, bodyTop - 4, motorW, bodyH + 8);
  p.setPen(QPen(kOutline, 1));
  p.setBrush(kMotor);
  p.drawRect(motor);
  const double moverW = 14 * s + 16;
  if (pic_.Rod) {
    // The cylinder from the motor up to the retracted rod end, the rod out
    // to the backward end and, dashed, on to the forward end.
    const double bodyEnd = bx - dir * (moverW / 2 + 10);
    // The corners are picked by side and normalized, because a mirrored drawing swaps left and
    // right and a rectangle of negative width must not reach the painter.
    const QRectF body = QRectF(QPointF(homeLeft ? motor.right() : bodyEnd, bodyTop),
                               QPointF(homeLeft ? bodyEnd : motor.left(), bodyTop + bodyH))
                            .normalized();
    p.setBrush(kBody);
    p.drawRect(body);
    const double rodY = bodyTop + bodyH / 2 - 3;
    p.setBrush(kMover);
    p.drawRect(QRectF(QPointF(bodyEnd, rodY), QPointF(bx, rodY + 6)).normalized());
    p.drawRect(QRectF(bx - moverW / 2, bodyTop - 2, moverW, bodyH + 4));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOutline, 1, Qt::DashLine));
    p.drawRect(QRectF(QPointF(bx, rodY), QPointF(fx, rodY + 6)).normalized());
    p.drawRect(QRectF(fx - moverW / 2, bodyTop - 2, moverW, bodyH + 4));
  } else {
    // The slider's body along the stroke and its table at the backward end
    // and, dashed, at the forward end.
    const QRectF body(homeLeft ? motor.right() : left + 4, bodyTop, w - 8 - motorW, bodyH);
    p.setBrush(kBody);
    p.drawRect(body);
    p.setBrush(kMover);
    p.drawRect(QRectF(bx - moverW / 2, bodyTop - 10, moverW, 10));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOutline, 1, Qt::DashLine));
    p.drawRect(QRectF(fx - moverW / 2, bodyTop - 10, moverW, 10));
  }

  const double arrowY = bodyTop + bodyH + 10;
  p.setPen(QPen(kOutline, 1.5));
  p.setBrush(kOutline);
  if (pic_.Variant == 0) {
    // Positions: the move between the two ends, both ways.
    Arrow(p, {(bx + fx) / 2, arrowY}, {fx, arrowY}, 7);
    Arrow(p, {(bx + fx) / 2, arrowY}, {bx, arrowY}, 7);
    return;
  }
  // A push: from its start toward the end it pushes at, against the work.
  const double end = pic_.Variant == 1 ? fx : bx;
  const double pushDir = end >= px ? 1.0 : -1.0;
  p.setPen(QPen(kPushArrow, 2));
  p.setBrush(kPushArrow);
  Arrow(p, {px, arrowY}, {end, arrowY}, 8);
  // The work stands just beyond the table or rod end as drawn at the pushed end, half a mover
  // width from its centre, on the side the push is heading for.
  const QRectF work(pushDir > 0 ? end + moverW / 2 : end - moverW / 2 - 10, bodyTop - 14, 10, bodyH + 14);
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QBrush(kWork, Qt::BDiagPattern));
  p.drawRect(work);
}

}  // namespace tavi

#include "moc_QvPictures.cpp"
