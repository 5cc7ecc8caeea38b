/*
 * Shows the alarm history of one axis in a grid and exports it. Refresh clears the axis's received
 * flag and queues a read; SetWaiting then starts a timer whose Tick polls that flag until the
 * history arrives, the axis drops out or the wait runs out. Arrived data goes through Fill into
 * grid_, and ShowGrid copies grid_ into the widget. The CSV file and the print also take their
 * cells from grid_, where row 0 is the header, so widget rows and grid_ rows differ by one.
 */
#include "alarm/ErrorForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "alarm/DspMsgErr.h"
#include "alarm/ErrDef.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/WidgetFit.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "link/AsciiSeq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"

namespace tavi {

// Each constructor stores itself here; QPointer turns null when the window is destroyed, so the
// destructor has nothing to clear.
QPointer<TErrorForm> ErrorForm[16];

namespace {

constexpr int kTickMs = 100;
constexpr int kWaitTicks = 100;  // ten seconds for the whole history
constexpr int kQueueBulk = 0;

}  // namespace

// Built on the first call and shared by the windows of all axes; an empty hook is tested for
// before it is called.
SAlarmListEnv& AlarmListEnv() {
  static SAlarmListEnv env;
  return env;
}

TErrorForm::TErrorForm(QWidget* owner, int axis)
    : QWidget(owner), axis_(axis), modbus_(EnvSetting.Prt == 1), layout_(AlmLayoutOf(axis, modbus_)) {
  if (owner) {
    QFont f = owner->font();
    f.setPointSize(10);
    setFont(f);
  }
  setWindowTitle(AxisCaptionText(axis, 57));
  if (axis >= 0 && axis < 16) ErrorForm[axis] = this;
  count_ = modbus_ ? AlmRecordCount(axis) : 9;
  clock_ = modbus_ && AlmTimeIsClock(axis);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  toolBar_ = new QToolBar(this);
  tbSave_ = toolBar_->addAction(MsgText(108), this, [this] { SaveFile(); });
  tbPrint_ = toolBar_->addAction(MsgText(110), this, [this] { PrintList(); });
  tbRefresh_ = toolBar_->addAction(MsgText(291), this, [this] { Refresh(); });
  tbClr_ = toolBar_->addAction(MsgText(474), this, [this] { ClearList(); });
  tbClr_->setVisible(modbus_);
  // Pictures with the hints as their tips.
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbSave_->setIcon(ToolPicture(ToolPic::Save));
  tbPrint_->setIcon(ToolPicture(ToolPic::Print));
  tbRefresh_->setIcon(ToolPicture(ToolPic::Refresh));
  tbClr_->setIcon(ToolPicture(ToolPic::Clear));
  pnlFilter_ = new QWidget(toolBar_);
  auto* fh = new QHBoxLayout(pnlFilter_);
  fh->setContentsMargins(8, 0, 0, 0);
  fh->addWidget(new QLabel(MsgText(1222), pnlFilter_));
  cmbFilter_ = new QComboBox(pnlFilter_);
  cmbFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  fh->addWidget(cmbFilter_);
  // A widget in a tool bar is shown and hidden through the action that addWidget returns, not
  // through the widget itself, so the action is kept.
  filterAct_ = toolBar_->addWidget(pnlFilter_);
  const bool filterOn = modbus_ && (EnvSetting.Flg0 & kFlg0ErrInfoFilter) != 0;
  filterAct_->setVisible(filterOn);
  if (filterOn) {
    const std::vector<SAlmFilterItem> items = AlmFilterItems(EnvSetting.ErrInfo);
    for (const SAlmFilterItem& it : items) cmbFilter_->addItem(it.Text, it.Code);
    // A stored code that is not in the list gives -1, and the first entry is taken instead.
    const int sel = cmbFilter_->findData(EnvSetting.ErrListFltr);
    cmbFilter_->setCurrentIndex(sel < 0 ? 0 : sel);
    filter_ = cmbFilter_->currentData().toInt();
    // The activated signal comes from the user's choice only, so setting the index above starts no
    // read.
    connect(cmbFilter_, &QComboBox::activated, this, [this](int i) { SelectFilter(i); });
  }
  v->addWidget(toolBar_);

  gridW_ = new QTableWidget(this);
  gridW_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridW_->setSelectionMode(QAbstractItemView::NoSelection);
  gridW_->verticalHeader()->hide();
  // Without mouse tracking cellEntered would come only while a button is held, and the hand cursor
  // would not follow the pointer.
  gridW_->setMouseTracking(true);
  // The widget counts data rows from 0 while grid_ has its header at 0, hence r + 1.
  connect(gridW_, &QTableWidget::cellClicked, this, [this](int r, int c) { CellClicked(r + 1, c); });
  connect(gridW_, &QTableWidget::cellEntered, this, [this](int r, int c) {
    gridW_->viewport()->setCursor(IsPrgAlarmCell(r + 1, c) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  });
  v->addWidget(gridW_, 1);

  panel1_ = new QWidget(this);
  auto* ph = new QHBoxLayout(panel1_);
  label1_ = new QLabel(MsgText(292), panel1_);
  panel2_ = new QLabel(panel1_);
  panel2_->setAutoFillBackground(true);
  panel2_->setFrameShape(QFrame::Panel);
  panel2_->setFrameShadow(QFrame::Sunken);
  panel2_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("W")) * 10);
  noList_ = new QLabel(MsgText(430), panel1_);
  ph->addWidget(label1_);
  ph->addWidget(panel2_);
  ph->addWidget(noList_);
  ph->addStretch(1);
  v->addWidget(panel1_);
  label1_->setVisible(!modbus_);
  panel2_->setVisible(!modbus_);
  noList_->setVisible(false);

