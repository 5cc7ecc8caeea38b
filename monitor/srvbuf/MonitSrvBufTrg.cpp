// The servo monitor's trigger settings: the cycle group, the trigger page,
// the triggered start and the watch for the trigger.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "data/AxisData.h"
#include "data/PioSig.h"
#include "data/RegImage.h"
#include "data/RtcCalendar.h"
#include "link/ModbusReq.h"
#include "record/MonitFile.h"
#include "record/ui/MonitSrvBuf.h"
#include "monitor/srvbuf/MonitSrvBufForm.h"
#include "record/SrvBufTrgRules.h"
#include "record/ui/TrgEditKeys.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

// The message code for every refused entry of the cycle, pre-trigger, data and mask edits.
constexpr int kErrInput = 0x122;

QString Two(int v) { return QString::asprintf("%02d", v); }

}  // namespace

// Creates the trigger page and sets the first state of the cycle group. The trigger tab, cycle
// edit, time label, marker check box and waiting panel must exist already, and the support flags
// must be set, since lists and visibility follow them.
void TMonitSrvBufForm::BuildTrgrPage() {
  TimerClock = new QTimer(this);
  TimerClock->setInterval(100);
  // Single shot: OnTimerSetTimeNow arms it again until the controller's clock has arrived.
  TimerClock->setSingleShot(true);
  connect(TimerClock, &QTimer::timeout, this, [this] { OnTimerSetTimeNow(); });

  // Cycle edit: the controller's default cycle within 1..CycleMax.
  if (IsOnline()) {
    uint16_t v = 0;
    GetMapItemVal(Axis_, mi::FMNT.Area, mi::FMNT.Item, 0, &v);
    // 0 would be no usable cycle and becomes 1, which also covers a value that was never written
    // to v. With CycleMax_ at 60000, 65000 is cut to 60000.
    const int c = v == 0 ? 1 : std::min<int>(v, CycleMax_);
    edtCycleBuf->setText(QString::number(c));
  } else {
    edtCycleBuf->setText(QStringLiteral("1"));
  }
  edtCycleBuf->setToolTip(QStringLiteral("[ 1 - %1 ]").arg(CycleMax_));

  auto* v = new QVBoxLayout(tsSetTrigger);
  gbSetTrigger = new QGroupBox(MsgText(1327), tsSetTrigger);
  gbSetTrigger->setObjectName(QStringLiteral("gbSetTrigger"));
  v->addWidget(gbSetTrigger);
  v->addStretch(1);
  auto* g = new QVBoxLayout(gbSetTrigger);
  // Adds a caption and a combo box under it. The caption is handed back only on request; the
  // signal's is kept because it is greyed and hidden together with its box.
  auto labelled = [this, g](int msg, QComboBox** box, const char* name, QLabel** lbl = nullptr) {
    auto* l = new QLabel(MsgText(msg), gbSetTrigger);
    g->addWidget(l);
    *box = new QComboBox(gbSetTrigger);
    (*box)->setObjectName(QString::fromLatin1(name));
    g->addWidget(*box);
    if (lbl) *lbl = l;
  };
  labelled(1328, &cmbDataType, "cmbDataType");
  labelled(1329, &cmbTrgrType, "cmbTrgrType");
  labelled(1330, &cmbSignal, "cmbSignal", &lblSignal);

  pnlData = new QWidget(gbSetTrigger);
  auto* d = new QGridLayout(pnlData);
  d->setContentsMargins(0, 0, 0, 0);
  d->addWidget(new QLabel(MsgText(1331), pnlData), 0, 0);
  cmbData = new QComboBox(pnlData);
  cmbData->setObjectName(QStringLiteral("cmbData"));
  d->addWidget(cmbData, 0, 1, 1, 2);
  // Builds a value edit with its radix button, once for the mask and once for the data. The edit
  // has no context menu, as a paste from there would not pass the key rules in eventFilter. The
  // length of 12 holds until cmbDataTypeSelect sets the one for the kind and radix.
  auto valueRow = [this, d](int row, int msg, QLineEdit** edit, QPushButton** radix, const char* name, bool mask) {
    auto* l = new QLabel(MsgText(msg), pnlData);
    d->addWidget(l, row, 0);
    *edit = new QLineEdit(pnlData);
    (*edit)->setObjectName(QString::fromLatin1(name));
    (*edit)->setMaxLength(12);
    (*edit)->setContextMenuPolicy(Qt::NoContextMenu);
    (*edit)->installEventFilter(this);
    d->addWidget(*edit, row, 1);
    *radix = new QPushButton(MsgText(1312), pnlData);
    (*radix)->setCheckable(true);
    (*radix)->setObjectName(QString::fromLatin1(mask ? "sbtnRadixMask" : "sbtnRadix"));
    connect(*radix, &QPushButton::clicked, this, [this, mask] { sbtnRadixClick(mask); });
    d->addWidget(*radix, row, 2);
    return l;
  };
  lblMask = valueRow(1, 1332, &edtMask, &sbtnRadixMask, "edtMask", true);
  valueRow(2, 1333, &edtData, &sbtnRadix, "edtData", false);
  g->addWidget(pnlData);

  pnlDateTime = new QWidget(gbSetTrigger);
  auto* dt = new QHBoxLayout(pnlDateTime);
  dt->setContentsMargins(0, 0, 0, 0);
  // Entries and first values of the six lists. Month and day start at 1, so their value is
  // position + 1, while the others equal their position. The day list has 31 entries whatever the
  // month; the start checks the whole date.
  const int counts[6] = {100, 12, 31, 24, 60, 60};
  const int firsts[6] = {0, 1, 1, 0, 0, 0};
  const char* names[6] = {"cmbYear", "cmbMonth", "cmbDay", "cmbHour", "cmbMinute", "cmbSec"};
  for (int k = 0; k < 6; ++k) {
    cmbDate[k] = new QComboBox(pnlDateTime);
    cmbDate[k]->setObjectName(QString::fromLatin1(names[k]));
    for (int i = 0; i < counts[k]; ++i) cmbDate[k]->addItem(Two(firsts[k] + i));
    dt->addWidget(cmbDate[k]);
    dt->addWidget(new QLabel(MsgText(1003 + k), pnlDateTime));
  }
  g->addWidget(pnlDateTime);

  pnlBeforeTrgr = new QWidget(gbSetTrigger);
  auto* b = new QVBoxLayout(pnlBeforeTrgr);
  b->setContentsMargins(0, 0, 0, 0);
  b->addWidget(new QLabel(MsgText(1335), pnlBeforeTrgr));
  edtBeforeTrgr = new QLineEdit(QStringLiteral("1"), pnlBeforeTrgr);
  edtBeforeTrgr->setObjectName(QStringLiteral("edtBeforeTrgr"));
  edtBeforeTrgr->setMaxLength(9);
  edtBeforeTrgr->setAlignment(Qt::AlignRight);
  edtBeforeTrgr->setContextMenuPolicy(Qt::NoContextMenu);
  edtBeforeTrgr->installEventFilter(this);
  b->addWidget(edtBeforeTrgr);
  lblBeforeTrgrRcrd = new QLabel(FormatMsg(MsgText(1338), {0}), pnlBeforeTrgr);
  lblBeforeTrgrRcrd->setObjectName(QStringLiteral("lblBeforeTrgrRcrd"));
  b->addWidget(lblBeforeTrgrRcrd);
  g->addWidget(pnlBeforeTrgr);

  g->addWidget(new QLabel(MsgText(1334), gbSetTrigger));
  edtOccrdTime = new QLineEdit(TrgTimeEmptyText(), gbSetTrigger);
  edtOccrdTime->setObjectName(QStringLiteral("edtOccrdTime"));
  edtOccrdTime->setReadOnly(true);
  edtOccrdTime->setAlignment(Qt::AlignCenter);
  g->addWidget(edtOccrdTime);

  // The list depends on the mode, so each entry carries its kind as item data, and TrgKindOfPos
  // turns a position back into it.
  for (const STrgChoice& k : TrgKindList(EnvSetting.ModeMaker != 0, !IsOnline(), FlgTimeSup_))
    cmbDataType->addItem(MsgText(k.MsgNo), k.Value);
  connect(cmbDataType, QOverload<int>::of(&QComboBox::activated), this, [this] { cmbDataTypeSelect(); });
  connect(cmbTrgrType, QOverload<int>::of(&QComboBox::activated), this, [this] { cmbTrgrTypeSelect(); });
  for (int k = 0; k < 6; ++k)
    connect(cmbDate[k], QOverload<int>::of(&QComboBox::activated), this, [this] { TimerClock->stop(); });

  uint16_t fmnt = 0, mnmx = 0;
  if (IsOnline()) {
    GetMapItemVal(Axis_, mi::FMNT.Area, mi::FMNT.Item, 0, &fmnt);
    GetMapItemVal(Axis_, mi::MNMX.Area, mi::MNMX.Item, 0, &mnmx);
  }
  // The cast makes the product unsigned. Two 16-bit values would multiply as int, and 60000 *
  // 60000 = 3600000000 is too large for that but fits 32 unsigned bits.
  lblMntrTime->setText(FormatMntrTime(IsOnline() ? uint32_t(fmnt) * mnmx : 60000u));

  pnlBeforeTrgr->setVisible(FlgTrgPosSup_);
  chkDspDtctTrgr->setVisible(FlgTrgPosSup_);
  // There is no trigger position to show yet; TakeTrgInfo enables the box when one arrives.
  chkDspDtctTrgr->setEnabled(false);
  lblMask->setVisible(FlgMaskSup_);
  edtMask->setVisible(FlgMaskSup_);
  sbtnRadixMask->setVisible(FlgMaskSup_);
  // setCurrentIndex does not emit activated, so this fills none of the dependent lists; that takes
  // a call of cmbDataTypeSelect.
  cmbDataType->setCurrentIndex(0);
  pnlWaitTrgr->hide();
}

