/*
 * Sets a controller's I/O pattern and settings in one dialog and shows the present ones in
 * another. The settings dialog reads both words from the axis's register image and asks for the
 * pattern while it is being constructed. groups_ holds the selections and the radio groups mirror
 * it: a click changes groups_, then SyncGroups refreshes the whole view. StartWrite encodes the
 * selections into spio_ and starts seq_, which Timer1 ticks to its end. The display dialog reads
 * the same two words once and fills a table.
 */
#include "parameter/ui/SetIOForm.h"

#include <QBrush>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>

#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "parameter/ui/CntlrCmdForms.h"
#include "parameter/ui/EditParaModbusForm.h"
#include "parameter/ui/PIOSlctForm.h"

namespace tavi {

QPointer<TSetIOForm> SetIOForm;
QPointer<TDovaIoDspForm> DovaIoDspForm;

namespace {
constexpr int kDovaMsgOk = 69;
constexpr int kDovaMsgCancel = 70;
constexpr int kMsgBack = 975;            // "戻る"
constexpr int kDovaMsgCaption = 974;     // "Dovaｺﾝﾄﾛｰﾗ初期設定"
constexpr int kMsgDspCaption = 942;      // "Dovaｺﾝﾄﾛｰﾗ設定情報"
constexpr int kMsgSetState = 938;        // "初期設定状態："
constexpr int kMsgNotSet = 939;          // "未設定"
constexpr int kMsgSetDone = 940;         // "設定済"
constexpr int kMsgContents = 941;        // "設定内容"
constexpr int kDovaMsgPara = 101;        // "ﾊﾟﾗﾒｰﾀ"
constexpr int kDovaMsgCommErr = 1732;    // "通信ｴﾗｰ"
constexpr int kDovaMsgBusy = 215;        // "ﾃﾞｰﾀ送受信中です。"
constexpr int kDovaMsgCheckLink = 1835;  // "接続状態を確認して下さい。"
constexpr int kDovaMsgAskRestart = 213;  // "ｺﾝﾄﾛｰﾗを再起動しますか?"
constexpr int kDovaMsgWritten = 405;     // "ﾊﾟﾗﾒｰﾀの転送が完了しました。..."

QFont DialogFont(const QWidget* owner) {
  QFont f = OwnerFont(owner);
  f.setPointSize(10);
  return f;
}

// v starts at 0, so a read that stores nothing yields 0.
int32_t MapLong(int axis, MapItemRef item) {
  int32_t v = 0;
  GetMapItemLong(axis, item.Area, item.Item, 0, &v);
  return v;
}
}  // namespace

// ---- Settings dialog ------------------------------------------------------------------------

TSetIOForm::TSetIOForm(QWidget* owner, int axis)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), axis_(axis) {
  setAttribute(Qt::WA_DeleteOnClose);
  SetIOForm = this;
  setFont(DialogFont(owner));
  for (int g = 0; g < kQntDovaGroup; ++g) {
    RadioGroup[g] = new CRadioGroup(this);
    RadioGroup[g]->setObjectName(QStringLiteral("RadioGroup%1").arg(g + 1));
    connect(RadioGroup[g], &CRadioGroup::ItemIndexChanged, this, [this, g](int index) {
      // SyncGroups sets indexes itself; without this guard those changes would come back here as
      // user choices.
      if (syncing_) return;
      groups_.SetIndex(g, index);
      // All groups are refreshed, since one choice may alter what the others show or allow.
      SyncGroups();
    });
  }
  Button1 = new QPushButton(MsgText(kMsgBack), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new QPushButton(MsgText(kDovaMsgOk), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setDefault(true);
  Button3 = new QPushButton(MsgText(kDovaMsgCancel), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { done(kIdCancel); });
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  CGauge = new QProgressBar(Panel1);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->setTextVisible(true);
  Panel1->hide();
  Timer1.setInterval(kTimerMs);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  spio_ = static_cast<uint32_t>(MapLong(axis, mi::SPIO));
  // Keeps the low 16 bits, and a pattern beyond the last known one counts as 0. For example,
  // 0x10003 gives 3, while 7 gives 0.
  const int p = MapLong(axis, mi::IOPN) & 0xFFFF;
  patternCntlr_ = p >= 0 && p <= kDovaPatternPositioner ? p : 0;
  pattern_ = patternCntlr_;
  // Cancelling the pattern choice leaves the groups without a layout; closeAtOnce_ records that
  // there is nothing to show.
  if (!ChoosePattern()) {
    closeAtOnce_ = true;
    return;
  }
  SetLayout(pattern_);
  // The controller's settings word belongs to its own pattern, so it is loaded only if that
  // pattern was kept. This has to follow SetLayout, which applies the pattern to groups_.
  if (pattern_ == patternCntlr_) {
    groups_.LoadWord(spio_);
    SyncGroups();
  }
  AfterPatternChosen(true);
}

TSetIOForm::~TSetIOForm() { seq_.Stop(); }

int TSetIOForm::ShowModal() { return exec() == kIdOk ? kIdOk : kIdCancel; }

// Escape and the close button have no effect while the write sequence runs.
void TSetIOForm::reject() {
  if (seq_.Running()) return;
  QDialog::reject();
}

// The choice goes through a local word, so pattern_ keeps its value when the user cancels.
bool TSetIOForm::ChoosePattern() {
  uint16_t word = static_cast<uint16_t>(pattern_);
  if ((new TPIOSlctForm(this, GetAxisModel(axis_), axis_, &word))->ShowModal() != 1) return false;
  pattern_ = word;
  return true;
}

// Pattern 6 has no settings: kept as it is, there is nothing to do; chosen
// anew, it is written at once with only the gauge shown.
void TSetIOForm::AfterPatternChosen(bool fromController) {
  (void)fromController;
  if (pattern_ != kDovaPatternPositioner) return;
  if (pattern_ == patternCntlr_) {
    closeAtOnce_ = true;
    return;
  }
  // With the groups and buttons hidden, the gauge panel moves to the top and the window shrinks to
  // its height.
  for (CRadioGroup* g : RadioGroup) g->hide();
  for (QPushButton* b : {Button1, Button2, Button3}) b->hide();
  Panel1->setGeometry(0, 0, width(), CGauge->sizeHint().height() + 10);
  Panel1->show();
  setFixedHeight(Panel1->height());
  StartWrite();
}

// Returns to the pattern choice. Cancelling there ends this dialog as well.
void TSetIOForm::Button1Click() {
  const int before = pattern_;
  if (!ChoosePattern()) {
    done(kIdCancel);
    return;
  }
  // Choosing the same pattern again skips the layout and so keeps the selections made so far.
  if (pattern_ != before) SetLayout(pattern_);
  AfterPatternChosen(false);
  if (closeAtOnce_) done(kIdCancel);
}

void TSetIOForm::Button2Click() { StartWrite(); }

// Shared by the OK button and by the pattern that is written without settings. The checks come
// first, and the buttons are disabled once the sequence has started.
void TSetIOForm::StartWrite() {
  if (!PcMayOperateOrRefuse(axis_)) return;
  // Encode starts from the word held so far, and its result replaces that word.
  spio_ = groups_.Encode(spio_);
  if (IsAxisBusy(axis_)) {
    ShowMsgBox(MsgText(kDovaMsgBusy), kMbIconWarning);
    return;
  }
  if (!seq_.Start(axis_, SetIOWrites(axis_, pattern_, spio_), true)) {
    ShowMsgBox(MsgText(kDovaMsgPara) + QLatin1Char(' ') + MsgText(kDovaMsgCommErr), kMbIconStop | kMbTopMost);
    done(kIdCancel);
    return;
  }
  for (QPushButton* b : {Button1, Button2, Button3}) b->setEnabled(false);
  CGauge->setRange(0, seq_.GaugeMax());
  CGauge->setValue(0);
  Panel1->show();
  Timer1.start();
}

void TSetIOForm::Timer1Timer() {
  // The timer repeats, so it is stopped before the tick and restarted just for kRunning. Otherwise
  // it would fire again inside the event loop of a message box below.
  Timer1.stop();
  const ESeq r = seq_.Tick();
  CGauge->setRange(0, seq_.GaugeMax());
  CGauge->setValue(seq_.GaugePos());
  switch (r) {
    case ESeq::kRunning:
      Timer1.start();
      return;
    case ESeq::kFailed:
      ShowMsgBox(MsgText(kDovaMsgPara) + QLatin1Char(' ') + MsgText(kDovaMsgCommErr), kMbIconStop | kMbTopMost);
      Finish(kIdCancel);
      return;
    // A lost or stalled link gets a message that also asks the user to check the connection.
    case ESeq::kLost:
    case ESeq::kStalled:
      ShowMsgBox(MsgText(kDovaMsgCommErr) + QLatin1Char('\n') + MsgText(kDovaMsgCheckLink), kMbIconStop | kMbTopMost);
      Finish(kIdCancel);
      return;
    default:
      break;
  }
  Panel1->hide();
  if (ShowMsgBox(MsgText(kDovaMsgAskRestart), kMbYesNo | kMbIconQuestion | kMbDefButton2 | kMbTopMost) == kIdYes) {
    const auto& restart = EditParaModbusEnv().restart;
    // Hidden before the restart begins, so the finished dialog does not stay in view meanwhile.
    hide();
    if (restart) restart(axis_);
  } else {
    ShowMsgBox(MsgText(kDovaMsgWritten), kMbIconInformation | kMbTopMost);
  }
  // The parameters are written by now, so the result is OK whether or not a restart was chosen.
  Finish(kIdOk);
}

void TSetIOForm::Finish(int result) {
  Panel1->hide();
  for (QPushButton* b : {Button1, Button2, Button3}) b->setEnabled(true);
  done(result);
}

// Copies groups_ into the radio groups, one way. syncing_ is cleared at the end, so a caller that
// needs the guard afterwards must set it again.
void TSetIOForm::SyncGroups() {
  syncing_ = true;
  for (int g = 0; g < kQntDovaGroup; ++g) {
    RadioGroup[g]->setVisible(groups_.Visible(g));
    RadioGroup[g]->setEnabled(groups_.Enabled(g));
    RadioGroup[g]->SetItemIndex(groups_.Index(g));
  }
  syncing_ = false;
}

void TSetIOForm::SetLayout(int pattern) {
  setWindowTitle(AxisCaptionText(axis_, kDovaMsgCaption) + QLatin1Char('(') + DovaPatternText(pattern) +
                 QLatin1Char(')'));
  // This pattern has no settings, so just the title changes.
  if (pattern == kDovaPatternPositioner) return;
  // Replacing items can change a group's index; the guard keeps that out of groups_.
  syncing_ = true;
  for (int g = 0; g < kQntDovaGroup; ++g) {
    RadioGroup[g]->setTitle(DovaGroupCaption(g, pattern));
    const QStringList items = DovaGroupItems(g, pattern);
    if (RadioGroup[g]->Items() != items) {
      RadioGroup[g]->SetItems(items);
      RadioGroup[g]->SetColumns(int(items.size()));
    }
  }
  syncing_ = false;
  groups_.ApplyPattern(pattern);
  SyncGroups();

  const QFontMetrics fm(font());
  const int w = WidthW(font());
  const int h = fm.height();
  // Starts from the title's width, so the caption fits even when the groups are narrow.
  int top = 10, right = WidthTextHalf(windowTitle()) * w + 20;
  for (int g = 0; g < kQntDovaGroup; ++g) {
    CRadioGroup* rg = RadioGroup[g];
    if (!groups_.Visible(g)) continue;
    const int extra = g == kGrpOutAssign && DovaOneOutput(pattern) ? 40 : 20;
    int buttons = 0;
    // A text of 8 half-width characters with w = 7 and extra = 20 takes (8 + 1) * 7 + 20 = 83
    // pixels.
    for (const QString& t : rg->Items()) buttons += (WidthTextHalf(t) + 1) * w + extra;
    rg->setGeometry(10, top, buttons + 40, 4 * h);
    right = std::max(right, rg->geometry().right() + 1);
    top = rg->geometry().bottom() + 1 + 20;
  }
  // All groups start at x = 10, so this width brings their right edges to the widest one.
  for (CRadioGroup* rg : RadioGroup) rg->resize(right - 10, rg->height());
  const int bw = WidthTextHalf(Button3->text()) * w + 25;
  int x = right;
  // Placed from right to left, which puts Button1 leftmost and Button3 at the right edge.
  for (QPushButton* b : {Button3, Button2, Button1}) {
    b->setGeometry(x - bw, top, bw, h + 10);
    x -= bw + 10;
  }
  // The last 40 pixels are kept for the gauge panel, so the window need not grow when a write
  // starts. The panel is 30 high and leaves 5 above and below.
  const int clientH = top + h + 10 + 40;
  Panel1->setGeometry(0, clientH - 40 + 5, right + 10, 30);
  CGauge->setGeometry(10, 2, right - 10, 26);
  setFixedSize(right + 10, clientH);
  CentreOnScreen(this);
}

// ---- Display dialog -------------------------------------------------------------------------

TDovaIoDspForm::TDovaIoDspForm(QWidget* owner, int axis)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), axis_(axis) {
  setAttribute(Qt::WA_DeleteOnClose);
  DovaIoDspForm = this;
  setFont(DialogFont(owner));
  setWindowTitle(AxisCaptionText(axis, kMsgDspCaption));
  pattern_ = MapLong(axis, mi::IOPN) & 0xFFFF;
  spio_ = static_cast<uint32_t>(MapLong(axis, mi::SPIO));

  lblSetState = NewPlainLabel(QStringLiteral("lblSetState"), this);
  lblSetState->setText(MsgText(kMsgSetState));
  lblSetVal = NewPlainLabel(QStringLiteral("lblSetVal"), this);
  // The bit has inverse meaning: set means that the controller still lacks its settings, which is
  // shown in bold red.
  const bool notSet = (spio_ & kSpioNotSetBit) != 0;
  lblSetVal->setText(MsgText(notSet ? kMsgNotSet : kMsgSetDone));
  QFont vf = font();
  vf.setBold(notSet);
  lblSetVal->setFont(vf);
  QPalette pal = lblSetVal->palette();
  pal.setColor(QPalette::WindowText, notSet ? Qt::red : Qt::black);
  lblSetVal->setPalette(pal);
  lblMovePtn = NewPlainLabel(QStringLiteral("lblMovePtn"), this);
  lblMovePtn->setText(MsgText(kMsgContents));
  sgMovePtn = new QTableWidget(this);
  sgMovePtn->setObjectName(QStringLiteral("sgMovePtn"));
  // The table is for display, so it is disabled and takes no focus.
  sgMovePtn->setEnabled(false);
  sgMovePtn->setFocusPolicy(Qt::NoFocus);
  sgMovePtn->horizontalHeader()->hide();
  sgMovePtn->verticalHeader()->hide();
  sgMovePtn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgMovePtn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  bOk = new QPushButton(MsgText(kDovaMsgOk), this);
  bOk->setObjectName(QStringLiteral("bOk"));
  bOk->setDefault(true);
  connect(bOk, &QPushButton::clicked, this, [this] { done(kIdOk); });
  SetGrid();
}

TDovaIoDspForm::~TDovaIoDspForm() = default;

int TDovaIoDspForm::ShowModal() { return exec() == kIdOk ? kIdOk : kIdCancel; }

// Fills the table and then sizes the window around it. The scroll bars are off, so the table must
// be large enough for all rows and both columns.
void TDovaIoDspForm::SetGrid() {
  const std::vector<int> rows = DovaDspRows(pattern_, spio_);
  const QFontMetrics fm(font());
  const int w = WidthW(font());
  const int h = fm.height();
  sgMovePtn->setColumnCount(2);
  sgMovePtn->setRowCount(int(rows.size()));
  int widths[2] = {0, 0};
  const QBrush fixed = palette().brush(QPalette::Button);
  for (int i = 0; i < int(rows.size()); ++i) {
    const QString texts[2] = {DovaDspName(rows[i], pattern_), DovaDspValue(rows[i], pattern_, spio_)};
    for (int c = 0; c < 2; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      item->setTextAlignment(Qt::AlignCenter);
      // The first row and column stand in for the hidden headers and get the button background.
      if (i == 0 || c == 0) item->setBackground(fixed);
      // Takes the active text colour explicitly, because the disabled table would otherwise draw
      // its text greyed.
      item->setForeground(palette().brush(QPalette::Active, QPalette::Text));
      sgMovePtn->setItem(i, c, item);
      // Each column becomes as wide as its longest text plus 40 pixels.
      widths[c] = std::max(widths[c], WidthTextHalf(texts[c]) * w + 40);
    }
    sgMovePtn->setRowHeight(i, h + 8);
  }
  for (int c = 0; c < 2; ++c) sgMovePtn->setColumnWidth(c, widths[c]);
  const int gridW = widths[0] + widths[1] + 5;
  const int gridH = int(rows.size()) * (h + 8) + 5;
  lblSetState->move(20, 30);
  lblSetState->adjustSize();
  lblSetVal->adjustSize();
  lblSetVal->move(lblSetState->geometry().right() + 1 + 15, 30);
  lblMovePtn->adjustSize();
  lblMovePtn->move(20, 30 + lblSetState->height() + 30);
  sgMovePtn->setGeometry(20, lblMovePtn->geometry().bottom() + 1 + 10, gridW, gridH);
  const int bw = (WidthTextHalf(bOk->text()) + 1) * w + 30;
  const int clientW = sgMovePtn->geometry().right() + 1 + 20;
  bOk->setGeometry((clientW - bw) / 2, sgMovePtn->geometry().bottom() + 1 + 20, bw, h + 20);
  setFixedSize(clientW, bOk->geometry().bottom() + 1 + 20);
  CentreOnScreen(this);
}

}  // namespace tavi

#include "moc_SetIOForm.cpp"
