/*
 * Shows a controller's registers a page at a time, with the bits of the selected row beside them,
 * and lets the user write values and bits. Rebuild makes the row list for the axis; the separate
 * scroll bar holds the index of the top row, and the grid's fixed cells are filled from there. A
 * timer polls for finished reads: Tick then queues reads for the rows now in view and redraws from
 * the register image. Edits go out as write requests, and their effect shows when the image
 * changes. Grid rows count from 1 in the methods, bit rows from 0.
 */
#include "alarm/InfoRegForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/SelectOnClick.h"
#include "common/TextUtil.h"
#include "common/WidgetFit.h"
#include "common/dialogs/InputDlg.h"
#include "data/AxisData.h"
#include "data/RegImage.h"
#include "link/ModbusReq.h"

namespace tavi {

// The most recently built window; null again once that window is destroyed.
QPointer<TInfoRegForm> InfoRegForm;

namespace {

constexpr int kInfoRegTickMs = 100;
constexpr int kColReg = 0, kColName = 1, kColSize = 2, kColRw = 3, kColData = 4;

// The item is made on first use, and the alignment counts only then. Text is set only when it
// differs, so the regular redraws do not repaint cells that stayed the same.
void SetCell(QTableWidget* t, int r, int c, const QString& text, Qt::Alignment align = Qt::AlignCenter) {
  QTableWidgetItem* it = t->item(r, c);
  if (!it) {
    it = new QTableWidgetItem;
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setTextAlignment(align);
    t->setItem(r, c, it);
  }
  if (it->text() != text) it->setText(text);
}

// Both scroll bars are off because these grids hold a fixed number of rows; moving through the
// list means filling the same cells from another position.
QTableWidget* MakeGrid(QWidget* parent, int rows, const QStringList& headers) {
  auto* t = new QTableWidget(rows, static_cast<int>(headers.size()), parent);
  t->setHorizontalHeaderLabels(headers);
  t->verticalHeader()->hide();
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  // Rows as high as their text and a little room.
  t->verticalHeader()->setMinimumSectionSize(1);
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
  return t;
}

// Parses an entered value by radix and size; false when it does not read
// or does not fit.
bool ParseValue(const QString& text, int radix, int size, uint32_t* out) {
  bool ok = false;
  const QString t = text.trimmed();
  if (radix == kRadixHex) {
    const qulonglong v = t.toULongLong(&ok, 16);
    if (!ok || v > (size == 2 ? 0xFFFFFFFFull : 0xFFFFull)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
  }
  // Parsed in 64 bits, so a number too large for 32 bits fails the range test below and does not
  // wrap into it.
  const qlonglong v = t.toLongLong(&ok, 10);
  if (!ok) return false;
  const qlonglong lo = radix == kRadixSigned ? (size == 2 ? INT32_MIN : INT16_MIN) : 0;
  const qlonglong hi = radix == kRadixSigned ? (size == 2 ? INT32_MAX : INT16_MAX) : (size == 2 ? 0xFFFFFFFFll : 0xFFFFll);
  // A one-register row takes -32768 to 32767 signed or 0 to 65535 unsigned. A negative value
  // leaves here as its 32-bit pattern, and the caller uses the low 16 bits for one register.
  if (v < lo || v > hi) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

SInfoRegEnv& InfoRegEnv() {
  static SInfoRegEnv env;
  return env;
}

TInfoRegForm::TInfoRegForm(QWidget* owner) : QDialog(owner) {
  InfoRegForm = this;
  if (owner) setFont(owner->font());
  setWindowTitle(MsgText(346));
  auto* v = new QVBoxLayout(this);

  top_ = new QWidget(this);
  top_->installEventFilter(this);
  auto* h = new QHBoxLayout(top_);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(new QLabel(MsgText(342), top_));
  cmbAxis_ = new QComboBox(top_);
  const SInfoRegEnv& env = InfoRegEnv();
  // Offers connected axes only, without those the axisBusy hook reports; with no hook set none is
  // held back.
  for (int a = 0; a <= EnvSetting.Axis.Load() && a < kQntAxis; ++a)
    if (IsAxisCnct(a) && !(env.axisBusy && env.axisBusy(a))) cmbAxis_->addItem(QString::number(a), a);
  h->addWidget(cmbAxis_);
  h->addWidget(new QLabel(MsgText(347), top_));
  memo1_ = new QLineEdit(top_);
  memo1_->setObjectName(QStringLiteral("Memo1"));
  memo1_->setMaxLength(4);
  memo1_->setAlignment(Qt::AlignRight);
  memo1_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,4}")), memo1_));
  memo1_->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")));
  // Entered by a click or the Tab key, it shows its whole text selected:
  // a key then types over it.
  SelectAllOnEnteringClick(memo1_);
  // setText does not raise textEdited, so turning the text to upper case here does not call this
  // handler again.
  connect(memo1_, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t != t.toUpper()) memo1_->setText(t.toUpper());
  });
  connect(memo1_, &QLineEdit::returnPressed, this, [this] { JumpRegAddr(); });
  h->addWidget(memo1_);
  h->addWidget(new QLabel(MsgText(518), top_));
  cmbRadix_ = new QComboBox(top_);
  // The index in this list is used directly as the radix, so the entries must stay in the order
  // signed, unsigned, hexadecimal.
  cmbRadix_->addItems({MsgText(423), MsgText(431), MsgText(424)});
  cmbRadix_->setCurrentIndex(radix_);
  h->addWidget(cmbRadix_);
  cmbEndn_ = new QComboBox(top_);
  // The index is the byte order 0 to 3 that ConvertRegValue takes.
  cmbEndn_->addItems({MsgText(945) + MsgText(944), MsgText(946) + MsgText(944) + u'1',
                      MsgText(946) + MsgText(944) + u'2', MsgText(947) + MsgText(944)});
  h->addWidget(cmbEndn_);
  cbUndefDW_ = new QCheckBox(MsgText(943), top_);
  h->addWidget(cbUndefDW_);
  h->addStretch(1);
  v->addWidget(top_);

