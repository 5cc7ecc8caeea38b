/*
 * Runs the dialog from one timer that is stopped at the start of a tick and restarted at its end.
 * A tick either looks for the answer to a set command or, when none is awaited, moves a received
 * reading into the six lists and requests the next one. Opening a list halts this cycle, and
 * SendSet starts it again. Both buttons build a record, check it and pass it to SendSet. The
 * received, done and failed flags are kept per axis outside the dialog and are cleared here before
 * each request.
 */
#include "parameter/ui/SetRtcForm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

// Clock readings are queued with kQueueBulk, the set command with kQueuePrio.
constexpr int kQueueBulk = 0;
constexpr int kQueuePrio = 1;

// A list that tells when it is opened.
class CDropCombo : public QComboBox {
 public:
  CDropCombo(QWidget* parent, std::function<void()> onDrop) : QComboBox(parent), onDrop_(std::move(onDrop)) {}
  // The callback runs before the list appears, so the timer has stopped by then and no tick can
  // change the selection under the user.
  void showPopup() override {
    onDrop_();
    QComboBox::showPopup();
  }

 private:
  std::function<void()> onDrop_;
};

}  // namespace

TSetRtcForm::TSetRtcForm(QWidget* owner, int unused, int axis) : QDialog(owner), axis_(axis) {
  (void)unused;
  now_ = [] { return QDateTime::currentDateTime(); };
  setWindowTitle(MsgText(1002));
  const QFontMetrics fm(font());
  auto* top = new QVBoxLayout(this);
  auto* boxes = new QHBoxLayout;
  top->addLayout(boxes);
  gbDate = new QGroupBox(MsgText(1011), this);
  gbTime = new QGroupBox(MsgText(1012), this);
  boxes->addWidget(gbDate);
  boxes->addWidget(gbTime);
  // Entries per list and the value of the first one: the month list holds 12 entries from 01, so
  // index 0 means January, while hour index 0 means 00.
  const int counts[6] = {100, 12, 31, 24, 60, 60};
  const int firsts[6] = {0, 1, 1, 0, 0, 0};
  const char* names[6] = {"cmbYear", "cmbMonth", "cmbDay", "cmbHour", "cmbMinute", "cmbSecond"};
  for (int k = 0; k < 6; ++k) {
    QGroupBox* box = k < 3 ? gbDate : gbTime;
    // The first list of each box creates the grid; the other two find it through layout() and
    // reuse it.
    auto* g = box->layout() ? static_cast<QGridLayout*>(box->layout()) : new QGridLayout(box);
    g->addWidget(new QLabel(MsgText(1003 + k), box), 0, k % 3);
    cmb[k] = new CDropCombo(box, [this] { cmbDropDown(); });
    cmb[k]->setObjectName(QString::fromLatin1(names[k]));
    for (int i = 0; i < counts[k]; ++i) cmb[k]->addItem(QString::asprintf("%02d", firsts[k] + i));
    // The lists stay blank until a first reading has been converted.
    cmb[k]->setCurrentIndex(-1);
    FitWidthCombo(fm, cmb[k]);
    g->addWidget(cmb[k], 1, k % 3);
  }
  auto* buttons = new QHBoxLayout;
  top->addLayout(buttons);
  buttons->addStretch(1);
  btnSyncPC = new QPushButton(MsgText(1128), this);
  btnSyncPC->setObjectName(QStringLiteral("btnSyncPC"));
  btnSet = new QPushButton(MsgText(1009), this);
  btnSet->setObjectName(QStringLiteral("btnSet"));
  btnClose = new QPushButton(MsgText(1010), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  for (QPushButton* b : {btnSyncPC, btnSet, btnClose}) {
    FitSizeCtrl(fm, b);
    buttons->addWidget(b);
  }
  const int w = std::max(btnSet->width(), btnClose->width());
  btnSet->setMinimumWidth(w);
  btnClose->setMinimumWidth(w);
  btnSet->setEnabled(false);
  connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
  connect(btnSyncPC, &QPushButton::clicked, this, [this] { btnSyncPCClick(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { accept(); });
  // The clock is set by a click only: Enter in a list would otherwise
  // press the first button and write the PC's time.
  NoDefaultButton(this);

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
  // Starts the chain of readings; a tick requests the next one only after the previous one has
  // arrived.
  ReadClock();
}

int TSetRtcForm::ReadClock() {
  uint16_t addr = 0, len = 0;
  if (GetMapItemSpan(axis_, mi::TIMN.Area, mi::TIMN.Item, 0, &addr, &len) != 0 || addr == 0 || len == 0) return -1;
  // Cleared before the request, so that an earlier reading is not taken for the answer to this
  // one.
  SetRtcRcvd(axis_, 0);
  return ModbusReadRegisters(axis_, addr, len, kQueueBulk) == 0 ? 0 : -1;
}

void TSetRtcForm::Timer1Timer() {
  // Stopped while the tick is handled, so that no second tick comes in while a message box is
  // open.
  Timer1->stop();
  if (waiting_) {
    if (IsRtcSetDone(axis_) == 1) {
      SetRtcSetDone(axis_, 0);
      waiting_ = 0;
      ShowMsgBox(MsgText(1931), kMbIconInformation);
      ReadClock();
      btnSet->setEnabled(false);
    } else if (IsRtcSetFail(axis_) == 1) {
      SetRtcSetFail(axis_, 0);
      waiting_ = 0;
      ShowMsgBox(MsgText(1932), kMbIconStop);
      ReadClock();
      btnSet->setEnabled(true);
    }
  } else if (IsRtcRcvd(axis_) == 1) {
    SetRtcRcvd(axis_, 0);
    const uint32_t count = static_cast<uint32_t>(MapItemLong(axis_, mi::TIMN));
    // The lists are rewritten only when the count has changed; a repeated count just leads to the
    // next request.
    if (count != lastCount_) {
      lastCount_ = count;
      SRtcDateTime t;
      if (CnvSecToDateRtc(count, &t) == 0) {
        // Month and day count from 1 but list indexes from 0: month 3 selects index 2.
        const int idx[6] = {t.Year, t.Month - 1, t.Day - 1, t.Hour, t.Minute, t.Second};
        for (int k = 0; k < 6; ++k) cmb[k]->setCurrentIndex(idx[k]);
      }
    }
    ReadClock();
  }
  Timer1->start();
}

void TSetRtcForm::cmbDropDown() {
  Timer1->stop();
  btnSet->setEnabled(true);
}

// Reverses the index mapping of Timer1Timer. A blank list has index -1, which gives 0 for month or
// day and 255 for the others, so the record needs ChkDateRtc before it is sent.
SRtcDateTime TSetRtcForm::ListedTime() const {
  SRtcDateTime t;
  t.Year = static_cast<uint8_t>(cmb[0]->currentIndex());
  t.Month = static_cast<uint8_t>(cmb[1]->currentIndex() + 1);
  t.Day = static_cast<uint8_t>(cmb[2]->currentIndex() + 1);
  t.Hour = static_cast<uint8_t>(cmb[3]->currentIndex());
  t.Minute = static_cast<uint8_t>(cmb[4]->currentIndex());
  t.Second = static_cast<uint8_t>(cmb[5]->currentIndex());
  return t;
}

void TSetRtcForm::SendSet(const SRtcDateTime& t) {
  const uint32_t count = CnvDateToSecRtc(t);
  // Both flags are cleared before the command is queued; otherwise a leftover result could end the
  // new wait at once.
  SetRtcSetFail(axis_, 0);
  SetRtcSetDone(axis_, 0);
  // The 32-bit count travels as two 16-bit halves, high first: 0x12345678 becomes 0x1234 and
  // 0x5678.
  if (ModbusMakerCommand(axis_, CmdSetRtc, int(count >> 16), int(count & 0xFFFF), 0, 0, kQueuePrio) != 0) return;
  waiting_ = 1;
  Timer1->start();
}

void TSetRtcForm::btnSetClick() {
  const SRtcDateTime t = ListedTime();
  // The lists are independent, so day 31 can be combined with a shorter month.
  if (ChkDateRtc(t) != 0) {
    ShowMsgBox(MsgText(1927), kMbIconStop);
    return;
  }
  SendSet(t);
}

void TSetRtcForm::btnSyncPCClick() {
  // Read once, so that date and time belong to the same moment even around midnight.
  const QDateTime now = now_();
  const int year = now.date().year() - 2000;
  // Checked before the cast to 8 bits: 2025 gives 25, but 1999 gives -1, which would turn into
  // 255.
  if (year < 0 || year > 99) {
    ShowMsgBox(MsgText(1927), kMbIconStop);
    return;
  }
  SRtcDateTime t;
  t.Year = static_cast<uint8_t>(year);
  t.Month = static_cast<uint8_t>(now.date().month());
  t.Day = static_cast<uint8_t>(now.date().day());
  t.Hour = static_cast<uint8_t>(now.time().hour());
  t.Minute = static_cast<uint8_t>(now.time().minute());
  t.Second = static_cast<uint8_t>(std::min(now.time().second(), 59));
  if (ChkDateRtc(t) != 0) {
    ShowMsgBox(MsgText(1927), kMbIconStop);
    return;
  }
  SendSet(t);
}

}  // namespace tavi

#include "moc_SetRtcForm.cpp"
