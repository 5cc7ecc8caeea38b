/*
 * Runs a window that samples the currents of several axes, draws them as curves and lists them
 * with their sum and the highest sum. The form owns the chart and the model: the model keeps the
 * values and feeds the chart, while the form moves changed texts to the screen in ShowChanged.
 * Start begins a chain of one-shot ticks of Timer1 that lasts until Stop is pressed or the model's
 * Tick returns false. Timer2 runs all the while and serves the chart when no sampling is under
 * way. The chart must exist before the model, and the model before the controls, since each is
 * built on the one before.
 */
#include "monitor/ui/MonitDatGwForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/Layout.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "common/WidgetFit.h"
#include "chart/CustomChart.h"
#include "platform/Clock.h"

namespace tavi {

// A QPointer turns null by itself when the window is deleted.
QPointer<TMonitDatGwForm> MonitDatGwForm;

namespace {

constexpr int kGwMsgCaption = 1550;  // "ｹﾞｰﾄｳｪｲﾃﾞｰﾀﾓﾆﾀ"
constexpr int kMsgGroup = 1223;      // "駆動源消費電流値"
constexpr int kMsgAllCheck = 1605;   // "全ﾁｪｯｸ"
constexpr int kMsgAllUncheck = 1606; // "全解除"
constexpr int kMsgSum = 1552;        // "全軸合計[A]"
constexpr int kMsgMax = 1553;        // "合計最大[A]"
constexpr int kMsgClear = 957;       // "ｸﾘｱ"
constexpr int kMsgClearSync = 1607;  // "ﾓﾆﾀ開始時[合計最大]ｸﾘｱ有"
constexpr int kGwMsgAxisNo = 342;    // "軸No."
constexpr int kMsgCurrent = 1551;    // "電流値[A]"
constexpr int kMsgCurve = 1608;      // "波形表示"

// The heading row plus one row per axis, so axis n is in row n + 1.
constexpr int kRows = kGwAxes + 1;

}  // namespace

// The table of the axes: a fixed heading row and column, the currents, and
// a check box per axis drawn in the cell. Only the check-box column reacts
// to the mouse.
class CGwGrid : public QWidget {
 public:
  // The grid keeps only a reference and reads the model while painting, so a change in the model
  // shows after update() and not before.
  CGwGrid(QWidget* parent, CGwMonit& model) : QWidget(parent), model_(model) {}

  // Gets the axis counted from 0; may be empty.
  std::function<void(int axis)> onToggle;
  // Starting sizes; LayOut replaces them with sizes taken from the font.
  int colW[3] = {40, 80, 60};
  int rowH = 20;
  QString heads[3];

  // One pixel lies between cells for the grid line. With the starting sizes column 2 begins at 1 +
  // 41 + 81 = 123 and row 3 at 1 + 3 * 21 = 64. Painting and mouse clicks both use this, so they
  // agree on where a cell is.
  QRect Cell(int col, int row) const {
    int x = 1;
    for (int c = 0; c < col; ++c) x += colW[c] + 1;
    return QRect(x, 1 + row * (rowH + 1), colW[col], rowH);
  }
  // Cells, the lines between them and 5 px to spare: the starting widths give 180 + 2 + 5 = 187.
  QSize Extent() const { return QSize(colW[0] + colW[1] + colW[2] + 2 * 1 + 5, kRows * rowH + kGwAxes * 1 + 5); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The cells leave one pixel free around them, and this fill shows through there as the grid
    // lines.
    p.fillRect(rect(), palette().color(QPalette::Mid));
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < 3; ++col) DrawCell(p, col, row);
  }

  void mousePressEvent(QMouseEvent* e) override {
    const QPoint pt = e->position().toPoint();
    // Starts at 1 so that the heading does not react. The whole cell counts, not just the box
    // drawn in it.
    for (int row = 1; row < kRows; ++row)
      if (Cell(2, row).contains(pt)) {
        if (onToggle) onToggle(row - 1);
        return;
      }
  }

