/*
 * Builds a dialog of three groups with print checks and range edits, and hands the choices back
 * through opt_. The committed ranges live in val_, indexed by Tag, and the edits show them as
 * text. Typed text goes through eventFilter, which refuses unfit keys and calls CommitRng on
 * Enter, Tab or loss of focus. CommitRng limits a value by its partner in the same group, so from
 * and to stay in order. Print copies val_ and the checks into opt_, which must outlive the dialog;
 * Close leaves opt_ untouched.
 */
#include "frequency/tool/FranaPrintForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/SelectOnClick.h"
#include "frequency/core/FranaNum.h"
#include "frequency/lib/DatAnlyFft.h"
#include "frequency/tool/FranaText.h"

namespace tavi {

namespace {

// Edits by group: the "from" and "to" Tags.
constexpr int kTagFrom[3] = {1, 3, 5}, kTagTo[3] = {0, 2, 4};
// Even Tags are "to" edits and odd Tags "from" edits, so Tags 2 and 3 both give group 1. This must
// stay in step with kTagFrom and kTagTo.
bool IsTo(int tag) { return tag % 2 == 0; }
int GroupOf(int tag) { return tag / 2; }

}  // namespace

TFranaPrintForm::TFranaPrintForm(QWidget* owner, SPrtOptFrana* opt, const SDatAnlyFft& d, const QFont& font)
    : QDialog(owner), opt_(opt), frmt_(FrmtRngPrtFrana(d)) {
  setFont(font);
  setWindowTitle(TextFrana(89));
  // Each range starts at its full width. This has to come before BuildGroup, whose ShowValue calls
  // read val_.
  for (int i = 0; i < 6; ++i) val_[size_t(i)] = IsTo(i) ? frmt_[size_t(i)].Max : frmt_[size_t(i)].Min;
  auto* grid = new QGridLayout;
  grid->setSpacing(10);
  grid->addWidget(BuildGroup(0), 0, 0);
  grid->addWidget(BuildGroup(1), 1, 0);
  grid->addWidget(BuildGroup(2), 0, 1);
  btnPrint = new QPushButton(TextFrana(90), this);
  btnClose = new QPushButton(TextFrana(91), this);
  const int w = std::max(btnPrint->sizeHint().width(), btnClose->sizeHint().width());
  btnPrint->setFixedWidth(w);
  btnClose->setFixedWidth(w);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnPrint);
  buttons->addWidget(btnClose);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  top->setSpacing(10);
  top->addLayout(grid);
  top->addLayout(buttons);
  connect(btnPrint, &QPushButton::clicked, this, &TFranaPrintForm::btnPrintClick);
  connect(btnClose, &QPushButton::clicked, this, &TFranaPrintForm::btnCloseClick);
  // Measured and target data only with measured samples, the spectrum
  // only after a transform; what is offered starts chosen.
  const bool on[3] = {d.Online == 1, d.Online == 1, d.FftDone == 1};
  for (int g = 0; g < 3; ++g) {
    for (QCheckBox* c : {chkList[size_t(g)], chkGraph[size_t(g)]}) {
      c->setEnabled(on[g]);
      c->setChecked(on[g]);
    }
    // setChecked does not emit clicked, so the range box has to be brought in line with its check
    // by hand here.
    chkListClick(g);
  }
}

