/*
 * Runs the output test of one axis as a modal dialog and makes sure its end reaches the
 * controller. Each click sends the complete tick pattern, while a 200 ms timer watches the
 * connection and the mode bit and closes the dialog when either is lost. All ways of closing meet
 * in FormClose, which hands the end of the test to a queue that outlives the dialog. That queue
 * retries on its own timer until the end is settled. The global TestDOForm pointer keeps a second
 * dialog from opening and is cleared as the first one closes.
 */
#include "monitor/ui/TestDOForm.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <list>

#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "monitor/TestDo.h"

namespace tavi {

QPointer<TTestDOForm> TestDOForm;

namespace {

constexpr int kQuePriority = 1;
constexpr int kTickMs = 200;
constexpr int kMsgAutoMode = 1895;

int SendCmd(int axis, int cmd, int p1, int p2) { return ModbusMakerCommand(axis, cmd, p1, p2, 0, 0, kQuePriority); }

// Ends of tests that could not be sent at once, tried again every tick.
class CTestDoEndQueue final : public QObject {
 public:
  // Created on first use and deliberately not deleted, so pending ends survive the dialog that
  // caused them. The timer needs a running event loop to retry them.
  static CTestDoEndQueue& Get() {
    static auto* q = new CTestDoEndQueue;
    return *q;
  }
  // Tries the end at once and queues it only if it is still pending. A timer already running for
  // another axis is left alone, as a restart would delay that axis's next try.
  void Start(int axis) {
    CTestDoEnd end(axis, {SendCmd, [](int a) { return IsAxisCnct(a) != 0; }});
    if (!Settle(end)) {
      ends_.push_back(std::move(end));
      if (!timer_.isActive()) timer_.start();
    }
  }
  int Pending() const { return static_cast<int>(ends_.size()); }

 private:
  CTestDoEndQueue() {
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
      // Each tick tries every waiting end once and drops the settled ones; the timer rests when
      // the list is empty.
      ends_.remove_if([this](CTestDoEnd& e) { return Settle(e); });
      if (ends_.empty()) timer_.stop();
    });
  }
  // True when the end is settled (sent, lost or not needed).
  static bool Settle(CTestDoEnd& e) {
    const CTestDoEnd::State s = e.Tick();
    if (s == CTestDoEnd::State::Pending) return false;
    // A lost end is settled too, as it will not be tried again; the user is told because the test
    // may still be active on the controller.
    if (s == CTestDoEnd::State::Lost) ShowMsgBox(TestDoEndLostText(e.axis()), kMbIconWarning | kMbTopMost);
    return true;
  }
  QTimer timer_;
  std::list<CTestDoEnd> ends_;
};

}  // namespace

