#pragma once
// The small pictures of the manual tuning page: a degree gauge (a bar that
// fills from its minimum to its value), a direction arrow (left or right,
// in one of the states of the direction display) and an interlock lamp.
// Their states are set by the manual tuning page.
#include <QColor>
#include <QWidget>

namespace tavi {

class TTuneIndicator : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Gauge, ArrowLeft, ArrowRight, Led };
  TTuneIndicator(Kind kind, QWidget* parent);

  Kind IndicatorKind() const { return kind_; }
  // Gauge: range and value.
  void SetRange(int minValue, int maxValue);
  void SetValue(int value);
  int Minimum() const { return min_; }
  int Maximum() const { return max_; }
  int Value() const { return value_; }
  // Arrow and lamp: 0 off, 1 on, 2 on with stripes (an arrow of a
  // direction that is allowed but not advised), 3 the "no arrow" mark.
  void SetState(int state);
  int State() const { return state_; }
  // Gauge: the filled part's and the rest's colours. Arrow and lamp: the
  // picture's colour (fore; back unused).
  void SetColors(const QColor& fore, const QColor& back);
  QColor Fore() const { return fore_; }
  QColor Back() const { return back_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind kind_;
  int min_ = 0, max_ = 100, value_ = 0, state_ = 0;
  QColor fore_{0, 0, 160}, back_;  // back_ invalid: the palette's base
};

}  // namespace tavi
