#pragma once
// The pictures of the simple two-end screen: the actuator with its three
// position fields placed over the ends they set, and the lamp of the
// manual-operation buttons.
#include <QWidget>

#include "position/qv/QvRules.h"

class QIcon;
class QLabel;
class QLineEdit;

namespace tavi {

// The lamp of a manual-operation button: lit when the axis can be moved
// from the screen, dark otherwise.
QIcon QvLedIcon(bool on);

// The actuator picture (rod or slider, the push variants, mirrored when
// the home side is on the right) with the backward-end, forward-end and
// push-start fields centred over their places. The places are those of
// the picture's design width, stretched where the fields in the window's
// font would overlap.
class CQvPositionPanel : public QWidget {
  Q_OBJECT

 public:
  explicit CQvPositionPanel(QWidget* parent);

  // Field f (kQvPosBackward, kQvPosForward, kQvPosPush): its caption, its
  // edit (which the panel takes as a child) and a note under it (empty:
  // none). Returns the caption and note labels.
  void SetField(int f, const QString& caption, QLineEdit* edit, const QString& note, QLabel** captionLabel,
                QLabel** noteLabel);
  // Shows or hides a field with its caption, unit and note.
  void SetFieldVisible(int f, bool on);
  void SetPicture(const SQvPicture& p);
  const SQvPicture& Picture() const { return pic_; }
  // The centre of field f in the panel (tests).
  int FieldCentre(int f) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* ev) override;
  void resizeEvent(QResizeEvent* ev) override;
  void changeEvent(QEvent* ev) override;

 private:
  double Scale() const;
  int DesignX(int f) const;
  int PictureTop() const;
  void Relayout();

  SQvPicture pic_;
  QWidget* group_[3] = {};
  bool shown_[3] = {true, true, true};
};

}  // namespace tavi
