/*
 * Runs the dialog that edits the posture and two carrier loads and shows, for each load, the speed
 * and acceleration the library finds for the full stroke. Edits go into work_, a copy of the
 * library's loads; caller_ is a second copy that the write fills and that goes back to the library
 * only on success. A posture change refreshes the maximum and then both sides, a committed load
 * just its own side. Keys reach the load fields through the event filter, which shares entry_,
 * entryEdit_ and remembered_ with CommitLoad. Ok checks both fields again, locks the controls and
 * leaves closing to the write's callback.
 */
#include "position/qv/ui/SetLoadCrrierQVForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Layout.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "position/PntAsk.h"
#include "position/qv/ui/QvColours.h"
#include "position/qv/ui/QvEntryKeys.h"

namespace tavi {

namespace {

constexpr int kAlmBadLoad = 289;
constexpr int kResultOk = 1;
// The load field: kg with 3 decimals (its maximum is the actuator's).
constexpr SInptLmt kLoadFmt{999999, 0, 3, 3, 0};

// Grams to kilograms with three decimals: 1500 gives "1.500".
QString Kg(int32_t grams) { return QString::asprintf("%.3lf", grams / 1000.0); }

}  // namespace

// Members are initialised in declaration order, so lib_, work_ and caller_ must stay declared in
// that order, as each is built from the one before.
TSetLoadCrrier_QVForm::TSetLoadCrrier_QVForm(QWidget* owner, IQvTuning& lib, IQvLoadWriter& writer, IPntAsk& ask,
                                             const SQvLoadDlgArgs& args)
    : QDialog(owner), lib_(lib), writer_(writer), ask_(ask), args_(args), work_(lib.Loads()), caller_(work_) {
  setWindowTitle(AxisCaptionText(args_.Axis, 1158));
  auto* top = new QVBoxLayout(this);

  auto* gbDir = new QGroupBox(MsgText(1648), this);
  auto* dl = new QHBoxLayout(gbDir);
  rbtnHoriz_ = new QRadioButton(MsgText(1654), gbDir);
  rbtnVert_ = new QRadioButton(MsgText(1655), gbDir);
  dl->addWidget(rbtnHoriz_);
  dl->addWidget(rbtnVert_);
  (work_.Vertical ? rbtnVert_ : rbtnHoriz_)->setChecked(true);
  // clicked, unlike toggled, is not emitted by setChecked, so setting a button from code does not
  // recalculate the loads.
  connect(rbtnHoriz_, &QRadioButton::clicked, this, [this] { SetPosture(false); });
  connect(rbtnVert_, &QRadioButton::clicked, this, [this] { SetPosture(true); });
  top->addWidget(gbDir);

  auto* gbCrrier = new QGroupBox(MsgText(1167), this);
  auto* cl = new QHBoxLayout(gbCrrier);
  const QString velUnit = MsgText(args_.Unit == kQvPhys ? 194 : 143);
  const QString accUnit = MsgText(args_.Unit == kQvPhys ? 195 : 143);
  for (int side : {1, 0}) {  // outward first, in tab order too
    auto* gb = new QGroupBox(MsgText(side == 1 ? 1637 : 1638), gbCrrier);
    gb->setStyleSheet(QvSideBoxStyle(side));
    auto* g = new QGridLayout(gb);
    auto* e = new QLineEdit(gb);
    e->setAlignment(Qt::AlignRight);
    e->setProperty("qvSide", side);
    e->installEventFilter(this);
    edit_[size_t(side)] = e;
    g->addWidget(e, 0, 0);
    g->addWidget(new QLabel(MsgText(1649), gb), 0, 1);
    auto blue = [](QLabel* l) {
      l->setStyleSheet("color:blue");
      return l;
    };
    optVel_[size_t(side)] = blue(new QLabel(gb));
    optAcc_[size_t(side)] = blue(new QLabel(gb));
    g->addWidget(new QLabel(MsgText(1650), gb), 1, 0);
    g->addWidget(optVel_[size_t(side)], 1, 1);
    g->addWidget(blue(new QLabel(velUnit, gb)), 1, 2);
    g->addWidget(new QLabel(MsgText(1651), gb), 2, 0);
    g->addWidget(optAcc_[size_t(side)], 2, 1);
    g->addWidget(blue(new QLabel(accUnit, gb)), 2, 2);
    cl->addWidget(gb);
  }
  setTabOrder(edit_[1], edit_[0]);
  top->addWidget(gbCrrier);
  top->addWidget(new QLabel(MsgText(1652), this));
  top->addWidget(new QLabel(MsgText(1653), this));

  auto* bl = new QHBoxLayout;
  btnOk_ = new QPushButton(MsgText(69), this);
  btnCancel_ = new QPushButton(MsgText(70), this);
  // Push buttons in a QDialog are auto-default, so Enter in a load field could press one of them;
  // switched off, Enter is left to the field.
  btnOk_->setAutoDefault(false);
  btnCancel_->setAutoDefault(false);
  connect(btnOk_, &QPushButton::clicked, this, [this] { Ok(); });
  connect(btnCancel_, &QPushButton::clicked, this, [this] { reject(); });
  bl->addStretch();
  bl->addWidget(btnOk_);
  bl->addWidget(btnCancel_);
  bl->addStretch();
  top->addLayout(bl);
  if (owner) SetFontAllCtrl(this, owner->font());

  // The maximum comes first: ShowValues cuts the loads against maxLoad_, which is still -1 here.
  CalcMaxLoad();
  ShowValues();
}

void TSetLoadCrrier_QVForm::CalcMaxLoad() { maxLoad_ = lib_.MaxLoad(work_.Vertical); }

// The cut is made in work_ itself and not just in the text, so switching the posture back does not
// bring an earlier load back.
void TSetLoadCrrier_QVForm::ShowValues() {
  QvCutLoads(&work_, maxLoad_);
  for (int side = 0; side < kQvSides; ++side) {
    edit_[size_t(side)]->setText(Kg(work_.Load[side]));
    ShowOptimum(side);
  }
}

void TSetLoadCrrier_QVForm::ShowOptimum(int side) {
  int32_t acc = 0, vel = 0;
  SQvLoadOpt o;
  // When the library fails, o keeps its default state. Of acc only the low 16 bits count, read as
  // signed.
  if (lib_.ShortestRun(side, work_.Load[side], work_.Vertical, args_.Distance, args_.Scrv, args_.SMotion, &acc,
                       &vel) == 0)
    o = QvLoadOptimum(vel, int32_t(int16_t(acc)), args_.Maxv, args_.Maxa, args_.Unit);
  auto text = [this](const std::optional<int32_t>& v) {
    if (!v) return QString();
    // Physical values are held in hundredths, so 12345 shows as "123.45"; percentages are whole
    // numbers.
    return args_.Unit == kQvPhys ? QString::asprintf("%.2lf", *v / 100.0) : QString::number(*v);
  };
  optVel_[size_t(side)]->setText(text(o.Vel));
  optAcc_[size_t(side)]->setText(text(o.Acc));
}

void TSetLoadCrrier_QVForm::SetPosture(bool vertical) {
  if (writing_) return;
  work_.Vertical = vertical;
  CalcMaxLoad();
  ShowValues();
}

// Returns -1 for an object that is not a load field, which is also how the event filter tells its
// own events from others.
int TSetLoadCrrier_QVForm::SideOf(const QObject* e) const {
  for (int side = 0; side < kQvSides; ++side)
    if (edit_[size_t(side)] == e) return side;
  return -1;
}

bool TSetLoadCrrier_QVForm::eventFilter(QObject* obj, QEvent* ev) {
  auto* e = qobject_cast<QLineEdit*>(obj);
  const int side = SideOf(obj);
  if (!e || side < 0) return QDialog::eventFilter(obj, ev);
  switch (ev->type()) {
    // While an entry is open the remembered text must stay: the focus is handed back after a
    // FocusOut, and storing again would replace the old value with the half-typed one.
    case QEvent::FocusIn:
      if (!entry_) remembered_ = e->text();
      break;
    // The zero timer sets the focus after Qt has finished moving it, and e as its context drops
    // the call if the field is gone by then.
    case QEvent::FocusOut:
      // An entry keeps the focus until it is committed or given up.
      if (entry_ && e == entryEdit_ && isVisible()) QTimer::singleShot(0, e, [e] { e->setFocus(); });
      break;
    case QEvent::KeyPress:
      // Nothing in this class sets entry_ to true or assigns entryEdit_; that is left to
      // QvEntryKey through the two pointers.
      switch (QvEntryKey(e, *static_cast<QKeyEvent*>(ev), kLoadFmt, &entry_, &entryEdit_)) {
        case QvKeyAct::Commit: CommitLoad(e); return true;
        case QvKeyAct::Tab: return CommitLoad(e);  // a refused entry lets the key pass
        case QvKeyAct::Escape:
          // With no entry open, Escape passes on and ends in QDialog, which calls reject().
          if (!entry_) return false;
          e->setText(remembered_);
          entry_ = false;
          e->setAlignment(Qt::AlignRight);
          return true;
        case QvKeyAct::Pass: return false;
        case QvKeyAct::Eaten: return true;
      }
      break;
    default: break;
  }
  return QDialog::eventFilter(obj, ev);
}

// Returns false only for a refused value; an unchanged or empty text counts as done and leaves
// work_ as it was. The field must be one of edit_, because side is used as an index unchecked.
bool TSetLoadCrrier_QVForm::CommitLoad(QLineEdit* e) {
  const int side = SideOf(e);
  entry_ = false;
  e->setAlignment(Qt::AlignRight);
  const QString text = e->text().trimmed();
  if (text == remembered_.trimmed() || text.isEmpty()) return true;
  int32_t grams = 0;
  if (const int code = QvChkLoad(text, maxLoad_, &grams)) {
    ask_.ErrBox(code, args_.Axis, -1);
    e->setText(remembered_);
    return false;
  }
  work_.Load[side] = grams;
  e->setText(Kg(grams));
  // Remembering the reformatted text makes a second commit of the same value count as unchanged.
  remembered_ = e->text();
  ShowOptimum(side);
  return true;
}

// Disabling the buttons is not enough, since Escape and the window's close button still arrive;
// writing_ is what stops those.
void TSetLoadCrrier_QVForm::SetBusy(bool on) {
  writing_ = on;
  for (QWidget* w : std::initializer_list<QWidget*>{rbtnHoriz_, rbtnVert_, btnOk_, btnCancel_, edit_[0], edit_[1]})
    w->setEnabled(!on);
}

void TSetLoadCrrier_QVForm::Ok() {
  if (writing_) return;
  if (!IsAxisCnct(args_.Axis)) {
    QDialog::reject();
    return;
  }
  // The texts are checked here and not work_, because OK can be clicked while an entry is still
  // uncommitted.
  for (int side : {0, 1}) {
    QLineEdit* e = edit_[size_t(side)];
    int32_t grams = 0;
    if (QvChkLoad(e->text(), maxLoad_, &grams) != 0) {
      ask_.Box(MsgTextErr(kAlmBadLoad), kMbOk | kMbIconInformation);
      e->setFocus();
      e->selectAll();
      return;
    }
    work_.Load[side] = grams;
  }
  // Must come before SetBusy: disabling the focused field sends a FocusOut, which with an open
  // entry would ask for the focus back.
  entry_ = false;
  SetBusy(true);
  // Result 1 takes the loads and accepts, 0 keeps the dialog open for another try, and other
  // results close it without taking the loads. The callback uses this, so the dialog has to live
  // until it has run.
  QvLoadOk(IsAxisCnct(args_.Axis), work_, &caller_, writer_, [this](int result, int err) {
    SetBusy(false);
    if (result == kResultOk) lib_.SetLoads(caller_);
    if (err) ask_.Box(MsgText(err), kMbOk | kMbIconWarning);
    if (result == kResultOk) {
      accept();
    } else if (result != 0) {
      QDialog::reject();
    }
  });
}

// Escape and the window's close button both end here. Ok and its callback call QDialog::reject
// directly to get past the check.
void TSetLoadCrrier_QVForm::reject() {
  if (writing_) return;  // the writes end by themselves
  QDialog::reject();
}

}  // namespace tavi

#include "moc_SetLoadCrrierQVForm.cpp"
