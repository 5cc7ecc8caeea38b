/*
 * Shows the two serial numbers of an axis and writes both back through a CAxisNameWrite sequence.
 * The constructor fills the edits from the register image; the button packs them into eight items,
 * keeps a copy in values_ and starts the sequence. Timer1 then runs one step per tick, moves the
 * progress bar and, at the end, compares the region read back with values_ before reporting
 * success. Until the sequence is idle again the dialog refuses to close, because the sequence is
 * its member.
 */
#include "axis/EditInfoProductForm.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "alarm/DspMsgErr.h"
#include "alarm/mainte/MainteRules.h"
#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisText.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

constexpr int kProductTimerMs = 100;
constexpr int kProductMinPoints = 12;
constexpr int kErrProductWrite = 0x126;
constexpr int kItemsPerSerial = 4;
constexpr int kProductMsgBusy = 215;  // "ﾃﾞｰﾀ送受信中です。"

std::array<uint32_t, 4> SerialItems(int axis, int firstItem) {
  std::array<uint32_t, 4> v{};
  for (int i = 0; i < kItemsPerSerial; ++i) {
    // Starts at 0 for each item, so the value of the item before cannot carry over.
    int32_t x = 0;
    GetMapItemLong(axis, kAreaMfgInfo, firstItem + i, 0, &x);
    v[size_t(i)] = uint32_t(x);
  }
  return v;
}

}  // namespace

QString SerialText(int axis, bool actuator) {
  return UnpackSerial(SerialItems(axis, actuator ? mi::ACS1.Item : mi::CTS1_5.Item));
}

TEditInfoProductForm::TEditInfoProductForm(QWidget* owner, int model, int axis)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), axis_(axis), model_(model), seq_(axis) {
  setObjectName(QStringLiteral("EditInfoProductForm"));
  QFont f = OwnerFont(owner);
  // Raises small fonts to 12 points. A font sized in pixels reports -1 here and is left as it is.
  if (f.pointSize() > 0 && f.pointSize() < kProductMinPoints) f.setPointSize(kProductMinPoints);
  setWindowTitle(AxisCaptionText(axis, 877));

  lblCts = new QLabel(MsgText(878), this);
  lblCts->setObjectName(QStringLiteral("lblCts"));
  lblAcs = new QLabel(MsgText(879), this);
  lblAcs->setObjectName(QStringLiteral("lblAcs"));
  edtCts = new QLineEdit(this);
  edtCts->setObjectName(QStringLiteral("edtCts"));
  edtAcs = new QLineEdit(this);
  edtAcs->setObjectName(QStringLiteral("edtAcs"));
  btnWrt = new QPushButton(MsgText(880), this);
  btnWrt->setObjectName(QStringLiteral("btnWrt"));
  // Keeps Enter in one of the edits from pressing the write button.
  btnWrt->setAutoDefault(false);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setTextVisible(false);
  // The bar's range equals the sequence's step numbers, so StepNo() can be shown without scaling.
  ProgressBar1->setRange(0, CAxisNameWrite::kStepLast);
  ProgressBar1->setValue(0);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  SetFontAllCtrl(this, f);

  const int w = WidthW(f), h = HeightW(f);
  for (QLineEdit* e : {edtCts, edtAcs}) {
    e->setMaxLength(kSerialChars);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    e->setFixedSize(18 * w, h + 10);
    connect(e, &QLineEdit::textChanged, this, [this, e] { EditChange(e); });
  }
  // The edits are already connected, so the text from the controller also passes through the
  // filter in EditChange.
  edtCts->setText(SerialText(axis, false));
  edtAcs->setText(SerialText(axis, true));
  FitSizeCtrl(QFontMetrics(f), btnWrt);
  btnWrt->setFixedSize(btnWrt->size());

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 0);
  top->setSpacing(10);
  auto* grid = new QGridLayout;
  grid->addWidget(lblCts, 0, 0);
  grid->addWidget(edtCts, 0, 1);
  grid->addWidget(lblAcs, 1, 0);
  grid->addWidget(edtAcs, 1, 1);
  top->addLayout(grid);
  top->addWidget(btnWrt, 0, Qt::AlignHCenter);
  top->addWidget(ProgressBar1);
  top->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(btnWrt, edtCts);
  setTabOrder(edtCts, edtAcs);
  btnWrt->setFocus();

  connect(btnWrt, &QPushButton::clicked, this, &TEditInfoProductForm::btnWrtClick);
  connect(Timer1, &QTimer::timeout, this, &TEditInfoProductForm::Timer1Timer);
}