// Returns 0, meaning no kind, for a position outside the list, including the -1 of an empty one.
int TMonitSrvBufForm::TrgKindOfPos(int pos) const {
  if (!cmbDataType || pos < 0 || pos >= cmbDataType->count()) return 0;
  return cmbDataType->itemData(pos).toInt();
}

// Rebuilds everything on the page that depends on the trigger kind. The old lists and texts go
// first, so whoever wants to show stored values must call this before setting them. SignalCode_
// and RegId_ are filled in step with their combo boxes: the position in the box is the index of
// the code.
void TMonitSrvBufForm::cmbDataTypeSelect() {
  if (!cmbDataType) return;
  const uint16_t kind = static_cast<uint16_t>(TrgKindOfPos(cmbDataType->currentIndex()));
  // Maker mode and the file viewer get the wider choice of signals and registers.
  const bool wide = EnvSetting.ModeMaker != 0 || !IsOnline();
  TimerClock->stop();
  cmbTrgrType->clear();
  for (const STrgChoice& c : TrgCondList(kind, FlgMaskSup_)) cmbTrgrType->addItem(MsgText(c.MsgNo), c.Value);
  cmbTrgrType->setEnabled(kind != kTrgTime);
  cmbSignal->clear();
  SignalCode_.clear();
  cmbData->clear();
  RegId_.clear();
  edtData->clear();
  edtMask->clear();
  if (kind == kTrgPioIn || kind == kTrgPioOut) {
    for (const STrgSignal& s : TrgSignalList(kind, wide, kind == kTrgPioIn ? PortFncIn_ : PortFncOut_)) {
      cmbSignal->addItem(s.Mnem);
      SignalCode_.push_back(s.Code);
    }
    cmbSignal->setEnabled(true);
    lblSignal->setEnabled(true);
    lblSignal->show();
    cmbSignal->show();
    // A PIO trigger needs neither a value nor a date. One of the two panels still stands there,
    // disabled.
    pnlData->setVisible(wide);
    pnlData->setEnabled(false);
    pnlDateTime->setVisible(!wide);
    pnlDateTime->setEnabled(false);
  } else if (kind == kTrgWord || kind == kTrgDword) {
    for (uint16_t id : TrgRegList(CatalogRow_, kind, wide)) {
      cmbData->addItem(TrgRegMnem(kind, id));
      RegId_.push_back(id);
    }
    // The permitted length depends on the kind and on the radix now chosen, which stays as it was
    // when the kind changes.
    edtData->setMaxLength(TrgValueMaxLen(kind, sbtnRadix->isChecked()));
    edtMask->setMaxLength(TrgValueMaxLen(kind, sbtnRadixMask->isChecked()));
    cmbSignal->setEnabled(false);
    lblSignal->setEnabled(false);
    pnlData->show();
    pnlData->setEnabled(true);
    edtData->setEnabled(true);
    sbtnRadix->setEnabled(true);
    pnlDateTime->hide();
    // Clearing and refilling the condition list emits no activated, so the mask controls are
    // brought in line here.
    cmbTrgrTypeSelect();
  } else if (kind == kTrgTime) {
    // The clock is polled only if the read was queued; otherwise no answer would ever end the
    // polling.
    if (IsOnline() && ReqTimeItem(mi::TIMN) == 0) TimerClock->start();
    cmbSignal->setEnabled(false);
    lblSignal->setEnabled(false);
    pnlData->hide();
    pnlDateTime->show();
    pnlDateTime->setEnabled(true);
    if (IsOnline() && EnvSetting.ModeMaker == 0)
      for (QComboBox* c : cmbDate) c->setCurrentIndex(0);
  }
}