 private:
  // Draws one cell as heading, check box or text. The axis is -1 in the heading row, so fixed has
  // to be tested before the model is asked about it.
  void DrawCell(QPainter& p, int col, int row) {
    const QRect r = Cell(col, row);
    const bool fixed = row == 0 || col == 0;
    const int axis = row - 1;
    const bool live = !fixed && model_.Selectable(axis);
    QColor back = fixed ? palette().color(QPalette::Button) : live ? palette().color(QPalette::Base)
                                                                   : palette().color(QPalette::Window);
    p.fillRect(r, back);
    if (fixed) {
      p.setPen(palette().color(QPalette::Light));
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
    }
    if (row > 0 && col == 2) {
      QStyleOptionButton box;
      // The box keeps a quarter of the cell free on each side and stays square: a cell of 60 x 20
      // gives min(30, 10) = 10 px.
      const int dx = r.width() / 4, dy = r.height() / 4;
      const int side = std::min(r.width() - 2 * dx, r.height() - 2 * dy);
      box.rect = QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
      box.state = live ? QStyle::State_Enabled : QStyle::State_None;
      // An axis that cannot be selected is drawn unchecked and disabled, even if the model has it
      // marked as shown.
      box.state |= live && model_.Shown(axis) ? QStyle::State_On : QStyle::State_Off;
      style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
      return;
    }
    QString text;
    if (row == 0) text = heads[col];
    else if (col == 0) text = QString::asprintf("%02d", axis);
    else text = model_.CellText(axis);
    // The text for a missing value is centred like a heading; numbers stand at the right so that
    // their digits line up.
    const bool centred = fixed || text == GwNoValueText();
    p.setPen(palette().color(QPalette::Text));
    p.drawText(r.adjusted(2, 2, -2, -2), Qt::TextSingleLine | Qt::AlignVCenter | (centred ? Qt::AlignHCenter : Qt::AlignRight),
               text);
  }

  CGwMonit& model_;
};

// The owner lends only its font and may be null. BuildControls must run before SetParentCtrl,
// which needs pnlChart, and LayOut after it, as it measures the finished controls.
TMonitDatGwForm::TMonitDatGwForm(QWidget* owner, SGwMonitEnv env) : QWidget(nullptr) {
  setObjectName(QStringLiteral("MonitDatGwForm"));
  if (owner) setFont(owner->font());
  setWindowTitle(MsgText(kGwMsgCaption));
  chart_ = std::make_unique<CCustomChart>(this, kGwSeries);
  model_ = std::make_unique<CGwMonit>(*chart_, std::move(env));
  BuildControls();
  chart_->SetChartFont(font());
  chart_->SetParentCtrl(pnlChart);
  model_->Create();
  LayOut();
  SetRunControls(false);
  ShowChanged();
  // Started once here; from then on Timer2Timer restarts it.
  Timer2->start();
}

// The ticks and the zoom repeat use the model and the chart, so they are stopped before the
// members are destroyed.
TMonitDatGwForm::~TMonitDatGwForm() {
  Timer1->stop();
  Timer2->stop();
  chart_->StopZoomRepeat();
}

// Defined here because CGwGrid is complete only in this file, and the conversion to QWidget* needs
// the full class.
QWidget* TMonitDatGwForm::Grid() const { return sgCurCnsmptn; }