  auto* mid = new QHBoxLayout;
  grid_ = MakeGrid(this, kGridRows, {MsgText(514), MsgText(515), MsgText(516), QStringLiteral("R/W"), MsgText(517)});
  grid_->setObjectName(QStringLiteral("Grid"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  const int wW = fontMetrics().horizontalAdvance(QStringLiteral("W"));
  for (int c : {0, 1, 2, 3}) grid_->setColumnWidth(c, (c == 1 ? 6 : 4) * wW + 8);
  grid_->setColumnWidth(kColData, 12 * wW);
  grid_->horizontalHeader()->setStretchLastSection(true);
  // The grid is held tall enough for all its rows, because it has no bar of its own to reach a
  // hidden one.
  grid_->setMinimumSize(GridFullSize(grid_, kGridRows));
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setPageStep(kGridRows);
  mid->addWidget(grid_, 1);
  mid->addWidget(scroll_);
  auto* bitsBox = new QVBoxLayout;
  const QStringList bitHeaders{MsgText(525), MsgText(515), MsgText(526)};
  lBits_ = MakeGrid(this, 16, bitHeaders);
  hBits_ = MakeGrid(this, 16, bitHeaders);
  for (QTableWidget* b : {lBits_, hBits_}) {
    b->setColumnWidth(0, 4 * wW + 4);
    b->setColumnWidth(1, 10 * wW + 4);
    b->setColumnWidth(2, 8 * wW + 4);
    b->horizontalHeader()->setStretchLastSection(true);
    b->setMinimumSize(GridFullSize(b));
    bitsBox->addWidget(b);
  }
  auto* bitsRow = new QHBoxLayout;
  bitsRow->addWidget(lBits_);
  bitsRow->addWidget(hBits_);
  // The bit grids stand beside the register grid, so that the window
  // fits a screen's height.
  mid->addLayout(bitsRow);
  v->addLayout(mid, 1);
  delete bitsBox;

  // Runs when the bar is moved by the user; SetPosition and Rebuild block this signal and redraw
  // themselves.
  connect(scroll_, &QScrollBar::valueChanged, this, [this] {
    ShowRegRows(true);
    ShowRegBits(true);
    if (grid_->isVisible() && grid_->isEnabled()) grid_->setFocus();
  });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] { ShowRegBits(true); });
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { EditValue(r + 1); });
  connect(lBits_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { ToggleBit(r, false); });
  connect(hBits_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { ToggleBit(r, true); });
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    QMenu m(this);
    m.addAction(MsgText(520), this, [this] { SearchAsk(true); });
    m.addAction(MsgText(521), this, [this] { SearchAsk(false); });
    m.exec(grid_->viewport()->mapToGlobal(p));
  });
  connect(cmbAxis_, &QComboBox::activated, this, [this](int i) {
    // Rebuild reads axis_, so the axis is set first. It also goes back to the top, so the jump to
    // the typed address comes last.
    SelectAxis(cmbAxis_->itemData(i).toInt());
    Rebuild();
    JumpRegAddr();
  });
  // The radix changes only the value column; the byte order below also moves the bits.
  connect(cmbRadix_, &QComboBox::activated, this, [this](int i) {
    radix_ = i;
    ShowRegRows(true);
  });
  connect(cmbEndn_, &QComboBox::activated, this, [this](int i) {
    order_ = i;
    ShowRegRows(true);
    ShowRegBits(true);
  });
  // Pairing undefined words changes every later row's index, so the place is remembered as a
  // register and looked up again in the new list.
  connect(cbUndefDW_, &QCheckBox::toggled, this, [this] {
    const int gr = SelectedGridRow();
    const int i = RowIndexOfGridRow(gr);
    const uint32_t reg = i >= 0 ? rows_[static_cast<size_t>(i)].Reg : 0;
    Rebuild();
    int j = FindRegRow(rows_, reg);
    // The old register can now be the second half of a pair: 0x0201 finds the row 0x0200, and the
    // selection goes on to the row after it.
    if (j >= 0 && rows_[static_cast<size_t>(j)].Reg < reg && j + 1 < static_cast<int>(rows_.size())) ++j;
    // Keeps the row at its old height in the grid where possible. Near the top it cannot be: row
    // index 2 with grid row 5 gives position 0 and grid row 3.
    SetPosition(std::max(0, j - (gr - 1)), std::min(gr, j + 1));
    grid_->setCurrentCell(SelectedGridRow() - 1, kColData);
  });

  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(kInfoRegTickMs);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });

  // With no axis to offer the window works on axis 0.
  SelectAxis(cmbAxis_->count() > 0 ? cmbAxis_->itemData(0).toInt() : 0);
  Rebuild();
  memo1_->setText(rows_.empty() ? QString() : QString::asprintf("%04X", rows_.front().Reg));
  grid_->setCurrentCell(0, kColData);
  // The first read goes out at once rather than waiting for a flag that
  // earlier reads may or may not have left set.
  QueueReads();
  timer_->start();
}

