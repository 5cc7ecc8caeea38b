/*
 * Shows an axis's network settings in five labelled panels whose look follows the link state. The
 * constructor reads the settings once, fits the panels to the widest text and fixes the window
 * size; after that Timer1Timer polls a status bit every 80 ms and restyles the rows only when it
 * changes. ShowMonitNetwork relies on the QPointer turning null when the closed window deletes
 * itself, which lets the next call open a new one.
 */
#include "monitor/ui/MonitNetworkForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "common/Layout.h"
#include "common/MdiChild.h"
#include "common/MsgText.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "monitor/ui/MonitHooks.h"
#include "monitor/MonitTexts.h"
#include "monitor/ui/MonitWidgets.h"

namespace tavi {

QPointer<TMonitNetworkForm> MonitNetworkForm;

namespace {

constexpr int kNetRefreshMs = 80;

}  // namespace

TMonitNetworkForm::TMonitNetworkForm(QWidget* owner, int axis) : QWidget(owner, Qt::Tool), axis_(axis) {
  setObjectName(QStringLiteral("MonitNetworkForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  if (owner) setFont(owner->font());
  setWindowTitle(AxisCaptionText(axis_, 868));

  // Bit 5 of SUP2 tells whether there is a MAC address to show, and it is read only if the axis
  // has that item. The result replaces whatever ReadNetVals put in v.mac.
  macAvailable_ = HasMapItem(axis_, mi::SUP2) && ((static_cast<uint32_t>(MapItemLong(axis_, mi::SUP2)) >> 5) & 1u);
  SNetVals v = ReadNetVals(axis_);
  v.mac = macAvailable_;
  const std::array<QString, kQntNetRow> texts = NetworkTexts(v, NetworkMonitTable());

  const char* lblNames[5] = {"lblType", "lblAdr", "lblBaud", "lblMode", "lblMAC"};
  const char* pnlNames[5] = {"pnlType", "pnlAdr", "pnlBaud", "pnlMode", "pnlMAC"};
  const int msgs[5] = {869, 870, 871, 872, 1221};
  const QFontMetrics fm(font());
  int widest = 8 * fm.horizontalAdvance(u'W'), labelW = 0;
  for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(t));
  for (int r = 0; r < 5; ++r) {
    lbl_[size_t(r)] = new QLabel(MsgText(msgs[r]), this);
    lbl_[size_t(r)]->setObjectName(QString::fromLatin1(lblNames[r]));
    lbl_[size_t(r)]->adjustSize();
    labelW = std::max(labelW, lbl_[size_t(r)]->width());
    pnl_[size_t(r)] = NewValuePanel(this, pnlNames[r], Qt::AlignLeft | Qt::AlignVCenter);
    pnl_[size_t(r)]->setText(texts[size_t(r)]);
  }
  const int ph = fm.height() + 8;
  for (int r = 0; r < 5; ++r) {
    // Rows are ph + 5 apart: with ph 24 they start at 8, 37, 66 and so on.
    const int y = 8 + r * (ph + 5);
    pnl_[size_t(r)]->setGeometry(8 + labelW + 8, y, widest + 15, ph);
    lbl_[size_t(r)]->move(8, y + (ph - lbl_[size_t(r)]->height()) / 2);
  }
  btnClose = new QPushButton(MsgText(66), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  FitSizeCtrl(fm, btnClose);
  btnMonitFb = new QPushButton(MsgText(1604), this);
  btnMonitFb->setObjectName(QStringLiteral("btnMonitFb"));
  FitSizeCtrl(fm, btnMonitFb);
  const int by = pnl_[4]->geometry().bottom() + 1 + 10;
  btnMonitFb->move(8, by);
  btnClose->move(pnl_[4]->geometry().right() + 1 - btnClose->width(), by);
  const bool fb = HasFbNetwork(axis_) != 0;
  btnMonitFb->setVisible(fb);
  btnMonitFb->setEnabled(fb);
  connect(btnMonitFb, &QPushButton::clicked, this, [this] {
    // Tested at each click, not when the window is built, so an empty hook makes the click do
    // nothing.
    if (MonitHooks().showMonitFb) MonitHooks().showMonitFb(axis_);
  });
  connect(btnClose, &QPushButton::clicked, this, [this] { CloseFrameOf(this); });
  const QPoint ext = GetExtentCtrls(this);
  setFixedSize(ext.x() + 8, ext.y() + 8);

  Timer1 = new QTimer(this);
  Timer1->setInterval(kNetRefreshMs);
  connect(Timer1, &QTimer::timeout, this, &TMonitNetworkForm::Timer1Timer);
  Timer1->start();
  // Styles the rows at once instead of after the first 80 ms.
  Timer1Timer();
}

void TMonitNetworkForm::Timer1Timer() {
  const bool link = (static_cast<uint32_t>(MapItemLong(axis_, mi::STAT)) >> 5) & 1u;
  // lastLink_ starts false, so without firstTick_ a window opened with the link down would not be
  // styled.
  if (!firstTick_ && link == lastLink_) return;
  firstTick_ = false;
  lastLink_ = link;
  for (int r = 0; r < 5; ++r) {
    const SNetRowLook l = NetRowLook(pnl_[size_t(r)]->text(), link);
    lbl_[size_t(r)]->setEnabled(l.labelEnabled);
    ShowCell(pnl_[size_t(r)], pnl_[size_t(r)]->text(), l.bg, l.fg);
  }
}

TMonitNetworkForm* ShowMonitNetwork(QWidget* owner, int axis) {
  // The open window is returned whichever axis it shows; the axis argument counts only when a new
  // one is made.
  if (MonitNetworkForm) {
    RaiseFrameOf(MonitNetworkForm);
    return MonitNetworkForm;
  }
  auto* w = new TMonitNetworkForm(owner, axis);
  MonitNetworkForm = w;
  w->show();
  return w;
}

}  // namespace tavi

#include "moc_MonitNetworkForm.cpp"