QGroupBox* TFranaPrintForm::BuildGroup(int g) {
  auto* box = new QGroupBox(TextFrana(97 + g), this);
  auto* v = new QVBoxLayout(box);
  chkList[size_t(g)] = new QCheckBox(TextFrana(92), box);
  chkGraph[size_t(g)] = new QCheckBox(TextFrana(93), box);
  auto* rng = new QGroupBox(TextFrana(100), box);
  rngBox_[size_t(g)] = rng;
  auto* rg = new QGridLayout(rng);
  const int from = kTagFrom[g], to = kTagTo[g];
  rg->addWidget(new QLabel(TextFrana(g == 2 ? 115 : 94), rng), 0, 0);
  rg->addWidget(new QLabel(TextFrana(g == 2 ? 116 : 95), rng), 1, 0);
  for (int tag : {from, to}) {
    auto* e = new QLineEdit(rng);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(16 * e->fontMetrics().horizontalAdvance(u'W'));
    // The Tag is how eventFilter finds the val_ and frmt_ entry that belongs to an edit.
    e->setProperty("tag", tag);
    e->installEventFilter(this);
    SelectAllOnEnteringClick(e);
    edtRng[size_t(tag)] = e;
    rg->addWidget(e, tag == from ? 0 : 1, 1);
    ShowValue(tag);
  }
  btnSlctAll[size_t(g)] = new QPushButton(TextFrana(96), rng);
  rg->addWidget(btnSlctAll[size_t(g)], 2, 1, Qt::AlignRight);
  v->addWidget(chkList[size_t(g)]);
  v->addWidget(rng);
  v->addWidget(chkGraph[size_t(g)]);
  connect(chkList[size_t(g)], &QCheckBox::clicked, this, [this, g] { chkListClick(g); });
  connect(btnSlctAll[size_t(g)], &QPushButton::clicked, this, [this, g] { btnSlctAllClick(g); });
  return box;
}

void TFranaPrintForm::ShowValue(int i) {
  edtRng[size_t(i)]->setText(FrmtDbl(val_[size_t(i)], frmt_[size_t(i)].Dec));
}

// Disabling the box disables the edits and the select-all button inside it; the values in val_ are
// kept.
void TFranaPrintForm::chkListClick(int g) { rngBox_[size_t(g)]->setEnabled(chkList[size_t(g)]->isChecked()); }

void TFranaPrintForm::btnSlctAllClick(int g) {
  val_[size_t(kTagFrom[g])] = frmt_[size_t(kTagFrom[g])].Min;
  val_[size_t(kTagTo[g])] = frmt_[size_t(kTagTo[g])].Max;
  ShowValue(kTagFrom[g]);
  ShowValue(kTagTo[g]);
}

// The limit on one side is the partner's committed value, not the text it shows. With from at 2, a
// "to" text of 1 becomes 2. A text that does not parse leaves val_ as it was and stays in the
// edit.
void TFranaPrintForm::CommitRng(int i) {
  const int g = GroupOf(i);
  const double other = val_[size_t(IsTo(i) ? kTagFrom[g] : kTagTo[g])];
  double v = 0;
  if (CommitRngPrtFrana(frmt_[size_t(i)], IsTo(i), other, edtRng[size_t(i)]->text(), &v) != 0) return;
  val_[size_t(i)] = v;
  ShowValue(i);
  edtRng[size_t(i)]->selectAll();
}

bool TFranaPrintForm::eventFilter(QObject* watched, QEvent* event) {
  auto* e = qobject_cast<QLineEdit*>(watched);
  if (!e) return QDialog::eventFilter(watched, event);
  const int i = e->property("tag").toInt();
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(event);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        CommitRng(i);
        return true;  // Enter commits; it does not end the dialog
      }
      // Tab commits and is then passed on, so that the focus still moves to the next control.
      if (k->key() == Qt::Key_Tab) CommitRng(i);
      if (k->text().isEmpty() || k->key() == Qt::Key_Tab) return false;  // arrows, Delete, ...
      const QChar c = k->text().at(0);
      // Returning true swallows the key, so a refused character never reaches the edit.
      if (!ChkKeyRngPrtFrana(frmt_[size_t(i)], c, e->text(), e->cursorPosition(), int(e->selectedText().size())))
        return true;
      return false;
    }
    case QEvent::FocusOut: CommitRng(i); return false;
    default: return false;
  }
}

void TFranaPrintForm::btnPrintClick() {
  for (int g = 0; g < 3; ++g) {
    // The Tags run to, from, but Rng is stored from, to. Flg alternates list and graph: group 1
    // fills Flg[2] and Flg[3].
    opt_->Rng[g][0] = val_[size_t(kTagFrom[g])];
    opt_->Rng[g][1] = val_[size_t(kTagTo[g])];
    opt_->Flg[2 * g] = chkList[size_t(g)]->isChecked() ? 1 : 0;
    opt_->Flg[2 * g + 1] = chkGraph[size_t(g)]->isChecked() ? 1 : 0;
  }
  done(1);
}

void TFranaPrintForm::btnCloseClick() { done(2); }

}  // namespace tavi

#include "moc_FranaPrintForm.cpp"
