/*
 * Shows a grid of axes with check boxes, typed target numbers and live positions, and turns keys
 * and clicks into calls on the CMoveAllSteps object it owns. The grid's own editing is off: the
 * event filter edits the number cell itself, with rowEdit_ as the row under the cursor, textOrg_
 * as the text to go back to and editing_ set while a number is being typed. Each timer tick runs
 * the steps first and then refreshes the cells that changed. The steps answer through EnableCtrls,
 * DisableCtrls and RaiseStop, which touch the widgets, so the grid and buttons are built before
 * steps_.Open() runs.
 */
#include "position/ui/MoveForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/TextUtil.h"
#include "data/AxisData.h"
#include "data/AxisMotion.h"
#include "data/AxisPred.h"
#include "position/PntAxis.h"

namespace tavi {

namespace {

constexpr int kTimerMs = 20;
constexpr int kMoveColNum = 2;  // the position number
constexpr int kMoveColPos = 3;  // the current position
// Limits typing to three digits, so 999 is the highest number the keys can enter.
constexpr int kMoveCellChars = 3;
constexpr int kErrInput = 0x122;      // 290
constexpr int kErrInputLow = 0x104;   // 260
constexpr int kErrInputHigh = 0x105;  // 261

TMoveForm* g_current = nullptr;

QToolButton* NewMoveTool(QWidget* parent, const char* name, QStyle::StandardPixmap pix) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(parent->style()->standardIcon(pix));
  b->setFixedSize(35, 35);
  // A click leaves a checkable button pressed until code releases it; the handlers below rely on
  // this.
  b->setCheckable(true);
  return b;
}

}  // namespace

TMoveForm* TMoveForm::Current() { return g_current; }

// ask must not be null, since it is dereferenced at once for steps_; the pointer is also kept for
// later error boxes, so it has to outlive the window.
TMoveForm::TMoveForm(QWidget* owner, IPntAsk* ask, SMoveAllEnv env)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), ask_(ask), steps_(*this, *ask, std::move(env)) {
  g_current = this;
  setObjectName(QStringLiteral("MoveForm"));
  setWindowTitle(MsgText(406));
  setProperty("helpContext", 12);
  setModal(true);
  std::fill(std::begin(posShown_), std::end(posShown_), INT32_MIN);

  MoveGrid = new QTableWidget(kQntAxis, 4, this);
  MoveGrid->setObjectName(QStringLiteral("MoveGrid"));
  MoveGrid->verticalHeader()->hide();
  MoveGrid->setHorizontalHeaderLabels({QString(), MsgText(407), MsgText(408), MsgText(131)});
  MoveGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MoveGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  MoveGrid->setTabKeyNavigation(true);
  MoveGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MoveGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont f = MoveGrid->font();
  f.setPointSize(10);
  MoveGrid->setFont(f);
  const int h = MoveGrid->fontMetrics().height();
  const int w = MoveGrid->fontMetrics().horizontalAdvance(u'W');
  MoveGrid->verticalHeader()->setDefaultSectionSize(h + 10);
  MoveGrid->setColumnWidth(0, 25);
  const int minChr[4] = {0, 4, 8, 10};
  const int msg[4] = {0, 407, 408, 131};
  // Column 0 keeps its fixed 25 pixels. Each other column takes the larger of its minimum and its
  // caption: with w = 10 and a caption measured as 6, column 1 gets 10 * max(4, 6) + 8 = 68.
  for (int c = 1; c < 4; ++c)
    MoveGrid->setColumnWidth(c, w * std::max(minChr[c], int(WidthTextHalf(MsgText(msg[c])))) + 8);
  int gw = 2 * MoveGrid->frameWidth() + 4;
  for (int c = 0; c < 4; ++c) gw += MoveGrid->columnWidth(c);
  MoveGrid->setFixedSize(gw, MoveGrid->horizontalHeader()->sizeHint().height() + kQntAxis * (h + 10) +
                                 2 * MoveGrid->frameWidth() + 4);
  for (int r = 0; r < kQntAxis; ++r) {
    for (int c = 0; c < 4; ++c) {
      auto* it = new QTableWidgetItem;
      it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      it->setFlags(c == kMoveColNum ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::ItemIsEnabled);
      MoveGrid->setItem(r, c, it);
    }
    MoveGrid->item(r, 1)->setText(QString::number(r));
    ChkAxis[r] = new QCheckBox(MoveGrid);
    ChkAxis[r]->setObjectName(QStringLiteral("ChkAxis%1").arg(r));
    MoveGrid->setCellWidget(r, 0, ChkAxis[r]);
    // clicked comes from the user's clicks and not from setChecked, so code that changes a box
    // does not run CheckClicked.
    connect(ChkAxis[r], &QCheckBox::clicked, this, [this, r](bool on) { CheckClicked(r, on); });
    decPos_[r] = PosDecimals(r);
  }
  MoveGrid->installEventFilter(this);
  connect(MoveGrid, &QTableWidget::currentCellChanged, this, [this](int row, int col, int prevRow, int) {
    if (row < 0) return;
    // setCurrentCell emits this signal again for the number column; that nested call does the
    // bookkeeping below, so this one returns.
    if (col != kMoveColNum) {
      MoveGrid->setCurrentCell(row, kMoveColNum);
      return;
    }
    // A number being typed is given up when the cursor leaves its cell.
    if (editing_ && prevRow >= 0 && prevRow != row) {
      SetCell(prevRow, textOrg_);
      editing_ = false;
    }
    rowEdit_ = row;
    textOrg_ = Cell(row);
  });

  sbStep = NewMoveTool(this, "sbStep", QStyle::SP_MediaSkipForward);
  sbPlay = NewMoveTool(this, "sbPlay", QStyle::SP_MediaPlay);
  sbStop = NewMoveTool(this, "sbStop", QStyle::SP_MediaStop);
  connect(sbStep, &QToolButton::clicked, this, [this] { sbStepClick(false); });
  connect(sbPlay, &QToolButton::clicked, this, [this] { sbStepClick(true); });
  connect(sbStop, &QToolButton::clicked, this, &TMoveForm::sbStopClick);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(10, 10, 10, 10);
  lay->setSpacing(10);
  lay->addWidget(MoveGrid);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(5);
  buttons->addStretch();
  buttons->addWidget(sbStep);
  buttons->addWidget(sbPlay);
  buttons->addWidget(sbStop);
  lay->addLayout(buttons);

  // MaskAxisOk is read for the check boxes only after Open. Selecting row 0 then runs the handler
  // above, which moves rowEdit_ from its initial 1 to 0.
  steps_.Open();
  for (int a = 0; a < kQntAxis; ++a) ChkAxis[a]->setEnabled((steps_.MaskAxisOk >> a) & 1u);
  MoveGrid->setCurrentCell(0, kMoveColNum);
  Timer1 = new QTimer(this);
  Timer1->setInterval(kTimerMs);
  // A single shot is armed again only after a tick has finished, so a long tick is not entered a
  // second time by its own timer.
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &TMoveForm::Timer1Timer);
  Timer1->start();
  UpdateMoveGrid(true);
}

