/*
 * Shows a modal dialog of fixed size for choosing one of two monitoring modes and returns the ID
 * of the pressed button. The constructor creates the controls, fits them to their texts, places
 * them by font measures and preselects a choice from the caller's value. btnYesClick writes the
 * choice back through the same pointer, which must therefore stay valid while the dialog is open.
 */
#include "tuning/xfer/ui/SlctModeMonitRavEriZeviForm.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "common/Layout.h"
#include "common/MsgBoxFlags.h"
#include "tuning/window/RavTexts.h"
#include "tuning/xfer/GainXfer.h"

namespace tavi {

namespace {

constexpr int kLangDlg = 0;  // the dialog always speaks Japanese

QString T(int n) { return SlctModeMonitText(kLangDlg, n); }

}  // namespace

TSlctModeMonitRavEriZeviForm::TSlctModeMonitRavEriZeviForm(QWidget* owner, int32_t* mode, const QFont& font)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mode_(mode) {
  setModal(true);
  lblMsg = new QLabel(this);
  rbtn4ch = new QRadioButton(this);
  rbtn8ch = new QRadioButton(this);
  lblMsg2 = new QLabel(this);
  btnYes = new QPushButton(this);
  btnNo = new QPushButton(this);
  btnCancel = new QPushButton(this);
  // Push buttons in a QDialog are auto-default otherwise, and Enter could press one.
  for (QPushButton* b : {btnYes, btnNo, btnCancel}) b->setAutoDefault(false), b->setDefault(false);
  lblMsg->setObjectName(QStringLiteral("lblMsg"));
  rbtn4ch->setObjectName(QStringLiteral("rbtn4ch"));
  rbtn8ch->setObjectName(QStringLiteral("rbtn8ch"));
  lblMsg2->setObjectName(QStringLiteral("lblMsg2"));
  btnYes->setObjectName(QStringLiteral("btnYes"));
  btnNo->setObjectName(QStringLiteral("btnNo"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // The message below the choices keeps the dialog's own font.
  const QFont own = QDialog::font();
  // The dialog's former font has to be read before this call replaces it.
  setFont(font);
  lblMsg2->setFont(own);

  setWindowTitle(T(0));
  lblMsg->setText(T(1));
  rbtn4ch->setText(T(2));
  rbtn8ch->setText(T(3));
  btnYes->setText(T(4));
  btnNo->setText(T(5));
  btnCancel->setText(T(6));
  lblMsg2->setText(T(7));

  const QFontMetrics fm(font);
  FitSizeRadioBtn(fm, rbtn4ch);
  FitSizeRadioBtn(fm, rbtn8ch);
  int wBtn = 0;
  for (QPushButton* b : {btnYes, btnNo, btnCancel}) {
    FitSizeCtrl(fm, b);
    wBtn = std::max(wBtn, b->width());
  }
  // All three buttons take the widest width: 60, 75 and 68 all become 75.
  for (QPushButton* b : {btnYes, btnNo, btnCancel}) b->resize(wBtn, b->height());
  lblMsg->adjustSize();
  lblMsg2->adjustSize();

  // Each control is placed from the one before it, so sizes must be final by now. QRect's right()
  // and bottom() give the last pixel inside, hence the + 1: x 20 with width 100 has right() 119,
  // and the next free pixel is 120.
  const int W = fm.horizontalAdvance(QStringLiteral("W")), H = fm.height();
  lblMsg->move(2 * W, H);
  rbtn4ch->move(lblMsg->x(), lblMsg->geometry().bottom() + 1 + 2 * H);
  rbtn8ch->move(lblMsg->x(), rbtn4ch->geometry().bottom() + 1 + H);
  const int clientW = rbtn8ch->geometry().right() + 1 + lblMsg->x();
  lblMsg2->move(lblMsg->x(), rbtn8ch->geometry().bottom() + 1 + 2 * H);
  // No is centred and the other two are placed around it: a client width of 300 and a button of 80
  // give x 110.
  btnNo->move((clientW - btnNo->width()) / 2, lblMsg2->geometry().bottom() + 1 + H);
  btnYes->move(btnNo->x() - 2 * W - btnYes->width(), btnNo->y());
  btnCancel->move(btnNo->geometry().right() + 1 + 2 * W, btnNo->y());
  setFixedSize(clientW, btnYes->geometry().bottom() + 1 + H / 2);

  (xfer::ModeMonitPreselect(*mode_) == xfer::kModeMonit4ch ? rbtn4ch : rbtn8ch)->setChecked(true);

  connect(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
  connect(btnNo, &QPushButton::clicked, this, [this] { done(kIdNo); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
}

void TSlctModeMonitRavEriZeviForm::btnYesClick() {
  *mode_ = rbtn4ch->isChecked() ? xfer::kModeMonit4ch : xfer::kModeMonit8ch;
  // The ID passed to done() becomes the result of exec().
  done(kIdYes);
}

void TSlctModeMonitRavEriZeviForm::keyPressEvent(QKeyEvent* e) {
  // No default or cancel button: Enter and Esc answer nothing.
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// The empty body keeps the dialog open, so the buttons must close it through done() and not
// through reject().
void TSlctModeMonitRavEriZeviForm::reject() {}

}  // namespace tavi

#include "moc_SlctModeMonitRavEriZeviForm.cpp"