  timer_ = new QTimer(this);
  // Single shot: Tick starts the timer again itself as its last step, so ticks cannot pile up
  // while one is still being handled.
  timer_->setSingleShot(true);
  timer_->setInterval(kTickMs);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });

  // Blank records give the grid its rows before the first answer arrives.
  grid_ = modbus_ ? AlmGridModbus(std::vector<SAlmRecord>(static_cast<size_t>(count_)), layout_, clock_, 0)
                  : AlmGridAscii(hist_);
  if (modbus_ && count_ == 0) {
    // The controller keeps no alarm history.
    gridW_->hide();
    toolBar_->hide();
    noList_->show();
    return;
  }
  ShowGrid();
  Refresh();
}

TErrorForm::~TErrorForm() = default;

bool TErrorForm::Waiting() const { return timer_->isActive(); }

void TErrorForm::closeEvent(QCloseEvent* e) {
  // Where the filter is not offered, filter_ still holds 0 and would overwrite the stored choice.
  if (filterAct_->isVisible()) EnvSetting.ErrListFltr = filter_;
  QWidget::closeEvent(e);
}

// Both ends of a wait pass through here. The tick count starts again, and Refresh, Print and Save
// are locked while waiting; Clear stays enabled, but ClearList checks Waiting() itself. Colours
// come from the form's own palette, so ending the wait finds the normal ones again although the
// grid's palette was changed.
void TErrorForm::SetWaiting(bool on) {
  ticks_ = 0;
  for (QAction* a : {tbRefresh_, tbPrint_, tbSave_}) a->setEnabled(!on);
  QPalette p = gridW_->palette();
  p.setColor(QPalette::Base, palette().color(on ? QPalette::Button : QPalette::Base));
  gridW_->setPalette(p);
  QPalette q = panel2_->palette();
  q.setColor(QPalette::Window, on ? palette().color(QPalette::Button) : QColor(Qt::white));
  panel2_->setPalette(q);
  if (on)
    timer_->start();
  else
    timer_->stop();
}

void TErrorForm::Refresh() {
  // Cleared before the request goes out: a flag left from an earlier read would make the first
  // Tick show old data as the new answer.
  SetAlmHistRcvd(axis_, 0);
  const int rc = modbus_ ? ModbusReadAlarmList(axis_, kQueueBulk) : AsciiReqAlarmList(axis_);
  if (rc != 0) {
    // Nothing will arrive: say so and leave Refresh to the user.
    SetWaiting(false);
    DspMsgErr(kErrComm, axis_, -1);
    return;
  }
  SetWaiting(true);
}