TMoveForm::~TMoveForm() {
  // Runs in the destructor's body, while the child widgets still exist for any call back into this
  // window.
  steps_.Close();
  if (g_current == this) g_current = nullptr;
}

// Passing false does not start the timer by itself; the next call of Timer1Timer arms it again.
void TMoveForm::SetTimerDriven(bool driven) {
  driven_ = driven;
  if (driven) Timer1->stop();
}

void TMoveForm::Timer1Timer() {
  steps_.Tick();
  UpdateMoveGrid(false);
  if (!driven_) Timer1->start();
}

QString TMoveForm::Cell(int row) const { return MoveGrid->item(row, kMoveColNum)->text(); }
void TMoveForm::SetCell(int row, const QString& text) { MoveGrid->item(row, kMoveColNum)->setText(text); }

void TMoveForm::CheckClicked(int axis, bool on) {
  if (on) {
    steps_.MaskAxisSel |= 1u << axis;
  } else {
    SetCell(axis, QString());
    // Without this, Escape would bring back the number of an axis that is no longer ticked.
    if (rowEdit_ == axis) textOrg_.clear();
    steps_.MaskAxisSel &= ~(1u << axis);
  }
}

// Wraps at both ends: with 16 axes, row 16 becomes 0 and row -1 becomes 15. Adding kQntAxis first
// keeps the remainder from going negative.
void TMoveForm::SelectRow(int row) { MoveGrid->setCurrentCell((row + kQntAxis) % kQntAxis, kMoveColNum); }

// Ends the typing whatever the outcome. Unchanged text is accepted without a check, and an empty
// cell is valid. A number must lie in 0..PntCount - 1: with 64 positions 63 passes and 64 gives
// kErrInputHigh.
int TMoveForm::CommitMoveCell() {
  editing_ = false;
  const int row = rowEdit_;
  const QString text = Cell(row).trimmed();
  if (text == textOrg_.trimmed()) return 0;
  int rc = 0;
  if (!text.isEmpty()) {
    int32_t v = 0;
    if (DecToInt(text, &v) != 0)
      rc = kErrInput;
    else if (v < 0)
      rc = kErrInputLow;
    else if (v > CMoveAllSteps::PntCount(row, false) - 1)
      rc = kErrInputHigh;
  }
  if (rc != 0) {
    ask_->ErrBox(rc, -1, -1);
    SetCell(row, textOrg_);
    return -1;
  }
  textOrg_ = text;
  // Only one row may hold a number, because that row names the leading axis.
  for (int r = 0; r < kQntAxis; ++r)
    if (r != row) SetCell(r, QString());
  return 0;
}

