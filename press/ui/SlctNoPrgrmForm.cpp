/*
 * The dialog writes the chosen program number through a pointer supplied by the caller, which must
 * stay valid while the dialog is open. The constructor creates the controls, then runs rbPrgClick
 * and LayOut once; later toggles rerun rbPrgClick. OK goes through btnOkClick, which stores the
 * result before accepting, while Cancel leaves it untouched.
 */
#include "press/ui/SlctNoPrgrmForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "common/Layout.h"
#include "common/MsgText.h"

namespace tavi {

TSlctNoPrgrmForm::TSlctNoPrgrmForm(QWidget* owner, int count, int32_t* result, bool single)
    : QDialog(owner), result_(result), single_(single) {
  if (owner) SetFontAllCtrl(this, owner->font());
  setWindowTitle(MsgText(1468));
  rbPrgAll = new QRadioButton(MsgText(1469), this);
  rbPrgSlct = new QRadioButton(MsgText(1470), this);
  lblNoPrg = new QLabel(MsgText(1471), this);
  cbNoPrg = new QComboBox(this);
  btnOk = new QPushButton(MsgText(69), this);
  btnCancel = new QPushButton(MsgText(70), this);
  rbPrgAll->setObjectName(QStringLiteral("rbPrgAll"));
  rbPrgSlct->setObjectName(QStringLiteral("rbPrgSlct"));
  cbNoPrg->setObjectName(QStringLiteral("cbNoPrg"));
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnOk->setDefault(true);
  for (int i = 0; i < count; ++i) cbNoPrg->addItem(QString::number(i));
  if (count > 0) cbNoPrg->setCurrentIndex(0);
  // Checked before the signals are connected, so the explicit rbPrgClick call below sets the first
  // enabled state.
  rbPrgSlct->setChecked(true);
  connect(rbPrgAll, &QRadioButton::toggled, this, [this] { rbPrgClick(); });
  connect(rbPrgSlct, &QRadioButton::toggled, this, [this] { rbPrgClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  rbPrgClick();
  LayOut();
}

void TSlctNoPrgrmForm::rbPrgClick() {
  const bool one = single_ || !rbPrgAll->isChecked();
  lblNoPrg->setEnabled(one);
  cbNoPrg->setEnabled(one);
  QPalette pal = cbNoPrg->palette();
  // A disabled list takes the dialog's button colour as its background.
  pal.setColor(QPalette::Base, palette().color(one ? QPalette::Base : QPalette::Button));
  cbNoPrg->setPalette(pal);
  // One program out of none cannot be chosen.
  btnOk->setEnabled(!one || cbNoPrg->count() > 0);
}

void TSlctNoPrgrmForm::btnOkClick() {
  // An empty list has index -1, which would read as "all"; the last branch returns with the dialog
  // still open instead.
  if (!single_ && !rbPrgSlct->isChecked())
    *result_ = -1;
  else if (cbNoPrg->currentIndex() >= 0)
    *result_ = cbNoPrg->currentIndex();
  else
    return;
  accept();
}

void TSlctNoPrgrmForm::LayOut() {
  for (QRadioButton* rb : {rbPrgAll, rbPrgSlct}) rb->adjustSize();
  cbNoPrg->adjustSize();
  btnCancel->adjustSize();
  btnOk->resize(btnCancel->size());
  lblNoPrg->adjustSize();
  const int bw = btnCancel->width(), bh = btnCancel->height();
  int width = 0, listBottom = 0;
  if (!single_) {
    rbPrgAll->move(10, 10);
    // QRect's bottom() is the last pixel inside, hence the + 1: a button 20 high at y 10 has
    // bottom 29, and the next starts at 45.
    rbPrgSlct->move(10, rbPrgAll->geometry().bottom() + 1 + 15);
    lblNoPrg->move(40, 0);
    cbNoPrg->move(lblNoPrg->geometry().right() + 1 + 10, rbPrgSlct->geometry().bottom() + 1 + 5);
    width = std::max({rbPrgAll->geometry().right(), rbPrgSlct->geometry().right(), cbNoPrg->geometry().right()}) + 1 + 10;
    width = std::max(width, 2 * bw + 40);  // both buttons inside the dialog whatever the font
    btnOk->move(width / 2 - bw - 10, 0);
    btnCancel->move(width / 2 + 10, 0);
    listBottom = cbNoPrg->geometry().bottom() + 1 + 20;
  } else {
    rbPrgAll->hide();
    rbPrgSlct->hide();
    lblNoPrg->move(20, 0);
    cbNoPrg->move(lblNoPrg->geometry().right() + 1 + 10, 10);
    width = std::max(2 * bw, cbNoPrg->geometry().right() + 1) + 20;
    // A quarter of the spare width goes on either side of the middle: width 220 and buttons of 75
    // give d = 17, so OK starts at 18 and Cancel ends at 202.
    const int d = (width - 2 * bw) / 4;
    btnOk->move(width / 2 - d - bw, 0);
    btnCancel->move(width / 2 + d, 0);
    listBottom = cbNoPrg->geometry().bottom() + 1 + 15;
  }
  // The label is centred on the list, so its height can be set just after the list is placed.
  lblNoPrg->move(lblNoPrg->x(), cbNoPrg->y() + (cbNoPrg->height() - lblNoPrg->height()) / 2);
  btnOk->move(btnOk->x(), listBottom);
  btnCancel->move(btnCancel->x(), listBottom);
  setFixedSize(width, listBottom + bh + 10);
}

}  // namespace tavi

#include "moc_SlctNoPrgrmForm.cpp"
