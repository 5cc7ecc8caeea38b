/*
 * Shows the analog values of one axis in a column of panels and refreshes them by polling.
 * Choosing an axis goes through SelectAxis, which redraws everything and sets the axis's received
 * mark, so that the next tick sends a request. Each tick that finds the mark set clears it, queues
 * the next read and draws the stored values; otherwise it only waits. Modbus axes are read item by
 * item from the register image, while the other protocol delivers a single word for all rows.
 */
#include "monitor/ui/MonitADForm.h"

#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include <algorithm>

#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/AsciiSeq.h"
#include "link/ModbusReq.h"

namespace tavi {

// The constructor and destructor do not touch this pointer; being a QPointer, it turns null by
// itself when the window it holds is destroyed.
QPointer<TMonitADForm> MonitADForm;

namespace {

constexpr int kAdMsgCaption = 341;            // "ｱﾅﾛｸﾞﾃﾞｰﾀﾓﾆﾀ"
constexpr int kAdMsgAxisNo = 342;             // "軸No."
constexpr int kMsgRows[3] = {343, 344, 345};  // control voltage, motor voltage, temperature
constexpr int kRegion = 2;
constexpr int kAdTickMs = 100;
constexpr int kAdFontPt = 12;
constexpr int kQueBulk = 0;

}  // namespace

TMonitADForm::TMonitADForm(QWidget* owner) : QWidget(nullptr) {
  setObjectName(QStringLiteral("MonitADForm"));
  // The owner lends only its font. The window has no Qt parent, so the owner's destruction does
  // not delete it.
  QFont f = owner ? owner->font() : font();
  f.setPointSize(kAdFontPt);
  setFont(f);
  setWindowTitle(MsgText(kAdMsgCaption));

  Label1 = new QLabel(MsgText(kAdMsgAxisNo), this);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  for (int r = 0; r < kAdRows; ++r) {
    // kMsgRows covers rows 0 to 2 only. The supply row gets a provisional label here, which
    // SelectAxis replaces to suit the controller model.
    labels_[r] = new QLabel(r < 3 ? MsgText(kMsgRows[r]) : MsgText(AdSupplyLabelMsg(0)), this);
    panels_[r] = new QLabel(this);
    panels_[r]->setObjectName(QStringLiteral("Panel%1").arg(r < 3 ? r + 1 : 7));
    panels_[r]->setFrameStyle(QFrame::Box | QFrame::Plain);
    panels_[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panels_[r]->setAutoFillBackground(true);
    panels_[r]->setBackgroundRole(QPalette::Base);
  }

  // Axes 0..highest that are connected and of a model row above 2.
  const int last = std::clamp(int(EnvSetting.Axis), -1, kQntAxis - 1);
  for (int a = 0; a <= last; ++a)
    if (AdAxisListed(IsAxisCnct(a) != 0, GetAxisModel(a))) ComboBox1->addItem(QString::number(a));

  // Sizes and places from the font: panels 8 "W" wide, labels at the left.
  const QFontMetrics fm(font());
  const int W = fm.horizontalAdvance(u'W'), H = fm.height();
  ComboBox1->resize(3 * W + 20, H + 8);
  int widest = Label1->sizeHint().width();
  for (QLabel* l : labels_) {
    l->adjustSize();
    widest = std::max(widest, l->width());
  }
  Label1->adjustSize();
  Label1->move(10, 0);
  ComboBox1->move(Label1->geometry().right() + 1 + 10, 10);
  Label1->move(10, ComboBox1->y() + (ComboBox1->height() - Label1->height()) / 2);
  const int panelLeft = 10 + widest + 10;
  const bool modbus = Modbus();
  int top = ComboBox1->geometry().bottom() + 1 + 10;
  for (int r = 0; r < kAdRows; ++r) {
    // The supply row appears only under Modbus. A hidden row skips the step that advances top, so
    // it leaves no gap and the window becomes shorter.
    const bool shown = r < 3 || modbus;
    labels_[r]->setVisible(shown);
    panels_[r]->setVisible(shown);
    if (!shown) continue;
    panels_[r]->setGeometry(panelLeft, top, 8 * W, H + 8);
    labels_[r]->move(10, top + (panels_[r]->height() - labels_[r]->height()) / 2);
    top = panels_[r]->geometry().bottom() + 1 + 10;
  }
  setFixedSize(panels_[0]->geometry().right() + 1 + 10, top);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kAdTickMs);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });

  {
    // The first entry may already be current, in which case no change signal would come. The
    // signal is therefore blocked and the handler called directly below, so it runs exactly once,
    // also for an empty list. Timer1 has to exist by then, since SelectAxis uses it.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
  }
  ComboBox1Change();
}

