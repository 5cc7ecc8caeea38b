/*
 * Shows link chains in a grid whose first row and first column are headings, so grid row r stands
 * for rows_[r - 1]. Build makes the chains, refills the search box, marks the matches and then
 * calls Fill, which copies the rows to show into rows_ and the grid. The delegate asks the form
 * for the colours while painting, and the form answers from rows_ and the marks in tbl_. Search
 * therefore has to run before Fill, and the viewport is repainted after a change of search or
 * filter.
 */
#include "press/prg/ui/DspPrgLinkForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/FixedCell.h"
#include "common/MdiChild.h"
#include "common/MsgText.h"
#include "data/AxisText.h"

namespace tavi {

namespace {
constexpr int kMsgCaption = 1482;  // "ﾌﾟﾚｽﾌﾟﾛｸﾞﾗﾑ連結一覧表示"
constexpr int kMsgSearch = 1483;   // "検索対象Prg"
constexpr int kMsgFilter = 1484;   // "絞り込み表示"
constexpr int kMsgExplain = 1485;
constexpr int kMsgStart = 1486;    // "起点Prg"
const QColor kGrey(128, 128, 128);
const QColor kTint(249, 255, 192);
constexpr int kTextInset = 2;  // a cell's text this far inside it

// One slot for each axis 0 to 15. A file's window has axis -1 and gets no slot, so its opener has
// to keep the pointer itself.
TDspPrgLinkForm* gForms[16] = {};
}  // namespace

CPrgLinkDelegate::CPrgLinkDelegate(TDspPrgLinkForm& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

// Draws the cell completely without calling the base class, so neither selection nor focus shows.
// Grey is tested first and wins over the tint of a matching row.
void CPrgLinkDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const {
  const int row = index.row(), col = index.column();
  const QRect r = opt.rect;
  QColor bg = opt.palette.color(QPalette::Base);
  if (form_.GreyAt(row, col))
    bg = kGrey;
  else if (form_.Tinted(row))
    bg = kTint;
  p->fillRect(r, bg);
  const QString text = index.data().toString();
  QFont f = opt.font;
  f.setBold(true);
  QColor fg = opt.palette.color(QPalette::Text);
  if (form_.Table().HasKey(text)) fg = QColor(255, 0, 0);
  p->setFont(f);
  p->setPen(fg);
  p->drawText(r.adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset),
              Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text);
}

TDspPrgLinkForm::TDspPrgLinkForm(QWidget* owner, const SPrgLinkDat* links, int axis, int selected,
                                 const QString& fileName, int count)
    : QWidget(owner, Qt::Window),
      axis_(axis),
      selected_(selected),
      count_(std::clamp(count, 1, int(kQntPrssPrgMax))),
      fileName_(fileName) {
  setAttribute(Qt::WA_DeleteOnClose);
  if (owner) {
    QFont f = owner->font();
    if (f.pointSize() > 12) f.setPointSize(12);
    setFont(f);
  }
  // The records are copied, so the caller's array may go afterwards. It must hold at least count_
  // of them.
  std::copy(links, links + count_, links_);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(1, 1, 1, 1);
  auto* top = new QHBoxLayout;
  lblSlctNoPrg_ = new QLabel(MsgText(kMsgSearch), this);
  cmbSlctNoPrg_ = new QComboBox(this);
  cmbSlctNoPrg_->setObjectName(QStringLiteral("cmbSlctNoPrg"));
  cbHide_ = new QCheckBox(MsgText(kMsgFilter), this);
  cbHide_->setObjectName(QStringLiteral("cbHideNoSlctPrg"));
  lblExplain_ = new QLabel(MsgText(kMsgExplain), this);
  top->addWidget(lblSlctNoPrg_);
  top->addWidget(cmbSlctNoPrg_);
  top->addSpacing(15);
  top->addWidget(cbHide_);
  top->addWidget(lblExplain_);
  top->addStretch(1);
  lay->addLayout(top);
  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("pGridPrgLink"));
  grid_->setItemDelegate(new CPrgLinkDelegate(*this, grid_));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Scrolled by whole rows and chain cells, under the fixed ones.
  grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  lay->addWidget(grid_, 1);
  if (axis_ >= 0 && axis_ < 16) gForms[axis_] = this;
  Build(selected, fileName);
  // The activated signal comes from the user's choice alone, so setting the index in Build does
  // not run the handler.
  connect(cmbSlctNoPrg_, &QComboBox::activated, this, [this](int i) { cmbSlctNoPrgChange(i); });
  connect(cbHide_, &QCheckBox::clicked, this, [this] { cbHideNoSlctPrgClick(); });
  resize(720, 480);
}

