/*
 * Samples an axis's velocity and current into two or three stacked charts, which can be saved as
 * CSV or printed. Start resets the charts and arms a single-shot timer; each tick adds a sample
 * and arms the next until the record is full or Stop is pressed. Saving, printing and the ratio
 * box are disabled during a run, and SetStopped enables them again however it ends. The up-down
 * panels pass each new magnification or record count to the model, which can refuse it.
 */
#include "monitor/ui/MonitVelCurForm.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/SharedPrinter.h"
#include "common/WidgetFit.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "record/MonitFileDlg.h"
#include "chart/CustomChart.h"
#include "platform/Clock.h"

namespace tavi {

QPointer<TMonitVelCurForm> MonitVelCurForm[16];

namespace {

constexpr int kVelCurMsgCaption = 58;  // "速度/電流"
constexpr int kMsgSaveHint = 108;      // "名前を付けてﾌｧｲﾙに保存"
constexpr int kMsgPrintHint = 110;     // "印刷"
constexpr int kMsgStartHint = 315;     // "ﾓﾆﾀﾘﾝｸﾞ開始"
constexpr int kMsgStopHint = 316;      // "ﾓﾆﾀﾘﾝｸﾞ終了"
// Indexed by chart number, like charts_, mags_ and panels_, so the order must stay that of
// CVelCurMonit::Chart.
constexpr int kMsgMags[3] = {311, 312, 467};  // current, velocity, deviation magnification
constexpr int kMsgRecords = 313;       // "横軸ﾚｺｰﾄﾞ数"
constexpr int kMsgMagFormat = 314;     // "x%d"
constexpr int kMsgRatio = 317;         // "定格電流比表示"
constexpr int kMsgCsvFilter = 323;     // "速度/電流ﾃﾞｰﾀ(*.csv)|*.csv|"
constexpr int kMsgAskPrint = 458;      // "表示中のﾃﾞｰﾀを印刷します。\nよろしいですか?"
constexpr int kFontPt = 10;

}  // namespace

// ---- Up-down panel ------------------------------------------------------------------------

CUpDownPanel::CUpDownPanel(QWidget* parent, const QString& caption, int min, int max, int step, int value)
    : QWidget(parent), min_(min), max_(max), step_(step), value_(value) {
  // The value label stays empty until the owner calls Refresh, because format can only be set once
  // the panel exists.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(4);
  caption_ = new QLabel(caption, this);
  panel_ = new QLabel(this);
  panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  panel_->setMinimumWidth(5 * QFontMetrics(font()).horizontalAdvance(u'W'));
  auto* arrows = new QWidget(this);
  auto* column = new QVBoxLayout(arrows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (int dir : {+1, -1}) {
    auto* b = new QToolButton(arrows);
    b->setArrowType(dir > 0 ? Qt::UpArrow : Qt::DownArrow);
    b->setFixedSize(16, 11);
    // While an arrow is held down, clicked is emitted repeatedly, and each repeat passes through
    // the checks in Step.
    b->setAutoRepeat(true);
    connect(b, &QToolButton::clicked, this, [this, dir] { Step(dir); });
    column->addWidget(b);
  }
  row->addWidget(caption_);
  row->addWidget(panel_);
  row->addWidget(arrows);
}

// A step past a limit is dropped, not clamped: with maximum 10, step 4 and value 8, the up arrow
// leaves 8. onChanging gets the new value while value_ still holds the old one, and by returning
// false it keeps both the value and the text unchanged.
void CUpDownPanel::Step(int direction) {
  const int next = value_ + direction * step_;
  if (next < min_ || next > max_) return;
  if (onChanging && !onChanging(next)) return;
  value_ = next;
  Refresh();
}

void CUpDownPanel::Refresh() { panel_->setText(format ? format(value_) : QString::number(value_)); }

// ---- Window -----------------------------------------------------------------------------------

TMonitVelCurForm::TMonitVelCurForm(QWidget* owner, int axis) : QWidget(nullptr), axis_(axis) {
  setObjectName(QStringLiteral("MonitVelCurForm"));
  // Only the owner's typeface is taken over; the size is set to kFontPt before the charts copy the
  // font below.
  QFont f = owner ? owner->font() : font();
  f.setPointSize(kFontPt);
  setFont(f);
  setWindowTitle(AxisCaptionText(axis, kVelCurMsgCaption));

  const SVelCurScales scales = VelCurScalesOf(axis);
  for (int c = 0; c < 3; ++c) {
    charts_[c] = std::make_unique<CCustomChart>(this, c == CVelCurMonit::kCurrent ? 2 : 1);
    charts_[c]->SetChartFont(font());
    charts_[c]->ShowLegend(false);
  }
  // The second current needs both an axis that has one and the maker flag in the settings.
  const bool second = scales.secondCur && (EnvSetting.Flg0 & kFlg0Maker);
  // The model must exist before BuildControls, which asks it for the scales, and InitCharts runs
  // once BuildControls has put the charts into their panels.
  model_ = std::make_unique<CVelCurMonit>(*charts_[0], *charts_[1], *charts_[2], scales, second);
  BuildControls();
  model_->InitCharts();
  resize(760, 640);
  SplitPanels();
}

// model_ and charts_ are destroyed before QWidget deletes its child timer, so the timer is stopped
// while they still exist.
TMonitVelCurForm::~TMonitVelCurForm() { Timer1->stop(); }

void TMonitVelCurForm::BuildControls() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar"));
  auto button = [&](const char* name, const QString& text, int hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(MsgText(hint));
    bar->addWidget(b);
    return b;
  };
  tbSaveFile = button("tbSaveFile", QString(), kMsgSaveHint);
  SetToolPicture(tbSaveFile, ToolPic::Save, MsgText(kMsgSaveHint));
  tbPrint = button("tbPrint", QString(), kMsgPrintHint);
  SetToolPicture(tbPrint, ToolPic::Print, MsgText(kMsgPrintHint));
  tbStart = button("tbStart", QString(), kMsgStartHint);
  SetToolPicture(tbStart, ToolPic::Start, MsgText(kMsgStartHint));
  // Checkable, so the pressed button marks a run in progress; tbStartClick reads that state.
  tbStart->setCheckable(true);
  tbStop = button("tbStop", QString(), kMsgStopHint);
  SetToolPicture(tbStop, ToolPic::Stop, MsgText(kMsgStopHint));
  column->addWidget(bar);

  auto* groups = new QWidget(this);
  auto* row = new QHBoxLayout(groups);
  row->setContentsMargins(4, 2, 4, 2);
  const QString magFormat = MsgText(kMsgMagFormat);
  for (int c = 0; c < 3; ++c) {
    // The panel starts at 1 without calling onChanging, so the model has to begin with the same
    // magnification. The same holds for the record count below and kVelCurRecStart.
    mags_[c] = new CUpDownPanel(groups, MsgText(kMsgMags[c]), kVelCurMagMin, kVelCurMagMax, 1, 1);
    mags_[c]->format = [magFormat](int v) { return FormatMsg(magFormat, {v}); };
    mags_[c]->onChanging = [this, c](int v) { return model_->SetMagnification(CVelCurMonit::Chart(c), v); };
    mags_[c]->Refresh();
    row->addWidget(mags_[c]);
  }
  recs_ = new CUpDownPanel(groups, MsgText(kMsgRecords), kVelCurRecMin, kVelCurRecMax, kVelCurRecStep,
                           kVelCurRecStart);
  recs_->onChanging = [this](int v) { return model_->SetRecordCount(v); };
  recs_->Refresh();
  row->addWidget(recs_);
  CheckBox1 = new QCheckBox(MsgText(kMsgRatio), groups);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  row->addWidget(CheckBox1);
  row->addStretch(1);
  column->addWidget(groups);

  splitter_ = new QSplitter(Qt::Vertical, this);
  for (int c = 0; c < 3; ++c) {
    panels_[c] = new QWidget(splitter_);
    panels_[c]->setObjectName(QStringLiteral("Panel%1").arg(c + 1));
    splitter_->addWidget(panels_[c]);
    charts_[c]->SetParentCtrl(panels_[c]);
    charts_[c]->ShowScrollBars(false);
  }
  column->addWidget(splitter_, 1);
  // The third panel and its magnification are created in either case and only hidden, so loops
  // over all three need no null check.
  const bool three = model_->Scales().threeCharts;
  panels_[2]->setVisible(three);
  mags_[2]->setVisible(three);
  // Qt emits this when a handle is dragged, not for setSizes, so SplitPanels does not set the flag
  // itself.
  connect(splitter_, &QSplitter::splitterMoved, this, [this] { splitterMoved_ = true; });

  Timer1 = new QTimer(this);
  Timer1->setInterval(kVelCurTickMs);
  // Single-shot, because Timer1Timer arms each tick anew with the delay the pacer works out from
  // the clock.
  Timer1->setSingleShot(true);
  Timer1->setTimerType(Qt::PreciseTimer);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(tbStart, &QToolButton::clicked, this, [this] { tbStartClick(); });
  connect(tbStop, &QToolButton::clicked, this, [this] { tbStopClick(); });
  connect(tbSaveFile, &QToolButton::clicked, this, [this] { tbSaveFileClick(); });
  connect(tbPrint, &QToolButton::clicked, this, [this] { tbPrintClick(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
}

void TMonitVelCurForm::SplitPanels() {
  const int n = model_->Scales().threeCharts ? 3 : 2;
  // A height of 600 gives 200 each for three charts, or 300, 300 and 0 for two. The lower limit of
  // 1 keeps the sizes from being 0 while the splitter has no height yet.
  const int each = std::max(1, splitter_->height() / n);
  splitter_->setSizes(n == 3 ? QList<int>{each, each, each} : QList<int>{each, each, 0});
}

void TMonitVelCurForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Once the user has dragged a handle, resizing no longer evens out the panels.
  if (!splitterMoved_) SplitPanels();
}

// Leaves the model alone, so the recorded samples stay on the charts for saving and printing.
// Calling it with no run in progress does no harm to the controls' state.
void TMonitVelCurForm::SetStopped() {
  Timer1->stop();
  tbStart->setChecked(false);
  tbSaveFile->setEnabled(true);
  tbPrint->setEnabled(true);
  CheckBox1->setEnabled(true);
}

void TMonitVelCurForm::tbStartClick() {
  // The click has already toggled the button, so unchecked here means it was pressed during a run,
  // which counts as Stop.
  if (!tbStart->isChecked()) {
    tbStopClick();
    return;
  }
  tbSaveFile->setEnabled(false);
  tbPrint->setEnabled(false);
  CheckBox1->setEnabled(false);
  model_->InitCharts();
  // The pacer starts after InitCharts, so the time spent on resetting the charts does not count
  // towards the first interval.
  pacer_.Start(TimeGetMs());
  Timer1->start(kVelCurTickMs);
}

void TMonitVelCurForm::tbStopClick() { SetStopped(); }

void TMonitVelCurForm::Timer1Timer() {
  model_->AddSample(VelCurSampleOf(axis_, model_->Scales(), model_->Ratio()));
  // The count is tested after the sample is added, so the tick that fills the record ends the run
  // instead of arming the timer again.
  if (model_->Samples() < kVelCurMaxSamples)
    Timer1->start(pacer_.Next(TimeGetMs()));
  else
    SetStopped();
}

void TMonitVelCurForm::CheckBox1Click() {
  // The box is disabled during a run, so one record does not mix samples taken with and without
  // the ratio. The charts are then set up again for the new choice.
  model_->SetRatio(CheckBox1->isChecked());
  model_->InitCharts();
}

// Returns the result of SaveVelCurCsv, which the caller takes as success when 0. An unknown model,
// or one without a name, leaves the name in the file head empty.
int TMonitVelCurForm::SaveCsv(const QString& path) {
  SVelCurFileHead head;
  head.written = QDateTime::currentDateTime();
  const SCntlrModel* row = CntlrModelRow(GetAxisModel(axis_));
  head.modelName = row && row->Name ? QString::fromUtf16(row->Name) : QString();
  head.cntlrId = GetCntlrId(axis_);
  head.axis = axis_;
  return SaveVelCurCsv(path, model_->CsvText(head));
}

void TMonitVelCurForm::tbSaveFileClick() {
  const SMonitFileDlg& dlg = MonitFileDlg();
  QString path;
  // With no dialog installed, or any result but 0 from it, nothing is saved and no message
  // appears.
  if (!dlg.saveDialog ||
      dlg.saveDialog(QStringLiteral("csv"), MsgText(kMsgCsvFilter), QStringLiteral("0"), &path) != 0)
    return;
  if (SaveCsv(path) != 0) {
    DspMsgErr(kErrFileWrite, -1, -1);
    return;
  }
  // The folder is passed on only after a successful write, with a closing slash: /data/a.csv gives
  // /data/.
  if (dlg.setFolderDat) dlg.setFolderDat(QFileInfo(path).absolutePath() + u'/');
}

void TMonitVelCurForm::PaintPage(QPainter& painter, const QRect& page) {
  const QPaintDevice* dev = painter.device();
  // The margins of the print settings as the print engine takes them: a
  // left margin of 0 is printed as 1 mm.
  const int left = PrintMarginPx(dev->logicalDpiX(), EnvSetting.Print[1] == 0 ? 1 : EnvSetting.Print[1]);
  const int top = PrintMarginPx(dev->logicalDpiY(), EnvSetting.Print[0]);
  const bool three = model_->Scales().threeCharts;
  const std::vector<QRect> rects =
      VelCurPrintRects(page.left() + left, page.top() + top, page.right(), page.bottom(), three);
  // Rectangle c belongs to chart c, so the list must not be longer than the three charts.
  for (size_t c = 0; c < rects.size(); ++c) charts_[c]->PrintChartToCanvas(&painter, rects[c]);
}

int TMonitVelCurForm::PrintCharts() {
  // The page size is asked of the device inside the callback, and the rectangle starts at 0, 0 so
  // that PaintPage adds the margins itself.
  return PrintSharedPage(MsgText(0), QPageLayout::Portrait, false,
                         [this](QPainter& painter, const QPagedPaintDevice& page) {
                           PaintPage(painter, QRect(0, 0, page.width(), page.height()));
                         });
}

void TMonitVelCurForm::tbPrintClick() {
  // The second button, No, is the default, so pressing Enter by mistake does not print.
  if (ShowMsgBox(MsgText(kMsgAskPrint), kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) return;
  if (PrintCharts() != 0) ShowMsgBox(CCustomChart::PrintFailedText(), kMbIconStop);
}

}  // namespace tavi

#include "moc_MonitVelCurForm.cpp"