TMonitADForm::~TMonitADForm() { Timer1->stop(); }

bool TMonitADForm::Modbus() const { return EnvSetting.Prt == 1; }

void TMonitADForm::ComboBox1Change() {
  bool ok = false;
  const int a = ComboBox1->currentText().toInt(&ok);
  SelectAxis(ok ? a : -1);
}

void TMonitADForm::SelectAxis(int a) {
  axis_ = a;
  // With no axis the timer is not started; if it is already running, its next tick empties the
  // panels and stops.
  if (a < 0) return;
  labels_[kAdSupply]->setText(MsgText(AdSupplyLabelMsg(GetCntlrModelCode(a))));
  if (Modbus()) {
    items_ = ChooseAdItems(GetAxisModel(a), [a](int item) {
      // Starting from 0 makes a lookup that leaves addr untouched count as an item the axis does
      // not have.
      uint16_t addr = 0;
      GetMapItemAddr(a, kRegion, item, 0, &addr);
      return addr != 0;
    });
  }
  Draw(true);
  SetAdMonitRcvd(a, 1);  // the next tick asks for new values
  if (!Timer1->isActive()) Timer1->start();
}

void TMonitADForm::ShowRowState() {
  for (int r = 0; r < kAdRows; ++r) {
    const bool has = items_[r].format != AdFormat::None;
    panels_[r]->setBackgroundRole(has ? QPalette::Base : QPalette::Button);
    labels_[r]->setEnabled(has);
  }
}

void TMonitADForm::Draw(bool full) {
  uint32_t written = 0;
  if (Modbus()) {
    // Rows without an item keep an empty optional, which tells them apart from a real reading of
    // 0.
    std::array<std::optional<uint32_t>, kAdRows> raw;
    for (int r = 0; r < kAdRows; ++r) {
      if (items_[r].format == AdFormat::None) continue;
      int32_t v = 0;
      GetMapItemLong(axis_, kRegion, items_[r].item, 0, &v);
      raw[r] = uint32_t(v);
    }
    written = panelsState_.Draw(items_, raw, full);
    // items_ changes only in SelectAxis, which asks for a full draw, so the row colours need no
    // update on ordinary ticks.
    if (full) ShowRowState();
  } else {
    written = panelsState_.DrawWord(uint32_t(GetAdMonitWord(axis_)), full);
  }
  // Bit r of written marks a row whose text has to be set: a value of 5 updates rows 0 and 2 and
  // leaves the others alone.
  for (int r = 0; r < kAdRows; ++r)
    if (written & (1u << r)) panels_[r]->setText(panelsState_.Text(r));
}

void TMonitADForm::Timer1Timer() {
  if (axis_ < 0) {
    panelsState_.Clear();
    for (QLabel* p : panels_) p->clear();
    return;  // the timer stays off until an axis is chosen
  }
  if (IsAdMonitRcvd(axis_)) {
    // The mark is cleared before the request goes out; clearing it afterwards could wipe out the
    // mark of the new answer and stall the polling.
    SetAdMonitRcvd(axis_, 0);
    const int queued = Modbus() ? ModbusReadAnalogVals(axis_, kQueBulk) : AsciiReqAnalog(axis_);
    // A read that could not be queued is never answered: the next tick
    // tries again.
    if (queued != 0) SetAdMonitRcvd(axis_, 1);
    // This draws what is stored at this moment; the answer to the read just queued is picked up by
    // a later tick.
    Draw(false);
  }
  Timer1->start();
}

}  // namespace tavi

#include "moc_MonitADForm.cpp"