// Keys that are not handled are swallowed, except the four paging keys, which go on to the grid. A
// refused commit leaves the cursor where it is.
bool TMoveForm::eventFilter(QObject* watched, QEvent* e) {
  if (watched != MoveGrid || e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  const int row = rowEdit_;
  const bool usable = ((steps_.MaskAxisOk >> row) & 1u) && ChkAxis[row]->isChecked();
  switch (k->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (CommitMoveCell() == 0) SelectRow(row + 1);
      return true;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (CommitMoveCell() == 0) SelectRow(row - 1);
      return true;
    case Qt::Key_Escape:
      SetCell(row, textOrg_);
      editing_ = false;
      return true;
    case Qt::Key_Delete:
      // textOrg_ stays as it was, so Escape can restore the number and the next commit sees a
      // change.
      if (!editing_) SetCell(row, QString());
      return true;
    case Qt::Key_Backspace:
      if (!usable) return true;
      // The first Backspace empties the whole cell; later ones drop the last digit, as from "12"
      // to "1".
      if (!editing_) {
        SetCell(row, QString());
        editing_ = true;
      }
      SetCell(row, Cell(row).left(std::max<qsizetype>(0, Cell(row).size() - 1)));
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      return false;
    default:
      break;
  }
  const QString t = k->text();
  if (t.size() != 1 || !t[0].isDigit() || !usable) return true;
  // The first digit replaces the old number: over "12", typing 5 and 3 gives "5" and then "53".
  if (!editing_) {
    SetCell(row, QString());
    editing_ = true;
  } else if (Cell(row).size() >= kMoveCellChars) {
    return true;
  }
  SetCell(row, Cell(row) + t);
  return true;
}

void TMoveForm::sbStepClick(bool play) {
  QToolButton* b = play ? sbPlay : sbStep;
  // A number still being typed has not been range-checked, so the start is refused and the pressed
  // button released.
  if (editing_) {
    b->setChecked(false);
    return;
  }
  uint32_t ticked = 0;
  int lead = -1, target = -1;
  for (int a = 0; a < kQntAxis; ++a) {
    if (!ChkAxis[a]->isChecked()) continue;
    ticked |= 1u << a;
    int32_t v = 0;
    const QString t = Cell(a).trimmed();
    // Should several ticked rows hold a number, the last one leads. With none, lead and target
    // stay -1 and Start decides. Ticked axes 0 and 2 give the mask 5.
    if (!t.isEmpty() && DecToInt(t, &v) == 0 && v >= 0) {
      lead = a;
      target = v;
    }
  }
  if (steps_.Start(ticked, lead, target, play) != 0) b->setChecked(false);
}

void TMoveForm::sbStopClick() { steps_.Stop(); }

void TMoveForm::RaiseStop() { sbStop->setChecked(false); }

void TMoveForm::EnableCtrls() {
  sbPlay->setChecked(false);
  sbStep->setChecked(false);
  MoveGrid->setEnabled(true);
  for (int a = 0; a < kQntAxis; ++a) ChkAxis[a]->setEnabled((steps_.MaskAxisOk >> a) & 1u);
}

// The three buttons stay enabled, so a running move can still be stopped.
void TMoveForm::DisableCtrls() {
  MoveGrid->setEnabled(false);
  for (QCheckBox* c : ChkAxis) c->setEnabled(false);
}

void TMoveForm::UpdateMoveGrid(bool force) {
  for (int a = 0; a < kQntAxis; ++a) {
    if (!((steps_.MaskAxisOk >> a) & 1u)) continue;
    const int32_t pos = EnvSetting.Prt != 0 ? static_cast<int32_t>(StoreMapItem(a, mi::PNOW)) : GetCurPosVal(a);
    // Only changed positions are written, which spares the grid a rewrite on every 20 ms tick.
    if (!force && pos == posShown_[a]) continue;
    posShown_[a] = pos;
    QString s;
    IntDecToText(pos, decPos_[a], u'.', &s);
    MoveGrid->item(a, kMoveColPos)->setText(s);
  }
  const int lead = steps_.AxisLead;
  if (lead >= 0 && lead < kQntAxis) {
    const int32_t t = AxisMotion[lead].PntTarget;
    // leadShown_ starts at -2, so even a first target of -1 counts as a change; a negative target
    // shows as an empty cell.
    if (force || t != leadShown_) {
      leadShown_ = t;
      SetCell(lead, t >= 0 ? QString::number(t) : QString());
      // Keeps the reference text in step with the moving target, so that leaving the cell is not
      // taken for a new entry.
      if (rowEdit_ == lead && !editing_) textOrg_ = Cell(lead);
    }
  }
}

void TMoveForm::closeEvent(QCloseEvent* e) {
  if (steps_.CloseQuery()) {
    QDialog::closeEvent(e);
    return;
  }
  e->ignore();
}

}  // namespace tavi

#include "moc_MoveForm.cpp"
