/*
 * Decodes one axis's field-bus words into an input and an output grid and rewrites their value
 * column every 80 ms. The constructor loads the operation mode first; if that fails, the grids
 * stay null, the timer is not started and the window closes itself after its first show. Otherwise
 * the set-up order counts: InitGrids makes the grids, InitTexts fills the fixed cells,
 * RefreshValues the values, and ArrangeControls measures the finished texts. InitTexts and
 * RefreshValues both number the grid rows by the shown items in list order, so they must skip the
 * same items.
 */
#include "monitor/ui/MonitFBForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

#include "common/Layout.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "monitor/ui/MonitWidgets.h"

namespace tavi {

namespace {

constexpr int kFbRefreshMs = 80;
constexpr int kFbGap = 8;

// Rows of the items that have one.
std::vector<int> ShownRows(const std::vector<SFbOperateModeMemberData>& items) {
  // The result holds indices into the item list, not grid rows: shown, hidden, shown gives {0, 2},
  // which land in grid rows 1 and 2.
  std::vector<int> rows;
  for (size_t k = 0; k < items.size(); ++k)
    if (items[k].Shown) rows.push_back(static_cast<int>(k));
  return rows;
}

// A cell's text with its line breaks as LF.
QString CellLines(const QTableWidget* g, int r, int c) {
  const QTableWidgetItem* it = g->item(r, c);
  QString t = it ? it->text() : QString();
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// Every column as wide as its widest text + 8, every row as high as its
// tallest text + 8; the grid takes its total size + 4.
void FitGrid(QTableWidget* g, const QFontMetrics& fm) {
  for (int c = 0; c < g->columnCount(); ++c) {
    int w = 0;
    for (int r = 0; r < g->rowCount(); ++r) w = std::max(w, GetWidthTextLines(fm, CellLines(g, r, c)));
    g->setColumnWidth(c, w + 8);
  }
  for (int r = 0; r < g->rowCount(); ++r) {
    // Starting from one line of text keeps a row without any text from shrinking to the 8 pixel
    // margin.
    int h = fm.height();
    for (int c = 0; c < g->columnCount(); ++c) h = std::max(h, GetHeightTextLines(fm, CellLines(g, r, c)));
    g->setRowHeight(r, h + 8);
  }
  // Measured last, since the loops above have just changed the column widths and row heights.
  const QSize ext = GridExtent(g);
  g->resize(ext.width() + 4, ext.height() + 4);
}

}  // namespace

TMonitFBForm::TMonitFBForm(QWidget* owner, int axis) : QWidget(nullptr), axis_(axis) {
  setObjectName(QStringLiteral("MonitFBForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  if (owner) setFont(owner->font());
  setWindowTitle(AxisCaptionText(axis_, 1569));
  // A model without a table row or a field-bus description leaves desc null and the kind at -1.
  // LoadModeData is called all the same, and its result decides whether the window can be used.
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis_));
  const SFbMonitDesc* desc = row ? row->FbMonitDesc : nullptr;
  descKind_ = desc ? desc->Kind : -1;
  loadError_ = LoadModeData(desc, ReadFbAxisVals(axis_), &view_);

  gbNetwork = new QGroupBox(MsgText(1596), this);
  gbNetwork->setObjectName(QStringLiteral("gbNetwork"));
  lblOperationMode = new QLabel(gbNetwork);
  lblOperationMode->setObjectName(QStringLiteral("lblOperationMode"));
  lblDataFormat = new QLabel(gbNetwork);
  lblDataFormat->setObjectName(QStringLiteral("lblDataFormat"));
  lblVelUnitModeHarf = new QLabel(gbNetwork);
  lblVelUnitModeHarf->setObjectName(QStringLiteral("lblVelUnitModeHarf"));
  gbMonitFB = new QGroupBox(MsgText(1333), this);
  gbMonitFB->setObjectName(QStringLiteral("gbMonitFB"));
  delegate_ = new CMonitGridDelegate(this, CMonitGridDelegate::Kind::Data, 1, 1);
  lblSlctDspType = new QLabel(MsgText(1601), gbMonitFB);
  lblSlctDspType->setObjectName(QStringLiteral("lblSlctDspType"));
  cbSlctDspType = new QComboBox(gbMonitFB);
  cbSlctDspType->setObjectName(QStringLiteral("cbSlctDspType"));
  cbSlctDspType->addItems({MsgText(1588), MsgText(1313)});
  cbSlctDspType->setCurrentIndex(0);
  // Connected after the list is filled: the first entry added changes the current index, and
  // RefreshValues would then run while the grids are still null.
  connect(cbSlctDspType, &QComboBox::currentIndexChanged, this, [this] { RefreshValues(); });
  Timer1 = new QTimer(this);
  Timer1->setInterval(kFbRefreshMs);
  connect(Timer1, &QTimer::timeout, this, &TMonitFBForm::RefreshValues);
  // Past this point loadError_ is 0 and the grids get made, so code that uses them must test
  // loadError_ first.
  if (loadError_ != 0) return;

  InitGrids();
  InitTexts();
  RefreshValues();
  ArrangeControls();
  Timer1->start();
}

void TMonitFBForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A window can be shown again after being hidden; the flag keeps the error message to the first
  // time.
  if (shownOnce_) return;
  shownOnce_ = true;
  if (loadError_ == 0) return;
  // Deferred to the event loop, so that the show event ends before the modal message runs and the
  // window closes. With this as context, the call is dropped if the window is destroyed first.
  QTimer::singleShot(0, this, [this] {
    ShowMsgBox(MsgTextAbs(FbModeErrorMsg(loadError_)), kMbIconStop);
    CloseFrameOf(this);
  });
}

void TMonitFBForm::InitGrids() {
  lblVelUnitModeHarf->setVisible(FbVelUnitShown(descKind_, view_.mode));
  const int inRows = static_cast<int>(ShownRows(view_.data.In).size());
  const int outRows = static_cast<int>(ShownRows(view_.data.Out).size());
  // A header row plus one per shown item, but at least 2: no items gives 2 rows, five give 6. A
  // grid without items is hidden, yet it exists, so InitTexts and FitGrid need no null check.
  sgInputFbData = NewMonitGrid(gbMonitFB, "sgInputFbData", std::max(2, inRows + 1), 3, delegate_);
  sgOutputFbData = NewMonitGrid(gbMonitFB, "sgOutputFbData", std::max(2, outRows + 1), 2, delegate_);
  sgInputFbData->setVisible(inRows > 0);
  sgOutputFbData->setVisible(outRows > 0);
}

void TMonitFBForm::InitTexts() {
  lblOperationMode->setText(FbModeLine(view_));
  lblDataFormat->setText(FbDataFormatLine(view_.dataFormat));
  lblVelUnitModeHarf->setText(FbVelUnitLine(view_.velUnit));
  SetGridText(sgInputFbData, 0, 0, MsgText(1602));
  SetGridText(sgInputFbData, 0, 1, MsgText(1597));
  SetGridText(sgInputFbData, 0, 2, MsgText(1599));
  SetGridText(sgOutputFbData, 0, 0, MsgText(1602));
  SetGridText(sgOutputFbData, 0, 1, MsgText(1598));
  // Row 0 is the header. Column 1 of the input grid is left for RefreshValues.
  int r = 1;
  for (int k : ShownRows(view_.data.In)) {
    const SFbOperateModeMemberData& it = view_.data.In[size_t(k)];
    SetGridText(sgInputFbData, r, 0, it.Name);
    SetGridText(sgInputFbData, r, 2, it.Range ? RangeText(it) : QString());
    ++r;
  }
  r = 1;
  for (int k : ShownRows(view_.data.Out)) SetGridText(sgOutputFbData, r++, 0, view_.data.Out[size_t(k)].Name);
}

void TMonitFBForm::RefreshValues() {
  // A call that arrives while another is running returns at once; after a load error there are no
  // grids to fill.
  if (refreshing_ || loadError_ != 0) return;
  refreshing_ = true;
  const int dsp = cbSlctDspType->currentIndex();
  auto walk = [&](int region, const std::vector<SFbOperateModeMemberData>& items, QTableWidget* grid, bool check) {
    // Held for the whole walk, so an update under the same lock cannot fall between the two halves
    // of a 32-bit value. Each region locks on its own, so inputs and outputs may stem from
    // different updates.
    LockGuard g(CsDat(axis_));
    int offset = 0, row = 1;
    for (const SFbOperateModeMemberData& it : items) {
      uint16_t hi = 0, lo = 0;
      GetMapItemVal(axis_, region, offset, 0, &hi);
      uint32_t raw = hi;
      if (it.Words == 2) {
        GetMapItemVal(axis_, region, offset + 1, 0, &lo);
        // The first word is the high half: 0x0001 followed by 0x86A0 gives 0x000186A0, which is
        // 100000.
        raw = (uint32_t(hi) << 16) | lo;
      }
      // Hidden items still take up their words, so the offset moves before the skip while the row
      // does not. With sizes 1, 2 (hidden) and 1, the third item is read at offset 3 and shown in
      // row 2.
      offset += it.Words;
      if (!it.Shown) continue;
      const QString text = FormatMemberValue(it, view_.dataFormat, raw, dsp);
      SetGridText(grid, row, 1, text);
      if (check) {
        QTableWidgetItem* cell = grid->item(row, 1);
        const bool red = FbValueOutOfRange(it, text);
        // A role never set reads as false, so a cell that has always been in range is not written.
        if (cell->data(CMonitGridDelegate::kRoleRed).toBool() != red) cell->setData(CMonitGridDelegate::kRoleRed, red);
      }
      ++row;
    }
  };
  walk(kAreaFbRead, view_.data.In, sgInputFbData, true);
  walk(kAreaFbWrite, view_.data.Out, sgOutputFbData, false);
  refreshing_ = false;
}

void TMonitFBForm::ArrangeControls() {
  const QFontMetrics fm(font());
  int y = fm.height() + 6;
  for (QLabel* l : {lblOperationMode, lblDataFormat, lblVelUnitModeHarf}) {
    l->adjustSize();
    l->move(kFbGap, y);
    // isVisibleTo is used because the window is not shown yet and isVisible would be false for
    // each label. A hidden label takes no line.
    if (l->isVisibleTo(gbNetwork)) y += l->height() + kFbGap;
  }
  const QPoint netExt = GetExtentCtrls(gbNetwork);
  gbNetwork->resize(netExt.x() + kFbGap, std::max(netExt.y(), y - kFbGap) + kFbGap);

  FitGrid(sgInputFbData, fm);
  FitGrid(sgOutputFbData, fm);
  const int top = fm.height() + 6;
  int x = kFbGap, lower = top;
  for (QTableWidget* g : {sgInputFbData, sgOutputFbData}) {
    if (!g->isVisibleTo(gbMonitFB)) continue;
    g->move(x, top);
    // QRect::right() is the last pixel inside, hence the + 1: a grid at 8 that is 200 wide has
    // right 207, and the next one starts at 216.
    x = g->geometry().right() + 1 + kFbGap;
    lower = std::max(lower, g->geometry().bottom() + 1);
  }
  FitWidthList(fm, cbSlctDspType);
  cbSlctDspType->adjustSize();
  lblSlctDspType->adjustSize();
  // x - kFbGap is the right edge of the last shown grid, or 0 with none. The second term keeps the
  // label from starting left of kFbGap when the grids are narrower than label and list together.
  const int contentRight = std::max(x - kFbGap, lblSlctDspType->width() + kFbGap + cbSlctDspType->width() + kFbGap);
  cbSlctDspType->move(contentRight - cbSlctDspType->width(), lower + kFbGap);
  lblSlctDspType->move(cbSlctDspType->x() - kFbGap - lblSlctDspType->width(),
                       cbSlctDspType->y() + (cbSlctDspType->height() - lblSlctDspType->height()) / 2);
  const QPoint fbExt = GetExtentCtrls(gbMonitFB);
  gbMonitFB->resize(fbExt.x() + kFbGap, fbExt.y() + kFbGap);
  const int w = std::max(gbNetwork->width(), gbMonitFB->width());
  gbNetwork->setGeometry(kFbGap, kFbGap, w, gbNetwork->height());
  gbMonitFB->setGeometry(kFbGap, gbNetwork->geometry().bottom() + 1 + kFbGap, w, gbMonitFB->height());
  const QPoint ext = GetExtentCtrls(this);
  resize(ext.x() + kFbGap, ext.y() + kFbGap);
}

}  // namespace tavi

#include "moc_MonitFBForm.cpp"
