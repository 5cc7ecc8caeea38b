/*
 * Lets the user pick a new number for an axis and runs the change through seq_ on a timer.
 * bOKClick checks the entry, starts the sequence and disables the controls; Timer1Timer advances
 * it and enables them again on success or failure. The enabled state of bCancel doubles as the
 * running flag that reject() tests. The dialog stays open after a change, so another number can be
 * entered.
 */
#include "axis/SetNoAxisForm.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisData.h"

namespace tavi {

QPointer<TSetNoAxisForm> SetNoAxisForm;

namespace {

constexpr int kAxisNoTimerMs = 200;
constexpr int kAxisNoMsgCaption = 287;
constexpr int kMsgPrompt = 288;
constexpr int kMsgRange = 289;
constexpr int kAxisNoMsgDone = 290;

}  // namespace

// The window hints leave out the close button, so the user leaves by bCancel or Escape, and both
// go through reject().
TSetNoAxisForm::TSetNoAxisForm(QWidget* owner, int axis, std::function<void()> buildTreeAxis)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      seq_(axis),
      buildTreeAxis_(std::move(buildTreeAxis)) {
  SetNoAxisForm = this;
  const QFont f = OwnerFont(owner);
  setFont(f);
  ModelIdx = GetAxisModel(axis);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Label2 = NewPlainLabel(QStringLiteral("Label2"), Panel1);
  cbNoAxis = new QComboBox(Panel1);
  cbNoAxis->setObjectName(QStringLiteral("cbNoAxis"));
  cbNoAxis->setEditable(true);
  // Keeps typed text out of the list, whose rows must match the axis numbers.
  cbNoAxis->setInsertPolicy(QComboBox::NoInsert);
  cbNoAxis->lineEdit()->setMaxLength(2);
  Label1 = NewPlainLabel(QStringLiteral("Label1"), Panel1);
  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  bOK = new QPushButton(MsgText(69), Panel2);
  bOK->setObjectName(QStringLiteral("bOK"));
  bOK->setAutoDefault(false);
  bCancel = new QPushButton(MsgText(70), Panel2);
  bCancel->setObjectName(QStringLiteral("bCancel"));
  bCancel->setAutoDefault(false);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kAxisNoTimerMs);

  setWindowTitle(MsgText(kAxisNoMsgCaption));
  Label2->setText(MsgText(kMsgPrompt));
  NoAxisMax_ = AxisNoMax(ModelIdx, EnvSetting.Axis);
  Label1->setText(FormatMsg(MsgText(kMsgRange), {0, NoAxisMax_}));
  for (int n = 0; n <= NoAxisMax_; ++n) cbNoAxis->addItem(QString::number(n));
  // Row n holds number n, so the axis serves as the index. An axis outside 0 to NoAxisMax_ selects
  // nothing.
  cbNoAxis->setCurrentIndex(axis >= 0 && axis <= NoAxisMax_ ? axis : -1);

  // Sizes from the width and height of "W" and the texts' column counts.
  const int w = WidthW(f), h = HeightW(f);
  Label2->setGeometry(10, 10, w * (WidthTextHalf(Label2->text()) + 1) + 20, h + 10);
  cbNoAxis->setGeometry(Label2->geometry().right() + 1 + 20, 20, 2 * w + 35, h + 20);
  Label1->setGeometry(10, Label2->geometry().bottom() + 1 + 15, w * (WidthTextHalf(Label1->text()) + 1) + 20,
                      h + 10);
  const int clientW = cbNoAxis->geometry().right() + 1 + 20;
  // Label1 and the combo box are placed independently, so the lower of the two sets the height.
  const int panel1H = std::max(Label1->geometry().bottom(), cbNoAxis->geometry().bottom()) + 1 + 10;
  Panel1->setGeometry(0, 0, clientW, panel1H);
  const QSize bs(w * WidthTextHalf(bCancel->text()) + 35, h + 10);
  bOK->resize(bs);
  bCancel->resize(bs);
  // The buttons keep 60 pixels between them around the middle: with clientW = 400 and buttons 80
  // wide, bOK covers 90 to 170 and bCancel starts at 230.
  const int centre = clientW / 2;
  bOK->move(centre - 30 - bs.width(), 10);
  bCancel->move(centre + 30, 10);
  const int panel2H = bs.height() + 25;
  Panel2->setGeometry(0, panel1H, clientW, panel2H);
  setFixedSize(clientW, panel1H + panel2H);

  connect(bOK, &QPushButton::clicked, this, &TSetNoAxisForm::bOKClick);
  connect(bCancel, &QPushButton::clicked, this, &TSetNoAxisForm::reject);
  connect(Timer1, &QTimer::timeout, this, &TSetNoAxisForm::Timer1Timer);
  cbNoAxis->setFocus();
}

TSetNoAxisForm::~TSetNoAxisForm() {
  if (SetNoAxisForm == this) SetNoAxisForm = nullptr;
}

void TSetNoAxisForm::reject() {
  // Escape reaches this method even while the button is disabled, so the test is what holds the
  // dialog open during a change.
  if (!bCancel->isEnabled()) return;
  Timer1->stop();
  QDialog::reject();
}

void TSetNoAxisForm::EnableCtrls(bool on) {
  bOK->setEnabled(on);
  bCancel->setEnabled(on);
  cbNoAxis->setEnabled(on);
}

void TSetNoAxisForm::bOKClick() {
  int value = -1;
  // A nonzero code is the error to show, and the dialog stays open for another entry.
  if (const int code = CheckAxisNoEntry(cbNoAxis->currentText(), NoAxisMax_, &value)) {
    cbNoAxis->setFocus();
    DspMsgErr(code, -1, -1);
    return;
  }
  // The number is unchanged, so nothing is sent and the dialog stays open.
  if (value == seq_.Cur()) return;
  // Controls are disabled only after a successful start; a refused one leaves them usable.
  if (!seq_.Start(value, EnvSetting.Prt == 0 ? 0 : 1)) return;
  EnableCtrls(false);
  Timer1->start();
}

void TSetNoAxisForm::Timer1Timer() {
  // Stopped while the callback and the message box run, since the box has its own event loop and
  // another tick could otherwise enter here.
  Timer1->stop();
  const ESeq r = seq_.Tick();
  if (r == ESeq::kFailed) {
    EnableCtrls(true);
  } else if (r == ESeq::kDone) {
    // The callback is optional, and it runs before the message, so the box appears after the
    // rebuild. A result other than kFailed or kDone leaves the controls as they are.
    if (buildTreeAxis_) buildTreeAxis_();
    ShowMsgBox(MsgText(kAxisNoMsgDone), kMbIconWarning);
    EnableCtrls(true);
  }
  // The timer idles in step 0 until the next change.
  Timer1->start();
}

}  // namespace tavi

#include "moc_SetNoAxisForm.cpp"