TDspPrgLinkForm::~TDspPrgLinkForm() {
  // The slot is cleared only while it still holds this window, so a later window of the same axis
  // stays registered.
  if (axis_ >= 0 && axis_ < 16 && gForms[axis_] == this) gForms[axis_] = nullptr;
}

TDspPrgLinkForm* TDspPrgLinkForm::OfAxis(int axis) { return axis >= 0 && axis < 16 ? gForms[axis] : nullptr; }

// Within the work area the parent is a QMdiSubWindow. Closing or deleting has to go to that frame,
// or an empty frame could stay behind.
QWidget* TDspPrgLinkForm::Frame() {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  return sub ? static_cast<QWidget*>(sub) : this;
}

// A window that already has a frame is just raised. Otherwise it joins the work area of the
// editor's frame, and without such an area it is shown as a window of its own.
void TDspPrgLinkForm::ShowIn(QWidget* editor) {
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!sub) {
    auto* editorSub = editor ? qobject_cast<QMdiSubWindow*>(editor->parentWidget()) : nullptr;
    if (QMdiArea* area = editorSub ? editorSub->mdiArea() : nullptr) {
      OpenMdiChild(area, this);
      return;
    }
    show();
    raise();
    return;
  }
  RaiseFrameOf(sub);
}

// Copies kQntPrssPrgMax records whatever count_ is, so the array must have the full size. The grid
// keeps the old chains until UpdatePrgLink rebuilds them.
void TDspPrgLinkForm::SetPrgLinkDat(const SPrgLinkDat* links) { std::copy(links, links + kQntPrssPrgMax, links_); }

void TDspPrgLinkForm::UpdatePrgLink(int selected, const QString& fileName) {
  Build(selected, fileName);
  // Refreshed from an editor: that program's own row first in sight, or
  // as high as the rows scroll.
  const int d = tbl_.RowOf(selected_, cbHide_->isChecked());
  // Adding 1 skips the heading row. Column 1 exists in each row, as a chain holds at least its
  // start program.
  if (d >= 0) grid_->scrollToItem(grid_->item(d + 1, 1), QAbstractItemView::PositionAtTop);
}

void TDspPrgLinkForm::Build(int selected, const QString& fileName) {
  selected_ = selected;
  // An empty name keeps the one already shown in a file window's caption.
  if (!fileName.isEmpty()) fileName_ = fileName;
  const QString cap = MsgText(kMsgCaption);
  setWindowTitle(axis_ >= 0 ? AxisCaptionText(axis_, kMsgCaption) : cap + u'[' + fileName_ + u']');
  tbl_.Build(links_, count_);
  {
    const QSignalBlocker b(cmbSlctNoPrg_);
    cmbSlctNoPrg_->clear();
    cmbSlctNoPrg_->addItem(QStringLiteral(" -- "));
    for (int p = 0; p < count_; ++p) cmbSlctNoPrg_->addItem(QStringLiteral(" P%1 ").arg(p, 2, 10, QChar(u'0')));
    // Item 0 is " -- ", so program 5 is item 6 and a selected program of -1 falls on item 0.
    cmbSlctNoPrg_->setCurrentIndex(std::clamp(selected + 1, 0, count_));
  }
  tbl_.Search(cmbSlctNoPrg_->currentIndex());
  Fill();
  // The chosen program's own row, which always matches (and so is shown
  // with the filter on); the top row without a program.
  Select(selected_);
}