// Creates the controls, puts them into layouts and connects them. Sizes that depend on the font
// are left to LayOut.
void TMonitDatGwForm::BuildControls() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* left = new QWidget(this);
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tbChart = new QToolBar(left);
  tbChart->setObjectName(QStringLiteral("tbChart"));
  auto button = [this](const char* name, const QString& text, const QString& tip) {
    auto* b = new QToolButton(tbChart);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbChart->addWidget(b);
    return b;
  };
  tbStart = button("tbStart", QString(), QString());
  SetToolPicture(tbStart, ToolPic::Start, QString());
  tbStop = button("tbStop", QString(), QString());
  SetToolPicture(tbStop, ToolPic::Stop, QString());
  tbChart->addSeparator();
  tbZoomInY = button("tbZoomInY", QStringLiteral("Y+"), QString());
  tbZoomOutY = button("tbZoomOutY", QStringLiteral("Y-"), QString());
  tbChart->addSeparator();
  tbZoomInX = button("tbZoomInX", QStringLiteral("X+"), QString());
  tbZoomOutX = button("tbZoomOutX", QStringLiteral("X-"), QString());
  tbChart->addSeparator();
  chkbClearSync = new QCheckBox(MsgText(kMsgClearSync), tbChart);
  chkbClearSync->setObjectName(QStringLiteral("chkbClearSync"));
  tbChart->addWidget(chkbClearSync);
  column->addWidget(tbChart);
  // Every command of the bar in reach: the column is never narrower.
  left->setMinimumWidth(tbChart->sizeHint().width());
  pnlChart = new QWidget(left);
  pnlChart->setObjectName(QStringLiteral("pnlChart"));
  column->addWidget(pnlChart, 1);
  row->addWidget(left, 1);

  gbCurCnsmptn = new QGroupBox(MsgText(kMsgGroup), this);
  gbCurCnsmptn->setObjectName(QStringLiteral("gbCurCnsmptn"));
  row->addWidget(gbCurCnsmptn);
  btnAllCheck = new QPushButton(MsgText(kMsgAllCheck), gbCurCnsmptn);
  btnAllUnCheck = new QPushButton(MsgText(kMsgAllUncheck), gbCurCnsmptn);
  btnReset = new QPushButton(MsgText(kMsgClear), gbCurCnsmptn);
  btnReset->setObjectName(QStringLiteral("btnReset"));
  // The list scrolls where the window is lower than its sixteen rows (a
  // small screen); the buttons and sums around it stay in sight.
  listScroll_ = new QScrollArea(gbCurCnsmptn);
  listScroll_->setObjectName(QStringLiteral("sbCurCnsmptn"));
  listScroll_->setFrameShape(QFrame::NoFrame);
  listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Binds the grid to the model, which must therefore exist by now.
  sgCurCnsmptn = new CGwGrid(listScroll_, *model_);
  sgCurCnsmptn->setObjectName(QStringLiteral("sgCurCnsmptn"));
  sgCurCnsmptn->heads[0] = MsgText(kGwMsgAxisNo);
  sgCurCnsmptn->heads[1] = MsgText(kMsgCurrent);
  sgCurCnsmptn->heads[2] = MsgText(kMsgCurve);
  sgCurCnsmptn->onToggle = [this](int axis) { ToggleAxis(axis); };
  // The scroll area takes ownership of the grid.
  listScroll_->setWidget(sgCurCnsmptn);
  lblAxisAll = new QLabel(MsgText(kMsgSum), gbCurCnsmptn);
  lblAxisAllMax = new QLabel(MsgText(kMsgMax), gbCurCnsmptn);
  for (QLabel** panel : {&pnlAxisAll, &pnlAxisAllMax}) {
    *panel = new QLabel(gbCurCnsmptn);
    (*panel)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    (*panel)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (*panel)->setAutoFillBackground(true);
    (*panel)->setBackgroundRole(QPalette::Base);
  }
  pnlAxisAll->setObjectName(QStringLiteral("pnlAxisAll"));
  pnlAxisAllMax->setObjectName(QStringLiteral("pnlAxisAllMax"));
  auto* group = new QVBoxLayout(gbCurCnsmptn);
  group->setContentsMargins(10, 5, 10, 10);
  group->setSpacing(5);
  auto* checks = new QHBoxLayout;
  checks->setSpacing(5);
  checks->addWidget(btnAllCheck);
  checks->addWidget(btnAllUnCheck);
  checks->addStretch();
  group->addLayout(checks);
  // The list takes the spare height, so the rows of buttons and sums keep theirs.
  group->addWidget(listScroll_, 1, Qt::AlignLeft);
  group->addSpacing(5);
  auto* sums = new QGridLayout;
  sums->setHorizontalSpacing(5);
  sums->setVerticalSpacing(5);
  sums->addWidget(lblAxisAll, 0, 0);
  sums->addWidget(pnlAxisAll, 0, 1);
  sums->addWidget(lblAxisAllMax, 1, 0);
  sums->addWidget(pnlAxisAllMax, 1, 1);
  sums->addWidget(btnReset, 2, 1, Qt::AlignRight);
  // An empty third column takes the spare width and keeps the labels and sums together at the
  // left.
  sums->setColumnStretch(2, 1);
  group->addLayout(sums);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kGwSampleMs);
  // One shot, because each tick works out the delay to the next one itself.
  Timer1->setSingleShot(true);
  // Qt's default coarse timer may be off by about 5 percent, too much for even sampling.
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer2 = new QTimer(this);
  Timer2->setInterval(10);
  Timer2->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  connect(tbStart, &QToolButton::clicked, this, [this] { tbStartClick(); });
  connect(tbStop, &QToolButton::clicked, this, [this] { tbStopClick(); });
  connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
  connect(btnAllCheck, &QPushButton::clicked, this, [this] { btnAllCheckClick(); });
  connect(btnAllUnCheck, &QPushButton::clicked, this, [this] { btnAllUnCheckClick(); });
  const std::pair<QToolButton*, int> zooms[] = {
      {tbZoomInY, kZoomInY}, {tbZoomOutY, kZoomOutY}, {tbZoomInX, kZoomInX}, {tbZoomOutX, kZoomOutX}};
  // Zooming repeats while the button is held: pressing starts the repeat and releasing ends it.
  for (auto [b, kind] : zooms) {
    // kind = kind makes a copy, as a structured binding could not be captured directly before
    // C++20.
    connect(b, &QToolButton::pressed, this, [this, kind = kind] { chart_->StartZoomRepeat(kind); });
    connect(b, &QToolButton::released, this, [this] { chart_->StopZoomRepeat(); });
  }
}