TInfoRegForm::~TInfoRegForm() = default;

void TInfoRegForm::SelectAxis(int axis) { axis_ = axis; }

void TInfoRegForm::Rebuild() {
  map_ = InfoRegMapOf(axis_);
  rows_ = BuildRegisterList(map_, cbUndefDW_->isChecked());
  // The old row index means nothing in the new list.
  bitsRow_ = -1;
  // The range and value changes would otherwise redraw through the scroll handler before both are
  // set.
  const QSignalBlocker b(scroll_);
  // The highest position shows a full last page; a list shorter than the grid cannot be scrolled.
  scroll_->setRange(0, std::max(0, static_cast<int>(rows_.size()) - kGridRows));
  scroll_->setValue(0);
  ShowRegRows(true);
  ShowRegBits(true);
}

int TInfoRegForm::Position() const { return scroll_->value(); }

// Without a current cell the grid reports -1, which the clamp turns into the first row.
int TInfoRegForm::SelectedGridRow() const { return std::clamp(grid_->currentRow(), 0, kGridRows - 1) + 1; }

// Gives -1 for a grid row past the end of the list; callers test for it before they index rows_.
int TInfoRegForm::RowIndexOfGridRow(int gridRow) const {
  const int i = Position() + gridRow - 1;
  return i >= 0 && i < static_cast<int>(rows_.size()) ? i : -1;
}