// The received flag is tested first, so a history that did arrive is shown even if the axis has
// been lost since. Only a tick with neither data nor a lost axis counts towards the limit: 100
// ticks of 100 ms make the ten seconds.
void TErrorForm::Tick() {
  if (IsAlmHistRcvd(axis_)) {
    Fill();
    SetAlmHistRcvd(axis_, 0);
    SetWaiting(false);
    return;
  }
  if (!IsAxisCnct(axis_)) {  // the main window reports the lost axis
    SetWaiting(false);
    return;
  }
  if (++ticks_ >= kWaitTicks) {
    SetWaiting(false);
    DspMsgErr(kErrRecvTimeout, axis_, -1);
    return;
  }
  timer_->start();
}

void TErrorForm::Fill() {
  if (modbus_) {
    // The filter is applied while the grid is built from the records.
    grid_ = AlmGridModbus(ReadAlmRecords(axis_), layout_, clock_, filter_);
  } else {
    GetAlmHistWords(axis_, hist_);
    grid_ = AlmGridAscii(hist_);
    // Word 9 is shown apart from the grid as eight hex digits; the cast makes a negative word
    // print as its bit pattern, so -1 reads FFFFFFFFh.
    panel2_->setText(QString::asprintf("%08Xh", static_cast<uint32_t>(hist_[9])));
  }
  ShowGrid();
}

// Needs grid_ to hold at least its header row, which front() reads. It runs again after every
// fill, and setItem deletes the item it replaces.
void TErrorForm::ShowGrid() {
  const int cols = AlmColCount(layout_);
  gridW_->setColumnCount(cols);
  gridW_->setRowCount(static_cast<int>(grid_.size()) - 1);
  gridW_->setHorizontalHeaderLabels(grid_.front());
  const bool qv = layout_ == AlmLayout::ModbusQv;
  for (int r = 1; r < static_cast<int>(grid_.size()); ++r)
    for (int c = 0; c < cols; ++c) {
      // A row with fewer cells than columns gives an empty text here, not an index error.
      auto* it = new QTableWidgetItem(grid_[static_cast<size_t>(r)].value(c));
      const bool left = c == 0 || c == 2 || (qv && c == 4);
      // The Qv layout right-aligns column 6 where the other register layout has 5, and has one
      // more left-aligned column, 4.
      const bool right = modbus_ && c == (qv ? 6 : 5);
      it->setTextAlignment(Qt::AlignVCenter | (left ? Qt::AlignLeft : right ? Qt::AlignRight : Qt::AlignHCenter));
      if (c == 0) it->setBackground(palette().color(QPalette::Button));
      gridW_->setItem(r - 1, c, it);
    }
  gridW_->resizeColumnsToContents();
  const int wW = gridW_->fontMetrics().horizontalAdvance(QStringLiteral("W"));
  if (modbus_) {
    const int timeCol = cols - 1;
    const int minTime = clock_ ? gridW_->fontMetrics().horizontalAdvance(QStringLiteral("yy/mm/dd hh:mm:ss")) + 8
                               : 10 * wW + 4;
    // Columns are only widened: contents wider than the sample time keep their width.
    gridW_->setColumnWidth(timeCol, std::max(gridW_->columnWidth(timeCol), minTime));
  }
  // The message column is as wide as the widest title the table can show.
  const int msgCol = AlmCodeCol(layout_) + 1;
  // Measured over the whole table and not just the rows shown, so the column keeps at least this
  // width whatever alarms arrive. Entries without a code or a title are passed over.
  int widest = 0;
  for (const SErrDef& d : ErrDefTbl)
    if (d.Code != 0 && d.Title > 0) widest = std::max(widest, gridW_->fontMetrics().horizontalAdvance(MsgTextErr(d.Title)));
  gridW_->setColumnWidth(msgCol, std::max(gridW_->columnWidth(msgCol), widest + 8));
  gridW_->resizeRowsToContents();
  // The window is sized to the grid; a long history scrolls past 16 rows.
  constexpr int kRowsShown = 16;
  QSize full = GridFullSize(gridW_, kRowsShown);
  // Without this extra width the vertical bar would take its room from the columns.
  if (gridW_->rowCount() > kRowsShown) full.rwidth() += gridW_->verticalScrollBar()->sizeHint().width();
  gridW_->setMinimumSize(full);
}

