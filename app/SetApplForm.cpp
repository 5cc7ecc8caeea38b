/*
 * Builds the settings dialog in code, loads its controls from the global EnvSetting record and
 * writes them back on OK. Display choices are stored on each valid OK, while the values tied to
 * the connection are first compared with the record, and only a difference leads to the offer to
 * connect again. List positions serve as stored values, so the order of items matters. Two things
 * reach the record before OK: the choice to list all ports, which stays, and the file format,
 * which cancelling puts back.
 */
#include "app/SetApplForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppHooks.h"
#include "app/MainForm.h"
#include "axis/SlctDspNameAxisForm.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"

namespace tavi {

// Set by the constructor; QPointer clears it when the dialog is destroyed.
QPointer<TSetApplForm> SetApplForm;

namespace {

constexpr int kHelpContextSetAppl = 14;

// The order of msgs is the order of the stored values: the item at index 1 stands for a set flag
// or the value 1.
QComboBox* NewList(const char* name, QWidget* parent, std::initializer_list<int> msgs) {
  auto* cb = new QComboBox(parent);
  cb->setObjectName(QString::fromLatin1(name));
  for (int m : msgs) cb->addItem(MsgText(m));
  return cb;
}

QLabel* NewLabel(const QString& text, QWidget* parent, const char* name = nullptr) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

// Gives 0 or 1 for a single-bit mask, so the result serves directly as a list index.
int Bit(uint32_t word, uint32_t mask) { return (word & mask) ? 1 : 0; }

void PutBit(uint32_t mask, bool on) {
  if (on)
    EnvSetting.Flg0 |= mask;
  else
    EnvSetting.Flg0 &= ~mask;
}

// The device the settings name now.
QString ConfiguredPort(const SerialScanDirs& dirs) {
  // The lambda resolves a port number in this dialog's own device folder instead of the default
  // one.
  return PortDevicePath([&dirs](int n) { return ComPortDevice(n, dirs); });
}

}  // namespace

// Creates the controls, loads the current values, hides the rows that do not apply and connects
// the buttons last. Every control exists in both variants, so the loading and BitBtn1Click need no
// null checks.
TSetApplForm::TSetApplForm(TMainForm* main, bool commOnly, const SerialScanDirs& dirs)
    : QDialog(main), main_(main), commOnly_(commOnly), dirs_(dirs) {
  setObjectName(QStringLiteral("SetApplForm"));
  setProperty("helpContext", kHelpContextSetAppl);
  setWindowTitle(MsgText(commOnly ? 275 : 276));
  QFont f = main ? main->font() : font();
  f.setPointSize(10);
  setFont(f);
  SetApplForm = this;
  // Kept for BitBtn2Click, which puts this value back when the dialog is cancelled.
  setFileSav1AtOpen_ = EnvSetting.SetFileSav1;
  configuredPort_ = ConfiguredPort(dirs_);

  auto* outer = new QVBoxLayout(this);
  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(10);
  outer->addLayout(grid_);

  // Port.
  cbPort = new QComboBox(this);
  cbPort->setObjectName(QStringLiteral("cbPort"));
  cbPort->setMinimumContentsLength(14);
  chkDispAll = new QCheckBox(MsgText(632), this);
  chkDispAll->setObjectName(QStringLiteral("chkDispAll"));
  AddRow(NewLabel(MsgText(277), this, "lPort"), cbPort, chkDispAll);
  cbPortDS = new QComboBox(this);
  cbPortDS->setObjectName(QStringLiteral("cbPortDS"));
  cbPortDS->hide();

  cbBaud = new QComboBox(this);
  cbBaud->setObjectName(QStringLiteral("cbBaud"));
  AddRow(NewLabel(MsgText(278), this, "lBaud"), cbBaud);

  cbProtocol = NewList("cbProtocol", this, {443, 444});
  auto* lProtocol = NewLabel(MsgText(442), this, "lProtocol");
  AddRow(lProtocol, cbProtocol);

  cbNoAxis = new QComboBox(this);
  cbNoAxis->setObjectName(QStringLiteral("cbNoAxis"));
  for (int i = 0; i <= 15; ++i) cbNoAxis->addItem(QString::number(i));
  AddRow(NewLabel(MsgText(283), this, "lNoAxis"), cbNoAxis);

  // Collects the widgets that the communication-only variant hides at the end of the constructor.
  QList<QWidget*> notCommOnly;
  auto row = [&](int labelMsg, QComboBox* cb, const char* labelName) {
    QLabel* l = NewLabel(MsgText(labelMsg), this, labelName);
    AddRow(l, cb);
    notCommOnly << l << cb;
    return l;
  };
  cbUnitPosNow = NewList("cbUnitPosNow", this, {539, 540});
  row(538, cbUnitPosNow, "lUnitPosNow");
  cbStartStepProg = NewList("cbStartStepProg", this, {1088, 1089});
  row(1087, cbStartStepProg, "lStartStepProg");
  cbDspPosDat = NewList("cbDspPosDat", this, {1091, 1092});
  row(1090, cbDspPosDat, "lDspPosDat");
  cbDspWarnInput = NewList("cbDspWarnInput", this, {1183, 1184});
  row(1182, cbDspWarnInput, "lDspWarnInput");
  cbDispPnt = NewList("cbDispPnt", this, {280, 281});
  QLabel* lDispPnt = row(279, cbDispPnt, "lDispPnt");
  cbMode_Move = NewList("cbMode_Move", this, {448, 449});
  QLabel* lModeMove = row(447, cbMode_Move, "lMode_Move");

  lSpdUpMonitSrv = NewLabel(MsgText(1273), this, "lSpdUpMonitSrv");
  grid_->addWidget(lSpdUpMonitSrv, row_++, 0, 1, 3);
  notCommOnly << lSpdUpMonitSrv;
  cbAccrcyUpTimrPC = NewList("cbAccrcyUpTimrPC", this, {1274, 1275});
  row(1284, cbAccrcyUpTimrPC, "lAccrcyUpTimrPC");
  cbMthodAcqDatMonit = NewList("cbMthodAcqDatMonit", this, {1288, 1289, 1290});
  row(1285, cbMthodAcqDatMonit, "lMthodAcqDatMonit");
  lWrningMthodAcqDatMonit = NewLabel(MsgText(1286), this, "lWrningMthodAcqDatMonit");
  QFont bold = f;
  bold.setBold(true);
  // On one line: the dialog takes its width. Wrapped at a width the layout
  // chose only once shown, its second line took the height the note below
  // needed.
  lWrningMthodAcqDatMonit->setFont(bold);
  grid_->addWidget(lWrningMthodAcqDatMonit, row_++, 0, 1, 3);
  chkSetShowWrningMthodAcqDatMonit = new QCheckBox(MsgText(1287), this);
  chkSetShowWrningMthodAcqDatMonit->setObjectName(QStringLiteral("chkSetShowWrningMthodAcqDatMonit"));
  grid_->addWidget(chkSetShowWrningMthodAcqDatMonit, row_++, 0, 1, 3);
  notCommOnly << lWrningMthodAcqDatMonit << chkSetShowWrningMthodAcqDatMonit;
  cbTimeExtendJdgRcvCmplt = new QComboBox(this);
  cbTimeExtendJdgRcvCmplt->setObjectName(QStringLiteral("cbTimeExtendJdgRcvCmplt"));
  // The items read 1 to 128 while the setting holds the index 0 to 127: a stored 9 shows as 10.
  for (int i = 1; i <= 128; ++i) cbTimeExtendJdgRcvCmplt->addItem(QString::number(i));
  row(1276, cbTimeExtendJdgRcvCmplt, "lTimeExtendJdgRcvCmplt");
  cbDspPrsPrgrm = NewList("cbDspPrsPrgrm", this, {1477, 1478});
  row(1476, cbDspPrsPrgrm, "lDspPrsPrgrm");

  btnSetFileSav_MonitSrvBuf = new QPushButton(MsgText(1078), this);
  btnSetFileSav_MonitSrvBuf->setObjectName(QStringLiteral("btnSetFileSav_MonitSrvBuf"));
  QLabel* lFileSav = NewLabel(MsgText(1077), this, "lSetFileSav_MonitSrvBuf");
  AddRow(lFileSav, btnSetFileSav_MonitSrvBuf);
  btSlctDspNameAxis = new QPushButton(MsgText(1078), this);
  btSlctDspNameAxis->setObjectName(QStringLiteral("btSlctDspNameAxis"));
  QLabel* lNameAxis = NewLabel(MsgText(1246), this, "lSlctDspNameAxis");
  AddRow(lNameAxis, btSlctDspNameAxis);
  Label7 = NewLabel(MsgText(282), this, "Label7");
  Label7->setFont(bold);
  grid_->addWidget(Label7, row_++, 0, 1, 3);
  notCommOnly << lFileSav << btnSetFileSav_MonitSrvBuf << lNameAxis << btSlctDspNameAxis << Label7;

  auto* buttons = new QHBoxLayout;
  btChngPass = new QPushButton(MsgText(926), this);
  btChngPass->setObjectName(QStringLiteral("btChngPass"));
  BitBtn1 = new QPushButton(MsgText(69), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(MsgText(70), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  notCommOnly << btChngPass;
  if (commOnly_) {
    buttons->addStretch();
  } else {
    buttons->addStretch();
    buttons->addWidget(btChngPass);
  }
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  // With a stretch on both sides the buttons are centred; the communication-only variant has just
  // the leading one, which pushes them to the right.
  if (!commOnly_) buttons->addStretch();
  outer->addSpacing(commOnly_ ? 20 : 10);
  outer->addLayout(buttons);

  // Current values.
  FillPortList();
  cbProtocol->setCurrentIndex(EnvSetting.Prt == 0 ? 0 : 1);
  // The bounds keep an out-of-range value from the record inside the list: 20 selects 15.
  cbNoAxis->setCurrentIndex(qBound(0, int(EnvSetting.Axis), 15));
  const uint32_t flg0 = EnvSetting.Flg0;
  cbUnitPosNow->setCurrentIndex(Bit(flg0, kFlg0UnitPulse));
  cbStartStepProg->setCurrentIndex(Bit(flg0, kFlg0ProgStartCursor));
  cbDspPosDat->setCurrentIndex(Bit(flg0, kFlg0PosViewNormal));
  cbDspWarnInput->setCurrentIndex(Bit(flg0, kFlg0NoInputWarn));
  cbDispPnt->setCurrentIndex(EnvDispPntCur() ? 1 : 0);
  cbMode_Move->setCurrentIndex(EnvSetting.Mode_Move ? 1 : 0);
  cbAccrcyUpTimrPC->setCurrentIndex(Bit(flg0, kFlg0NoTimerAccuracy));
  cbMthodAcqDatMonit->setCurrentIndex(qBound(0, int(EnvSetting.IndexMthodAcqDatMonit), 2));
  chkSetShowWrningMthodAcqDatMonit->setChecked(Bit(flg0, kFlg0NoLowSpeedWarn));
  cbTimeExtendJdgRcvCmplt->setCurrentIndex(qBound(0, int(EnvSetting.IndexTimeExtendJdgRcvCmplt), 127));
  cbDspPrsPrgrm->setCurrentIndex(Bit(flg0, kFlg0PressViewDetail));
  // Comes after the protocol was selected above, because the number of rates depends on it.
  FillBaudList();

  // Rows never shown: the protocol, the move mode and the hidden port list;
  // the coordinate display only in maker mode.
  lProtocol->hide();
  cbProtocol->hide();
  lModeMove->hide();
  cbMode_Move->hide();
  if (!EnvSetting.ModeMaker) {
    lDispPnt->hide();
    cbDispPnt->hide();
  }
  // Hidden controls keep the values loaded above, and BitBtn1Click reads them all the same.
  // Without that loading, OK in this variant would overwrite the other settings with the first
  // item of each list.
  if (commOnly_)
    for (QWidget* w : notCommOnly) w->hide();

  connect(chkDispAll, &QCheckBox::clicked, this, [this] { chkDispAllClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
  connect(btChngPass, &QPushButton::clicked, this, [this] { btChngPassClick(); });
  connect(btnSetFileSav_MonitSrvBuf, &QPushButton::clicked, this, [this] { btnSetFileSav_MonitSrvBufClick(); });
  connect(btSlctDspNameAxis, &QPushButton::clicked, this, [this] { btSlctDspNameAxisClick(); });
  // Follows the hiding, so that the size fits the rows that remain visible.
  adjustSize();
}

TSetApplForm::~TSetApplForm() = default;

// Places one line of the grid and moves row_ on. Widgets that span all columns are added directly
// and must advance row_ themselves.
void TSetApplForm::AddRow(QLabel* label, QWidget* control, QWidget* extra) {
  grid_->addWidget(label, row_, 0);
  grid_->addWidget(control, row_, 1);
  if (extra) grid_->addWidget(extra, row_, 2);
  ++row_;
}

// Scans the device folder again and rebuilds the list, once at opening and after each click on the
// check box. The selection returns to the port configured when the dialog opened.
void TSetApplForm::FillPortList() {
  const bool all = (uint32_t(EnvSetting.Flg0) & kFlg0PortListAll) != 0;
  {
    // Setting the box from the record is not a user's choice, so its signals stay blocked
    // meanwhile.
    const QSignalBlocker block(chkDispAll);
    chkDispAll->setChecked(all);
  }
  const QStringList ports = PortListWith(ListSerialDevices(all, dirs_), configuredPort_, dirs_);
  cbPort->clear();
  cbPort->addItems(ports);
  const int sel = int(ports.indexOf(configuredPort_));
  // PortListWith keeps a configured port in the list even when absent, so the first entry is the
  // fallback only when no port is configured. An empty list has no selection.
  cbPort->setCurrentIndex(sel >= 0 ? sel : (ports.isEmpty() ? -1 : 0));
}

void TSetApplForm::FillBaudList() {
  const int baud = EnvSetting.Baud;
  // The first protocol offers the first five rates of the table, the other one six.
  const int n = cbProtocol->currentIndex() == 0 ? 5 : 6;
  cbBaud->clear();
  for (int i = 0; i < n; ++i) cbBaud->addItem(QString::number(BaudRateTbl[i]));
  // An index outside the offered rates falls back to the last one: a stored 5 with five rates
  // selects index 4.
  cbBaud->setCurrentIndex(baud >= 0 && baud < n ? baud : n - 1);
  cbDispPnt->setEnabled(true);
}

void TSetApplForm::chkDispAllClick() {
  // The choice is kept at once, even when the dialog is cancelled.
  PutBit(kFlg0PortListAll, chkDispAll->isChecked());
  // FillPortList reads the flag from the record, so the flag has to be stored first; otherwise the
  // list would follow the previous choice.
  FillPortList();
}

// Empty when nothing is selected, which BitBtn1Click takes as port 1.
QString TSetApplForm::SelectedPort() const { return cbPort->currentIndex() >= 0 ? cbPort->currentText() : QString(); }

// Works in a fixed order: read and check the input, store the display choices, compare the
// connection values, and only when one differs store those and offer to connect again.
void TSetApplForm::BitBtn1Click() {
  // Port: the chosen device; with none, port 1.
  const QString port = SelectedPort();
  // A device with a port number is stored as that number with an empty path: ttyS2 in the device
  // folder becomes 3. Any other device, such as ttyUSB0, is stored by its path, and the number
  // keeps its old value.
  int portNo = EnvSetting.Port;
  QString portDev;
  if (port.isEmpty()) {
    portNo = 1;
  } else if (const int n = ComPortOfDevice(port, dirs_); n > 0) {
    portNo = n;
  } else {
    portDev = port;
  }
  const int baudIdx = cbBaud->currentIndex() >= 0 && cbBaud->currentIndex() <= 6 ? cbBaud->currentIndex() : 0;
  const int prt = cbProtocol->currentIndex() >= 0 ? cbProtocol->currentIndex() : 1;
  bool ok = false;
  const int axis = cbNoAxis->currentText().toInt(&ok);
  // Stands before the first store, so refused input leaves the settings below unchanged and the
  // dialog open.
  if (!ok || axis < 0 || axis > 15) {
    cbNoAxis->setFocus();
    DspMsgErr(kErrInputData, -1, -1);
    return;
  }

  // From here to the flag for the press view, values are stored whether or not a connection value
  // changed, because the early return below would otherwise lose them.
  EnvSetting.Mode_Move = uint8_t(cbMode_Move->currentIndex() == 1);
  PutBit(kFlg0UnitPulse, cbUnitPosNow->currentIndex() == 1);
  PutBit(kFlg0ProgStartCursor, cbStartStepProg->currentIndex() == 1);
  PutBit(kFlg0PosViewNormal, cbDspPosDat->currentIndex() == 1);
  PutBit(kFlg0NoInputWarn, cbDspWarnInput->currentIndex() == 1);
  PutBit(kFlg0NoLowSpeedWarn, chkSetShowWrningMthodAcqDatMonit->isChecked());
  PutBit(kFlg0PressViewDetail, cbDspPrsPrgrm->currentIndex() == 1);

  const uint8_t disp = uint8_t(cbDispPnt->currentIndex() == 1);
  const int ext = cbTimeExtendJdgRcvCmplt->currentIndex();
  const int acq = cbMthodAcqDatMonit->currentIndex();
  const int timer = cbAccrcyUpTimrPC->currentIndex();
  // Without a selection the result is port 1 with no path, so the record is compared with just
  // that. Otherwise the chosen path is compared with the one configured at opening.
  const bool newPort = port.isEmpty() ? (EnvSetting.Port != 1 || !EnvSetting.PortDev.isEmpty())
                                      : port != configuredPort_;
  const bool same = !newPort && baudIdx == EnvSetting.Baud && prt == EnvSetting.Prt && axis == EnvSetting.Axis &&
                    disp == EnvDispPntCur() && ext == EnvSetting.IndexTimeExtendJdgRcvCmplt &&
                    acq == EnvSetting.IndexMthodAcqDatMonit &&
                    timer == Bit(EnvSetting.Flg0, kFlg0NoTimerAccuracy);
  // No connection value differs, so there is nothing left to store and no question to ask.
  if (same) {
    accept();
    return;
  }
  EnvSetting.Port = portNo;
  EnvSetting.PortDev = portDev;
  EnvSetting.Baud = baudIdx;
  EnvSetting.Prt = prt;
  EnvSetting.Axis = axis;
  SetDispPnt(disp);
  EnvSetting.IndexTimeExtendJdgRcvCmplt = uint8_t(ext);
  EnvSetting.IndexMthodAcqDatMonit = uint8_t(acq);
  PutBit(kFlg0NoTimerAccuracy, timer == 1);
  // The question is left out in the communication-only variant. The values are stored before it is
  // asked, so answering no still keeps them.
  if (!commOnly_) {
    const int r = ShowMsgBox(MsgText(274), kMbYesNo | kMbIconQuestion);
    // The action is triggered only when the work area has no open windows; with one open, the new
    // values are stored but no connection is started here.
    if (r == kIdYes && main_ && main_->MdiArea()->subWindowList().isEmpty())
      if (QAction* a = main_->Act(QStringLiteral("ReConnect"))) a->trigger();
  }
  accept();
}

// Cancel, Escape and closing the window all arrive here, so the file format is put back on each of
// these ways out.
void TSetApplForm::reject() { BitBtn2Click(); }

void TSetApplForm::BitBtn2Click() {
  // OK does not touch this field, so a change made through the sub-dialog stays in the record
  // then. Here the user is told first, and the value from opening is restored.
  if (EnvSetting.SetFileSav1 != setFileSav1AtOpen_) {
    ShowMsgBox(MsgText(1945), kMbIconInformation);
    EnvSetting.SetFileSav1 = setFileSav1AtOpen_;
  }
  // The qualified name matters: a plain reject() would call the override, which calls this method
  // again without end.
  QDialog::reject();
}

// The connected axis with the lowest number decides: with axes 2 and 5 connected, only the model
// of axis 2 is looked at. With no axis connected, or a model without a table row, firstSmall stays
// false.
void TSetApplForm::btChngPassClick() {
  bool firstSmall = false;
  for (int axis = 0; axis < 16; ++axis) {
    if (!IsAxisCnct(axis)) continue;
    const SCntlrModel* m = CntlrModelRow(GetAxisModel(axis));
    firstSmall = m && m->Family == kFamilySmall;
    break;
  }
  ChangePassword(this, firstSmall);
}

// The sub-dialog is reached through a hook. A hook that is not set and one that returns a negative
// value both end in the same message.
void TSetApplForm::btnSetFileSav_MonitSrvBufClick() {
  const auto& run = Hooks().setFileSavMonitSrvBuf;
  if (!run || run(this, font()) < 0) ShowMsgBox(MsgText(1944), kMbIconInformation);
}

void TSetApplForm::btSlctDspNameAxisClick() { ShowSlctDspNameAxisForm(this, font()); }

}  // namespace tavi

#include "moc_SetApplForm.cpp"
