/*
 * Dialogs that send one maintenance command to a controller and follow it with a timer until it
 * ends. Two of them share a base that offers an axis list, checks that the PC may operate and the
 * axis stands still, asks for confirmation and then starts the command; the derived class decides
 * what follows acceptance. The third runs the multi-step save of the shipping area for one fixed
 * axis and shows its progress. In all of them a single-shot timer drives the command object, and
 * closing by the user is refused while it is busy.
 */
#include "parameter/ui/CntlrCmdForms.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "axis/TeachMode.h"
#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/files/RecConv.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "parameter/ui/EditParaModbusForm.h"

namespace tavi {

// Guarded pointers: each is set in its dialog's constructor and turns null by itself when the
// dialog is deleted.
QPointer<TInitParaForm> InitParaForm;
QPointer<TInitPrgrmForm> InitPrgrmForm;
QPointer<TSaveShipParaAreaForm> SaveShipParaAreaForm;

namespace {
constexpr int kMsgTitle = 0;
constexpr int kCmdMsgCancel = 70;
constexpr int kMsgAxisNo = 342;        // "軸No."
constexpr int kMsgMoving = 216;        // "動作中です。"
constexpr int kMsgStopFirst = 217;     // "先に軸移動を停止させて下さい。"
constexpr int kMsgSure = 476;          // "よろしいですか?"
constexpr int kMsgRestartAsk = 478;    // parameters take effect at the restart; restart?
constexpr int kMsgCommErr = 1732;      // "通信ｴﾗｰ"
constexpr int kMsgCheckLink = 1835;    // "接続状態を確認して下さい。"
constexpr int kMsgShipTitle = 829;     // "出荷時ﾊﾟﾗﾒｰﾀｴﾘｱ書込み[軸No.%d]"
constexpr int kMsgShipAsk = 830;
constexpr int kMsgShipAbort = 831;     // "中止します。"
constexpr int kMsgShipStart = 832;     // "開始"
constexpr int kMsgShipStop = 833;      // "中止"
constexpr int kMsgShipDone = 827;
constexpr int kMsgShipFail = 828;
constexpr int kCmdErrNotTeach = 0x124;

QFont MainFont(const QWidget* owner) { return OwnerFont(owner); }

// The shipping-area save's boxes carry the program's title, whatever
// their icon.
int ShipBox(int msg, unsigned flags) {
  MsgBoxRequest r = MakeMsgBox(MsgText(msg), flags);
  r.caption = MsgText(kMsgTitle);
  return ExecMsgBox(r);
}

QTimer* NewTimer(QObject* parent, int ms) {
  auto* t = new QTimer(parent);
  t->setObjectName(QStringLiteral("Timer1"));
  t->setInterval(ms);
  // Single shot, so a tick that opens a message box cannot be entered again from that box's event
  // loop; a tick that wants to go on must start the timer again.
  t->setSingleShot(true);
  return t;
}
}  // namespace

// True at once in teach mode. Otherwise the hook, or the standard question when no hook is set,
// must return 0 for the operation to go on; any other answer shows the alarm and gives false.
bool PcMayOperateOrRefuse(int axis) {
  if (IsModeTeach(axis)) return true;
  const auto& ask = EditParaModbusEnv().askTeachMode;
  if ((ask ? ask(axis) : AskSwitchToTeachMode(axis)) == 0) return true;
  DspMsgErr(kCmdErrNotTeach, axis, -1);
  return false;
}

// Bit n stands for axis n, so connected press axes 0 and 3 that hold programs give 1 + 8 = 9.
// EnvSetting.Axis is the highest axis number, included in the loop, and 15 caps it to match the 16
// entries the dialog can list.
int32_t PrgrmClearAxes() {
  int32_t mask = 0;
  for (int a = 0; a <= std::min<int>(EnvSetting.Axis, 15); ++a)
    if (IsAxisCnct(a) && IsSrvPrssAxis(a) && PrssPrgCount(a) > 0) mask |= int32_t(1) << a;
  return mask;
}

// ---- Parameter reset and program clearing ---------------------------------------------

TCntlrCmdForm::TCntlrCmdForm(QWidget* owner, int cmd, int32_t axes, int msgCaption, int msgText, int msgOk)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), cmdNo_(cmd), msgText_(msgText) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(MainFont(owner));
  setWindowTitle(MsgText(msgCaption));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setText(MsgText(msgText));
  Label2 = NewPlainLabel(QStringLiteral("Label2"), this);
  Label2->setText(MsgText(kMsgAxisNo));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // The item text is the bare axis number, which Start() parses back; any decoration added here
  // would break that.
  for (int a = 0; a < 16; ++a)
    if (axes & (int32_t(1) << a)) ComboBox1->addItem(QString::number(a));
  // An empty mask leaves no selection, so the current text is empty and Start() returns without
  // doing anything.
  ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
  bOK = new QPushButton(MsgText(msgOk), this);
  bOK->setObjectName(QStringLiteral("bOK"));
  bCancel = new QPushButton(MsgText(kCmdMsgCancel), this);
  bCancel->setObjectName(QStringLiteral("bCancel"));
  connect(bOK, &QPushButton::clicked, this, [this] { Start(); });
  connect(bCancel, &QPushButton::clicked, this, [this] { reject(); });
  NoDefaultButton(this);  // the command starts by a click only
  Timer1 = NewTimer(this, kTimerMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Tick(); });
  LayoutForm();
}