// Takes the sizes from the font, then fixes the width of the list group and gives the window its
// first size. It reads the grid's headings, so these must be set before.
void TMonitDatGwForm::LayOut() {
  const QFontMetrics fm(font());
  const int W = fm.horizontalAdvance(u'W'), H = fm.height();
  // The current column is at least eight half-width columns wide; the sum panels below use the
  // same count.
  const int col1Half = std::max<int>(8, WidthTextHalf(sgCurCnsmptn->heads[1]));
  // With "W" 10 px wide and a heading of 6 half-width columns this gives 80 px.
  sgCurCnsmptn->colW[0] = W * WidthTextHalf(sgCurCnsmptn->heads[0]) + 20;
  sgCurCnsmptn->colW[1] = W * col1Half + 40;
  sgCurCnsmptn->colW[2] = fm.horizontalAdvance(sgCurCnsmptn->heads[2]) + 2 * W;
  sgCurCnsmptn->rowH = H + 6;
  const QSize grid = sgCurCnsmptn->Extent();

  for (QWidget* b : {static_cast<QWidget*>(btnAllCheck), static_cast<QWidget*>(btnAllUnCheck),
                     static_cast<QWidget*>(btnReset)}) {
    FitSizeCtrl(fm, b);
    // Fixes the fitted size, so the layout cannot stretch the button.
    b->setFixedSize(b->size());
  }
  FitSizeCheckBox(fm, chkbClearSync);
  for (QLabel* panel : {pnlAxisAll, pnlAxisAllMax}) panel->setFixedSize(W * col1Half + 10, H + 8);
  sgCurCnsmptn->setFixedSize(grid);
  // As wide as the list and its scroll bar, as high as the list at most and
  // the heading and three rows at least.
  const int bar = listScroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, listScroll_);
  listScroll_->setFixedWidth(grid.width() + bar);
  listScroll_->setMaximumHeight(grid.height());
  // With rows of 20 px the least height is 4 * 21 = 84, or the whole list if that is lower.
  listScroll_->setMinimumHeight(std::min(grid.height(), 4 * (sgCurCnsmptn->rowH + 1)));

  // Decided before the group is measured, since a layout gives a hidden widget no room.
  btnReset->setVisible(model_->CanClearMax());

  // The window asks the room for the whole list; its least height shows
  // the list's first rows.
  gbCurCnsmptn->setFixedWidth(gbCurCnsmptn->minimumSizeHint().width());
  // The least height counts the list at its minimum, so that part is replaced by the full list:
  // 300 - 84 + 357 = 573.
  const int groupH = gbCurCnsmptn->minimumSizeHint().height() - listScroll_->minimumHeight() + grid.height();
  resize(tbChart->sizeHint().width() + gbCurCnsmptn->width() + 50, groupH);
}