// Moves the view and the selection together. The bar is set before the cell, because the cell's
// change signal redraws the bits from the new position. The explicit redraw is needed all the
// same: if the cell stays the same no signal comes, although another register now stands in it.
void TInfoRegForm::SetPosition(int pos, int gridRow) {
  const int p = std::clamp(pos, 0, scroll_->maximum());
  {
    const QSignalBlocker b(scroll_);
    scroll_->setValue(p);
  }
  grid_->setCurrentCell(std::clamp(gridRow, 1, kGridRows) - 1, std::max(grid_->currentColumn(), 0));
  ShowRegRows(true);
  ShowRegBits(true);
}

// An address past 0xFFFF gives 0: the callers always ask for the following register too, and the
// row at 0xFFFF has none.
uint16_t TInfoRegForm::ImgReg(uint32_t a) const {
  uint16_t v = 0;
  if (a <= 0xFFFF) GetRegImgVal(axis_, static_cast<int>(a), &v);
  return v;
}

void TInfoRegForm::ShowRegRows(bool all) {
  (void)all;  // cells are rewritten only when their text changes
  const int p = Position();
  for (int g = 0; g < kGridRows; ++g) {
    const int i = p + g;
    // Cells below the end of a short list are emptied, or they would keep text from an earlier
    // list.
    if (i >= static_cast<int>(rows_.size())) {
      for (int c = 0; c < 5; ++c) SetCell(grid_, g, c, QString());
      continue;
    }
    const SInfoRegRow& r = rows_[static_cast<size_t>(i)];
    SetCell(grid_, g, kColReg, QString::asprintf("%04X", r.Reg));
    SetCell(grid_, g, kColName, r.NameText());
    SetCell(grid_, g, kColSize, QString::number(16 * r.Size));
    SetCell(grid_, g, kColRw, r.Wr ? QStringLiteral("R/W") : QStringLiteral("R"));
    const uint32_t v = ConvertRegValue(r.Size, ImgReg(r.Reg), ImgReg(uint32_t(r.Reg) + 1), order_);
    SetCell(grid_, g, kColData, RegValueText(r.Size, v, radix_), Qt::AlignRight | Qt::AlignVCenter);
  }
}

// Bit numbers and names are rewritten only on request or when another row is selected; the regular
// redraw touches just the values. The bits are those of the converted value, so they follow the
// chosen byte order.
void TInfoRegForm::ShowRegBits(bool names) {
  const int i = RowIndexOfGridRow(SelectedGridRow());
  if (i != bitsRow_) names = true;
  bitsRow_ = i;
  if (i < 0) return;
  const SInfoRegRow& r = rows_[static_cast<size_t>(i)];
  const int grp = InfoBitGroup(r.BitGrp, map_.MvptBit11);
  const uint32_t v = ConvertRegValue(r.Size, ImgReg(r.Reg), ImgReg(uint32_t(r.Reg) + 1), order_);
  for (int half = 0; half < 2; ++half) {
    QTableWidget* t = half ? hBits_ : lBits_;
    // A one-register row has no bits 16 to 31, so the upper grid is blanked and disabled.
    const bool shown = half == 0 || r.Size == 2;
    t->setEnabled(shown);
    for (int b = 0; b < 16; ++b) {
      const int bit = 16 * half + b;
      if (!shown) {
        for (int c = 0; c < 3; ++c) SetCell(t, b, c, QString());
        continue;
      }
      if (names) {
        SetCell(t, b, 0, QString::number(bit));
        SetCell(t, b, 1, InfoBitName(grp, bit));
      }
      SetCell(t, b, 2, (v >> bit) & 1 ? QStringLiteral("1") : QStringLiteral("0"));
    }
  }
}