// The mask can be edited only for a word or double word trigger, on a controller that supports
// masks, and with a condition that uses one.
void TMonitSrvBufForm::cmbTrgrTypeSelect() {
  const int kind = TrgKindOfPos(cmbDataType->currentIndex());
  if (!FlgMaskSup_ || (kind != kTrgWord && kind != kTrgDword)) {
    edtMask->setEnabled(false);
    sbtnRadixMask->setEnabled(false);
    lblMask->setEnabled(false);
    return;
  }
  const bool mask = TrgCondHasMask(static_cast<uint16_t>(cmbTrgrType->currentData().toInt()));
  edtMask->setEnabled(mask);
  sbtnRadixMask->setEnabled(mask);
  lblMask->setEnabled(mask);
}

// The button has already toggled when this runs, so its state is the new radix.
void TMonitSrvBufForm::sbtnRadixClick(bool mask) {
  QPushButton* button = mask ? sbtnRadixMask : sbtnRadix;
  QLineEdit* edit = mask ? edtMask : edtData;
  const uint16_t kind = static_cast<uint16_t>(TrgKindOfPos(cmbDataType->currentIndex()));
  const bool hex = button->isChecked();
  button->setText(MsgText(hex ? 1313 : 1312));
  // The order matters: setMaxLength cuts text that is too long, so the old text is converted
  // before the limit changes, and the new limit is set before the new text. 7FFF has four
  // characters, 32767 has five.
  const QString t = TrgSwitchRadix(edit->text(), hex, kind);
  edit->setMaxLength(TrgValueMaxLen(kind, hex));
  edit->setText(t);
}