TEditInfoProductForm::~TEditInfoProductForm() {
  // The manufacturing region goes back to normal whatever the write left.
  if (IsAxisCnct(axis_)) ModbusWriteCoilAt(axis_, mi::DRGE.Area, mi::DRGE.Item, kDrgeNameEditBit, 0, 0, 0);
}

// Escape arrives here without a close event, so the step is tested both here and in closeEvent.
void TEditInfoProductForm::reject() {
  if (seq_.StepNo() == 0) QDialog::reject();
}

void TEditInfoProductForm::closeEvent(QCloseEvent* event) {
  if (seq_.StepNo() != 0) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TEditInfoProductForm::EditChange(QLineEdit* e) {
  // setText below emits textChanged again; the flag stops that nested call.
  if (inChange_) return;
  int caret = e->cursorPosition();
  const QString t = FilterSerialText(e->text(), &caret);
  if (t == e->text()) return;
  inChange_ = true;
  e->setText(t);
  // setText moves the cursor to the end, so the caret position adjusted by the filter is put back.
  e->setCursorPosition(caret);
  inChange_ = false;
}

void TEditInfoProductForm::btnWrtClick() {
  if (seq_.StepNo() != 0) return;
  if (ShowMsgBox(MsgTextAbs(1890), kMbOkCancel | kMbIconQuestion) != kIdOk) return;
  const std::array<uint32_t, 4> cts = PackSerial(edtCts->text()), acs = PackSerial(edtAcs->text());
  std::vector<std::pair<MapItemRef, uint32_t>> items;
  // values_ holds the controller serial in 0 to 3 and the actuator serial in 4 to 7. It is kept
  // for ReadBackMatches, since the edits can still be changed while the write runs.
  for (int i = 0; i < kItemsPerSerial; ++i) {
    values_[size_t(i)] = cts[size_t(i)];
    values_[size_t(i + 4)] = acs[size_t(i)];
  }
  // The eight items are addressed as one run from CTS1_5, so ACS1 must lie four items after it:
  // values_[5] goes to the second actuator item.
  for (int i = 0; i < 8; ++i) items.push_back({MapItemRef{kAreaMfgInfo, mi::CTS1_5.Item + i}, values_[size_t(i)]});
  if (!seq_.StartItems(std::move(items))) {
    // Another transfer holds the axis.
    if (IsAxisBusy(axis_)) ShowMsgBox(MsgText(kProductMsgBusy), kMbIconWarning);
    return;
  }
  // Reached only when the sequence has started; a refused start leaves button and timer unchanged.
  btnWrt->setEnabled(false);
  ProgressBar1->setRange(0, CAxisNameWrite::kStepLast);
  Timer1->setInterval(kProductTimerMs);
  Timer1->start();
}

// The region read back holds what was written in every item the map has.
bool TEditInfoProductForm::ReadBackMatches() const {
  for (int i = 0; i < 8; ++i) {
    uint16_t addr = 0;
    GetMapItemAddr(axis_, kAreaMfgInfo, mi::CTS1_5.Item + i, 0, &addr);
    // The write skips the same unmapped items, so comparing them could report a good write as
    // failed.
    if (addr == 0) continue;
    int32_t v = 0;
    GetMapItemLong(axis_, kAreaMfgInfo, mi::CTS1_5.Item + i, 0, &v);
    if (uint32_t(v) != values_[size_t(i)]) return false;
  }
  return true;
}

void TEditInfoProductForm::Timer1Timer() {
  // The message boxes below run their own event loop, in which another tick could enter this
  // method. The timer is started again at the end and keeps running after the write.
  Timer1->stop();
  // The button comes back one tick after the sequence ends, because this test precedes Tick; any
  // result box has been closed by then.
  if (seq_.StepNo() == 0 && !btnWrt->isEnabled()) {
    btnWrt->setEnabled(true);
    if (isVisible()) btnWrt->setFocus();
  }
  const ESeq r = seq_.Tick();
  if (ProgressBar1->value() != seq_.StepNo()) ProgressBar1->setValue(seq_.StepNo());
  // A finished sequence whose values differ counts as a failure. Tick reports an end once, so its
  // box appears once; kLost matches neither branch and shows none.
  if (r == ESeq::kFailed || (r == ESeq::kDone && !ReadBackMatches())) {
    DspMsgErr(kErrProductWrite, axis_, -1);
  } else if (r == ESeq::kDone) {
    ShowMsgBox(MsgTextAbs(1883), kMbIconInformation);
  }
  Timer1->start();
}

}  // namespace tavi

#include "moc_EditInfoProductForm.cpp"