void TInfoRegForm::QueueReads() {
  uint16_t end = 0;
  const auto spans = InfoReadSpans(map_, rows_, Position(), kGridRows, &end);
  // Nothing to read, so the received flag and the watched address stay as they were.
  if (spans.empty()) return;
  // Flag and watched address are set before the first request, so that an answer coming in quickly
  // is not wiped out afterwards.
  SetRegReadRcvd(axis_, 0);
  SetWatchRegAddr(axis_, end);
  for (const auto& [start, count] : spans)
    if (ModbusReadRegisters(axis_, start, count, kModbusQueBulk) != 0) {
      // The queue is full: try the whole view again on the next tick.
      SetRegReadRcvd(axis_, 1);
      return;
    }
}

void TInfoRegForm::RefreshNow() {
  ShowRegRows(false);
  ShowRegBits(false);
}

// A communication error closes the window, and the timer is not started again. Otherwise new reads
// are queued only after the previous ones were received, so a slow link is not flooded; rows
// scrolled into view in the meantime are asked for in the next round.
void TInfoRegForm::Tick() {
  if (IsAxisCommErr(axis_)) {
    reject();
    return;
  }
  if (IsRegReadRcvd(axis_)) {
    QueueReads();
    RefreshNow();
  }
  timer_->start();
}

// The input hook, when set, takes the place of the dialog. The text serves both ways: it is the
// starting value and receives the entry.
bool TInfoRegForm::Ask(const QString& caption, const QString& prompt, int maxLen, int kind, QString* text) {
  const SInfoRegEnv& env = InfoRegEnv();
  if (env.input) return env.input(this, caption, prompt, maxLen, kind, text);
  TInputDlg dlg(this, maxLen, kind, text, prompt, caption);
  return dlg.exec() == QDialog::Accepted;
}