void TDspPrgLinkForm::Fill() {
  int top = 0, cols = 1;
  // rows_ must be the very rows put into the grid, because StartOfRow and GreyAt translate grid
  // rows through it.
  rows_ = tbl_.Rows(cbHide_->isChecked(), &top, &cols);
  grid_->clear();
  grid_->setRowCount(1 + int(rows_.size()));
  grid_->setColumnCount(1 + cols);
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  const auto fixed = [&](int r, int c, const QString& t) {
    auto* it = new QTableWidgetItem(t);
    it->setTextAlignment(Qt::AlignCenter);
    it->setFlags(Qt::ItemIsEnabled);
    grid_->setItem(r, c, it);
  };
  fixed(0, 0, MsgText(kMsgStart));
  for (int c = 1; c <= cols; ++c) fixed(0, c, QString::number(c));
  for (size_t d = 0; d < rows_.size(); ++d) {
    const int r = int(d) + 1;
    fixed(r, 0, QString::number(rows_[d].Start));
    // Chains differ in length. The places after a short chain's end get no item, and GreyAt
    // answers false for them.
    for (size_t k = 0; k < rows_[d].Cells.size(); ++k) grid_->setItem(r, int(k) + 1, new QTableWidgetItem(rows_[d].Cells[k].Text));
  }
  grid_->setFont(bold);
  // The heading row and the start column stay in sight as the chains
  // scroll under them.
  const int rowHeight = fm.height() + 4;
  FixFirstRowAndColumn(grid_, rowHeight, fm.horizontalAdvance(MsgText(kMsgStart)) + 8, kTextInset);
  // The sample text is as wide as a cell with a three-digit whole part in its wait time, so the
  // columns keep one width whatever the chains hold.
  for (int c = 1; c <= cols; ++c) grid_->setColumnWidth(c, fm.horizontalAdvance(QStringLiteral(" P88 (T888.8) ")) + 4);
  for (int r = 0; r < grid_->rowCount(); ++r) grid_->setRowHeight(r, rowHeight);
  // With no rows left there is no item to scroll to, which this test catches as top is then 0.
  if (top < int(rows_.size())) grid_->scrollToItem(grid_->item(top + 1, 1), QAbstractItemView::PositionAtTop);
}

void TDspPrgLinkForm::Select(int start) {
  const int d = tbl_.RowOf(start, cbHide_->isChecked());
  if (d < 0) return;
  // The view stays where it stands, the first matching chain at the top
  // (also once the window shows); the program's own row may lie below it.
  grid_->setAutoScroll(false);
  grid_->setCurrentCell(d + 1, 1);
  grid_->setAutoScroll(true);
}

int TDspPrgLinkForm::StartOfRow(int gridRow) const {
  return gridRow >= 1 && gridRow <= int(rows_.size()) ? rows_[size_t(gridRow - 1)].Start : -1;
}

bool TDspPrgLinkForm::GreyAt(int gridRow, int col) const {
  if (gridRow < 1 || gridRow > int(rows_.size()) || col < 1) return false;
  const auto& cells = rows_[size_t(gridRow - 1)].Cells;
  return col - 1 < int(cells.size()) && cells[size_t(col - 1)].Grey;
}

bool TDspPrgLinkForm::Tinted(int gridRow) const {
  const int s = StartOfRow(gridRow);
  // With the filter on and a program chosen, the rows shown are the matching ones, so both sides
  // of the test give the same tint.
  return s >= 0 && (tbl_.Match(s) || (cbHide_->isChecked() && tbl_.Item() != 0));
}

void TDspPrgLinkForm::cmbSlctNoPrgChange(int index) {
  // Item 0 names no program, so there is nothing to filter by: the check box is cleared and
  // locked, and the first match goes back to program 0.
  if (index == 0) {
    cbHide_->setChecked(false);
    cbHide_->setEnabled(false);
    tbl_.ResetFirstMatch();
  } else {
    cbHide_->setEnabled(true);
  }
  // Search comes first because Fill picks its rows and its top row from the marks that Search
  // sets.
  tbl_.Search(index);
  Fill();
  grid_->viewport()->update();
  if (!rows_.empty()) {
    const int d = tbl_.RowOf(tbl_.FirstMatch(), cbHide_->isChecked());
    // RowOf gives -1 when the first match is not among the rows. The cursor then takes the first
    // chain, grid row 1.
    grid_->setCurrentCell(std::max(d, 0) + 1, 1);
  }
}

void TDspPrgLinkForm::cbHideNoSlctPrgClick() {
  Fill();
  const int d = tbl_.RowOf(tbl_.FirstMatch(), cbHide_->isChecked());
  if (!rows_.empty()) grid_->setCurrentCell(std::max(d, 0) + 1, 1);
  grid_->viewport()->update();
}

}  // namespace tavi

#include "moc_DspPrgLinkForm.cpp"