// Queues a read of the controller's clock or of the trigger time. Returns 0 when it is queued, and
// -1 when the item has no address or length or the request is not taken.
int TMonitSrvBufForm::ReqTimeItem(MapItemRef item) {
  uint16_t addr = 0, len = 0;
  if (GetMapItemSpan(Axis_, item.Area, item.Item, 0, &addr, &len) != 0 || addr == 0 || len == 0) return -1;
  // Both flags are cleared before the request goes out, so a flag found set afterwards belongs to
  // a new answer. Clearing them later could lose one that had already come.
  SetRtcRcvd(Axis_, 0);
  SetTrgrTimeRcvd(Axis_, 0);
  return ModbusReadRegisters(Axis_, addr, len, kModbusQueBulk) == 0 ? 0 : -1;
}

// Puts the controller's time in the date lists as a starting point for the user. Until the answer
// is there, it only arms the timer for another look.
void TMonitSrvBufForm::OnTimerSetTimeNow() {
  if (!IsOnline()) return;
  if (IsRtcRcvd(Axis_) != 1) {
    TimerClock->start();
    return;
  }
  SetRtcRcvd(Axis_, 0);
  SRtcDateTime t;
  // If the controller's value does not convert to a date, the PC's clock is used. The year is kept
  // as two digits, limited to 0..99: 2031 becomes 31.
  if (CnvSecToDateRtc(static_cast<uint32_t>(MapItemLong(Axis_, mi::TIMN)), &t) != 0) {
    const QDateTime now = QDateTime::currentDateTime();
    t.Year = static_cast<uint8_t>(std::clamp(now.date().year() - 2000, 0, 99));
    t.Month = static_cast<uint8_t>(now.date().month());
    t.Day = static_cast<uint8_t>(now.date().day());
    t.Hour = static_cast<uint8_t>(now.time().hour());
    t.Minute = static_cast<uint8_t>(now.time().minute());
    t.Second = static_cast<uint8_t>(now.time().second());
  }
  const int idx[6] = {t.Year, t.Month - 1, t.Day - 1, t.Hour, t.Minute, t.Second};
  for (int k = 0; k < 6; ++k) cmbDate[k]->setCurrentIndex(idx[k]);
}

