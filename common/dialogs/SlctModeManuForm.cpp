/*
 * Makes the user confirm one of four modes and offers no way to cancel. The constructor fills the
 * list in mode order, so that list index and mode number are the same value. Escape ends in the
 * empty reject(), and closeEvent refuses to close until Button1Click has set OkPressed.
 */
#include "common/dialogs/SlctModeManuForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

namespace {

// Texts of the MANU operation modes, in mode order (the message column of
// the mode table).
constexpr int kManuModeMsg[4] = {503, 504, 505, 506};

}  // namespace

// The window flags give a title bar without a close button; closeEvent still catches close
// requests that come by other ways, such as the keyboard.
TSlctModeManuForm::TSlctModeManuForm(QWidget* owner, int32_t modeManu)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  const QFont f = OwnerFont(owner);
  setFont(f);
  setWindowTitle(MsgText(507));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setText(MsgText(508));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  Button1 = new QPushButton(MsgText(69), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);

  for (int msg : kManuModeMsg) ComboBox1->addItem(MsgText(msg));
  // A mode outside the table would be sent to the controllers as chosen;
  // fall back to the default teach mode.
  modeManu_ = (modeManu >= 0 && modeManu < 4) ? modeManu : 0;
  ComboBox1->setCurrentIndex(modeManu_);

  const QFontMetrics fm(f);
  FitComboInLayout(ComboBox1);
  Button1->setFixedSize(fm.horizontalAdvance(Button1->text()) + 30, fm.height() + 10);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  top->setSpacing(10);
  top->addWidget(Label1);
  auto* listRow = new QHBoxLayout;
  listRow->addSpacing(20);
  listRow->addWidget(ComboBox1);
  top->addLayout(listRow);
  top->addWidget(Button1, 0, Qt::AlignHCenter);
  top->setSizeConstraint(QLayout::SetFixedSize);

  // Focus starts on the button, so Enter confirms the current mode at once; Tab then leads to the
  // list.
  setTabOrder(Button1, ComboBox1);
  Button1->setFocus();
  connect(Button1, &QPushButton::clicked, this, &TSlctModeManuForm::Button1Click);
}

void TSlctModeManuForm::Button1Click() {
  // An empty selection has index -1 and is taken as mode 0.
  modeManu_ = std::max(ComboBox1->currentIndex(), 0);
  // Set before done(), so that a close event arriving while the dialog ends is let through by
  // closeEvent.
  OkPressed = 1;
  done(QDialog::Accepted);
}

void TSlctModeManuForm::closeEvent(QCloseEvent* event) {
  if (!OkPressed) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace tavi

#include "moc_SlctModeManuForm.cpp"