TTestDOForm::TTestDOForm(QWidget* owner, int axis, int outputs)
    : QDialog(owner), axis_(axis), qntOut_(std::clamp(outputs, 1, kQntTestDoOut)) {
  setObjectName(QStringLiteral("TestDOForm"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  QFont f = owner ? owner->font() : font();
  f.setPointSize(10);
  setFont(f);
  const QFontMetrics fm(f);
  const int w1 = fm.horizontalAdvance(QStringLiteral(" : WWWWW"));
  const int w2 = fm.horizontalAdvance(QStringLiteral(" : WWWWW/WWWWW"));

  btClose = new QPushButton(MsgText(66), this);
  btClose->setObjectName(QStringLiteral("btClose"));
  FitSizeCtrl(fm, btClose);
  LblAttent = new QLabel(MsgTextAbs(1891), this);
  LblAttent->setObjectName(QStringLiteral("LblAttent"));
  LblAttent->adjustSize();
  setWindowTitle(AxisCaptionText(axis_, 930));

  int widening = 0;
  for (int i = 0; i < kQntTestDoOut; ++i) {
    auto* cb = new QCheckBox(QStringLiteral("OUT %1").arg(i), this);
    cb->setObjectName(QStringLiteral("cbOUT%1").arg(i));
    cb->setFont(f);
    FitSizeCheckBox(fm, cb);
    cbOUT_[size_t(i)] = cb;
  }
  // The two functions each output may carry, when the controller reports them.
  if (GetAreaField(axis_, kAreaOutFnc, kAreaFldStart) != 0) {
    // Room for one function name is added to each box in use, or for two names as soon as one
    // output carries both. The same widening for all keeps the column even.
    widening = w1;
    for (int g = 0; g < qntOut_; ++g) {
      uint16_t word = 0;
      GetMapItemVal(axis_, kAreaOutFnc, g, 0, &word);
      bool both = false;
      cbOUT_[size_t(g)]->setText(TestDoCaption(g, word, &both));
      if (both) widening = w2;
    }
    for (int g = 0; g < qntOut_; ++g) {
      QCheckBox* cb = cbOUT_[size_t(g)];
      cb->resize(cb->width() + widening, cb->height());
    }
  }

  // Two columns of eight, 42 pixels apart.
  LblAttent->move(10, 10);
  // Box 0 sits at y = 76 and box 7 at 76 + 42 * 7 = 370; boxes 8 to 15 take their y from the box
  // eight places before.
  for (int i = 0; i < 8; ++i) cbOUT_[size_t(i)]->move(30, 76 + 42 * i);
  // QRect::right() is x + width - 1, hence the + 1 here and in the sums below.
  const int right0 = cbOUT_[0]->geometry().right() + 1;
  for (int i = 8; i < kQntTestDoOut; ++i) cbOUT_[size_t(i)]->move(right0 + 30, cbOUT_[size_t(i - 8)]->y());
  int width = cbOUT_[15]->geometry().right() + 1 + 30;
  for (int i = 0; i < kQntTestDoOut; ++i) cbOUT_[size_t(i)]->setEnabled(i < qntOut_);
  // With eight outputs or fewer the second column is hidden and the width comes from the first
  // column alone.
  if (qntOut_ < 9) {
    for (int i = 8; i < kQntTestDoOut; ++i) cbOUT_[size_t(i)]->hide();
    width = cbOUT_[7]->geometry().right() + 1 + 30;
  }
  // The notice may be wider than the boxes; 20 leaves 10 pixels on either side of it.
  width = std::max(width, LblAttent->width() + 20);
  btClose->move(width / 2 - btClose->width() / 2, cbOUT_[7]->geometry().bottom() + 1 + 30);
  // A single column is centred once the final width is known: width 300 and boxes of 100 put them
  // at x = 100.
  if (qntOut_ < 9)
    for (int i = 0; i < 8; ++i) cbOUT_[size_t(i)]->move(width / 2 - cbOUT_[0]->width() / 2, cbOUT_[size_t(i)]->y());
  setFixedSize(width, btClose->geometry().bottom() + 1 + 10);

  for (int i = 0; i < qntOut_; ++i) cbOUT_[size_t(i)]->setChecked(false);
  // The clicked signal comes from the user and not from setChecked(), so setting boxes in code
  // sends nothing.
  for (QCheckBox* cb : cbOUT_) connect(cb, &QCheckBox::clicked, this, [this] { cbOUTClick(); });
  connect(btClose, &QPushButton::clicked, this, [this] { close(); });
  cbOUTClick();  // every output off

  Timer1 = new QTimer(this);
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, &TTestDOForm::Timer1Timer);
  Timer1->start();
}

TTestDOForm::~TTestDOForm() { FormClose(); }

// Sends the state of all outputs in use, not just the changed one, so each command stands on its
// own. Off line nothing is sent, and the next timer tick closes the dialog.
void TTestDOForm::cbOUTClick() {
  bool ticked[kQntTestDoOut] = {};
  for (int i = 0; i < qntOut_; ++i) ticked[i] = cbOUT_[size_t(i)]->isChecked();
  if (IsAxisCnct(axis_)) SendCmd(axis_, CmdTestDo, kTestDoForce, TestDoPattern(ticked, qntOut_));
}

void TTestDOForm::Timer1Timer() {
  // Stopped during the check and restarted only if the test goes on, so no further tick arrives
  // while the dialog is closing.
  Timer1->stop();
  if (!IsAxisCnct(axis_)) {
    close();
    return;
  }
  // Starts at 0, so if the lookup stores nothing, bit 8 reads as clear and the test is ended.
  uint16_t dsse = 0;
  GetMapItemVal(axis_, mi::DSSE.Area, mi::DSSE.Item, 0, &dsse);
  if (dsse & (1u << 8))
    Timer1->start();
  else
    done(kTestDoAbort);  // the controller left MANU mode
}

void TTestDOForm::done(int r) {
  FormClose();
  QDialog::done(r);
}

void TTestDOForm::closeEvent(QCloseEvent* e) {
  FormClose();
  QDialog::closeEvent(e);
}

// Every way out passes here once: the test ends on the controller.
void TTestDOForm::FormClose() {
  // Closing can come through closeEvent, done and the destructor in turn; the flag lets the end of
  // the test be started once.
  if (closed_) return;
  closed_ = true;
  if (Timer1) Timer1->stop();
  if (IsAxisCnct(axis_)) CTestDoEndQueue::Get().Start(axis_);
  if (TestDOForm == this) TestDOForm.clear();
}

int RunTestDo(QWidget* owner, int axis, int outputs) {
  if (TestDOForm) return -1;
  // A QPointer, because the owner may be destroyed while exec() runs and take the dialog with it;
  // the delete below then gets null, which does nothing.
  QPointer<TTestDOForm> dlg = new TTestDOForm(owner, axis, outputs);
  TestDOForm = dlg;
  if (const QScreen* scr = QGuiApplication::primaryScreen())
    dlg->move(scr->availableGeometry().center() - dlg->rect().center());
  const int r = dlg->exec();
  delete dlg.data();
  // Shown after the dialog is gone, so the stay-on-top window cannot cover it.
  if (r == kTestDoAbort) ShowMsgBox(MsgTextAbs(kMsgAutoMode), kMbIconStop | kMbTopMost);
  return r;
}

int PendingTestDoEnds() { return CTestDoEndQueue::Get().Pending(); }

}  // namespace tavi

#include "moc_TestDOForm.cpp"