// Checks the cycle and the pre-trigger time when either edit is left or confirmed. Both are
// checked each time, because the pre-trigger time is counted in records of the current cycle. On a
// bad entry it shows the error, puts the focus on the edit at fault and returns false.
bool TMonitSrvBufForm::edtCycleBufExit(QLineEdit* edit) {
  auto fail = [this](QLineEdit* e) {
    DspMsgErr(kErrInput, -1, -1);
    e->setFocus();
    return false;
  };
  if (edit->text().trimmed().isEmpty()) return fail(edit);
  bool ok = false;
  int c = edtCycleBuf->text().trimmed().toInt(&ok);
  if (!ok) c = -1;
  if (c < 1 || c > CycleMax_) return fail(edtCycleBuf);
  const int maxRec = Core() ? Core()->GetMaxRecords() : 0;
  // The total time depends on the cycle alone, so it is renewed only when that edit was left.
  if (edit == edtCycleBuf) lblMntrTime->setText(FormatMntrTime(static_cast<uint32_t>(c) * uint32_t(maxRec)));
  double t = 0;
  if (DecToDbl(edtBeforeTrgr->text().trimmed(), &t) != 0 || edtBeforeTrgr->text().trimmed().isEmpty())
    return fail(edtBeforeTrgr);
  // The time becomes a number of records within the buffer, and the edit is rewritten from that
  // number, so the user sees the time that will really be used.
  const uint16_t n = PreTrgRecords(t, c, maxRec);
  edtBeforeTrgr->setText(PreTrgText(c, n));
  lblBeforeTrgrRcrd->setText(FormatMsg(MsgText(1338), {int(n)}));
  return true;
}