void TInfoRegForm::EditValue(int gridRow) {
  const int i = RowIndexOfGridRow(gridRow);
  if (i < 0) return;
  // A copy, so the row stays the one the user chose whatever happens to rows_ while the dialogs
  // are open.
  const SInfoRegRow r = rows_[static_cast<size_t>(i)];
  if (!r.Wr) return;
  // The longest entry by radix and size: -32768 has 6 characters and -2147483648 has 11, 65535 has
  // 5 and 4294967295 has 10, and hexadecimal takes 4 or 8.
  static constexpr int kMaxLen[3][2] = {{6, 11}, {5, 10}, {4, 8}};
  QString text = grid_->item(gridRow - 1, kColData) ? grid_->item(gridRow - 1, kColData)->text() : QString();
  if (!Ask(MsgText(531), FormatMsg(MsgText(533), {r.NameText(), r.Reg}), kMaxLen[radix_][r.Size == 2], radix_, &text))
    return;
  uint32_t v = 0;
  if (!ParseValue(text, radix_, r.Size, &v)) {
    DspMsgErr(kErrInputData, -1, -1);
    return;
  }
  // The second button is the default, so a stray Enter key writes nothing.
  if (ShowMsgBox(MsgText(532), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
  const uint16_t w[2] = {static_cast<uint16_t>(r.Size == 2 ? v >> 16 : v), static_cast<uint16_t>(v)};
  if (ModbusWriteRegisters(axis_, r.Reg, r.Size, r.Size == 2 ? w : w + 1, 0, kModbusQueBulk) != 0)
    DspMsgErr(kErrComm, axis_, -1);
}

void TInfoRegForm::ToggleBit(int bitRow, bool high) {
  const int i = RowIndexOfGridRow(SelectedGridRow());
  if (i < 0 || bitRow < 0 || bitRow > 15) return;
  const SInfoRegRow r = rows_[static_cast<size_t>(i)];
  if (high && r.Size != 2) return;
  const int bit = bitRow + (high ? 16 : 0);
  // Worked out from the shown bit through the byte order. The result is 0 for read-only rows and
  // for regions without coils, and the double click then does nothing.
  const uint16_t coil = InfoRegCoil(map_, r, bit, order_);
  if (coil == 0) return;
  QTableWidget* t = high ? hBits_ : lBits_;
  // The new state is fixed before the question is asked: the timer may redraw the cell while the
  // box is open, and the write should still be the change the user saw.
  const bool on = t->item(bitRow, 2) && t->item(bitRow, 2)->text() == QLatin1String("0");
  if (ShowMsgBox(MsgText(532), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
  if (ModbusWriteCoil(axis_, coil, on ? 1 : 0, 0, kModbusQueBulk) != 0) DspMsgErr(kErrComm, axis_, -1);
}

// An empty field means register 0; text that is not a hexadecimal register leaves the view alone.
// The address need not begin a row, as FindRegRow gives the row that holds it.
void TInfoRegForm::JumpRegAddr() {
  bool ok = true;
  const QString t = memo1_->text().trimmed();
  const uint32_t target = t.isEmpty() ? 0 : t.toUInt(&ok, 16);
  if (!ok || target > 0xFFFF) return;
  const int i = FindRegRow(rows_, target);
  if (i < 0) return;
  // The row goes to the top of the grid unless it lies in the last page. With a maximum of 100,
  // row 103 is shown at position 100 in grid row 4.
  if (i <= scroll_->maximum())
    SetPosition(i, 1);
  else
    SetPosition(scroll_->maximum(), i - scroll_->maximum() + 1);
}

// Starts from the top row in view, not from the selected one. Without a match the view stays where
// it is.
void TInfoRegForm::Search(const QString& text, bool forward) {
  const int i = SearchRegName(rows_, text, Position(), forward);
  if (i < 0) return;
  if (i <= scroll_->maximum())
    SetPosition(i, 1);
  else
    SetPosition(scroll_->maximum(), i - scroll_->maximum() + 1);
}

void TInfoRegForm::SearchAsk(bool forward) {
  QString text;
  if (!Ask(MsgText(519), QString(), 0, -1, &text)) return;
  Search(text, forward);
}

int TInfoRegForm::SaveCsvTo(const QString& path) {
  // Writes the whole list, not just the rows in view, with the values the register image holds at
  // this moment.
  int rc = WriteFileTextAll(path, InfoRegCsvText(rows_, [this](uint32_t a) { return ImgReg(a); }));
  if (rc != 0) {
    // A failure to open the file is reported as such; every other failure counts as a write error.
    rc = rc == kErrFileOpenWrite ? kErrFileOpenWrite : kErrFileWrite;
    DspMsgErr(rc, -1, -1);
  }
  return rc;
}

void TInfoRegForm::SaveRegisterCsv() {
  const SInfoRegEnv& env = InfoRegEnv();
  QString path;
  if (!env.saveDialog ||
      !env.saveDialog(this, QStringLiteral("csv"), QStringLiteral("Register Information(*.csv)|*.csv"), &path) ||
      path.isEmpty())
    return;
  SaveCsvTo(path);
}

// Options are restored on the first showing only, so hiding and showing the window again keeps the
// user's place. A stored 0 needs no work, as it is also what the default options pack to.
void TInfoRegForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (restored_) return;
  restored_ = true;
  if (EnvSetting.InfoRegOpt == 0) return;
  const SInfoRegOpt o = UnpackInfoRegOpt(EnvSetting.InfoRegOpt);
  radix_ = o.Radix;
  order_ = o.Order;
  // Setting the index does not raise activated, which is why radix_ and order_ are assigned by
  // hand above.
  cmbRadix_->setCurrentIndex(radix_);
  cmbEndn_->setCurrentIndex(order_);
  {
    // The toggle handler would rebuild the list here, before the axis is chosen; the one Rebuild
    // below covers both.
    const QSignalBlocker b(cbUndefDW_);
    cbUndefDW_->setChecked(o.UndefDW);
  }
  const int at = cmbAxis_->findData(o.Axis);
  // If the stored axis is no longer offered, the window stays on its present one, and the stored
  // register is not used.
  if (at >= 0) {
    cmbAxis_->setCurrentIndex(at);
    SelectAxis(o.Axis);
  }
  Rebuild();
  if (at >= 0) {
    memo1_->setText(QString::asprintf("%04X", o.Reg));
    JumpRegAddr();
  }
  // The view may have moved since the constructor queued its reads, so the new rows are asked for
  // at once.
  QueueReads();
}

// Accepting and rejecting both end here, including the reject that Tick calls, so the options are
// kept however the window closes. The saved register is that of the top row.
void TInfoRegForm::done(int r) {
  timer_->stop();
  SInfoRegOpt o;
  o.Axis = axis_;
  o.Reg = rows_.empty() ? 0 : rows_[static_cast<size_t>(std::min<int>(Position(), int(rows_.size()) - 1))].Reg;
  o.Radix = radix_;
  o.Order = order_;
  o.UndefDW = cbUndefDW_->isChecked();
  EnvSetting.InfoRegOpt = PackInfoRegOpt(o);
  QDialog::done(r);
}

bool TInfoRegForm::eventFilter(QObject* o, QEvent* e) {
  if (!grid_ || !scroll_) return QDialog::eventFilter(o, e);  // still being built
  if (o == top_ && e->type() == QEvent::MouseButtonRelease) {
    const auto mods = static_cast<QMouseEvent*>(e)->modifiers();
    // Releasing a mouse button on the top panel with Ctrl and Shift held, but not Alt, saves the
    // list as CSV.
    if ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) SaveRegisterCsv();
    return false;
  }
  if (o == grid_->viewport() && e->type() == QEvent::Wheel) {
    const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
    // Each wheel event moves one row whatever its angle, and the selection stays in the same grid
    // row.
    SetPosition(Position() + (dy > 0 ? -1 : dy < 0 ? 1 : 0), SelectedGridRow());
    // Taken here so that the grid does not handle the wheel as well.
    return true;
  }
  if (o == grid_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const int gr = SelectedGridRow();
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    switch (k->key()) {
      case Qt::Key_PageUp: SetPosition(Position() - kGridRows, gr); return true;
      case Qt::Key_PageDown: SetPosition(Position() + kGridRows, gr); return true;
      case Qt::Key_Home:
        // Without Ctrl the key goes on to the grid, which handles it in its own way.
        if (!ctrl) break;
        SetPosition(0, gr);
        return true;
      case Qt::Key_End:
        if (!ctrl) break;
        SetPosition(scroll_->maximum(), gr);
        return true;
      case Qt::Key_Up:
        // Only at the edge does the list move under the selection; on the other rows the grid
        // moves its current cell itself. Key_Down does the same at the last row.
        if (gr != 1) break;
        SetPosition(Position() - 1, 1);
        return true;
      case Qt::Key_Down:
        if (gr != kGridRows) break;
        SetPosition(Position() + 1, kGridRows);
        return true;
      default: break;
    }
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace tavi

#include "moc_InfoRegForm.cpp"
