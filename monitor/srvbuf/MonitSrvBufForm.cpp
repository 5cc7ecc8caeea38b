/*
 * Runs the window that records up to eight channels from a controller axis, or shows a recording
 * loaded from a file. Online, the channel choice must be confirmed first, which is a short run of
 * its own; then a recording starts, and it ends by itself or through the stop button. The engine
 * holds the data, while Timer1 polls it, with Run_ and Stopping_ telling each tick what to do.
 * Timer2 only blinks the confirm button and the trigger label. ChItem_ carries the chosen item
 * codes between the lists, the engine and the pages.
 */
#include "monitor/srvbuf/MonitSrvBufForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/WidgetFit.h"
#include "common/dialogs/ProgressWait.h"
#include "data/AxisData.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "link/ModbusReq.h"
#include "record/MonitFileDlg.h"
#include "record/MonitFile.h"
#include "record/MonitShared.h"
#include "record/ui/MonitSrvBuf.h"
#include "record/PioPageRules.h"
#include "record/ui/SetFileSavForm.h"
#include "record/SrvBufTrgRules.h"
#include "platform/Clock.h"

namespace tavi {

namespace {

constexpr int kQueueBulk = 0;
// The confirm button is blue while it can be pressed; disabled it looks
// disabled.
const QString kBlueWhenEnabled = QStringLiteral("QPushButton:enabled { color: blue; }");
constexpr int kErrFileRead = 0x10D;
constexpr uint32_t kStatRecording = 1u << 21;
constexpr uint32_t kFlg0TimeBox = 0x80u << 24;  // byte 3 bit 7: the measured-time box

}  // namespace

SMonitSrvBufHooks& MonitSrvBufHooks() {
  // Built on the first call and shared by all windows of this kind.
  static SMonitSrvBufHooks h;
  return h;
}

// Null until the constructor has made the engine, and again once it is deleted, so handlers test
// Engine_ before they use the core.
CSrvBufCore* TMonitSrvBufForm::Core() const { return Engine_ ? &Engine_->Core() : nullptr; }
CCustomChart* TMonitSrvBufForm::RecChart() const { return Engine_; }
CMonitRecCore* TMonitSrvBufForm::RecCore() const { return Core(); }
const std::function<bool(QWidget*)>& TMonitSrvBufForm::PrintDialog() const { return MonitSrvBufHooks().printDialog; }

// ---- Construction ------------------------------------------------------------------------------

void TMonitSrvBufForm::ProbeFile(const QString& fileName, uint16_t* modelCode) {
  // Called while the window is being built, so a bad file is reported and then thrown; the
  // constructor has no result to return. The outputs are set only after both checks pass.
  SMonitFileHdr h;
  SMonitFileProbe probe;
  if (ReadMonitFileHdr(fileName, &h) != 0 || ProbeMonitFileHdr(h, &probe) != 0) {
    DspMsgErr(kErrFileRead, -1, -1);
    throw MonitSrvBufRefused("recording header");
  }
  *modelCode = probe.ModelCode;
  FlgTrgSup_ = probe.TrgSup;
  FlgTrgPosSup_ = probe.TrgPosSup;
}

TMonitSrvBufForm::TMonitSrvBufForm(QWidget* owner, const QString& fileName, int axis) : TMonitRecForm(owner) {
  // Closing must not delete the window; its lifetime stays with its creator or its parent.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The file name "0" selects the live axis. With any other name the axis argument is ignored and
  // Axis_ becomes -1.
  Axis_ = fileName == QStringLiteral("0") ? axis : -1;
  uint16_t modelCode = 0;
  if (IsOnline()) {
    modelCode = GetCntlrModelCode(Axis_);
    ModelIdx_ = GetAxisModel(Axis_);
  } else {
    // Neither a live axis nor a file was named, so there is nothing to show.
    if (fileName == QStringLiteral("0")) throw MonitSrvBufRefused("no file");
    ProbeFile(fileName, &modelCode);
    ModelIdx_ = CntlrTypeToModel(modelCode);
  }
  CycleMax_ = SrvBufCycleMax(CntlrTypeToParaSet(modelCode));
  ItemList_ = GetItemList(ModelIdx_, modelCode);
  if (ItemList_.empty()) {
    ShowMsgBox(MsgText(2004), kMbIconStop);
    throw MonitSrvBufRefused("no catalog row");
  }
  CatalogRow_ = CatalogRowOfModel(ModelIdx_);
  const SCntlrModel* row = CntlrModelRow(ModelIdx_);
  // Without a catalog row the support flag stays false.
  FlgMaskSup_ = row && row->DrvKind == 0;
  if (IsOnline()) {
    // Each axis has one bit in the mask, so axis 3 tests 0x8. A taken axis is refused before a
    // timer, a page or the engine exists.
    if (CSrvBufCore::GetAxisMaskInUse() & (1u << Axis_)) throw MonitSrvBufRefused("axis in use");
    Sup2_ = MapItemLong(Axis_, mi::SUP2);
    // Bit 31 gates the rest: bits 2 and 12 are looked at only when it is set. The received marks
    // are cleared so that nothing left from before passes for news of this window's trigger. For a
    // file, ProbeFile has set the trigger flags instead.
    if (uint32_t(Sup2_) & (1u << 31)) {
      FlgTrgSup_ = true;
      FlgWaitTrg_ = false;
      SetTrgrTimeRcvd(Axis_, 0);
      FlgTimeSup_ = uint32_t(Sup2_) & (1u << 2);
      if (uint32_t(Sup2_) & (1u << 12)) {
        FlgTrgPosSup_ = true;
        SetTrgrPosRcvd(Axis_, 0);
      }
    }
    ReadPioPortFnc();
  }

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  // Single shot, so polling goes on only while a tick handler starts it again.
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer2 = new QTimer(this);
  Timer2->setInterval(900);
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

  BuildFrame();
  BuildChannelPage();
  // Added whether or not triggers are supported, which keeps the order of the tabs fixed. It is
  // filled or hidden further down, according to FlgTrgSup_.
  tsSetTrigger = new QWidget;
  PageControl1->addTab(tsSetTrigger, MsgText(1327));
  BuildPeakPage();
  BuildPioPage();
  pnlWaitTrgr = new QLabel(MsgText(1337), pnlChart);
  pnlWaitTrgr->setObjectName(QStringLiteral("pnlWaitTrgr"));
  pnlWaitTrgr->setAlignment(Qt::AlignCenter);
  QFont bold = font();
  bold.setBold(true);
  bold.setPointSize(16);
  pnlWaitTrgr->setFont(bold);
  pnlWaitTrgr->setAutoFillBackground(true);
  // Text and background share one colour: this is the dark phase of the blink, and Timer2 turns
  // the text white in the other.
  pnlWaitTrgr->setStyleSheet(QStringLiteral("background: blue; color: blue;"));
  pnlWaitTrgr->resize(pnlWaitTrgr->sizeHint() + QSize(40, 20));
  pnlWaitTrgr->hide();

  // Needs the combo boxes made by BuildChannelPage and the item list read above.
  FillChannelLists();
  if (FlgTrgSup_) {
    BuildTrgrPage();
    if (!IsOnline()) edtCycleBuf->setEnabled(false);
  } else {
    gbCycleBuf->hide();
    PageControl1->setTabVisible(PageControl1->indexOf(tsSetTrigger), false);
    SetToolVisible(tbtnStartTrgr, false);
    chkDspDtctTrgr->hide();
  }

  try {
    if (!IsOnline()) {
      setWindowTitle(MsgText(1038));
      tbtnSaveFile->setEnabled(false);
      tbtnStart->setEnabled(false);
      tbtnStop->setEnabled(false);
      sbSetChType->setEnabled(false);
      Engine_ = new CMonitSrvBuf(this, -1, fileName);
      for (int i = 0; i < 8; ++i) {
        cmbCh[i]->setEnabled(false);
        chkCh[i]->setEnabled(false);
        chkCh[i]->setChecked(false);
      }
    } else {
      Engine_ = new CMonitSrvBuf(this, Axis_, QStringLiteral("0"));
      Core()->SetSup2(Sup2_);
      setWindowTitle(AxisCaptionText(Axis_, 1038));
      if (Core()->CheckGeometry() != 0) {
        ShowMsgBox(MsgText(2012), kMbIconStop);
        throw MonitSrvBufRefused("geometry");
      }
      QntCh_ = Core()->GetChannelCount();
      // Channels beyond the controller's count stay disabled and unticked: with a count of 4,
      // boxes 5 to 8 cannot be used.
      for (int i = 0; i < 8; ++i) {
        cmbCh[i]->setEnabled(i < QntCh_);
        chkCh[i]->setEnabled(i < QntCh_);
        chkCh[i]->setChecked(i < QntCh_);
        Engine_->SetSeriesActive(i, true);
      }
      rgSetUnitCur->setTitle(FormatMsg(MsgText(1277), {Core()->GetMcur()}));
      // The confirm button blinks from the start, because no channel choice has been confirmed
      // yet.
      FlgChNotSet_ = true;
      Timer2->start();
    }
  } catch (const SrvBufError& e) {
    // The destructor does not run when a constructor throws, so the engine is deleted by hand
    // here. Its own errors leave as MonitSrvBufRefused, which gives the caller one type to catch;
    // others pass on unchanged.
    delete Engine_;
    Engine_ = nullptr;
    throw MonitSrvBufRefused(e.what());
  } catch (...) {
    delete Engine_;
    Engine_ = nullptr;
    throw;
  }
  Engine_->ShowLegend(false);
  Engine_->SetParentCtrl(pnlChart);
  Engine_->SetChartFont(font());
  // The chart joined pnlChart after the label was made, so the label is lifted back above it.
  pnlWaitTrgr->raise();
  UpdatePioTab();
  PageControl1->setCurrentWidget(tsSetChannel);
  // Setting a radio button from code emits no clicked signal, so UnitChange does not run here.
  rbUnitPosVel[0]->setChecked(true);
  rbUnitCur[0]->setChecked(true);
  if (FlgTrgSup_) {
    cmbDataTypeSelect();
    if (IsOnline()) edtCycleBufExit(edtCycleBuf);
  }
  // Connected last, so that the tab selection made while building does not reach PageChange.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageChange(); });
}

TMonitSrvBufForm::~TMonitSrvBufForm() {
  // The timer is stopped first because its tick reads the engine.
  if (Timer1) Timer1->stop();
  // A window closed mid-run: the engine's destructor sends the stop and
  // frees the axis.
  delete Engine_;
  Engine_ = nullptr;
}

void TMonitSrvBufForm::BuildToolBar() {
  AddFileTools();
  tbtnStartTrgr = ToolButton(ToolBar1, QStringLiteral("T\u25B6"), "tbtnStartTrgr", 1327);
  tbtnStart = ToolButton(ToolBar1, QStringLiteral("\u25B6"), "tbtnStart", 147);
  tbtnStop = ToolButton(ToolBar1, QStringLiteral("\u25A0"), "tbtnStop", 154);
  AddChartTools();
  tbtnSaveCsv->setAccessibleName(QStringLiteral("CSV"));
  // The box exists only with this flag set; otherwise the pointer stays null, and both MesrTime
  // methods test for that.
  if (EnvSetting.Flg0 & kFlg0TimeBox) {
    PnlTimeSvMonitMesr = new QLabel(QStringLiteral("- [ms]"), ToolBar1);
    PnlTimeSvMonitMesr->setObjectName(QStringLiteral("PnlTimeSvMonitMesr"));
    PnlTimeSvMonitMesr->setFrameShape(QFrame::Panel);
    PnlTimeSvMonitMesr->setFrameShadow(QFrame::Sunken);
    PnlTimeSvMonitMesr->setAlignment(Qt::AlignCenter);
    PnlTimeSvMonitMesr->setMinimumWidth(
        PnlTimeSvMonitMesr->fontMetrics().horizontalAdvance(QStringLiteral(" 123456789A [ms] ")));
    ToolBar1->addWidget(PnlTimeSvMonitMesr);
  }
  connect(tbtnSaveFile, &QToolButton::clicked, this, [this] { tbtnSaveFileClick(); });
  connect(tbtnPrint, &QToolButton::clicked, this, [this] { tbtnPrintClick(); });
  connect(tbtnStartTrgr, &QToolButton::clicked, this, [this] { tbtnStartTrgrClick(); });
  connect(tbtnStart, &QToolButton::clicked, this, [this] { tbtnStartClick(); });
  connect(tbtnStop, &QToolButton::clicked, this, [this] { tbtnStopClick(); });
  connect(tbtnSaveCsv, &QToolButton::clicked, this, [this] { tbtnSaveCsvClick(); });
}

void TMonitSrvBufForm::BuildChannelPage() {
  tsSetChannel = new QWidget;
  PageControl1->addTab(tsSetChannel, MsgText(1049));
  auto* v = new QVBoxLayout(tsSetChannel);
  // A recording cut inside its samples says so first, whatever its start
  // mode, above everything the page holds.
  lblFileCut = new QLabel(MonitFileCutText(), tsSetChannel);
  lblFileCut->setObjectName(QStringLiteral("lblFileCut"));
  lblFileCut->setWordWrap(true);
  lblFileCut->hide();
  v->addWidget(lblFileCut);
  auto* gbSetCh = new QGroupBox(MsgText(1016), tsSetChannel);
  auto* g = new QGridLayout(gbSetCh);
  for (int i = 0; i < 8; ++i) {
    chkCh[i] = new QCheckBox(FormatMsg(MsgText(1040), {i + 1}), gbSetCh);
    chkCh[i]->setObjectName(QStringLiteral("chkCh%1").arg(i + 1));
    cmbCh[i] = new QComboBox(gbSetCh);
    cmbCh[i]->setObjectName(QStringLiteral("cmbCh%1").arg(i + 1));
    g->addWidget(chkCh[i], i, 0);
    g->addWidget(cmbCh[i], i, 1);
    connect(chkCh[i], &QCheckBox::clicked, this, [this, i] {
      // A channel without an item, code 0, is never drawn, even when its box is ticked.
      if (Engine_) Engine_->SetSeriesActive(i, chkCh[i]->isChecked() && ChItem_[size_t(i)] != 0);
      UpdatePioTab();
    });
  }
  sbSetChType = new QPushButton(MsgText(1218), gbSetCh);
  sbSetChType->setObjectName(QStringLiteral("sbSetChType"));
  sbSetChType->setCheckable(true);
  sbSetChType->setStyleSheet(kBlueWhenEnabled);
  connect(sbSetChType, &QPushButton::clicked, this, [this] { sbSetChTypeClick(); });
  g->addWidget(sbSetChType, 8, 1, Qt::AlignRight);
  v->addWidget(gbSetCh);

  // Makes one group of two radio buttons and hands the widgets back through the pointers.
  auto radio = [this](QGroupBox** box, QRadioButton* rb[2], int title, int a, int b, const char* name) {
    *box = new QGroupBox(MsgText(title), tsSetChannel);
    (*box)->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(*box);
    rb[0] = new QRadioButton(MsgText(a), *box);
    rb[1] = new QRadioButton(MsgText(b), *box);
    l->addWidget(rb[0]);
    l->addWidget(rb[1]);
    // Picking a button changes the checked state of both, but clicked comes from the pressed one
    // alone, so UnitChange runs once per choice.
    for (int k = 0; k < 2; ++k) connect(rb[k], &QRadioButton::clicked, this, [this] { UnitChange(); });
  };
  radio(&rgSetUnitPosVel, rbUnitPosVel, 1017, 1018, 1019, "rgSetUnitPosVel");
  radio(&rgSetUnitCur, rbUnitCur, 1020, 1021, 1022, "rgSetUnitCur");
  // The unit groups move between this page and the peak page.
  unitsOnCh_ = new QWidget(tsSetChannel);
  auto* u = new QVBoxLayout(unitsOnCh_);
  u->setContentsMargins(0, 5, 0, 0);
  u->addWidget(rgSetUnitPosVel);
  u->addWidget(rgSetUnitCur);
  v->addWidget(unitsOnCh_);

  gbCycleBuf = new QGroupBox(MsgText(1326), tsSetChannel);
  auto* c = new QGridLayout(gbCycleBuf);
  edtCycleBuf = new QLineEdit(gbCycleBuf);
  edtCycleBuf->setObjectName(QStringLiteral("edtCycleBuf"));
  edtCycleBuf->setMaxLength(5);
  edtCycleBuf->setAlignment(Qt::AlignRight);
  edtCycleBuf->setContextMenuPolicy(Qt::NoContextMenu);
  edtCycleBuf->installEventFilter(this);
  c->addWidget(edtCycleBuf, 0, 0);
  c->addWidget(new QLabel(QStringLiteral("(msec)"), gbCycleBuf), 0, 1);
  lblMntrTime = new QLabel(gbCycleBuf);
  lblMntrTime->setObjectName(QStringLiteral("lblMntrTime"));
  c->addWidget(lblMntrTime, 1, 0, 1, 2);
  v->addWidget(gbCycleBuf);

  chkDspMinorGrid = new QCheckBox(MsgText(1044), tsSetChannel);
  connect(chkDspMinorGrid, &QCheckBox::clicked, this, [this](bool on) {
    if (Engine_) Engine_->ShowMinorGrid(on);
  });
  v->addWidget(chkDspMinorGrid);
  chkDspDtctTrgr = new QCheckBox(MsgText(1336), tsSetChannel);
  chkDspDtctTrgr->setObjectName(QStringLiteral("chkDspDtctTrgr"));
  chkDspDtctTrgr->setChecked(true);
  connect(chkDspDtctTrgr, &QCheckBox::clicked, this, [this](bool on) {
    if (Engine_) Engine_->ShowMarkerLine(on);
  });
  v->addWidget(chkDspDtctTrgr);
  v->addStretch(1);
}

void TMonitSrvBufForm::BuildPeakPage() {
  tsDspPeek = new QWidget;
  PageControl1->addTab(tsDspPeek, MsgText(1050));
  auto* g = new QGridLayout(tsDspPeek);
  g->addWidget(new QLabel(MsgText(1047), tsDspPeek), 0, 1, Qt::AlignCenter);
  g->addWidget(new QLabel(MsgText(1048), tsDspPeek), 0, 2, Qt::AlignCenter);
  // A width that fits long values keeps the columns from jumping as the peaks change.
  const int w = fontMetrics().horizontalAdvance(QStringLiteral(" -1234567890.00 "));
  for (int i = 0; i < 8; ++i) {
    g->addWidget(new QLabel(FormatMsg(MsgText(1040), {i + 1}), tsDspPeek), i + 1, 0);
    for (QLabel** box : {&lblPeakMin[i], &lblPeakMax[i]}) {
      *box = new QLabel(tsDspPeek);
      (*box)->setFrameShape(QFrame::Panel);
      (*box)->setFrameShadow(QFrame::Sunken);
      (*box)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      (*box)->setMinimumWidth(w);
      (*box)->setAutoFillBackground(true);
    }
    lblPeakMin[i]->setObjectName(QStringLiteral("pnlMin%1").arg(i + 1));
    lblPeakMax[i]->setObjectName(QStringLiteral("pnlMax%1").arg(i + 1));
    g->addWidget(lblPeakMin[i], i + 1, 1);
    g->addWidget(lblPeakMax[i], i + 1, 2);
  }
  // The place of the unit groups while this page is shown: 15 pixels below
  // the last row, aligned with the row labels.
  unitsOnPeak_ = new QWidget(tsDspPeek);
  auto* u = new QVBoxLayout(unitsOnPeak_);
  u->setContentsMargins(0, 15, 0, 0);
  g->addWidget(unitsOnPeak_, 9, 0, 1, 3);
  g->setRowStretch(10, 1);
}

void TMonitSrvBufForm::PlaceUnitGroups(QWidget* holder) {
  // There is one set of unit groups, moved rather than doubled, so the choice is the same on both
  // pages. Both boxes always move together, which is why testing one of them is enough.
  if (rgSetUnitPosVel->parentWidget() == holder) return;
  for (QGroupBox* box : {rgSetUnitPosVel, rgSetUnitCur}) {
    holder->layout()->addWidget(box);
    // A widget becomes hidden when it gets a new parent, so it has to be shown again.
    box->show();
  }
}

void TMonitSrvBufForm::ReadPioPortFnc() {
  if (IsOnline()) {
    ReadPioPortFunctions(Axis_, PortFncIn_, PortFncOut_);
    return;
  }
  // Without an axis the tables start empty; LoadFile fills them from the recording.
  std::fill(std::begin(PortFncIn_), std::end(PortFncIn_), int16_t(0));
  std::fill(std::begin(PortFncOut_), std::end(PortFncOut_), int16_t(0));
}

bool TMonitSrvBufForm::StatBit(int bit) const {
  // Without an axis the register map is not read and every bit counts as clear.
  return IsOnline() && (static_cast<uint32_t>(MapItemLong(Axis_, mi::STAT)) >> bit) & 1u;
}

// Entry k of each combo box belongs to CmbItemCode_[k]. A skipped item is left out of both, and
// ReadChItems and LoadFile rely on that match.
void TMonitSrvBufForm::FillChannelLists() {
  // Maker items are hidden only online. For a file they stay listed, so that a recorded item of
  // that kind can still be found and named.
  const bool hideMaker = IsOnline() && EnvSetting.ModeMaker == 0;
  const int16_t* sel = IsOnline() ? MonitChSelOf(Axis_) : nullptr;
  CmbItemCode_.clear();
  for (int i = 0; i < 8; ++i) cmbCh[i]->clear();
  for (const SMonitChItem& e : ItemList_) {
    if (e.MakerOnly && hideMaker) continue;
    CmbItemCode_.push_back(static_cast<int16_t>(e.Code));
    for (int i = 0; i < 8; ++i) {
      cmbCh[i]->addItem(MsgText(e.MsgNo));
      if (sel && sel[i] == e.Code) cmbCh[i]->setCurrentIndex(cmbCh[i]->count() - 1);
    }
  }
}

bool TMonitSrvBufForm::ReadChItems() {
  bool any = false;
  for (int i = 0; i < 8; ++i) {
    const int pos = cmbCh[i]->currentIndex();
    // No selection gives code 0, the mark of an unused channel. The method's result tells whether
    // at least one channel is in use.
    ChItem_[size_t(i)] = pos >= 0 && pos < int(CmbItemCode_.size()) ? CmbItemCode_[size_t(pos)] : 0;
    any = any || ChItem_[size_t(i)] != 0;
  }
  return any;
}

void TMonitSrvBufForm::SetChListsEnabled(bool on) {
  // Unlocking never reaches past the channel count, whatever the caller asks for.
  for (int i = 0; i < 8; ++i) cmbCh[i]->setEnabled(on && i < QntCh_);
}

// ---- Channel setup, start and stop ------------------------------------------------------------

void TMonitSrvBufForm::sbSetChTypeClick() {
  if (!IsOnline() || !IsAxisCnct(Axis_)) {
    sbSetChType->setChecked(false);
    sbSetChType->setEnabled(false);
    return;
  }
  if (QntCh_ <= 0 || !Engine_) {
    sbSetChType->setChecked(false);
    return;
  }
  // The button is checkable, so this is already the new state: pressed in confirms the choice,
  // released opens the lists for change.
  if (sbSetChType->isChecked()) {
    const bool any = ReadChItems();
    // The choice is kept for the axis even if the engine then refuses it, and FillChannelLists
    // preselects it from there.
    if (int16_t* sel = MonitChSelOf(Axis_)) std::copy(ChItem_.begin(), ChItem_.end(), sel);
    SetChListsEnabled(false);
    if (!any || Core()->SetChannels(ChItem_.data()) != 0) {
      SetChListsEnabled(true);
      sbSetChType->setChecked(false);
      return;
    }
    // The confirmation runs like a recording: Timer1 polls the engine until it reports done, and
    // EndRun then closes the wait window and judges the outcome. The wait window blocks this one
    // meanwhile, while the timers go on.
    Run_ = Run::Setup;
    Timer1->start();
    WaitForm = new TWaitForm(this, MsgText(1219));
    WaitForm->setAttribute(Qt::WA_DeleteOnClose);
    WaitForm->setWindowModality(Qt::WindowModal);
    WaitForm->show();
  } else {
    SetChListsEnabled(true);
    sbSetChType->setStyleSheet(kBlueWhenEnabled);
    FlgChNotSet_ = true;
    Timer2->start();
    // With the choice open again, the PIO page stays hidden until UpdatePioTab next decides.
    PageControl1->setTabVisible(PageControl1->indexOf(tsDspPIO), false);
  }
}

void TMonitSrvBufForm::Refuse(int msgNo, unsigned icon) { ShowMsgBox(MsgText(msgNo), icon); }

int TMonitSrvBufForm::CycleForStart() {
  // Without trigger support the cycle is passed to the engine as 0.
  if (!FlgTrgSup_) return 0;
  bool ok = false;
  int c = edtCycleBuf->text().trimmed().toInt(&ok);
  if (!ok) c = 0;
  // Only the low 16 bits count. An empty, unreadable or zero entry, and also 65536, takes the
  // value from the axis's register map and shows it in the box; v starts at 0 in case that read
  // sets nothing.
  if ((c & 0xFFFF) == 0) {
    uint16_t v = 0;
    GetMapItemVal(Axis_, mi::FMNT.Area, mi::FMNT.Item, 0, &v);
    c = v;
    edtCycleBuf->setText(QString::number(c));
  }
  return c & 0xFFFF;
}

void TMonitSrvBufForm::tbtnStartClick() {
  if (!IsOnline() || QntCh_ <= 0 || !Engine_ || Stopping_) return;
  // Recording needs a confirmed choice, so the user is sent back to the channel page.
  if (!sbSetChType->isChecked()) {
    Refuse(1220, kMbIconInformation);
    PageControl1->setCurrentWidget(tsSetChannel);
    return;
  }
  if (!ReadChItems()) return;
  const int cycle = CycleForStart();
  if (FlgTrgSup_) {
    // The marker of an earlier trigger does not belong to the coming run, so it is hidden.
    chkDspDtctTrgr->setEnabled(false);
    Engine_->ShowMarkerLine(false);
  }
  if (EnvSetting.SmplActive) {
    // Axes count from 0 inside and from 1 for the user, so axis 0 is shown as 1.
    ShowMsgBox(FormatMsg(MsgText(2098), {int(EnvSetting.SmplAxis) + 1}), kMbIconInformation);
    return;
  }
  // After a refused start Run_ and the run buttons are still as they were, since AfterStart alone
  // changes them.
  if (Core()->StartNow(ChItem_.data(), static_cast<uint16_t>(cycle)) != 0) return;
  // A trigger asked for before and never seen belongs to that run.
  FlgTrgPending_ = false;
  AfterStart();
  MesrTimeStart();
}

void TMonitSrvBufForm::MesrTimeStart() {
  if (!PnlTimeSvMonitMesr) return;
  TickStart_ = TimeGetMs();
  // The text doubles as the running flag: MesrTimeShow replaces it only while it still reads like
  // this, so a second call cannot overwrite a finished time. Both places must use the same text.
  PnlTimeSvMonitMesr->setText(QStringLiteral("計測中"));
}

void TMonitSrvBufForm::MesrTimeShow() {
  if (!PnlTimeSvMonitMesr || PnlTimeSvMonitMesr->text() != QStringLiteral("計測中")) return;
  PnlTimeSvMonitMesr->setText(QStringLiteral("%1 [ms]").arg(DiffTimeMs(TimeGetMs(), TickStart_)));
}

// Puts the window into its recording state. ChItem_ has to be current, because it decides which
// channels are drawn and which peak boxes look active.
void TMonitSrvBufForm::AfterStart() {
  for (int i = 0; i < 8; ++i) {
    UpdatePeak(i, true);
    cmbCh[i]->setEnabled(false);
    Engine_->SetSeriesTitle(i, FormatMsg(MsgText(1046), {i + 1, cmbCh[i]->currentText()}));
    const bool on = chkCh[i]->isChecked() && ChItem_[size_t(i)] != 0;
    Engine_->SetSeriesActive(i, on);
    for (QLabel* box : {lblPeakMin[i], lblPeakMax[i]})
      box->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
  }
  Engine_->ShowLegend(true);
  // While a recording runs, stop is the only one of these buttons left usable; EndRun or
  // FinishStop gives the others back.
  for (QWidget* w : {static_cast<QWidget*>(tbtnSaveFile), static_cast<QWidget*>(tbtnPrint),
                     static_cast<QWidget*>(tbtnStart), static_cast<QWidget*>(tbtnStartTrgr),
                     static_cast<QWidget*>(sbSetChType)})
    w->setEnabled(false);
  EnableTrgrSet(false);
  tbtnStop->setEnabled(true);
  Run_ = Run::Recording;
  Timer1->start();
}

void TMonitSrvBufForm::tbtnStopClick() {
  if (!IsOnline() || !Engine_) return;
  // Stopping takes two steps: the command goes out here, then Timer1 waits for the controller's
  // status before FinishStop releases the buttons.
  Core()->Stop();
  Run_ = Run::None;
  tbtnPrint->setEnabled(true);
  // A trigger still awaited is given up with the run.
  FlgTrgPending_ = false;
  FlgWaitTrg_ = false;
  TrgInfoTicks_ = 0;
  // With the link gone no status can arrive, so the stop is finished at once.
  if (!IsAxisCnct(Axis_)) {
    FinishStop();
    return;
  }
  Stopping_ = true;
  StopStart_ = TimeGetMs();
  for (QWidget* w : {static_cast<QWidget*>(tbtnSaveFile), static_cast<QWidget*>(tbtnStart),
                     static_cast<QWidget*>(tbtnStartTrgr), static_cast<QWidget*>(sbSetChType)})
    w->setEnabled(false);
  // The first watched status read goes out after the stop command, so its answer can show the
  // effect of that command.
  QueueStatRead(true);
  Timer1->start();
}

void TMonitSrvBufForm::FinishStop() {
  Stopping_ = false;
  for (QWidget* w : {static_cast<QWidget*>(tbtnSaveFile), static_cast<QWidget*>(tbtnStart),
                     static_cast<QWidget*>(tbtnStartTrgr), static_cast<QWidget*>(tbtnStop)})
    w->setEnabled(true);
  EnableTrgrSet(true);
  pnlWaitTrgr->hide();
  // Channels can be confirmed only over a live link.
  sbSetChType->setEnabled(IsAxisCnct(Axis_) != 0);
  MesrTimeShow();
  for (int i = 0; i < QntCh_; ++i) UpdatePeak(i, false);
}

void TMonitSrvBufForm::QueueStatRead(bool watch) {
  uint16_t addr = 0, len = 0;
  // When the status item has no address nothing is queued, and a stop then ends through its
  // deadline or a lost link.
  if (GetMapItemSpan(Axis_, mi::STAT.Area, mi::STAT.Item, 0, &addr, &len) != 0 || !addr || !len) return;
  if (watch) {
    // The mark is cleared before the read is queued; the other way round it could wipe out the
    // answer. The watched address is the item's last register: address 100 with length 2 gives
    // 101.
    SetRegReadRcvd(Axis_, 0);
    SetWatchRegAddr(Axis_, static_cast<uint16_t>(addr + len - 1));
  }
  ModbusReadRegisters(Axis_, addr, len, kQueueBulk);
}

void TMonitSrvBufForm::EndRun() {
  // Remembered before Run_ is reset, because the outcome of a setup run is handled at the end.
  const bool setup = Run_ == Run::Setup;
  Run_ = Run::None;
  if (WaitForm) {
    WaitForm->ReqClose();
    WaitForm->close();
    // The wait window deletes itself on closing, so the pointer must not be kept.
    WaitForm = nullptr;
  }
  for (QWidget* w : {static_cast<QWidget*>(tbtnPrint), static_cast<QWidget*>(tbtnSaveFile),
                     static_cast<QWidget*>(tbtnStart), static_cast<QWidget*>(tbtnStartTrgr),
                     static_cast<QWidget*>(tbtnStop), static_cast<QWidget*>(sbSetChType)})
    w->setEnabled(true);
  EnableTrgrSet(true);
  if (setup) {
    if (Core()->IsDoneErr()) {
      // The controller refused the channels: the choice is not confirmed.
      sbSetChType->setChecked(false);
      SetChListsEnabled(true);
      sbSetChType->setStyleSheet(kBlueWhenEnabled);
      FlgChNotSet_ = true;
      Timer2->start();
    } else {
      // With the flag down, Timer2 stops by itself once the trigger label is hidden too.
      FlgChNotSet_ = false;
      sbSetChType->setStyleSheet(QString());
    }
    UpdatePioTab();
  }
}

void TMonitSrvBufForm::Timer1Timer() {
  if (!Engine_) return;
  // The cases are tried in order: idle after a run, waiting for a stop, link lost during setup,
  // then a live run. A tick that returns without starting Timer1 ends the polling.
  if (!Stopping_ && Run_ == Run::None) {
    // After a triggered run: the trigger's time and record still to come.
    TakeTrgInfo();
    if (TrgInfoTicks_ > 0) Timer1->start();
    return;
  }
  if (Stopping_) {
    // Only a status read after the stop command tells that the controller
    // has stopped recording.
    const bool fresh = IsRegReadRcvd(Axis_) == 1;
    // The wait ends when the link is lost, when a fresh status shows bit 21 clear, or when
    // StopDeadlineMs_ has passed, so a silent controller cannot hold the window for ever.
    const bool over = !IsAxisCnct(Axis_) || (fresh && !StatBit(21)) ||
                      DiffTimeMs(TimeGetMs(), StopStart_) >= static_cast<uint32_t>(StopDeadlineMs_);
    if (over) {
      FinishStop();
      return;
    }
    // A new read is queued only after the last one was answered. Otherwise each tick would add one
    // more to the queue.
    if (fresh) QueueStatRead(true);
    Timer1->start();
    return;
  }
  // Only the wait for a setup run is broken off here; without a wait window the run goes on to the
  // engine's done flags below.
  if (!IsAxisCnct(Axis_) && WaitForm) {
    WaitForm->ReqClose();
    WaitForm->close();
    WaitForm = nullptr;
    sbSetChType->setChecked(false);
    sbSetChType->setEnabled(false);
    SetChListsEnabled(true);
    Run_ = Run::None;
    return;
  }
  // The peaks are refreshed before the end of the run is tested, so the last samples are counted
  // too.
  for (int i = 0; i < QntCh_; ++i) UpdatePeak(i, false);
  if (Core()->IsDoneOk() || Core()->IsDoneErr()) {
    // A short recording can end between two looks at the status: a run
    // that ended with all its records had its trigger.
    if (FlgTrgPending_ && Core()->IsDoneOk()) TriggerSeen();
    FlgTrgPending_ = false;
    EndRun();
    // After a setup run this changes nothing, since the box does not hold the running text then.
    MesrTimeShow();
    // The trigger's details may arrive after the run, so the timer keeps going for the idle case
    // above.
    if (TrgInfoTicks_ > 0) Timer1->start();
    return;
  }
  if (FlgTrgSup_) TriggerWatch();
  Timer1->start();
}

void TMonitSrvBufForm::Timer2Timer() {
  BlinkOn_ = !BlinkOn_;
  if (FlgChNotSet_) {
    sbSetChType->setStyleSheet(BlinkOn_ ? kBlueWhenEnabled : QStringLiteral("QPushButton:enabled { color: palette(button); }"));
  }
  // isHidden() tells the label's own state. isVisible() would also be false while the window
  // itself is not shown, and the timer would then stop too early.
  if (!pnlWaitTrgr->isHidden()) {
    pnlWaitTrgr->setStyleSheet(BlinkOn_ ? QStringLiteral("background: blue; color: white;")
                                        : QStringLiteral("background: blue; color: blue;"));
  }
  // Stops itself when nothing is left to blink, so code that sets FlgChNotSet_ has to start the
  // timer again.
  if (!FlgChNotSet_ && pnlWaitTrgr->isHidden()) Timer2->stop();
}

void TMonitSrvBufForm::UpdatePeak(int ch, bool force) {
  if (!Engine_ || ch < 0 || ch >= 8) return;
  const int dec = Core()->GetDecimals();
  const QString lo = PeakText(Engine_->GetSeriesMinY(ch), dec);
  const QString hi = PeakText(Engine_->GetSeriesMaxY(ch), dec);
  // Ticks come here often, so an unchanged text is left alone; force writes it regardless, as at
  // the start of a run.
  if (force || lblPeakMin[ch]->text() != lo) lblPeakMin[ch]->setText(lo);
  if (force || lblPeakMax[ch]->text() != hi) lblPeakMax[ch]->setText(hi);
}

void TMonitSrvBufForm::UnitChange() {
  if (!Engine_) return;
  // Both units are set before the scroll is centred and the peaks are read again, so that these
  // work with the new choice.
  Core()->SetUnitPosPls(rbUnitPosVel[1]->isChecked() ? 1 : 0);
  Core()->SetUnitCurPct(rbUnitCur[1]->isChecked() ? 1 : 0);
  Core()->CentreScrollY();
  for (int i = 0; i < 8; ++i) UpdatePeak(i, false);
}

void TMonitSrvBufForm::UpdatePioTab() {
  bool pio = false;
  // The page is shown only while at least one ticked channel holds the PIO item.
  for (int i = 0; i < 8; ++i) pio = pio || (chkCh[i]->isChecked() && ChItem_[size_t(i)] == kItemPio);
  PageControl1->setTabVisible(PageControl1->indexOf(tsDspPIO), pio);
}

void TMonitSrvBufForm::PageChange() {
  if (!Engine_) return;
  QWidget* page = PageControl1->currentWidget();
  const bool pio = page == tsDspPIO;
  // The unit groups follow the user between these two pages; on the others they stay where they
  // were last.
  if (page == tsSetChannel) PlaceUnitGroups(unitsOnCh_);
  if (page == tsDspPeek) PlaceUnitGroups(unitsOnPeak_);
  PlaceLegend(pio, 8, [this](int r) { return chkDspPio[r]->isChecked(); });
}

// ---- Files and print -------------------------------------------------------------------------------

void TMonitSrvBufForm::tbtnSaveFileClick() {
  if (!Engine_ || !IsOnline()) return;
  // The filter's caption; the program's own name of the window where the
  // message table has no text for it.
  const QString title = MsgTextIsPlaceholder(1079) ? MsgText(1038) : MsgText(1079);
  SaveRecording(
      title, MsgText(1014), &CSrvBufCore::ConfirmOverwrite, true,
      [this](const QString& name) {
        // The port functions are put into the core just before saving, so that the file carries
        // them. Table 0 is the inputs and table 1 the outputs, and LoadFile reads them back the
        // same way.
        for (int p = 0; p < 16; ++p) {
          Core()->SetPortFunc(0, p, static_cast<uint16_t>(PortFncIn_[p]));
          Core()->SetPortFunc(1, p, static_cast<uint16_t>(PortFncOut_[p]));
        }
        return Core()->SaveBinaryAll(name);
      },
      MonitSrvBufHooks().addHistory);
}

int TMonitSrvBufForm::LoadFile(const QString& fileName) {
  // A failed load is reported and returns before any title, list or channel of the window is
  // changed.
  if (!Engine_ || Core()->LoadBinary(fileName) != 0) {
    DspMsgErr(kErrFileRead, -1, -1);
    return -1;
  }
  rgSetUnitCur->setTitle(FormatMsg(MsgText(1277), {Core()->GetMcur()}));
  for (int p = 0; p < 16; ++p) {
    PortFncIn_[p] = static_cast<int16_t>(Core()->GetPortFunc(0, p));
    PortFncOut_[p] = static_cast<int16_t>(Core()->GetPortFunc(1, p));
  }
  // The PIO rows get a default choice: rows 0 to 3 take inputs 0 to 3, and later rows take outputs
  // counted from 0, so row 5 shows output 1.
  for (int r = 0; r < kPioRows; ++r) {
    cmbSetInOut[r]->setCurrentIndex(r < 4 ? 0 : 1);
    cmbSetInOutSelect(r);
    cmbPioSig[r]->setCurrentIndex(r < 4 ? r : r - 4);
  }
  Engine_->ShowLegend(true);
  QntCh_ = Core()->GetChannelCount();
  for (int i = 0; i < 8; ++i) {
    const int code = Core()->GetChannelItem(i);
    ChItem_[size_t(i)] = static_cast<int16_t>(code);
    // Code 0 marks a channel the recording did not use; its box stays disabled and unticked.
    if (code != 0) {
      chkCh[i]->setEnabled(true);
      chkCh[i]->setChecked(true);
      UpdatePeak(i, true);
      // A code missing from the list leaves the combo box as it was. The search comes before the
      // title is set, because the title takes the combo box's text.
      for (size_t k = 0; k < CmbItemCode_.size(); ++k)
        if (CmbItemCode_[k] == code) cmbCh[i]->setCurrentIndex(int(k));
    }
    Engine_->SetSeriesTitle(i, FormatMsg(MsgText(1046), {i + 1, cmbCh[i]->currentText()}));
    Engine_->SetSeriesActive(i, chkCh[i]->isChecked());
  }
  setWindowTitle(MsgText(1038) + QStringLiteral("[") + fileName + QStringLiteral("]"));
  // CSV export is offered only in maker mode.
  SetToolVisible(tbtnSaveCsv, EnvSetting.ModeMaker != 0);
  tbtnSaveCsv->setEnabled(EnvSetting.ModeMaker != 0);
  ShowFileTrgr();
  FileName_ = fileName;
  UpdatePioTab();
  return 0;
}

void TMonitSrvBufForm::closeEvent(QCloseEvent* event) {
  // The stop command is sent at most once from here, and not at all when the stop button has
  // already sent it.
  if (!FlgClosing_) {
    FlgClosing_ = true;
    if (IsOnline() && Engine_ && !Stopping_) Core()->Stop();
  }
  QWidget::closeEvent(event);
}

}  // namespace tavi

#include "moc_MonitSrvBufForm.cpp"