TCntlrCmdForm::~TCntlrCmdForm() = default;

int TCntlrCmdForm::ShowModal() { return exec() == kIdOk ? kIdOk : kIdCancel; }

// Cancel, Escape and the window's close box all arrive here. While a command waits they are
// ignored, because the timer and the command state belong to this dialog and would go with it.
void TCntlrCmdForm::reject() {
  if (cmd_.Waiting()) return;
  QDialog::reject();
}

// The checks run from silent to interactive: a valid axis, permission to operate, no movement,
// then the confirmation with No as default. Nothing is sent until all have passed, and each
// refusal leaves the dialog open for another try.
void TCntlrCmdForm::Start() {
  bool ok = false;
  const int axis = ComboBox1->currentText().toInt(&ok);
  if (!ok || axis < 0 || axis > std::min<int>(EnvSetting.Axis, 15)) return;
  if (!PcMayOperateOrRefuse(axis)) return;
  // The program clearing checks every axis; the parameter reset only a
  // servo-press controller.
  if ((cmdNo_ == CmdInitUserDat || IsSrvPrssAxis(axis)) && IsPrssAxisMoving(axis)) {
    ShowMsgBoxAxisPnt(kMsgMoving, kMsgStopFirst, axis, -1, kMbIconWarning);
    return;
  }
  if (ShowMsgBox(MsgText(msgText_) + QLatin1Char('\n') + MsgText(kMsgSure),
                 kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  if (!cmd_.Start(axis, cmdNo_, 0)) return;
  // Locked before the first tick, so neither a second command nor another axis can be chosen while
  // this one runs.
  EnableControls(false);
  Timer1->start();
}

void TCntlrCmdForm::Tick() {
  // Taken before the tick, so the branches below use the axis the command was started for.
  const int axis = cmd_.Axis();
  switch (cmd_.Tick()) {
    case ESeq::kDone:
      // The controls are released before Accepted(), since an implementation may leave the dialog
      // open for a further command.
      EnableControls(true);
      Accepted(axis);
      return;
    case ESeq::kFailed:
      // The refusal is an error reply of the axis too, which the alarm
      // evaluation reports with its code.
      EnableControls(true);
      return;
    case ESeq::kLost:
    case ESeq::kStalled:
      EnableControls(true);
      // An axis that is no longer connected ends the dialog with cancel. If it is still connected
      // the user gets the communication error and can try again.
      if (!IsAxisCnct(axis)) {
        done(kIdCancel);
        return;
      }
      ShowMsgBox(MsgText(kMsgCommErr) + QLatin1Char('\n') + MsgText(kMsgCheckLink), kMbIconStop | kMbTopMost);
      return;
    default:
      Timer1->start();
      return;
  }
}

void TCntlrCmdForm::EnableControls(bool on) {
  // The list type is spelled out because the pointers have different widget types and could not be
  // deduced as one.
  for (QWidget* w : std::initializer_list<QWidget*>{bOK, bCancel, ComboBox1}) w->setEnabled(on);
}

void TCntlrCmdForm::LayoutForm() {
  const QFontMetrics fm(font());
  Label1->adjustSize();
  Label1->move(10, 10);
  Label2->adjustSize();
  ComboBox1->resize(fm.horizontalAdvance(QStringLiteral("FF")) + 40, ComboBox1->sizeHint().height());
  const int rowTop = Label1->geometry().bottom() + 1 + 10;
  Label2->move(Label1->x() + 30, rowTop + (ComboBox1->height() - Label2->height()) / 2);
  ComboBox1->move(Label2->geometry().right() + 1 + 5, rowTop);
  // Both buttons take the width of the longer text and stand 5 pixels either side of the centre.
  // With clientW 240 and bw 80, OK starts at 35 and Cancel at 125.
  const int bw = std::max(fm.horizontalAdvance(bOK->text()), fm.horizontalAdvance(bCancel->text())) + 20;
  const int bh = fm.height() + 10;
  const int clientW = std::max(Label1->geometry().right(), ComboBox1->geometry().right()) + 1 + 10;
  const int top = ComboBox1->geometry().bottom() + 1 + 10;
  bOK->setGeometry(clientW / 2 - 5 - bw, top, bw, bh);
  bCancel->setGeometry(clientW / 2 + 5, top, bw, bh);
  setFixedSize(clientW, top + bh + 10);
  CentreOnScreen(this);
}

TInitParaForm::TInitParaForm(QWidget* owner)
    : TCntlrCmdForm(owner, CmdInitPara, [] {
        // Runs before the base class is constructed, so it may use only global state and no
        // member. Unlike the program clearing, it takes every connected axis, press or not.
        int32_t m = 0;
        for (int a = 0; a <= std::min<int>(EnvSetting.Axis, 15); ++a)
          if (IsAxisCnct(a)) m |= int32_t(1) << a;
        return m;
      }(), 362, 475, 370) {
  InitParaForm = this;
  bCancel->setShortcut(Qt::Key_Escape);
}

void TInitParaForm::Accepted(int axis) {
  // The dialog stays open: the parameters take effect at the next restart.
  if (ShowMsgBox(MsgText(kMsgRestartAsk), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
  // The restart hook may be empty, in which case a Yes has no further effect here.
  if (const auto& restart = EditParaModbusEnv().restart) restart(axis);
}

// The axis mask is worked out once at construction; the list does not follow axes that connect or
// drop out while the dialog is open.
TInitPrgrmForm::TInitPrgrmForm(QWidget* owner) : TCntlrCmdForm(owner, CmdInitUserDat, PrgrmClearAxes(), 1479, 1480, 957) {
  InitPrgrmForm = this;
  Label2->setObjectName(QStringLiteral("lblNoAxis"));
  ComboBox1->setObjectName(QStringLiteral("cmbNoAxis"));
  bOK->setObjectName(QStringLiteral("btnOK"));
  bCancel->setObjectName(QStringLiteral("btnCancel"));
}

void TInitPrgrmForm::Accepted(int axis) {
  // The register count is zeroed before the tails are requested, so the count for this reading
  // starts from 0.
  SetPrgRegCnt(axis, 0);
  ReadPrssPrgTails(axis);
  // The gauge maximum is registers per tail times programs: 4 registers and 10 programs would give
  // 40. The hook may be empty, and then no gauge is shown.
  if (const auto& gauge = EditParaModbusEnv().showGauge) gauge(kQntPrssPrgTailReg * PrssPrgCount(axis));
  done(kIdOk);
}

// ---- Shipping-area save ---------------------------------------------------------------------

TSaveShipParaAreaForm::TSaveShipParaAreaForm(QWidget* owner, int axis)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), axis_(axis) {
  setAttribute(Qt::WA_DeleteOnClose);
  SaveShipParaAreaForm = this;
  setFont(MainFont(owner));
  setWindowTitle(MsgText(kMsgTitle));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  // The message is a Qt string, so its %d is replaced as plain text and not by printf formatting.
  Label1->setText(MsgText(kMsgShipTitle).replace(QStringLiteral("%d"), QString::number(axis)));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // One unit per step, matching the accepted count that Tick() writes to the bar.
  ProgressBar1->setRange(0, CShipSaveSeq::kSteps);
  ProgressBar1->setValue(0);
  btOk = new QPushButton(MsgText(kMsgShipStart), this);
  btOk->setObjectName(QStringLiteral("btOk"));
  btCancel = new QPushButton(MsgText(kMsgShipStop), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
  connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });
  NoDefaultButton(this);  // the save starts by a click only
  Timer1 = NewTimer(this, kTimerMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Tick(); });

  const QFontMetrics fm(font());
  Label1->adjustSize();
  Label1->move(10, 10);
  const int bw = fm.horizontalAdvance(btCancel->text()) + 20, bh = fm.height() + 10;
  // The 30 covers two margins and the gap between the buttons. With bw 70 the minimum is 170: OK
  // spans 10 to 80, Cancel 90 to 160, and 10 remain on the right.
  const int clientW = std::max(Label1->geometry().right() + 1 + 10, 2 * bw + 30);
  ProgressBar1->setGeometry(10, Label1->geometry().bottom() + 1 + 10, clientW - 20, fm.height() + 6);
  const int top = ProgressBar1->geometry().bottom() + 1 + 10;
  btOk->setGeometry(clientW / 2 - 5 - bw, top, bw, bh);
  btCancel->setGeometry(clientW / 2 + 5, top, bw, bh);
  setFixedSize(clientW, top + bh + 10);
  CentreOnScreen(this);
}

TSaveShipParaAreaForm::~TSaveShipParaAreaForm() = default;

int TSaveShipParaAreaForm::ShowModal() { return exec() == kIdOk ? kIdOk : kIdCancel; }

// Holds the dialog open while the save runs; Tick() ends it through done(), which this check does
// not affect.
void TSaveShipParaAreaForm::reject() {
  if (seq_.Running()) return;
  QDialog::reject();
}

void TSaveShipParaAreaForm::btOkClick() {
  // Declining shows the abort message but keeps the dialog open, so the save can still be started
  // afterwards.
  if (ShipBox(kMsgShipAsk, kMbOkCancel | kMbIconQuestion) != kIdOk) {
    ShipBox(kMsgShipAbort, kMbIconStop);
    return;
  }
  if (!seq_.Start(axis_)) return;
  // These are not enabled again, because every end of the sequence in Tick() closes the dialog.
  btOk->setEnabled(false);
  btCancel->setEnabled(false);
  Timer1->start();
}

void TSaveShipParaAreaForm::Tick() {
  const ESeq r = seq_.Tick();
  // Updated before the result is handled, so the bar already shows the last accepted step when the
  // closing message appears.
  ProgressBar1->setValue(seq_.Accepted());
  switch (r) {
    case ESeq::kRunning:
      Timer1->start();
      return;
    case ESeq::kDone:
      ShipBox(kMsgShipDone, kMbIconInformation);
      done(kIdOk);
      return;
    case ESeq::kFailed:
      ShipBox(kMsgShipFail, kMbIconStop);
      done(kIdCancel);
      return;
    // Any other result, such as a lost or stalled link, closes with cancel and without a box of
    // its own.
    default:
      done(kIdCancel);
      return;
  }
}

}  // namespace tavi

#include "moc_CntlrCmdForms.cpp"
