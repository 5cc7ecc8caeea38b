/*
 * Shows a finished press recording, either a copy of a live engine's data or a recording file, as
 * curves over time or over position. The constructor first settles the controller model and its
 * item list, then builds the pages and lastly the engine; a refusal leaves it as PrssViewRefused,
 * which the open functions turn into nullptr. A live copy is filled in the constructor, a file
 * window by ReadFileMonit straight after it. Channels 2 to 4 each own two series, one per
 * horizontal axis, so ticking a channel or switching the axis only changes which series are
 * active.
 */
#include "press/monitor/ui/DspMonitSrvPrsForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/MdiChild.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/WidgetFit.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "record/MonitFileDlg.h"
#include "record/MonitShared.h"
#include "record/ui/SetFileSavForm.h"
#include "record/SrvBufTrgRules.h"
#include "press/monitor/MonitSrvPrs.h"
#include "press/monitor/PrssMonitRules.h"
#include "press/monitor/ui/PrssViewRules.h"

namespace tavi {

namespace {

constexpr int kErrFileRead = 0x10D;
constexpr int kMsgNoSupport = 2004;
constexpr int kMsgCaption = 1508;
constexpr int kMsgSeriesTitle = 1046;
constexpr int kMsgChannel = 1040;
constexpr int kMsgRatedCur = 1314;

// Items whose label gets the rated current as a tooltip; ShowChannels clears the tooltip for other
// codes.
bool IsCurrentRatioItem(int code) { return code == 6 || code == 7 || code == 13 || code == 14; }

// The window deletes itself on close, so a guarded pointer is needed: it turns null by itself when
// the user closes the viewer. File windows are not tracked here.
QPointer<TDspMonitSrvPrsForm> gLiveViewer;

// Sets deletion on close before the window is handed over, so from here on the window owns itself.
// The showChild hook, when set, replaces the plain show().
TDspMonitSrvPrsForm* Present(TDspMonitSrvPrsForm* f) {
  f->setAttribute(Qt::WA_DeleteOnClose);
  if (PrssViewHooks().showChild) {
    PrssViewHooks().showChild(f);
  } else {
    f->show();
  }
  return f;
}

}  // namespace

// One set of hooks shared by the viewers, built on first use, so it can be filled before any
// viewer exists. The reference is writable.
SPrssViewHooks& PrssViewHooks() {
  static SPrssViewHooks h;
  return h;
}

// Null until the constructor has made the engine, so code that can run earlier must test Engine_
// first.
CPrssMonitCore* TDspMonitSrvPrsForm::Core() const { return Engine_ ? &Engine_->Core() : nullptr; }
CCustomChart* TDspMonitSrvPrsForm::RecChart() const { return Engine_; }
CMonitRecCore* TDspMonitSrvPrsForm::RecCore() const { return Core(); }
const std::function<bool(QWidget*)>& TDspMonitSrvPrsForm::PrintDialog() const { return PrssViewHooks().printDialog; }

// ---- Construction ------------------------------------------------------------------------------

TDspMonitSrvPrsForm::TDspMonitSrvPrsForm(QWidget* owner, const QString& fileName, const SMonitPrssDat* live, int axis)
    : TMonitRecForm(owner) {
  setObjectName(QStringLiteral("DspMonitSrvPrsForm"));
  int modelCode = -1;
  if (live) {
    // The model code is the upper half of Ctl: 0x00120003 gives 0x12.
    modelCode = static_cast<int>(live->Ctl >> 16);
    // An axis out of range becomes -1, and the copy is then treated without an axis: plain
    // caption, no reading of port functions, and the full item list.
    Axis_ = axis >= 0 && axis < kQntAxis ? axis : -1;
  } else {
    // The name "0" stands for no file and is refused without a message, unlike an unreadable
    // header, which shows an alarm first.
    if (fileName == QStringLiteral("0")) throw PrssViewRefused("no recording");
    modelCode = CPrssMonitCore::ReadFileModelCode(fileName);
    if (modelCode < 0) {
      DspMsgErr(kErrFileRead, -1, -1);
      throw PrssViewRefused("the recording's header cannot be read");
    }
  }
  ItemList_ = PrssMonitItemList(CntlrTypeToModel(static_cast<uint16_t>(modelCode)), modelCode);
  if (ItemList_.empty()) {
    ShowMsgBox(MsgText(kMsgNoSupport), kMbIconStop);
    throw PrssViewRefused("the controller has no press monitor");
  }
  // Only a live copy takes the port functions from the axis; for a file, ReadFileMonit takes them
  // from the recording.
  if (live && Axis_ >= 0) ReadPioPortFunctions(Axis_, PioFncIn_, PioFncOut_);

  BuildFrame();
  BuildChannelPage();
  BuildPeakPage();
  BuildPioPage();
  FillItemLists();

  try {
    if (live) {
      Engine_ = new CMonitSrvPrs(this, -1, QStringLiteral("0"), modelCode);
      Core()->SetUnitCurPct(1);
      // The curves of the copy are stored without growing as they come.
      for (int i = 0; i < 8; ++i) Engine_->ReserveSeries(i, std::min(live->RcrdStored, kPrssRcrdMax));
      // The copy must be in place before the three calls below, which read the engine's data for
      // the info group, the port rows and the channels.
      Core()->CopyFrom(live);
      // The traces of this window start undrawn, whatever the copy held.
      for (SMonitPioTrace& t : Core()->Dat()->PioTrace) t = SMonitPioTrace{};
      DspInfoMonit();
      FillPioRows();
      ShowChannels();
      setWindowTitle(Axis_ >= 0 ? AxisCaptionText(Axis_, kMsgCaption) : MsgText(kMsgCaption));
    } else {
      // A file window shows what is already on disk, so saving is off; tbtnSaveFileClick tests
      // this state too.
      tbtnSaveFile->setEnabled(false);
      Engine_ = new CMonitSrvPrs(this, -1, fileName, -1);
      Core()->SetUnitCurPct(1);
      setWindowTitle(MsgText(kMsgCaption));
    }
  } catch (const PrssMonitError& e) {
    // The destructor does not run for an object whose constructor throws, so the engine is freed
    // here before the error is passed on as a refusal.
    delete Engine_;
    Engine_ = nullptr;
    throw PrssViewRefused(e.what());
  }
  Engine_->ShowLegend(true);
  Engine_->SetParentCtrl(pnlChart);
  Engine_->SetChartFont(font());
  UpdateTabPio();
  PageControl1->setCurrentWidget(tsSetChannel);
  // Connected last, so that adding the pages and choosing the first one does not call the handler.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
}

TDspMonitSrvPrsForm::~TDspMonitSrvPrsForm() {
  // The engine goes first, while the form's child widgets, which the base destructor frees, still
  // exist.
  delete Engine_;
  Engine_ = nullptr;
}

void TDspMonitSrvPrsForm::BuildToolBar() {
  AddFileTools();
  AddChartTools();
  // Stays off until ReadFileMonit has loaded a file in maker mode.
  tbtnSaveCsv->setEnabled(false);
  ToolBar1->addSeparator();
  auto* pnlSwitchX = new QWidget(ToolBar1);
  auto* h = new QHBoxLayout(pnlSwitchX);
  h->setContentsMargins(5, 0, 3, 0);
  h->addWidget(new QLabel(MsgText(1489), pnlSwitchX));
  h->addSpacing(10);
  cmbSwitchX = new QComboBox(pnlSwitchX);
  cmbSwitchX->setObjectName(QStringLiteral("cmbSwitchX"));
  // The order matters: PositionView takes index 1 as position, and index 0 is time.
  cmbSwitchX->addItems({MsgText(1490), MsgText(1491)});
  cmbSwitchX->setCurrentIndex(0);
  h->addWidget(cmbSwitchX);
  ToolBar1->addWidget(pnlSwitchX);
  connect(tbtnSaveFile, &QToolButton::clicked, this, [this] { tbtnSaveFileClick(); });
  connect(tbtnPrint, &QToolButton::clicked, this, [this] { tbtnPrintClick(); });
  connect(tbtnSaveCsv, &QToolButton::clicked, this, [this] { tbtnSaveCsvClick(); });
  // activated fires only on a choice by the user, so code that sets the index must call
  // cmbSwitchXSelect itself, as PageControl1Change does.
  connect(cmbSwitchX, QOverload<int>::of(&QComboBox::activated), this, [this] { cmbSwitchXSelect(); });
}

void TDspMonitSrvPrsForm::BuildChannelPage() {
  tsSetChannel = new QWidget;
  PageControl1->addTab(tsSetChannel, MsgText(1049));
  auto* v = new QVBoxLayout(tsSetChannel);
  auto* gbSetCh = new QGroupBox(MsgText(1016), tsSetChannel);
  auto* g = new QGridLayout(gbSetCh);
  for (int i = 0; i < 4; ++i) {
    chkCh[i] = new QCheckBox(FormatMsg(MsgText(kMsgChannel), {i + 1}), gbSetCh);
    chkCh[i]->setObjectName(QStringLiteral("chkCh%1").arg(i + 1));
    // ShowChannels enables the box once it finds an item recorded in the channel.
    chkCh[i]->setEnabled(false);
    cmbCh[i] = new QComboBox(gbSetCh);
    cmbCh[i]->setObjectName(QStringLiteral("cmbCh%1").arg(i + 1));
    // The list is never shown; it serves as the table of item names from which ShowChannels fills
    // the label beside the box.
    cmbCh[i]->hide();
    cmbCh[i]->setEnabled(false);
    pnlCh[i] = new QLabel(gbSetCh);
    pnlCh[i]->setObjectName(QStringLiteral("pnlCh%1").arg(i + 1));
    pnlCh[i]->setFrameShape(QFrame::Panel);
    pnlCh[i]->setFrameShadow(QFrame::Sunken);
    pnlCh[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWWW")));
    g->addWidget(chkCh[i], i, 0);
    g->addWidget(pnlCh[i], i, 1);
    connect(chkCh[i], &QCheckBox::clicked, this, [this, i] { chkChClick(i); });
  }
  v->addWidget(gbSetCh);
  BuildInfoGroup(tsSetChannel);
  chkDspMinorGrid = new QCheckBox(MsgText(1044), tsSetChannel);
  chkDspMinorGrid->setObjectName(QStringLiteral("chkDspMinorGrid"));
  connect(chkDspMinorGrid, &QCheckBox::clicked, this, [this](bool on) {
    if (Engine_) Engine_->ShowMinorGrid(on);
  });
  v->addWidget(chkDspMinorGrid);
  v->addStretch(1);
}

void TDspMonitSrvPrsForm::BuildPeakPage() {
  tsDspPeek = new QWidget;
  PageControl1->addTab(tsDspPeek, MsgText(1050));
  auto* g = new QGridLayout(tsDspPeek);
  g->addWidget(new QLabel(MsgText(1047), tsDspPeek), 0, 1, Qt::AlignCenter);
  g->addWidget(new QLabel(MsgText(1048), tsDspPeek), 0, 2, Qt::AlignCenter);
  const int w = fontMetrics().horizontalAdvance(QStringLiteral(" -1234567890.00"));
  for (int i = 0; i < 4; ++i) {
    g->addWidget(new QLabel(FormatMsg(MsgText(kMsgChannel), {i + 1}), tsDspPeek), i + 1, 0);
    for (QLabel** box : {&pnlPeakMin[i], &pnlPeakMax[i]}) {
      *box = new QLabel(tsDspPeek);
      (*box)->setFrameShape(QFrame::Box);
      (*box)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      (*box)->setMinimumWidth(w);
    }
    pnlPeakMin[i]->setObjectName(QStringLiteral("pnlPeakMin%1").arg(i + 1));
    pnlPeakMax[i]->setObjectName(QStringLiteral("pnlPeakMax%1").arg(i + 1));
    g->addWidget(pnlPeakMin[i], i + 1, 1);
    g->addWidget(pnlPeakMax[i], i + 1, 2);
  }
  // Rows 0 to 4 hold the headings and the four channels; the empty row 5 takes the spare height
  // and keeps them at the top.
  g->setRowStretch(5, 1);
}

void TDspMonitSrvPrsForm::FillItemLists() {
  // A file shows every item; a live copy the maker's only in maker mode.
  const bool all = Axis_ < 0 || EnvSetting.ModeMaker != 0;
  // The codes and the four lists are filled in the same order, so position k in a list is the item
  // ItemCodeOfIndex_[k]. ShowChannels relies on this to find names.
  ItemCodeOfIndex_.clear();
  for (QComboBox* c : cmbCh) c->clear();
  for (const SMonitChItem& e : PrssChannelChoices(ItemList_, all)) {
    ItemCodeOfIndex_.push_back(e.Code);
    for (QComboBox* c : cmbCh) c->addItem(MsgText(e.MsgNo));
  }
}

// ---- Channels and the horizontal axis ---------------------------------------------------------

void TDspMonitSrvPrsForm::ShowChannels() {
  for (int j = 0; j < 4; ++j) {
    ChItem_[j] = Core()->GetChannelItem(j);
    QString name;
    // Code 0 means the channel recorded nothing; its box then stays as it was built, disabled and
    // unticked.
    if (ChItem_[j] != 0) {
      chkCh[j]->setEnabled(true);
      chkCh[j]->setChecked(true);
      DspPeakVal(j);
      // Cleared first, so that an item missing from the list leaves no selection and the title
      // falls back to the channel number. This can happen when a live copy holds a maker item
      // outside maker mode.
      cmbCh[j]->setCurrentIndex(-1);
      for (size_t k = 0; k < ItemCodeOfIndex_.size(); ++k) {
        if (ItemCodeOfIndex_[k] != ChItem_[j]) continue;
        cmbCh[j]->setCurrentIndex(int(k));
        break;
      }
      name = cmbCh[j]->currentText().trimmed();
      pnlCh[j]->setText(name);
      pnlCh[j]->setToolTip(IsCurrentRatioItem(ChItem_[j])
                               ? FormatMsg(MsgText(kMsgRatedCur), {int(Core()->GetMCur())})
                               : QString());
    }
    // A channel whose item has no name here is called by its number.
    const QString title = cmbCh[j]->currentIndex() >= 0
                              ? FormatMsg(MsgText(kMsgSeriesTitle), {j + 1, cmbCh[j]->currentText()})
                              : QStringLiteral("CH%1").arg(j + 1);
    Engine_->SetSeriesTitle(j, title);
    Engine_->SetSeriesActive(j, chkCh[j]->isChecked() && !PositionView());
    // Channel 1 has no curve over position because it supplies that axis. For the others the
    // second series is four higher: j = 2 draws in series 2 over time and in series 6 over
    // position.
    if (j >= 1) {
      Engine_->SetSeriesTitle(j + 4, title);
      Engine_->SetSeriesActive(j + 4, chkCh[j]->isChecked() && PositionView());
    }
  }
}

void TDspMonitSrvPrsForm::DspPeakVal(int ch) {
  if (!Engine_ || ch < 0 || ch >= 4) return;
  const int dec = Core()->GetDecimals();
  // Taken from the time series 0 to 3, so the peaks do not depend on the axis being shown.
  pnlPeakMin[ch]->setText(PeakText(Engine_->GetSeriesMinY(ch), dec));
  pnlPeakMax[ch]->setText(PeakText(Engine_->GetSeriesMaxY(ch), dec));
}

bool TDspMonitSrvPrsForm::PositionView() const { return cmbSwitchX->currentIndex() == 1; }

void TDspMonitSrvPrsForm::cmbSwitchXSelect() {
  if (!Engine_) return;
  const QString none;
  if (PositionView()) {
    // The trigger marker belongs to the time axis. The box keeps its tick, from which the way back
    // restores the line. isHidden is true only for a box hidden on purpose, not for one on a page
    // that is not showing.
    if (!chkDspDtctTrgr->isHidden()) Engine_->ShowMarkerLine(false);
    double xmin = 0, xmax = 0;
    // Channel 1 holds the position, so its lowest and highest values give the range of the axis.
    PrssPosAxisRange(Engine_->GetSeriesMinY(0), Engine_->GetSeriesMaxY(0), &xmin, &xmax);
    chkCh[0]->setChecked(false);
    chkCh[0]->setEnabled(false);
    Engine_->SetSeriesActive(0, false);
    Engine_->SetAxisTitles(none, MsgText(1493), none, none, none);
    Engine_->SetDecimalsX(3);
    Core()->SetTimeUnit(0.001);
    Engine_->SetRangeX(xmin, xmax);
    Engine_->SetScrollParamsX(xmin, xmin, xmax);
  } else {
    // Coming back to time ticks channel 1 again, even if the user had unticked it before the
    // switch.
    if (ChItem_[0] != 0) {
      chkCh[0]->setEnabled(true);
      chkCh[0]->setChecked(true);
    }
    // PositionView is already false here, so this call turns on series 0, or leaves it off when
    // channel 1 has no item.
    chkChClick(0);
    Engine_->SetAxisTitles(none, QStringLiteral("[msec]"), none, none, none);
    Engine_->SetDecimalsX(0);
    Core()->SetTimeUnit(1.0);
    Engine_->SetRangeX(0, 1000);
    // The view opens on 0 to 1000 and scrolls to the end of the recording: 2000 records at a cycle
    // of 2 reach 4000.
    Engine_->SetScrollParamsX(0, 0, double(Core()->GetRecordsStored()) * Core()->GetCycle());
    if (!chkDspDtctTrgr->isHidden()) Engine_->ShowMarkerLine(chkDspDtctTrgr->isChecked());
  }
  Engine_->ResetZoomX();
  // Channel 1 was settled above. Both series of the other channels are set each time, so the
  // curves of the axis just left disappear.
  for (int i = 1; i < 4; ++i) {
    ChItem_[i] = Core()->GetChannelItem(i);
    const bool on = ChItem_[i] != 0 && chkCh[i]->isChecked();
    Engine_->SetSeriesActive(i, on && !PositionView());
    Engine_->SetSeriesActive(i + 4, on && PositionView());
  }
}

void TDspMonitSrvPrsForm::chkChClick(int ch) {
  if (Engine_ && ch >= 0 && ch < 4) {
    const bool on = chkCh[ch]->isChecked() && ChItem_[ch] != 0;
    if (PositionView()) {
      if (ch > 0) Engine_->SetSeriesActive(ch + 4, on);
    } else {
      Engine_->SetSeriesActive(ch, on);
    }
  }
  // The tick may have been on the port item, whose page is shown only while such a channel is
  // ticked.
  UpdateTabPio();
}

void TDspMonitSrvPrsForm::UpdateTabPio() {
  bool pio = false;
  for (int i = 0; i < 4; ++i) pio = pio || (chkCh[i]->isChecked() && ChItem_[i] == kItemPio);
  PageControl1->setTabVisible(PageControl1->indexOf(tsDspPIO), pio);
}

void TDspMonitSrvPrsForm::PageControl1Change() {
  const bool pio = PageControl1->currentWidget() == tsDspPIO;
  if (pio && PositionView()) {
    // Bit traces are drawn over time: the chart goes back to it.
    cmbSwitchX->setCurrentIndex(0);
    cmbSwitchXSelect();
  }
  // The axis choice is locked while the port page is open, since its traces need the time axis.
  cmbSwitchX->setEnabled(!pio);
  if (!Engine_) return;
  PlaceLegend(pio, 4, [this](int r) { return PioDrawn_[r]; });
}

// ---- Loading -----------------------------------------------------------------------------------

int TDspMonitSrvPrsForm::ReadFileMonit(const QString& path) {
  if (!Engine_) return -1;
  if (Core()->LoadBinary(path) != 0) {
    DspMsgErr(kErrFileRead, -1, -1);
    return -1;
  }
  DspInfoMonit();
  // Must come before FillPioRows, which builds the rows after these codes have been replaced by
  // the recording's own.
  PrssPioCodesOfFile(*Core()->GetDat(), PioFncIn_, PioFncOut_);
  FillPioRows();
  ShowChannels();
  setWindowTitle(MsgText(kMsgCaption) + QStringLiteral("[") + path + QStringLiteral("]"));
  const bool maker = EnvSetting.ModeMaker != 0;
  SetToolVisible(tbtnSaveCsv, maker);
  tbtnSaveCsv->setEnabled(maker);
  // Set only after a successful load; a failed one returns earlier and leaves the name as it was.
  FileName_ = path;
  UpdateTabPio();
  return 0;
}

// ---- Files and print ---------------------------------------------------------------------------

void TDspMonitSrvPrsForm::tbtnSaveFileClick() {
  if (!Engine_ || !tbtnSaveFile->isEnabled()) return;
  SaveRecording(
      MsgText(1492), MsgText(1505), &CPrssMonitCore::ConfirmOverwrite, false,
      [this](const QString& name) {
        // The port function codes are written into the recording before it is saved, inputs under
        // 0 and outputs under 1, so that a window opened on the file can read them back.
        for (int p = 0; p < 16; ++p) {
          Core()->SetPioFnc(0, p, static_cast<uint16_t>(PioFncIn_[p]));
          Core()->SetPioFnc(1, p, static_cast<uint16_t>(PioFncOut_[p]));
        }
        return Core()->SaveBinary(name);
      },
      PrssViewHooks().addHistory);
}

// ---- Entry points ------------------------------------------------------------------------------

TDspMonitSrvPrsForm* OpenPrssMonitViewer(QWidget* owner, const SMonitPrssDat& live, int axis) {
  // The earlier viewer is closed before the new one is tried, so a refusal leaves no live viewer
  // at all.
  ClosePrssMonitViewer();
  TDspMonitSrvPrsForm* f = nullptr;
  try {
    f = new TDspMonitSrvPrsForm(owner, QStringLiteral("0"), &live, axis);
  } catch (const PrssViewRefused&) {
    return nullptr;
  }
  gLiveViewer = f;
  return Present(f);
}

TDspMonitSrvPrsForm* LivePrssMonitViewer() { return gLiveViewer.data(); }

void ClosePrssMonitViewer() {
  TDspMonitSrvPrsForm* f = gLiveViewer.data();
  if (!f) return;
  // Cleared before the frame closes, so LivePrssMonitViewer no longer hands out a window that is
  // on its way out.
  gLiveViewer = nullptr;
  CloseFrameOf(f);
}

TDspMonitSrvPrsForm* OpenPrssMonitFile(QWidget* owner, const QString& path) {
  TDspMonitSrvPrsForm* f = nullptr;
  try {
    f = new TDspMonitSrvPrsForm(owner, path, nullptr, -1);
  } catch (const PrssViewRefused&) {
    return nullptr;
  }
  if (f->ReadFileMonit(path) != 0) {
    // The window has not been through Present, so it was never shown and does not delete itself;
    // it is freed here.
    delete f;
    return nullptr;
  }
  return Present(f);
}

}  // namespace tavi

#include "moc_DspMonitSrvPrsForm.cpp"