// The clear option is read when Start is pressed, so it is locked together with Start during a
// run.
void TMonitDatGwForm::SetRunControls(bool running) {
  tbStart->setEnabled(!running);
  chkbClearSync->setEnabled(!running);
  tbStop->setEnabled(running);
}

// Moves the values the model reports as changed to the screen. Both timers come through here.
void TMonitDatGwForm::ShowChanged() {
  const uint32_t changed = model_->TakeChanged();
  // The low kGwAxes bits stand for the axes (0xFFFF for 16 of them); one set bit repaints the
  // whole list.
  if (changed & ((1u << kGwAxes) - 1)) sgCurCnsmptn->update();
  if (changed & kGwChangedSum) pnlAxisAll->setText(model_->SumText());
  if (changed & kGwChangedMax) pnlAxisAllMax->setText(model_->MaxText());
  // The first drawing sets both panels whatever changed.
  if (pnlAxisAll->text().isEmpty()) pnlAxisAll->setText(model_->SumText());
  if (pnlAxisAllMax->text().isEmpty()) pnlAxisAllMax->setText(model_->MaxText());
}

// The pacer gets the time of the start, from which Timer1Timer later has it work out the delays.
// The first sample comes one full interval after the click.
void TMonitDatGwForm::tbStartClick() {
  model_->Start(chkbClearSync->isChecked());
  SetRunControls(true);
  pacer_.Start(TimeGetMs());
  Timer1->start(kGwSampleMs);
}

void TMonitDatGwForm::tbStopClick() {
  model_->Stop();
  SetRunControls(false);
  // Cancels the tick still pending, which would otherwise call the model's Tick once more after
  // the stop.
  Timer1->stop();
}

// Writes no text itself; the maximum reaches its panel through ShowChanged.
void TMonitDatGwForm::btnResetClick() { model_->ClearMax(); }

void TMonitDatGwForm::btnAllCheckClick() {
  model_->ShowAll();
  // The model does not repaint the list, so each handler that changes the check marks has to ask
  // for it.
  sgCurCnsmptn->update();
}

void TMonitDatGwForm::btnAllUnCheckClick() {
  model_->HideAll();
  sgCurCnsmptn->update();
}

void TMonitDatGwForm::ToggleAxis(int axis) {
  model_->ToggleShown(axis);
  sgCurCnsmptn->update();
}

// Takes one sample and shows it before looking at the result, so the values of the last tick
// appear too. When Tick returns false, the one-shot timer is simply not started again and the
// buttons go back to the stopped state.
void TMonitDatGwForm::Timer1Timer() {
  const bool on = model_->Tick();
  ShowChanged();
  if (on)
    Timer1->start(pacer_.Next(TimeGetMs()));
  else
    SetRunControls(false);
}

// Works only between runs, when Timer1 is idle; during a run Timer1Timer does the showing. It
// restarts itself in either case, so the chart is served again soon after a stop.
void TMonitDatGwForm::Timer2Timer() {
  if (!Timer1->isActive() && model_->FollowBand()) ShowChanged();
  Timer2->start();
}

}  // namespace tavi

#include "moc_MonitDatGwForm.cpp"
