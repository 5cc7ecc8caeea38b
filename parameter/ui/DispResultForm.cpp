/*
 * Shows a modal table with one row per axis, laid out from a table of kinds that gives each kind
 * its title, its columns and the texts they are sized for. The constructor builds and fills the
 * grid in BuildTable and then measures it in LayoutForm, so that order matters. Cell texts are
 * worked out from the kind, the masks and the cell position, and colours from the finished text.
 * In the two choosing kinds a left click on a check cell flips a bit in the caller's MaskSlct and
 * fills the cells again, so the SBkupRslt must outlive the window.
 */
#include "parameter/ui/DispResultForm.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "common/Layout.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"
#include "parameter/ui/OwnerGrid.h"

namespace tavi {

// Set by the constructor; as a QPointer it turns null by itself when the window is deleted.
QPointer<TDispResultForm> DispResultForm;

namespace {

// Message numbers for MsgText. DispResultTextRgb compares the finished texts, so a good word and a
// bad word must not read the same.
constexpr int kResultMsgOk = 69;
constexpr int kResultMsgCancel = 70;
constexpr int kResultMsgAxisNo = 91;  // "軸番号"
constexpr int kMsgSlctAxis = 200;     // "軸選択"
constexpr int kMsgBkup = 765;         // "ﾊﾞｯｸｱｯﾌﾟ"
constexpr int kMsgBatchBkup = 967;    // "一括ﾊﾞｯｸｱｯﾌﾟ"
constexpr int kMsgBatchRstr = 970;    // "一括ﾘｽﾄｱ"
constexpr int kMsgRstr = 993;         // "ﾘｽﾄｱ"
constexpr int kMsgRestart = 985;      // "再起動"
constexpr int kMsgCnct = 987;         // "接続" (title)
constexpr int kResultMsgFile = 990;   // "ﾌｧｲﾙ有無"
constexpr int kMsgState = 994;        // "状態"
constexpr int kMsgOkCell = 587;       // "OK"
constexpr int kMsgNgCell = 588;       // "NG"
constexpr int kMsgDone = 983;         // "完了"
constexpr int kMsgNotDone = 984;      // "未完了"
constexpr int kMsgOn = 988;           // "接続"
constexpr int kMsgOff = 989;          // "切断"
constexpr int kMsgYes = 991;          // "あり"
constexpr int kResultMsgNo = 992;     // "なし"

// Per kind: the column titles and the texts each column is sized for.
struct SKindCols {
  int Kind;
  int Caption;
  std::vector<std::vector<int>> Cols;  // first text of each column is its title
};

// Holds message numbers, not texts; MsgText is asked when a cell is filled. The position of a
// column here is the col that DispResultCellText and DispResultCheckCol expect, so all three must
// change together.
const std::vector<SKindCols>& KindTbl() {
  static const std::vector<SKindCols> t = {
      {kDspRsltBkup, kMsgBatchBkup, {{kResultMsgAxisNo}, {kMsgBkup, kMsgOkCell, kMsgNgCell}}},
      {kDspRsltRstr,
       kMsgBatchRstr,
       {{kResultMsgAxisNo}, {kMsgRstr, kMsgOkCell, kMsgNgCell}, {kMsgRestart, kMsgNotDone, kMsgDone}}},
      {kDspRsltSlctBkup,
       kMsgSlctAxis,
       {{kResultMsgAxisNo}, {kMsgCnct, kMsgOn, kMsgOff}, {kMsgState, kMsgOkCell, kMsgNgCell}, {kMsgBkup}}},
      {kDspRsltSlctRstr,
       kMsgSlctAxis,
       {{kResultMsgAxisNo},
        {kMsgCnct, kMsgOn, kMsgOff},
        {kResultMsgFile, kMsgYes, kResultMsgNo},
        {kMsgState, kMsgOkCell, kMsgNgCell},
        {kMsgRstr}}},
  };
  return t;
}

const SKindCols* FindKind(int kind) {
  for (const SKindCols& k : KindTbl())
    if (k.Kind == kind) return &k;
  return nullptr;
}

// The axis must lie in 0..31, or the shift is undefined; callers pass row - 1 with row at least 1.
// Example: mask 0x5 gives true for axis 2 (5 >> 2 = 1) and false for axis 1 (5 >> 1 = 2, lowest
// bit 0).
bool Bit(uint32_t mask, int axis) { return (mask >> axis) & 1u; }
QString Pick(bool good, int goodMsg, int badMsg) { return MsgText(good ? goodMsg : badMsg); }

}  // namespace

int DispResultColCount(int kind) {
  const SKindCols* k = FindKind(kind);
  return k ? static_cast<int>(k->Cols.size()) : 0;
}

// The check column is the last one of its kind: index 3 of four columns, index 4 of five.
int DispResultCheckCol(int kind) {
  if (kind == kDspRsltSlctBkup) return 3;
  if (kind == kDspRsltSlctRstr) return 4;
  return -1;
}

// An unknown kind or a position outside the table gives an empty string, so callers need no range
// check of their own.
QString DispResultCellText(int kind, const SBkupRslt& r, int row, int col) {
  const SKindCols* k = FindKind(kind);
  if (!k || row < 0 || row >= kDspRsltRows || col < 0 || col >= static_cast<int>(k->Cols.size())) return {};
  if (row == 0) return MsgText(k->Cols[col].front());
  const int axis = row - 1;
  if (col == 0) return QString::number(axis);
  switch (kind) {
    case kDspRsltBkup:
      return Bit(r.MaskSlct, axis) ? Pick(Bit(r.MaskDone, axis), kMsgOkCell, kMsgNgCell) : QString();
    case kDspRsltRstr:
      // Example: MaskSlct 0x3, MaskDone 0x1 and MaskNoRst 0x1 show axis 0 as OK with the restart
      // not done, and axis 1 as NG with an empty restart cell, because a restart means nothing
      // after a failed restore. Axes 2 to 15 stay blank.
      if (!Bit(r.MaskSlct, axis)) return {};
      if (col == 1) return Pick(Bit(r.MaskDone, axis), kMsgOkCell, kMsgNgCell);
      return Bit(r.MaskDone, axis) ? Pick(!Bit(r.MaskNoRst, axis), kMsgDone, kMsgNotDone) : QString();
    case kDspRsltSlctBkup:
      if (col == 1) return Pick(Bit(r.MaskCnct, axis), kMsgOn, kMsgOff);
      if (col == 2) return Pick(Bit(r.MaskEnbl, axis), kMsgOkCell, kMsgNgCell);
      // The check column carries no text; FillCells puts the box there.
      return {};
    case kDspRsltSlctRstr:
      if (col == 1) return Pick(Bit(r.MaskCnct, axis), kMsgOn, kMsgOff);
      if (col == 2) return Pick(Bit(r.MaskFile, axis), kMsgYes, kResultMsgNo);
      if (col == 3) return Pick(Bit(r.MaskEnbl, axis), kMsgOkCell, kMsgNgCell);
      return {};
    default:
      return {};
  }
}

QRgb DispResultTextRgb(const QString& text) {
  // The test for empty text keeps a blank cell from matching a message that is itself empty.
  for (int m : {kMsgOkCell, kMsgDone, kMsgOn, kMsgYes})
    if (!text.isEmpty() && text == MsgText(m)) return qRgb(0, 0, 255);
  for (int m : {kMsgNgCell, kMsgNotDone, kMsgOff, kResultMsgNo})
    if (!text.isEmpty() && text == MsgText(m)) return qRgb(255, 0, 0);
  return qRgb(128, 128, 128);
}

// ---- Window ------------------------------------------------------------------------------------

TDispResultForm::TDispResultForm(QWidget* owner, int kind, SBkupRslt* rslt)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), pBkupRslt(rslt), KindDsp(kind) {
  setAttribute(Qt::WA_DeleteOnClose);
  DispResultForm = this;
  setFont(OwnerFont(owner));
  QFont f10 = OwnerFont(owner);
  f10.setPointSize(10);

  Grid = new QTableWidget(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setFont(f10);
  btnOK = new QPushButton(MsgText(kResultMsgOk), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setFont(f10);
  btnCancel = new QPushButton(MsgText(kResultMsgCancel), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setFont(f10);
  connect(btnOK, &QPushButton::clicked, this, [this] { done(kIdOk); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(kIdCancel); });
  // Mouse events of a table arrive at its viewport, so a filter on Grid itself would miss the
  // clicks.
  Grid->viewport()->installEventFilter(this);

  BuildTable();
  LayoutForm();
}

TDispResultForm::~TDispResultForm() = default;

int TDispResultForm::ShowModal() {
  // With WA_DeleteOnClose set, exec deletes the dialog before it returns. No member may be touched
  // after this line, and the object must have been made with new. Escape ends exec with 0, which
  // counts as Cancel.
  const int r = exec();
  return r == kIdOk ? kIdOk : kIdCancel;
}

void TDispResultForm::BuildTable() {
  const SKindCols* k = FindKind(KindDsp);
  setWindowTitle(k ? MsgText(k->Caption) : QString());
  // An unknown kind still gets one column, so that the filling and measuring below have cells to
  // work on.
  const int cols = std::max(DispResultColCount(KindDsp), 1);
  SetupOwnerGrid(Grid, kDspRsltRows, cols, 1, 1, 2, 1);
  const QFont& f = Grid->font();
  const int w = WidthW(f);
  const int h = HeightW(f);
  for (int c = 0; c < cols; ++c) {
    // The widest text of the column counts, title included. Example: 8 half-width characters at w
    // = 7 give 8 * 7 + 8 = 64 pixels.
    int wide = 0;
    if (k)
      for (int m : k->Cols[c]) wide = std::max<int>(wide, WidthTextHalf(MsgText(m)));
    Grid->setColumnWidth(c, w * wide + 8);
  }
  for (int r = 0; r < kDspRsltRows; ++r) Grid->setRowHeight(r, h + 2);
  FillCells();
  // With no axis to choose, OK starts disabled; after a toggle GridMouseUp ties it to MaskSlct.
  const bool choosing = DispResultCheckCol(KindDsp) >= 0;
  if (choosing && pBkupRslt && pBkupRslt->MaskEnbl == 0) btnOK->setEnabled(false);
}

void TDispResultForm::FillCells() {
  const SBkupRslt r = pBkupRslt ? *pBkupRslt : SBkupRslt{};
  const int check = DispResultCheckCol(KindDsp);
  for (int row = 0; row < Grid->rowCount(); ++row)
    for (int col = 0; col < Grid->columnCount(); ++col) {
      QTableWidgetItem* it = Grid->item(row, col);
      const QString text = DispResultCellText(KindDsp, r, row, col);
      it->setText(text);
      it->setTextAlignment(Qt::AlignCenter);
      const bool fixed = row == 0 || col == 0;
      it->setForeground(QColor(fixed ? qRgb(0, 0, 0) : DispResultTextRgb(text)));
      // Only axes in MaskEnbl get a box. The invalid QVariant in the other branch removes the box
      // altogether, where Unchecked would draw an empty one. A check column of -1 matches no col.
      if (col == check && row > 0 && Bit(r.MaskEnbl, row - 1))
        it->setData(Qt::CheckStateRole, Bit(r.MaskSlct, row - 1) ? Qt::Checked : Qt::Unchecked);
      else
        it->setData(Qt::CheckStateRole, QVariant());
    }
}

void TDispResultForm::LayoutForm() {
  const int lw = Grid->showGrid() ? 1 : 0;
  const int rows = Grid->rowCount();
  const int cols = Grid->columnCount();
  int sum = 0;
  for (int c = 0; c < cols; ++c) sum += Grid->columnWidth(c);
  const int rowH = Grid->rowHeight(0);
  // Example with grid lines: columns of 60 and 80 give 140 + 3 + 4 = 147 wide, and 17 rows of 20
  // give 18 + 340 + 3 = 361 high.
  const int gridW = sum + lw * (cols + 1) + 4;
  const int gridH = (rows + 1) * lw + rowH * rows + 3;
  // Wide enough for the caption too, between the title bar's icon and
  // buttons (a narrow table of two columns would leave only "..." of it);
  // the table stands centred.
  const int clientW = std::max(gridW - 2 * lw, CaptionRoomWidth(this));
  Grid->setGeometry(std::max(0, (clientW - gridW) / 2), 0, gridW, gridH);

  const QFontMetrics fm(btnCancel->font());
  FitSizeCtrl(fm, btnCancel);
  FitSizeCtrl(fm, btnOK);
  btnOK->resize(btnCancel->width(), btnCancel->height());
  const int top = gridH + 10;
  const int clientH = rowH * rows + lw * (rows - 1) + btnCancel->height() + 20;
  // A result can only be acknowledged, so OK stands alone in the middle; a choice shows both
  // buttons 20 pixels apart.
  if (DispResultCheckCol(KindDsp) < 0) {
    btnCancel->hide();
    btnOK->move(clientW / 2 - btnOK->width() / 2, top);
  } else {
    btnCancel->move(clientW / 2 + 10, top);
    btnOK->move(clientW / 2 - btnOK->width() - 10, top);
  }
  setFixedSize(std::max(clientW, gridW), std::max(clientH, top + btnOK->height() + 10));
}

void TDispResultForm::GridMouseDown(int col, int row) {
  ColDown = col;
  RowDown = row;
}

// The release must hit the cell that was pressed, so dragging away cancels the click. A press or
// release outside the cells is passed as -1 and fails the test against the check column.
void TDispResultForm::GridMouseUp(int col, int row) {
  const int check = DispResultCheckCol(KindDsp);
  if (!pBkupRslt || check < 0 || col != ColDown || row != RowDown || col != check || row < 1 ||
      row >= kDspRsltRows)
    return;
  const int axis = row - 1;
  if (!Bit(pBkupRslt->MaskEnbl, axis)) return;
  // Flips the one bit: for axis 3, 0x000F becomes 0x0007 and the next click restores it.
  pBkupRslt->MaskSlct ^= 1u << axis;
  btnOK->setEnabled(pBkupRslt->MaskSlct != 0);
  FillCells();
  Grid->viewport()->update();
}

bool TDispResultForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    const auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::LeftButton) {
      const QModelIndex idx = Grid->indexAt(me->position().toPoint());
      const int col = idx.isValid() ? idx.column() : -1;
      const int row = idx.isValid() ? idx.row() : -1;
      if (event->type() == QEvent::MouseButtonPress)
        GridMouseDown(col, row);
      else
        GridMouseUp(col, row);
      // Left presses and releases end here, so the table does not act on them itself. The second
      // press of a double click is a different event type and passes on, but its release still
      // toggles.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tavi

#include "moc_DispResultForm.cpp"
