// The press monitor viewer's recording information: how the shown
// recording was made (cycle, monitor time, start, trigger) on the settings
// page, and the trigger marker on the chart.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/MsgText.h"
#include "record/MonitFile.h"
#include "press/monitor/MonitSrvPrs.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"
#include "press/monitor/ui/PrssViewRules.h"

namespace tavi {

namespace {

constexpr int kMsgDec = 1312;
constexpr int kMsgHex = 1313;

QLabel* Label(QWidget* parent, const QString& text, const char* name) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// Checked stands for hexadecimal in sbtnRadixClick, so the unchecked start state goes with the
// decimal caption.
QPushButton* RadixButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(MsgText(kMsgDec), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setCheckable(true);
  return b;
}

}  // namespace

// The page must already have a QVBoxLayout, since both groups and the link check box are appended
// to it. The widgets hold only sample texts until DspInfoMonit fills them from the recording.
void TDspMonitSrvPrsForm::BuildInfoGroup(QWidget* page) {
  auto* v = qobject_cast<QVBoxLayout*>(page->layout());
  gbCycleBuf = new QGroupBox(MsgText(1326), page);
  auto* c = new QVBoxLayout(gbCycleBuf);
  lblCycleBuf = Label(gbCycleBuf, QStringLiteral("99999(msec)"), "lblCycleBuf");
  lblMntrTime = Label(gbCycleBuf, QStringLiteral("-> (9999h 59m 59s 999ms)"), "lblMntrTime");
  lblFileCut = Label(gbCycleBuf, MonitFileCutText(), "lblFileCut");
  lblFileCut->setWordWrap(true);
  lblFileCut->hide();
  c->addWidget(lblCycleBuf);
  c->addWidget(lblMntrTime);
  c->addWidget(lblFileCut);
  v->addWidget(gbCycleBuf);
  chkLinkStart = new QCheckBox(MsgText(1455), page);
  chkLinkStart->setObjectName(QStringLiteral("chkLinkStart"));
  // The box only indicates a state. DspInfoMonit keeps it disabled as well, so the user cannot
  // toggle it.
  chkLinkStart->setEnabled(false);
  v->addWidget(chkLinkStart);

  gbSetTrigger = new QGroupBox(MsgText(1327), page);
  gbSetTrigger->setObjectName(QStringLiteral("gbSetTrigger"));
  auto* g = new QGridLayout(gbSetTrigger);
  g->setHorizontalSpacing(20);
  g->setVerticalSpacing(10);
  int row = 0;
  // Puts a caption and its value into the current grid row and then advances row, which is
  // captured by reference. Anything else meant for the same row has to be added before the call.
  auto pair = [&](QLabel** label, int msg, const char* name, QLabel** value, const char* valueName) {
    *label = Label(gbSetTrigger, MsgText(msg), name);
    *value = Label(gbSetTrigger, QString(), valueName);
    g->addWidget(*label, row, 0);
    g->addWidget(*value, row, 1);
    ++row;
  };
  pair(&lblDataType, 1328, "lblDataType", &lblValDataType, "lblValDataType");
  pair(&lblTrgrType, 1329, "lblTrgrType", &lblValTrgrType, "lblValTrgrType");
  pair(&lblSignal, 1330, "lblSignal", &lblValSignal, "lblValSignal");
  pair(&lblRgstr, 1331, "lblRgstr", &lblValRgstr, "lblValRgstr");
  sbtnRadixMask = RadixButton(gbSetTrigger, "sbtnRadixMask");
  // Added before pair() advances the row, so the button lands in column 2 beside the mask value.
  g->addWidget(sbtnRadixMask, row, 2);
  pair(&lblMask, 1332, "lblMask", &lblValMask, "lblValMask");
  sbtnRadix = RadixButton(gbSetTrigger, "sbtnRadix");
  g->addWidget(sbtnRadix, row, 2);
  lblData = Label(gbSetTrigger, MsgText(1333), "lblData");
  lblValData = Label(gbSetTrigger, QString(), "lblValData");
  lblTime = Label(gbSetTrigger, QString(), "lblTime");
  lblUnitTime = Label(gbSetTrigger, QStringLiteral("(YY/MM/DD  hh:mm:ss)"), "lblUnitTime");
  // The number, the time and its format hint share one grid cell, because a trigger compares
  // either a value or a time. DspInfoMonit shows the labels that apply.
  auto* dataBox = new QVBoxLayout;
  dataBox->addWidget(lblValData);
  dataBox->addWidget(lblTime);
  dataBox->addWidget(lblUnitTime);
  g->addWidget(lblData, row, 0);
  g->addLayout(dataBox, row, 1);
  ++row;
  pair(&lblBeforeTrgr, 1335, "lblBeforeTrgr", &lblValBfrTrgr, "lblValBfrTrgr");
  lblValBfrTrgr->setText(QStringLiteral("999999.999[s]"));
  lblBeforeTrgrRcrd = Label(gbSetTrigger, FormatMsg(MsgText(1338), {99999}), "lblBeforeTrgrRcrd");
  g->addWidget(lblBeforeTrgrRcrd, row++, 1, 1, 2);
  pair(&lblOccrdTime, 1334, "lblOccrdTime", &lblValOcrTime, "lblValOcrTime");
  chkDspDtctTrgr = new QCheckBox(MsgText(1336), gbSetTrigger);
  chkDspDtctTrgr->setObjectName(QStringLiteral("chkDspDtctTrgr"));
  chkDspDtctTrgr->setChecked(true);
  g->addWidget(chkDspDtctTrgr, row, 0, 1, 3);
  v->addWidget(gbSetTrigger);
  connect(sbtnRadix, &QPushButton::clicked, this, [this] { sbtnRadixClick(false); });
  connect(sbtnRadixMask, &QPushButton::clicked, this, [this] { sbtnRadixClick(true); });
  // clicked comes from the user and not from setChecked, so DspInfoMonit can preset the box
  // without running this. The marker's position is in ms and has no meaning on the position view's
  // axis, hence the test.
  connect(chkDspDtctTrgr, &QCheckBox::clicked, this, [this](bool on) {
    if (Engine_ && !PositionView()) Engine_->ShowMarkerLine(on);
  });
}

// Copies the loaded recording's settings to the page, so the engine must exist and the recording
// must be loaded first. PrssRecInfo decides which trigger rows apply; this method only shows,
// hides and fills them.
void TDspMonitSrvPrsForm::DspInfoMonit() {
  const SPrssRecInfo info = PrssRecInfo(*Core()->GetDat());
  lblCycleBuf->setText(info.Cycle);
  lblMntrTime->setText(info.MntrTime);
  // A recording cut inside its samples shows the missing ones as 0.
  lblFileCut->setVisible(Core()->LoadedCut());
  // The length is in ms, not in records: 30000 records at a 2 ms cycle give 60000.
  Engine_->SetScrollParamsX(0, 0, info.TotalMs);
  // Without a trigger the whole group is hidden and its rows are left unfilled. The link box
  // reports the recording's flag only in this case; a recording started on a trigger shows it
  // unchecked.
  if (!info.OnTrigger) {
    gbSetTrigger->hide();
    chkLinkStart->setChecked(info.Link);
    chkLinkStart->setEnabled(false);
    return;
  }
  chkLinkStart->setChecked(false);
  chkLinkStart->setEnabled(false);
  gbSetTrigger->show();
  lblValDataType->setText(info.DatType);
  // A hidden value is also emptied, and sbtnRadixClick leaves an empty label alone.
  auto row = [](QLabel* label, QLabel* value, bool on, const QString& text) {
    label->setVisible(on);
    value->setVisible(on);
    value->setText(on ? text : QString());
  };
  row(lblTrgrType, lblValTrgrType, info.ShowTrgType, info.TrgType);
  row(lblSignal, lblValSignal, info.ShowSignal, info.Signal);
  row(lblRgstr, lblValRgstr, info.ShowReg, info.Reg);
  row(lblMask, lblValMask, info.ShowMask, PrssTrgValueText(info.Mask, false));
  sbtnRadixMask->setVisible(info.ShowMask);
  // The caption serves both a data value and a time, so the row is shown for either. The next
  // lines then choose which of the labels in the shared cell are visible.
  row(lblData, lblValData, info.ShowData || info.ShowTime, PrssTrgValueText(info.Data, false));
  lblValData->setVisible(info.ShowData);
  sbtnRadix->setVisible(info.ShowData);
  lblTime->setVisible(info.ShowTime);
  lblUnitTime->setVisible(info.ShowTime);
  lblTime->setText(info.TimeData);
  // Must be stored before the radix handlers run below, because they format the text from these
  // members.
  TrgData_ = info.Data;
  TrgMask_ = info.Mask;
  if (info.ShowData) {
    // setChecked does not emit clicked, so the handler is called directly to switch text and
    // caption to hexadecimal. The value was written in decimal above.
    sbtnRadix->setChecked(info.DataHex);
    if (info.DataHex) sbtnRadixClick(false);
  }
  if (info.ShowMask) {
    sbtnRadixMask->setChecked(info.MaskHex);
    if (info.MaskHex) sbtnRadixClick(true);
  }
  lblValBfrTrgr->setText(info.BfrTrgr);
  lblBeforeTrgrRcrd->setText(info.BfrTrgrRcrd);
  lblValOcrTime->setText(info.OccrTime);
  // The line goes to the trigger's time from the start of the recording: 100 records before the
  // trigger at 2 ms put it at 200. With no such records there is no marker, and its check box is
  // hidden too.
  if (info.Marker) {
    Engine_->SetMarkerLineX(info.MarkerX);
    Engine_->ShowMarkerLine(true);
  }
  chkDspDtctTrgr->setChecked(info.Marker);
  chkDspDtctTrgr->setVisible(info.Marker);
}

// Formats again from the stored number instead of converting the label's text, so switching back
// and forth loses nothing: 255 shows as "255" or "FF".
void TDspMonitSrvPrsForm::sbtnRadixClick(bool mask) {
  QPushButton* button = mask ? sbtnRadixMask : sbtnRadix;
  QLabel* label = mask ? lblValMask : lblValData;
  const bool hex = button->isChecked();
  button->setText(MsgText(hex ? kMsgHex : kMsgDec));
  // Only the display changes: the value itself is the recording's.
  if (!label->text().isEmpty()) label->setText(PrssTrgValueText(mask ? TrgMask_ : TrgData_, hex));
}

}  // namespace tavi
