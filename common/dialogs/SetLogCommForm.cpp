/*
 * Lets the user choose between a line limit for the log and no clearing at all. The constructor
 * fills the list and selects the stored values, radioButtonClick greys the list out while no limit
 * applies, and btnOKClick copies the widgets back into the two members. Until then the members
 * hold what the caller passed in, so leaving the dialog another way changes nothing.
 */
#include "common/dialogs/SetLogCommForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

namespace {

// The list index plus one is the limit in thousands, so this is also the highest stored limit that
// can be shown.
constexpr int kLimitSteps = 20;  // 1 000 .. 20 000 lines

}  // namespace

TSetLogCommForm::TSetLogCommForm(QWidget* owner, int32_t clrLogComm, bool notClrLog)
    : QDialog(owner), clrLogComm_(clrLogComm), notClrLog_(notClrLog) {
  QFont f = OwnerFont(owner);
  f.setPointSize(10);
  setFont(f);
  setWindowTitle(MsgText(1096));

  gbDispLog = new QGroupBox(MsgText(1049), this);
  gbDispLog->setObjectName(QStringLiteral("gbDispLog"));
  rbClrLogLmt = new QRadioButton(MsgText(1093), gbDispLog);
  rbClrLogLmt->setObjectName(QStringLiteral("rbClrLogLmt"));
  rbNotClrLog = new QRadioButton(MsgText(1094), gbDispLog);
  rbNotClrLog->setObjectName(QStringLiteral("rbNotClrLog"));
  cbValCol = new QComboBox(gbDispLog);
  cbValCol->setObjectName(QStringLiteral("cbValCol"));
  lblUnitCol = NewPlainLabel(QStringLiteral("lblUnitCol"), gbDispLog);
  lblUnitCol->setText(MsgText(1095));
  btnOK = new QPushButton(MsgText(69), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);

  for (int i = 0; i < kLimitSteps; ++i) cbValCol->addItem(QString::number((i + 1) * 1000));
  // A stored 5 selects index 4, which reads 5000. A value such as 0 or 21 has no entry, and -1
  // leaves the list without a selection.
  cbValCol->setCurrentIndex(clrLogComm >= 1 && clrLogComm <= kLimitSteps ? clrLogComm - 1 : -1);
  cbValCol->setFixedWidth(5 * WidthW(f) + 30);
  (notClrLog ? rbNotClrLog : rbClrLogLmt)->setChecked(true);

  auto* grid = new QGridLayout(gbDispLog);
  grid->addWidget(rbClrLogLmt, 0, 0);
  grid->addWidget(cbValCol, 0, 1);
  grid->addWidget(lblUnitCol, 0, 2);
  grid->addWidget(rbNotClrLog, 1, 0);
  auto* top = new QVBoxLayout(this);
  top->addWidget(gbDispLog);
  top->addWidget(btnOK, 0, Qt::AlignHCenter);
  top->setSizeConstraint(QLayout::SetFixedSize);

  // The two buttons share a parent and exclude each other, so toggled of one reports a change in
  // either direction.
  connect(rbClrLogLmt, &QRadioButton::toggled, this, &TSetLogCommForm::radioButtonClick);
  connect(btnOK, &QPushButton::clicked, this, &TSetLogCommForm::btnOKClick);
  // The initial check was set before the connection existed, so the enabled state has to be
  // brought in line by hand.
  radioButtonClick();
}

void TSetLogCommForm::radioButtonClick() {
  const bool limited = rbClrLogLmt->isChecked();
  cbValCol->setEnabled(limited);
  lblUnitCol->setEnabled(limited);
}

void TSetLogCommForm::btnOKClick() {
  notClrLog_ = rbNotClrLog->isChecked();
  // With no entry chosen (the stored limit was out of range) the stored
  // limit is kept: 0 would clear the log at every line.
  if (cbValCol->currentIndex() >= 0) clrLogComm_ = cbValCol->currentIndex() + 1;
  accept();
}

}  // namespace tavi

#include "moc_SetLogCommForm.cpp"