// The row counts with the header as 0, so valid rows run from 1 to grid_.size() - 1, and the
// bounds are tested before grid_ is indexed. The code is compared as text, leading zero included.
bool TErrorForm::IsPrgAlarmCell(int row, int col) const {
  if (!modbus_ || row < 1 || row >= static_cast<int>(grid_.size()) || col != AlmDetailCol(layout_)) return false;
  return IsSrvPrssAxis(axis_) && grid_[static_cast<size_t>(row)].value(AlmCodeCol(layout_)) == QLatin1String("094");
}

void TErrorForm::CellClicked(int row, int col) {
  if (!IsPrgAlarmCell(row, col)) return;
  int code = 0, program = 0;
  // Detail text that yields no program alarm leaves the click without effect.
  if (PrgAlarmOfDetail(grid_[static_cast<size_t>(row)].value(col), &code, &program))
    DspMsgErrPrg(code, axis_, program);
}

// The choice takes effect by reading the history again. This is possible during a wait too, and
// then the tick count starts over.
void TErrorForm::SelectFilter(int index) {
  filter_ = AlmFilterCode(index, cmbFilter_->itemText(index));
  Refresh();
}

void TErrorForm::ClearList() {
  if (!modbus_ || Waiting()) return;
  // The second button is the default, so a stray Enter key does not clear the history.
  if (ShowMsgBox(MsgText(477), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes) return;
  if (ModbusMakerCommand(axis_, CmdClrAlarmList, 0, 0, 0, 0, kQueueBulk) != 0) {
    DspMsgErr(kErrComm, axis_, -1);
    return;
  }
  Refresh();  // the read goes behind the command
}

// Collects everything the CSV writer needs into one value, so that writing does not depend on the
// window. A model without a table row or a name gives an empty name.
SAlmCsvSource TErrorForm::CsvSource() const {
  SAlmCsvSource s;
  const SAlarmListEnv& env = AlarmListEnv();
  s.When = env.now ? env.now() : QDateTime::currentDateTime();
  s.ModelIdx = GetAxisModel(axis_);
  const SCntlrModel* row = CntlrModelRow(s.ModelIdx);
  s.ModelName = row && row->Name ? QString::fromUtf16(row->Name) : QString();
  s.CntlrId = GetCntlrId(axis_);
  for (int i = 0; i < kQntMfgInfo; ++i) s.MfgInfo[i] = GetMfgInfoWord(axis_, i);
  s.Layout = layout_;
  s.Grid = grid_;
  s.FailAddr = hist_[9];
  return s;
}

void TErrorForm::SaveFile() {
  const SAlarmListEnv& env = AlarmListEnv();
  QString path;
  if (!env.saveDialog || !env.saveDialog(this, QStringLiteral("csv"), MsgText(305), &path) || path.isEmpty()) return;
  SaveTo(path);
}

int TErrorForm::SaveTo(const QString& path) {
  const int rc = SaveAlarmListCsv(path, CsvSource());
  if (rc != 0) DspMsgErr(rc, -1, -1);
  return rc;
}

void TErrorForm::PrintList() {
  const SAlarmListEnv& env = AlarmListEnv();
  // The hooks are tested before printSettings is called; a cancelled settings dialog ends here as
  // well.
  if (!env.printSettings || !env.print || !env.printSettings(this)) return;
  SAlmPrintData d;
  d.Cells = grid_;
  for (int c = 0; c < gridW_->columnCount(); ++c) d.ColWidthPx.push_back(gridW_->columnWidth(c));
  // Kept at 1 or more, so that column widths can be divided by it.
  d.WidthW = std::max(1, gridW_->fontMetrics().horizontalAdvance(QStringLiteral("W")));
  std::copy(std::begin(hist_), std::end(hist_), std::begin(d.Hist));
  d.CntlrId = GetCntlrId(axis_);
  for (int i = 0; i < kQntMfgInfo; ++i) d.MfgInfo[i] = GetMfgInfoWord(axis_, i);
  d.Ascii = !modbus_;
  env.print(axis_, GetAxisModel(axis_), d);
}

}  // namespace tavi

#include "moc_ErrorForm.cpp"