// Key rules of the data, mask, cycle and pre-trigger edits.
bool TMonitSrvBufForm::eventFilter(QObject* obj, QEvent* event) {
  if (event->type() == QEvent::FocusOut && (obj == edtCycleBuf || obj == edtBeforeTrgr)) {
    // The check can open an error box, so it is left out while the window is hidden or the cycle
    // group is disabled, as it is after EnableTrgrSet(false).
    if (IsOnline() && edtCycleBuf->isEnabled() && isVisible()) edtCycleBufExit(static_cast<QLineEdit*>(obj));
    // The event is not eaten: the line edit still has to handle its own loss of focus.
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(obj, event);
  auto* e = static_cast<QKeyEvent*>(event);
  auto* edit = qobject_cast<QLineEdit*>(obj);
  if (!edit) return QWidget::eventFilter(obj, event);
  if (obj == edtData || obj == edtMask) {
    const bool hex = (obj == edtData ? sbtnRadix : sbtnRadixMask)->isChecked();
    return TrgValueKeyRefused(edit, e, hex, static_cast<uint16_t>(TrgKindOfPos(cmbDataType->currentIndex())));
  }
  if (obj == edtCycleBuf || obj == edtBeforeTrgr) {
    const int maxRec = Core() ? Core()->GetMaxRecords() : 0;
    // Judges the text as it would be after the key. A pre-trigger time is judged against the cycle
    // text as it stands at that moment, even if that has not been confirmed yet.
    return CycleEditKeyFilter(
        edit, e,
        [&](const QString& cand) {
          return obj == edtCycleBuf ? CycleTextOk(cand, CycleMax_) : PreTrgTextOk(cand, edtCycleBuf->text(), maxRec);
        },
        [&] { edtCycleBufExit(edit); });
  }
  // The line edits left over here are those inside the PIO page's spin boxes.
  return PioSpinFilter(obj, e);
}

// Locks or frees the trigger and cycle groups together. Without trigger support it leaves the
// cycle group alone too.
void TMonitSrvBufForm::EnableTrgrSet(bool on) {
  if (!FlgTrgSup_ || !gbSetTrigger) return;
  gbSetTrigger->setEnabled(on);
  edtOccrdTime->setEnabled(true);
  gbCycleBuf->setEnabled(on);
}

// Starts a recording that waits for the trigger. The entries of the chosen kind are gathered and
// checked first, and any refusal returns before the controller is asked. The settings go to the
// core only after the start has succeeded, so a failed start does not replace those kept from the
// last run.
void TMonitSrvBufForm::tbtnStartTrgrClick() {
  if (!IsOnline() || QntCh_ < 1 || !Engine_ || Stopping_ || !FlgTrgSup_) return;
  // The button stays down while the channel items are confirmed; without that the user is sent to
  // the channel page.
  if (!sbSetChType->isChecked()) {
    Refuse(1220, kMbIconInformation);
    PageControl1->setCurrentWidget(tsSetChannel);
    return;
  }
  // The time and the marker line still belong to the last run.
  edtOccrdTime->setText(TrgTimeEmptyText());
  if (FlgTrgPosSup_) Engine_->ShowMarkerLine(false);
  const uint16_t kind = static_cast<uint16_t>(TrgKindOfPos(cmbDataType->currentIndex()));
  uint16_t cond = 0, datId = 0;
  int32_t data = 0, mask = 0;
  bool datHex = false, maskHex = false;
  auto badValue = [this](QLineEdit* e) {
    DspMsgErr(kErrInput, -1, -1);
    PageControl1->setCurrentWidget(tsSetTrigger);
    e->setFocus();
  };
  if (kind == kTrgPioIn || kind == kTrgPioOut) {
    cond = static_cast<uint16_t>(cmbTrgrType->currentData().toInt());
    const int pos = cmbSignal->currentIndex();
    // An empty list has position -1, which gives code 0 instead of an index outside the vector.
    datId = pos >= 0 && pos < int(SignalCode_.size()) ? SignalCode_[size_t(pos)] : 0;
  } else if (kind == kTrgWord || kind == kTrgDword) {
    cond = static_cast<uint16_t>(cmbTrgrType->currentData().toInt());
    const int pos = cmbData->currentIndex();
    datId = pos >= 0 && pos < int(RegId_.size()) ? RegId_[size_t(pos)] : 0;
    datHex = sbtnRadix->isChecked();
    if (!ParseTrgrValue(edtData->text(), datHex, kind, &data)) {
      badValue(edtData);
      return;
    }
    // Without a mask condition the mask stays 0, and the text left in its edit is not even parsed.
    if (TrgCondHasMask(cond)) {
      maskHex = sbtnRadixMask->isChecked();
      if (!ParseTrgrValue(edtMask->text(), maskHex, kind, &mask)) {
        badValue(edtMask);
        return;
      }
    }
  } else if (kind == kTrgTime) {
    SRtcDateTime t;
    t.Year = static_cast<uint8_t>(cmbDate[0]->currentIndex());
    t.Month = static_cast<uint8_t>(cmbDate[1]->currentIndex() + 1);
    t.Day = static_cast<uint8_t>(cmbDate[2]->currentIndex() + 1);
    t.Hour = static_cast<uint8_t>(cmbDate[3]->currentIndex());
    t.Minute = static_cast<uint8_t>(cmbDate[4]->currentIndex());
    t.Second = static_cast<uint8_t>(cmbDate[5]->currentIndex());
    // The lists allow dates that do not exist, such as 31 February, so the date is checked as a
    // whole before it becomes seconds.
    if (ChkDateRtc(t) != 0) {
      Refuse(1927, kMbIconStop);
      return;
    }
    data = static_cast<int32_t>(CnvDateToSecRtc(t));
  } else {
    return;
  }
  const int cycle = CycleForStart();
  uint16_t pre = 0;
  double secs = 0;
  // The pre-trigger count stays 0 without support for it, with a cycle of 0, or when the text is
  // empty or not a number.
  if (FlgTrgPosSup_ && cycle != 0 && DecToDbl(edtBeforeTrgr->text().trimmed(), &secs) == 0 &&
      !edtBeforeTrgr->text().trimmed().isEmpty())
    pre = PreTrgRecords(secs, cycle, Core()->GetMaxRecords());
  // Only one sampling may run at a time. The message names the axis that holds it, counted from 1:
  // axis 0 is shown as 1.
  if (EnvSetting.SmplActive) {
    ShowMsgBox(FormatMsg(MsgText(2098), {int(EnvSetting.SmplAxis) + 1}), kMbIconInformation);
    return;
  }
  if (!ReadChItems()) return;
  if (Core()->StartOnTrigger(ChItem_.data(), static_cast<uint16_t>(cycle), kind, cond, datId, pre, mask, data) != 0)
    return;
  AfterStart();
  chkDspDtctTrgr->setEnabled(false);
  Core()->SetTrgKind(kind);
  Core()->SetTrgCond(cond);
  Core()->SetTrgDatId(datId);
  Core()->SetTrgMask(mask);
  Core()->SetTrgDat(data);
  Core()->SetPreTrg(pre);
  Core()->SetTrgMaskHex(maskHex ? 1 : 0);
  Core()->SetTrgDatHex(datHex ? 1 : 0);
  // With the last state set to not waiting, the first status that reports waiting counts as a
  // change and brings up the panel. The pending flag keeps the status reads going until
  // TriggerSeen.
  FlgWaitTrg_ = false;
  FlgTrgPending_ = true;
  QueueStatRead();
}

// One step of the watch, made from the last status read. Bit 25 is taken as waiting for the
// trigger.
void TMonitSrvBufForm::TriggerWatch() {
  const bool waiting = StatBit(25);
  // Only the change to waiting shows the panel, so it is not moved and raised again at every step.
  // TriggerSeen hides it.
  if (waiting != FlgWaitTrg_ && waiting) {
    // Centres the panel on the chart: 200 in a width of 800 goes to 300. A chart smaller than the
    // panel would give a negative position, which becomes 0.
    pnlWaitTrgr->move(std::max(0, (pnlChart->width() - pnlWaitTrgr->width()) / 2),
                      std::max(0, (pnlChart->height() - pnlWaitTrgr->height()) / 2));
    pnlWaitTrgr->show();
    pnlWaitTrgr->raise();
    Timer2->start();
  }
  FlgWaitTrg_ = waiting;
  if (FlgTrgPending_) {
    // A clear waiting bit alone does not count as the trigger; bit 21 must be set too. Until then
    // each step queues the next status read.
    if (!waiting && StatBit(21))
      TriggerSeen();
    else
      QueueStatRead();  // the status is watched closely until the trigger
  }
  TakeTrgInfo();
}

// Runs once per triggered start, since it clears the pending flag. It only queues the reads;
// TakeTrgInfo picks up the answers in later steps.
void TMonitSrvBufForm::TriggerSeen() {
  ReqTimeItem(mi::MTIM);
  uint16_t addr = 0, len = 0;
  if (FlgTrgPosSup_ && GetMapItemSpan(Axis_, mi::MRCT.Area, mi::MRCT.Item, 0, &addr, &len) == 0 && addr && len) {
    // Cleared before the read, so that a position from an earlier run is not taken for this one.
    SetTrgrPosRcvd(Axis_, 0);
    ModbusReadRegisters(Axis_, addr, len, kModbusQueBulk);
  }
  pnlWaitTrgr->hide();
  FlgTrgPending_ = false;
  // Limits the wait for the answers to 20 steps, about 2 s at the 100 ms of Timer1, in case one
  // never comes.
  TrgInfoTicks_ = 20;
  // A triggered run is timed from its trigger.
  MesrTimeStart();
}

void TMonitSrvBufForm::TakeTrgInfo() {
  if (TrgInfoTicks_ <= 0) return;
  --TrgInfoTicks_;
  // Without position support there is nothing more to wait for, so the time alone ends the
  // countdown.
  bool time = false, pos = !FlgTrgPosSup_;
  if (IsTrgrTimeRcvd(Axis_) == 1) {
    SetTrgrTimeRcvd(Axis_, 0);
    const uint32_t t = static_cast<uint32_t>(MapItemLong(Axis_, mi::MTIM));
    edtOccrdTime->setText(TrgTimeText(t, false));
    Core()->SetTrgTime(static_cast<int32_t>(t));
    time = true;
  }
  if (FlgTrgPosSup_ && IsTrgrPosRcvd(Axis_) == 1) {
    SetTrgrPosRcvd(Axis_, 0);
    const uint32_t idx = static_cast<uint32_t>(MapItemLong(Axis_, mi::MRCT));
    // The chart's X is the record number times the cycle: record 250 at cycle 4 stands at 1000.
    Engine_->SetMarkerLineX(double(uint32_t(Core()->GetCycle()) * idx));
    Engine_->ShowMarkerLine(chkDspDtctTrgr->isChecked());
    chkDspDtctTrgr->setEnabled(true);
    Core()->SetTrgPos(static_cast<uint16_t>(idx));
    pos = true;
  }
  if (time && pos) TrgInfoTicks_ = 0;
}

// A recording cut inside its samples is shown with the missing ones as 0
// and a line at the top of the channel page that says so.
void TMonitSrvBufForm::ShowFileCut() {
  if (lblFileCut) lblFileCut->setVisible(Core()->LoadedCut());
}

// Fills the trigger page from a loaded recording and then locks it. A recording whose mode is not
// 2 has no trigger settings to show, so its tab is hidden.
void TMonitSrvBufForm::ShowFileTrgr() {
  ShowFileCut();
  if (Core()->GetMode() != 2 || !gbSetTrigger) {
    PageControl1->setTabVisible(PageControl1->indexOf(tsSetTrigger), false);
    return;
  }
  PageControl1->setTabVisible(PageControl1->indexOf(tsSetTrigger), true);
  const uint16_t kind = Core()->GetTrgKind();
  const uint16_t cond = Core()->GetTrgCond();
  // The position is taken as kind - 1, so kind 3 selects position 2; a stored 0 stays at 0.
  cmbDataType->setCurrentIndex(std::max(0, kind - 1));
  // Called by hand, since setCurrentIndex does not emit activated. It empties the edits and lists,
  // so the stored values can only be set after it.
  cmbDataTypeSelect();
  if (kind == kTrgPioIn || kind == kTrgPioOut) {
    cmbTrgrType->setCurrentIndex(std::max(0, TrgCondPos(kind, FlgMaskSup_, cond)));
    QString m, desc;
    // The list is reduced to the recorded signal, and stays empty if its code has no text.
    cmbSignal->clear();
    if (PioSigText(kind == kTrgPioIn ? 0 : 1, Core()->GetTrgDatId(), &m, &desc) == 0) cmbSignal->addItem(m);
    pnlData->hide();
    pnlDateTime->hide();
  } else if (kind == kTrgWord || kind == kTrgDword) {
    cmbTrgrType->setCurrentIndex(std::max(0, TrgCondPos(kind, FlgMaskSup_, cond)));
    cmbTrgrTypeSelect();
    // The value goes in as decimal first, because sbtnRadixClick converts the text it finds.
    // setChecked emits no clicked, so that handler is called directly. The mask below is treated
    // the same way.
    edtData->setText(TrgValueText(Core()->GetTrgDat(), false, kind));
    if (Core()->GetTrgDatHex()) {
      sbtnRadix->setChecked(true);
      sbtnRadixClick(false);
    }
    if (TrgCondHasMask(cond)) {
      edtMask->setText(TrgValueText(Core()->GetTrgMask(), false, kind));
      if (Core()->GetTrgMaskHex()) {
        sbtnRadixMask->setChecked(true);
        sbtnRadixClick(true);
      }
    }
    cmbData->clear();
    cmbData->addItem(TrgRegMnem(kind, Core()->GetTrgDatId()));
    lblSignal->hide();
    cmbSignal->hide();
    pnlDateTime->hide();
  } else if (kind == kTrgTime) {
    cmbTrgrType->clear();
    cmbTrgrType->hide();
    lblSignal->hide();
    cmbSignal->hide();
    pnlData->hide();
    SRtcDateTime t;
    // If the stored seconds do not convert to a date, the lists stay as they are.
    if (CnvSecToDateRtc(static_cast<uint32_t>(Core()->GetTrgDat()), &t) == 0) {
      const int idx[6] = {t.Year, t.Month - 1, t.Day - 1, t.Hour, t.Minute, t.Second};
      for (int k = 0; k < 6; ++k) cmbDate[k]->setCurrentIndex(idx[k]);
    }
  }
  if (FlgTrgPosSup_) {
    const int c = Core()->GetCycle();
    edtBeforeTrgr->setText(PreTrgText(c, Core()->GetPreTrg()));
    lblBeforeTrgrRcrd->setText(FormatMsg(MsgText(1338), {int(Core()->GetPreTrg())}));
    // A trigger position of 0 counts as none: no line is drawn, and its check box is hidden.
    const bool has = Core()->GetTrgPos() != 0;
    if (has) {
      Engine_->SetMarkerLineX(double(uint32_t(c) * Core()->GetTrgPos()));
      Engine_->ShowMarkerLine(true);
    }
    chkDspDtctTrgr->setChecked(has);
    chkDspDtctTrgr->setVisible(has);
    chkDspDtctTrgr->setEnabled(has);
  } else {
    pnlBeforeTrgr->hide();
  }
  edtOccrdTime->setText(TrgTimeText(static_cast<uint32_t>(Core()->GetTrgTime())));
  // This has to come last, because cmbDataTypeSelect and cmbTrgrTypeSelect above enable some of
  // these controls again.
  for (QWidget* w : {static_cast<QWidget*>(cmbDataType), static_cast<QWidget*>(cmbTrgrType),
                     static_cast<QWidget*>(cmbSignal), static_cast<QWidget*>(cmbData),
                     static_cast<QWidget*>(edtMask), static_cast<QWidget*>(edtData),
                     static_cast<QWidget*>(edtBeforeTrgr), static_cast<QWidget*>(sbtnRadix),
                     static_cast<QWidget*>(sbtnRadixMask)})
    w->setEnabled(false);
  for (QComboBox* c : cmbDate) c->setEnabled(false);
}

}  // namespace tavi
