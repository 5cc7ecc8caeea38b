#include "parameter/ui/BackupForm.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/RecConv.h"
#include "data/files/RegDump.h"
#include "link/AxisReq.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"
#include "parameter/AsciiParaReg.h"
#include "parameter/BkupAsciiOps.h"
#include "parameter/BkupChk.h"
#include "platform/Clock.h"

namespace tavi {

QPointer<TBackupForm> BackupForm;

namespace {

constexpr int kQueBulk = 0;
constexpr int kTickMs = 200;
constexpr int kMaxStepsPerTick = 16;
constexpr int kPrssPrgRegs = 2 * kQntPrssPrgXfer;  // registers one press program moves

constexpr int kMsgOk = 69;
constexpr int kMsgCapRead = 394;    // "全ﾃﾞｰﾀ保存"
constexpr int kMsgCapWrite = 395;   // "全ﾃﾞｰﾀ転送"
constexpr int kMsgReading = 396;    // "ﾃﾞｰﾀ読込み中"
constexpr int kMsgWriting = 397;    // "ﾃﾞｰﾀ転送中"
constexpr int kMsgReadDone = 398;   // "ﾃﾞｰﾀ読込み完了"
constexpr int kMsgWriteDone = 399;  // "ﾃﾞｰﾀ転送完了"
constexpr int kMsgSizing = 400;     // fourteen blanks

constexpr int kMrOk = 1;
constexpr int kMrCancel = 2;

constexpr int kDatFlgAllPara = kDatFlgRawParaAll;

BkupRestartFn& RestartHook() {
  static BkupRestartFn fn;
  return fn;
}

bool IsModbus() { return EnvSetting.Prt == 1; }

int32_t ClampPnt(int64_t n) { return static_cast<int32_t>(std::clamp<int64_t>(n, 0, kQntPntMax)); }

}  // namespace

void SetBkupRestartHook(BkupRestartFn fn) { RestartHook() = std::move(fn); }

// Entry n runs state n.
const TBackupForm::StepFn TBackupForm::kStepTblSrc[kQntStep] = {
    &TBackupForm::StepEnd,              // 0
    &TBackupForm::StepAsciiReadPara,    // 1
    &TBackupForm::StepAsciiReadParaWait,
    &TBackupForm::StepAsciiReadPnt,
    &TBackupForm::StepAsciiReadPntWait,
    &TBackupForm::StepAsciiWritePara,   // 5
    &TBackupForm::StepAsciiWriteParaWait,
    &TBackupForm::StepAsciiWritePnt,
    &TBackupForm::StepAsciiWritePntWait,
    &TBackupForm::StepReadInfo,         // 9
    &TBackupForm::StepReadInfoWait,
    &TBackupForm::StepReadPnt,
    &TBackupForm::StepReadPntWait,
    &TBackupForm::StepWriteDumpPara,    // 13
    &TBackupForm::StepWriteInfoWait,
    &TBackupForm::StepWriteDumpPnt,
    &TBackupForm::StepWriteDumpPntWait,
    &TBackupForm::StepStatWaitSave,     // 17
    &TBackupForm::StepSaveParaWait,
    &TBackupForm::StepSavePntWait,
    &TBackupForm::StepStatWaitEnd,      // 20
    &TBackupForm::StepWriteOldPara,     // 21
    &TBackupForm::StepWriteOldParaWait,
    &TBackupForm::StepWriteOldPnt,
    &TBackupForm::StepWriteOldPntWait,
    &TBackupForm::StepMaskAscii,        // 25
    &TBackupForm::StepMaskModbus,       // 26
    &TBackupForm::StepMainteWait,       // 27
    &TBackupForm::StepReadPrg,          // 28
    &TBackupForm::StepReadPrgWait,
    &TBackupForm::StepWriteDumpPrg,     // 30
    &TBackupForm::StepWriteDumpPrgWait,
    &TBackupForm::StepInitPara,         // 32
    &TBackupForm::StepInitParaWait,
    &TBackupForm::StepInitUserDat,      // 34
    &TBackupForm::StepInitUserDatWait,
};

// ---- Construction ------------------------------------------------------------------------------

TBackupForm::TBackupForm(QWidget* owner, int mode, int pntLimit, int axis)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  NoAxis = axis;
  ModelIdx = GetAxisModel(axis);
  ModeBkup = mode;
  if (IsModbus()) {
    FlgOldData = 1;
    QntData = kQntPntMax;
    if (mode == kBkupRead) {
      uint16_t start = 0;
      int32_t len = 0;
      GetAreaSpan(axis, kAreaMainte, &start, &len);
      if (start != 0 && len > 0) {
        SetMainteInfoRcvd(axis, 0);
        // Waited for only when it was queued.
        if (ModbusReadRegisters(axis, start, len, kQueBulk) == 0) FlgMainteReq = 1;
      }
    }
  } else {
    FlgOldData = 0;
    QntData = GetAxisPntCount(axis);
  }
  QntData = std::min<int32_t>(QntData, kQntPntMax);
  QntData = std::min<int32_t>(QntData, std::max(pntLimit, 0));
  if (IsSrvPrssAxis(axis)) {
    int32_t len = 0;
    GetAreaLen(axis, kAreaPrssPrg, &len);
    QntData = len;
  }
  InitBackupDialog();
}

TBackupForm::TBackupForm(QWidget* owner, int mode, const uint8_t* dumpFlg, const uint16_t* dumpVal, int axis)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  NoAxis = axis;
  ModelIdx = GetAxisModel(axis);
  ModeBkup = mode;
  FlgOldData = 0;
  pDumpFlg = dumpFlg;
  pDumpVal = dumpVal;
  if (dumpVal) {
    std::vector<SPntDat> scratch(kQntPntMax);
    QntData = ClampPnt(DumpToPntDat(dumpVal, scratch.data()));
  }
  InitBackupDialog();
}

TBackupForm::TBackupForm(QWidget* owner, int mode, uint32_t* maskResult, uint32_t axisMask)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  ModeBkup = mode;
  pMaskResult = maskResult;
  for (int n = 0; n < kQntAxis; ++n) {
    if (!((axisMask >> n) & 1u)) continue;
    NoAxisList[QntAxis++] = n;
    if (!IsModbus()) continue;
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(n, kAreaMainte, &start, &len);
    if (start == 0 || len <= 0) continue;
    SetMainteInfoRcvd(n, 0);
    if (ModbusReadRegisters(n, start, len, kQueBulk) == 0) MaskMainteReq |= 1u << n;
  }
  if (QntAxis > 0) {
    NoAxis = NoAxisList[0];
    ModelIdx = GetAxisModel(NoAxis);
    InitBackupDialog();
  }
}

TBackupForm::~TBackupForm() {
  for (int n = 0; n < kQntAxis; ++n)
    if ((busyMask_ >> n) & 1u) ClearBusy(n);
}

void TBackupForm::InitBackupDialog() {
  setAttribute(Qt::WA_DeleteOnClose);
  BackupForm = this;
  std::copy(std::begin(kStepTblSrc), std::end(kStepTblSrc), StepTbl);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Box);
  Panel1->setFrameShadow(QFrame::Plain);
  CGauge = new QProgressBar(Panel1);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->setTextVisible(false);
  CGauge->setRange(0, 1);
  CGauge->setValue(0);
  CGauge->setStyleSheet(QStringLiteral("QProgressBar{border:0;background:palette(button);}"
                                       "QProgressBar::chunk{background:navy;}"));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setAlignment(Qt::AlignCenter);
  bOK = new QPushButton(MsgText(kMsgOk), this);
  bOK->setObjectName(QStringLiteral("bOK"));
  connect(bOK, &QPushButton::clicked, this, [this] {
    if (FlgEnd) Finish(failed_ ? kMrCancel : kMrOk);
  });
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kTickMs);
  connect(Timer1, &QTimer::timeout, this, &TBackupForm::Timer1Timer);

  QFont f = OwnerFont(parentWidget());
  f.setPointSize(12);
  setFont(f);
  LayoutForm();

  switch (ModeBkup) {
    case kBkupRead:
      setWindowTitle(AxisCaptionText(NoAxis, kMsgCapRead));
      Label1->setText(MsgText(kMsgReading));
      if (!IsModbus()) {
        NoStep = 1;
      } else if (FlgMainteReq) {
        FlgMainteReq = 0;
        NoStep = 27;
      } else {
        NoStep = 9;
      }
      break;
    case kBkupWrite:
    case kBkupWriteInit:
      setWindowTitle(AxisCaptionText(NoAxis, kMsgCapWrite));
      Label1->setText(MsgText(kMsgWriting));
      if (FlgOldData)
        NoStep = 21;
      else if (IsModbus())
        NoStep = ModeBkup == kBkupWriteInit ? 32 : 13;
      else
        NoStep = 5;  // under the ASCII protocol mode 3 is a plain write
      break;
    case kBkupReadMask:
      setWindowTitle(MsgText(kMsgCapRead));
      Label1->setText(MsgText(kMsgReading));
      if (IsModbus()) {
        NoStep = 26;
        NoSubStep = 4;
      } else {
        NoStep = 25;
        NoSubStep = 0;
      }
      ShowGauge(100 * QntAxis);
      NoAxis = NoAxisList[0];
      FlgEnd = 0;
      break;
    default:
      return;  // not a mode: never prepared, ShowModal gives Cancel
  }
  bOK->setEnabled(false);
  prepared_ = true;
}

void TBackupForm::LayoutForm() {
  const QFontMetrics fm(font());
  const int w = WidthW(font());
  const int h = HeightW(font());
  Label1->setText(MsgText(kMsgSizing));
  const int labelW = WidthTextHalf(MsgText(kMsgSizing)) * w + 100;
  Label1->setFixedSize(labelW, h + 4);
  Panel1->setFixedSize(labelW, h + 10);
  CGauge->setGeometry(Panel1->contentsRect());
  bOK->setFixedSize(2 * w + 40, h + 10);
  Panel1->move(10, 10);
  Label1->move(10, Panel1->geometry().bottom() + 1 + 10);
  bOK->move(Panel1->x() + (Panel1->width() - bOK->width()) / 2, Label1->geometry().bottom() + 1 + 10);
  setFixedSize(Panel1->geometry().right() + 1 + 10, bOK->geometry().bottom() + 1 + 10);
}

void TBackupForm::SetTickMs(int ms) {
  if (Timer1) Timer1->setInterval(std::max(ms, 1));
}

int TBackupForm::ShowModal() {
  if (!prepared_) {
    delete this;
    return kMrCancel;
  }
  // exec() deletes the window (it closes itself); only the result is kept.
  const int r = exec();
  return r == kMrOk ? kMrOk : kMrCancel;
}

void TBackupForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (prepared_ && !FlgEnd && !Timer1->isActive()) {
    stall_.Forget();
    Timer1->start();
  }
}

void TBackupForm::closeEvent(QCloseEvent* event) {
  // The window offers no way to stop a run.
  if (!FlgEnd) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TBackupForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();  // no way to stop a run
    return;
  }
  QDialog::keyPressEvent(event);
}

void TBackupForm::done(int result) {
  if (Timer1) Timer1->stop();
  for (int n = 0; n < kQntAxis; ++n)
    if ((busyMask_ >> n) & 1u) ClearBusy(n);
  QDialog::done(result);
}

// ---- Gauge ----------------------------------------------------------------------------------------

void TBackupForm::ShowGauge(int maximum) {
  CGauge->setRange(0, std::max(maximum, 1));
  CGauge->setValue(0);
  CGauge->setVisible(true);
}

void TBackupForm::AdvanceGauge(int value) {
  if (value > CGauge->value()) CGauge->setValue(std::min(value, CGauge->maximum()));
}

void TBackupForm::ResetGauge() {
  CGauge->setValue(0);
  CGauge->setVisible(false);
}

// ---- Run control -----------------------------------------------------------------------------------

int TBackupForm::RawCnt() const {
  const SCntlrModel* row = CntlrModelRow(ModelIdx);
  return row ? row->QntRawPara : 0;
}

void TBackupForm::SetBusy(int axis) {
  if (axis < 0 || axis >= kQntAxis) return;
  AxisBusyMask.fetch_or(static_cast<int32_t>(1u << axis));
  busyMask_ |= 1u << axis;
}

void TBackupForm::ClearBusy(int axis) {
  if (axis < 0 || axis >= kQntAxis) return;
  AxisBusyMask.fetch_and(static_cast<int32_t>(~(1u << axis)));
  busyMask_ &= ~(1u << axis);
}

int TBackupForm::Fail(int code) {
  failed_ = true;
  failCode_ = code;
  NoStep = 0;
  return -1;
}

int TBackupForm::GiveUpAxis() {
  ClearBusy(NoAxis);
  NextAxis();
  return -1;
}

void TBackupForm::AxisDone() {
  if (pMaskResult) *pMaskResult |= 1u << NoAxis;
  NextAxis();
}

void TBackupForm::NextAxis() {
  ClearBusy(NoAxis);
  ++IdxAxis;
  if (IdxAxis >= QntAxis) {
    Label1->setText(MsgText(kMsgReadDone));
    NoStep = 0;
    return;
  }
  NoAxis = NoAxisList[IdxAxis];
  NoSubStep = 0;
}

void TBackupForm::Timer1Timer() {
  Timer1->stop();
  if (FlgEnd) return;
  if (ModeBkup != kBkupReadMask && !IsAxisCnct(NoAxis)) {
    // The link has shown its error box already.
    failed_ = true;
    failCode_ = 0;
    FlgEnd = 1;
    Finish(kMrCancel);
    return;
  }
  // A step that moves the machine on lets the next one run in the same
  // tick, so a run does not wait a whole tick between its phases.
  for (int i = 0; i < kMaxStepsPerTick && NoStep >= 0 && NoStep < kQntStep; ++i) {
    const int32_t step = NoStep, sub = NoSubStep, idx = IdxAxis;
    // Through a copy: GCC's bounds check (UBSan) miscompiles a member
    // pointer indexed in the call (it reads an uninitialised temporary).
    const StepFn fn = StepTbl[step];
    (this->*fn)();
    if (FlgEnd || (NoStep == step && NoSubStep == sub && IdxAxis == idx)) break;
    if (ModeBkup != kBkupReadMask && !IsAxisCnct(NoAxis)) break;
  }
  if (!FlgEnd) CheckStall();
  if (FlgEnd) {
    Finish(failed_ ? kMrCancel : kMrOk);
    return;
  }
  Timer1->start();
}

void TBackupForm::CheckStall() {
  // What moves while a run makes progress: the state, the axis and the
  // counters the reply handlers advance.
  const int a = NoAxis;
  if (!stall_.Stalled({NoStep, NoSubStep, IdxAxis, GetInfoRegCnt(a), GetPntXferNo(a), GetPrgRegCnt(a), GetParaXferNo(a),
                       GetAxisDatFlg(a, kDatFlgAllPara)},
                      TimeGetMs()))
    return;
  stall_.Forget();
  if (ModeBkup == kBkupReadMask) {
    GiveUpAxis();
  } else {
    Fail(kErrRecvTimeout);
    StepEnd();
  }
}

void TBackupForm::Finish(int result) {
  const bool report = result != kMrOk && failCode_ > 0 && ModeBkup != kBkupReadMask;
  const int code = failCode_;
  const int axis = NoAxis;
  done(result);
  if (report) DspMsgErr(code, axis, -1);
}

// ---- Shared request groups -------------------------------------------------------------------------

int TBackupForm::ReadInfoRegions(int axis, int32_t* count) {
  for (const SInfoArea& ia : InfoAreaTbl) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, ia.Area, &start, &len);
    if (ModbusReadRegisters(axis, start, len, kQueBulk) != 0) return -1;
    *count += len;
  }
  return 0;
}

int TBackupForm::ReadPntRecords(int axis) {
  int32_t start = GetAreaField(axis, kAreaPnt, kAreaFldStart);
  int32_t stride = 0;
  GetAreaStride(axis, kAreaPnt, &stride);
  SetPntXferNo(axis, -1);
  for (int i = 0; i < QntData; i += 2) {
    const int k = QntData - i >= 2 ? 2 : 1;
    if (ModbusReadRegisters(axis, start, k * stride, kQueBulk) != 0) return -1;
    start += k * stride;
  }
  return 0;
}

int TBackupForm::ReadPrssPrgRegion(int axis) {
  SetPrgRegCnt(axis, 0);
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, kAreaPrssPrg, &start, &len);
  if (ModbusReadRegisters(axis, start, len, kQueBulk) != 0) return -1;
  SetPrgRegExpct(axis, QntData);
  return 0;
}

int TBackupForm::PrepDumpParaSet() {
  if (!pDumpVal || !pDumpFlg) return kErrFileFormat;
  int set = kParaSetUnknown;
  const SBkupInitModel* init = nullptr;
  if (ModeBkup == kBkupWriteInit) {
    init = FindBkupInitModel(GetCntlrModelCode(NoAxis));
    if (!init) return kErrFileFormat;
    set = init->ParaSet;
  } else {
    set = CntlrTypeToParaSet(static_cast<uint16_t>(GetCntlrId(NoAxis) >> 16));
  }
  auto ps = std::make_unique<SParaDataSet>();
  if (BuildParaSetFromDump(set, pDumpVal, pDumpFlg, ps.get()) != 0) return kErrFileFormat;
  if (init) ClearBkupKeptItems(*init, ps.get());
  paraSet_ = std::move(ps);
  return 0;
}

int TBackupForm::PrssPrgWriteCount() const {
  uint16_t ent[kQntAreaField] = {};
  if (!pDumpVal || CopyDumpDirEntry(kAreaPrssPrg, pDumpVal, ent) != 0) return 0;
  const int axisRecs = GetAreaField(NoAxis, kAreaPrssPrg, kAreaFldRecCnt);
  return std::min({axisRecs, static_cast<int>(ent[kAreaFldRecCnt]), kQntPrssPrgMax});
}

// ---- States: end and old-protocol transfers -----------------------------------------------------

int TBackupForm::StepEnd() {
  FlgEnd = 1;
  Label1->setVisible(false);
  ResetGauge();
  bOK->setEnabled(true);
  return 0;
}

int TBackupForm::StepAsciiReadPara() {
  SetAxisDatFlg(NoAxis, kDatFlgAllPara, 0);
  SetParaXferNo(NoAxis, -1);
  ShowGauge(RawCnt() + QntData);
  SetBusy(NoAxis);
  if (BkupAsciiOps().AsciiReadAllPara(NoAxis) != 0) return Fail(kErrComm);
  FlgEnd = 0;
  NoStep = 2;
  return 0;
}

int TBackupForm::StepAsciiReadParaWait() {
  AdvanceGauge(GetParaXferNo(NoAxis) + 1);
  if (GetAxisDatFlg(NoAxis, kDatFlgAllPara)) {
    AdvanceGauge(RawCnt());
    NoStep = 3;
  }
  return 0;
}

int TBackupForm::StepAsciiReadPnt() {
  SetPntXferNo(NoAxis, -1);
  if (BkupAsciiOps().AsciiReadAllPnt(NoAxis, QntData) != 0) return Fail(kErrComm);
  NoStep = 4;
  return 0;
}

int TBackupForm::StepAsciiReadPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(RawCnt() + n + 1);
  if (n >= QntData - 1) {
    Label1->setText(MsgText(kMsgReadDone));
    NoStep = 0;
  }
  return 0;
}

int TBackupForm::StepAsciiWritePara() {
  SetParaXferNo(NoAxis, -1);
  SetBusy(NoAxis);
  if (BkupAsciiOps().AsciiWriteAllPara(NoAxis) != 0) return Fail(kErrComm);
  ShowGauge(RawCnt() + QntData);
  FlgEnd = 0;
  NoStep = 6;
  return 0;
}

int TBackupForm::StepAsciiWriteParaWait() {
  const int a = GetParaXferNo(NoAxis);
  AdvanceGauge(a + 1);
  if (a >= GetParaXferLast(NoAxis)) NoStep = 7;
  return 0;
}

int TBackupForm::StepAsciiWritePnt() {
  SetPntXferNo(NoAxis, -1);
  if (BkupAsciiOps().AsciiWriteAllPnt(NoAxis, QntData) != 0) return Fail(kErrComm);
  NoStep = 8;
  return 0;
}

int TBackupForm::StepAsciiWritePntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(RawCnt() + n + 1);
  if (n >= QntData - 1) {
    Label1->setText(MsgText(kMsgWriteDone));
    NoStep = 0;
  }
  return 0;
}

// ---- States: register controller, reading ----------------------------------------------------------

int TBackupForm::StepReadInfo() {
  SetInfoRegCnt(NoAxis, 0);
  QntRegInfo = 0;
  if (ReadInfoRegions(NoAxis, &QntRegInfo) != 0) return Fail(kErrComm);
  SetBusy(NoAxis);
  ShowGauge(QntRegInfo + QntData);
  SetInfoRegExpct(NoAxis, QntRegInfo);
  NoStep = 10;
  return 0;
}

int TBackupForm::StepReadInfoWait() {
  const int n = GetInfoRegCnt(NoAxis);
  AdvanceGauge(n);
  if (n >= QntRegInfo) NoStep = IsSrvPrssAxis(NoAxis) ? 28 : 11;
  return 0;
}

int TBackupForm::StepReadPnt() {
  if (ReadPntRecords(NoAxis) != 0) return Fail(kErrComm);
  NoStep = 12;
  return 0;
}

int TBackupForm::StepReadPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(QntRegInfo + n + 1);
  if (n >= QntData - 1) {
    Label1->setText(MsgText(kMsgReadDone));
    NoStep = 0;
  }
  return 0;
}

int TBackupForm::StepMainteWait() {
  if (!IsMainteInfoRcvd(NoAxis)) return 0;
  SetMainteInfoRcvd(NoAxis, 0);
  NoStep = 9;
  return 0;
}

int TBackupForm::StepReadPrg() {
  if (ReadPrssPrgRegion(NoAxis) != 0) return Fail(kErrComm);
  NoStep = 29;
  return 0;
}

int TBackupForm::StepReadPrgWait() {
  const int n = GetPrgRegCnt(NoAxis);
  AdvanceGauge(QntRegInfo + n);
  if (n >= QntData) {
    Label1->setText(MsgText(kMsgReadDone));
    NoStep = 0;
  }
  return 0;
}

// ---- States: register controller, writing a dump ---------------------------------------------------

int TBackupForm::StepWriteDumpPara() {
  if (!paraSet_) {
    const int rc = PrepDumpParaSet();
    if (rc != 0) return Fail(rc);
  }
  SetInfoRegCnt(NoAxis, 0);
  int32_t count = 0;
  const int rc = WriteChangedParaRegs(NoAxis, *paraSet_, &count);
  paraSet_.reset();
  if (rc != 0) return Fail(kErrComm);
  QntRegInfo = count;
  SetBusy(NoAxis);
  if (IsSrvPrssAxis(NoAxis)) QntData = kPrssPrgRegs * PrssPrgWriteCount();
  ShowGauge(QntRegInfo + QntData + 4);
  SetInfoRegExpct(NoAxis, QntRegInfo);
  NoStep = 14;
  return 0;
}

int TBackupForm::StepWriteInfoWait() {
  const int n = GetInfoRegCnt(NoAxis);
  AdvanceGauge(n);
  if (n >= QntRegInfo) NoStep = IsSrvPrssAxis(NoAxis) ? 30 : 15;
  return 0;
}

int TBackupForm::StepWriteDumpPnt() {
  std::vector<SPntDat> recs(kQntPntMax);
  DumpToPntDat(pDumpVal, recs.data());
  SetPntXferNo(NoAxis, -1);
  for (int i = 0; i < QntData; i += 2) {
    const int k = QntData - i >= 2 ? 2 : 1;
    if (ModeBkup == kBkupWriteInit)
      for (int j = 0; j < k; ++j) SetPntDefaultBand(&recs[i + j], NoAxis);
    if (ModbusWritePntRecs(NoAxis, i, k, &recs[i], kQueBulk) != 0) return Fail(kErrComm);
  }
  NoStep = 16;
  return 0;
}

int TBackupForm::StepWriteDumpPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(QntRegInfo + n + 1);
  if (n >= QntData - 1) {
    SetCmdStatRcvd(NoAxis, 0);
    if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
    NoStep = 17;
  }
  return 0;
}

int TBackupForm::StepWriteDumpPrg() {
  const int p = PrssPrgWriteCount();
  if (p == 0) {
    SetCmdStatRcvd(NoAxis, 0);
    if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
    NoStep = 17;
    return 0;
  }
  std::vector<SPrssPrg> prgs(kQntPrssPrgMax);
  DumpToPrssPrg(pDumpVal, prgs.data());
  SetPrgRegCnt(NoAxis, 0);
  for (int i = 0; i < p; ++i)
    if (WritePrssPrg(NoAxis, i, prgs[i], kQueBulk) != 0) return Fail(kErrComm);
  NoStep = 31;
  return 0;
}

int TBackupForm::StepWriteDumpPrgWait() {
  const int n = GetPrgRegCnt(NoAxis);
  AdvanceGauge(QntRegInfo + n);
  if (n >= QntData) {
    SetCmdStatRcvd(NoAxis, 0);
    if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
    NoStep = 17;
  }
  return 0;
}

// ---- States: storing and the end of every register write ------------------------------------------

int TBackupForm::StepStatWaitSave() {
  if (!IsCmdStatRcvd(NoAxis)) return 0;
  SetCmdStatRcvd(NoAxis, 0);
  if (ChkStatPntWrite(NoAxis) != 0 || ChkStatParaWrite(NoAxis) != 0) {
    if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
    return 0;
  }
  AdvanceGauge(QntRegInfo + QntData + 1);
  SetSaveCoilDone(NoAxis, 0);
  if (ModbusWriteCoilAt(NoAxis, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, 1, 0, kQueBulk) != 0)
    return Fail(kErrComm);
  NoStep = 18;
  return 0;
}

int TBackupForm::StepSaveParaWait() {
  if (!IsSaveCoilDone(NoAxis)) return 0;
  AdvanceGauge(QntRegInfo + QntData + 2);
  SetSaveCoilDone(NoAxis, 0);
  if (ModbusWriteCoilAt(NoAxis, mi::DRGE.Area, mi::DRGE.Item, kDrgeSavePntBit, 1, 0, kQueBulk) != 0)
    return Fail(kErrComm);
  NoStep = 19;
  return 0;
}

int TBackupForm::StepSavePntWait() {
  if (!IsSaveCoilDone(NoAxis)) return 0;
  AdvanceGauge(QntRegInfo + QntData + 3);
  SetSaveCoilDone(NoAxis, 0);
  SetCmdStatRcvd(NoAxis, 0);
  if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
  NoStep = 20;
  return 0;
}

int TBackupForm::StepStatWaitEnd() {
  if (!IsCmdStatRcvd(NoAxis)) return 0;
  SetCmdStatRcvd(NoAxis, 0);
  if (ChkStatPntWrite(NoAxis) != 0 || ChkStatParaWrite(NoAxis) != 0) {
    if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
    return 0;
  }
  AdvanceGauge(QntRegInfo + QntData + 4);
  Label1->setText(MsgText(kMsgWriteDone));
  NoStep = 0;
  return 0;
}

// ---- States: old-protocol data into a register controller -----------------------------------------

int TBackupForm::StepWriteOldPara() {
  SetInfoRegCnt(NoAxis, 0);
  SetBusy(NoAxis);
  QntRegInfo = 0;
  int32_t raw[kQntAsciiParaIn] = {};
  for (int i = 0; i < kQntAsciiParaIn; ++i) raw[i] = GetRawPara(kAxisFile, i);
  int32_t count = 0;
  if (WriteAsciiParaRegs(NoAxis, raw, &count) != 0) return Fail(kErrComm);
  QntRegInfo = count;
  SetInfoRegExpct(NoAxis, QntRegInfo);
  ShowGauge(QntRegInfo + QntData + 4);
  FlgEnd = 0;
  NoStep = 22;
  return 0;
}

int TBackupForm::StepWriteOldParaWait() {
  const int n = GetInfoRegCnt(NoAxis);
  AdvanceGauge(n);
  if (n >= QntRegInfo) NoStep = 23;
  return 0;
}

int TBackupForm::StepWriteOldPnt() {
  SetPntXferNo(NoAxis, -1);
  QntData = std::min<int32_t>(QntData, kQntPntMax);
  for (int i = 0; i < QntData; ++i) {
    SPntDat rec{};
    if (BkupAsciiOps().AsciiPntToPntDat(kAxisFile, i) != 0) return Fail(kErrComm);
    GetPntDat(kAxisFile, i, &rec);
    if (ModbusWritePntRecs(NoAxis, i, 1, &rec, kQueBulk) != 0) return Fail(kErrComm);
  }
  NoStep = 24;
  return 0;
}

int TBackupForm::StepWriteOldPntWait() {
  const int n = GetPntXferNo(NoAxis);
  AdvanceGauge(QntRegInfo + n + 1);
  if (n >= QntData - 1) {
    AdvanceGauge(QntRegInfo + QntData);
    SetCmdStatRcvd(NoAxis, 0);
    if (ModbusReqStat(NoAxis, kQueBulk) != 0) return Fail(kErrComm);
    NoStep = 17;
  }
  return 0;
}

// ---- States: reset before a write (mode 3) -----------------------------------------------------------

int TBackupForm::StepInitPara() {
  // Everything that can refuse the dump is checked before the controller
  // loses its parameters.
  if (!paraSet_) {
    const int rc = PrepDumpParaSet();
    if (rc != 0) return Fail(rc);
  }
  SetParaInitDone(NoAxis, 0);
  SetParaInitFail(NoAxis, 0);
  SetMoveCmdDone(NoAxis, 0);
  if (ModbusMakerCommand(NoAxis, CmdInitPara, 0, 0, 0, 0, kQueBulk) != 0) return Fail(kErrComm);
  NoStep = 33;
  return 0;
}

int TBackupForm::StepInitParaWait() {
  if (IsParaInitDone(NoAxis)) {
    SetParaInitDone(NoAxis, 0);
    if (const BkupRestartFn& fn = RestartHook()) fn(NoAxis);
    NoStep = 34;
  } else if (IsParaInitFail(NoAxis)) {
    SetParaInitFail(NoAxis, 0);
    return Fail(kErrComm);
  }
  return 0;
}

int TBackupForm::StepInitUserDat() {
  SetUserDatInitDone(NoAxis, 0);
  SetUserDatInitFail(NoAxis, 0);
  SetMoveCmdDone(NoAxis, 0);
  if (ModbusMakerCommand(NoAxis, CmdInitUserDat, 0, 0, 0, 0, kQueBulk) != 0) return Fail(kErrComm);
  NoStep = 35;
  return 0;
}

int TBackupForm::StepInitUserDatWait() {
  if (IsUserDatInitDone(NoAxis)) {
    SetUserDatInitDone(NoAxis, 0);
    NoStep = 13;
  } else if (IsUserDatInitFail(NoAxis)) {
    SetUserDatInitFail(NoAxis, 0);
    return Fail(kErrComm);
  }
  return 0;
}

// ---- States: several axes (mode 2) ----------------------------------------------------------------

namespace {
int MaskGauge(int idx, int done, int work) {
  return static_cast<int>((100LL * idx * work + 100LL * done) / std::max(work, 1));
}
}  // namespace

int TBackupForm::StepMaskAscii() {
  if (!IsAxisCnct(NoAxis)) {
    NextAxis();
    return 0;
  }
  switch (NoSubStep) {
    case 0: {
      ModelIdx = GetAxisModel(NoAxis);
      QntData = std::min<int32_t>(GetAxisPntCount(NoAxis), kQntPntMax);
      QntWorkAxis = RawCnt() + QntData;
      if (QntWorkAxis == 0) {
        NextAxis();
        return 0;
      }
      QntDoneAxis = 0;
      SetAxisDatFlg(NoAxis, kDatFlgAllPara, 0);
      SetParaXferNo(NoAxis, -1);
      SetBusy(NoAxis);
      if (BkupAsciiOps().AsciiReadAllPara(NoAxis) != 0) return GiveUpAxis();
      NoSubStep = 1;
      return 0;
    }
    case 1:
      QntDoneAxis = GetParaXferNo(NoAxis) + 1;
      if (GetAxisDatFlg(NoAxis, kDatFlgAllPara)) {
        QntDoneAxis = RawCnt();
        NoSubStep = 2;
      }
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      return 0;
    case 2:
      SetPntXferNo(NoAxis, -1);
      if (BkupAsciiOps().AsciiReadAllPnt(NoAxis, QntData) != 0) return GiveUpAxis();
      NoSubStep = 3;
      return 0;
    case 3: {
      const int n = GetPntXferNo(NoAxis);
      QntDoneAxis = RawCnt() + n + 1;
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      if (n + 1 >= QntData) {
        AxisDone();
      }
      return 0;
    }
    default:
      return GiveUpAxis();
  }
}

int TBackupForm::StepMaskModbus() {
  if (!IsAxisCnct(NoAxis)) {
    NextAxis();
    return 0;
  }
  switch (NoSubStep) {
    case 4:
      if ((MaskMainteReq >> NoAxis) & 1u) {
        if (!IsMainteInfoRcvd(NoAxis)) return 0;
        SetMainteInfoRcvd(NoAxis, 0);
      }
      NoSubStep = 0;
      return 0;
    case 0: {
      ModelIdx = GetAxisModel(NoAxis);
      if (IsSrvPrssAxis(NoAxis)) {
        int32_t len = 0;
        GetAreaLen(NoAxis, kAreaPrssPrg, &len);
        QntData = len;
      } else {
        int32_t maxp = 0;
        GetMapItemLong(NoAxis, mi::MAXP.Area, mi::MAXP.Item, 0, &maxp);
        QntData = ClampPnt(maxp);
      }
      SetInfoRegCnt(NoAxis, 0);
      QntRegInfo = 0;
      if (ReadInfoRegions(NoAxis, &QntRegInfo) != 0) return GiveUpAxis();
      SetBusy(NoAxis);
      QntWorkAxis = QntRegInfo + QntData;
      if (QntWorkAxis == 0) return GiveUpAxis();
      QntDoneAxis = 0;
      SetInfoRegExpct(NoAxis, QntRegInfo);
      NoSubStep = 1;
      return 0;
    }
    case 1:
      QntDoneAxis = GetInfoRegCnt(NoAxis);
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      if (QntDoneAxis >= QntRegInfo) NoSubStep = IsSrvPrssAxis(NoAxis) ? 5 : 2;
      return 0;
    case 2:
      if (ReadPntRecords(NoAxis) != 0) return GiveUpAxis();
      NoSubStep = 3;
      return 0;
    case 3: {
      const int n = GetPntXferNo(NoAxis);
      QntDoneAxis = QntRegInfo + n + 1;
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      if (n + 1 >= QntData) {
        AxisDone();
      }
      return 0;
    }
    case 5:
      if (ReadPrssPrgRegion(NoAxis) != 0) return GiveUpAxis();
      NoSubStep = 6;
      return 0;
    case 6: {
      const int n = GetPrgRegCnt(NoAxis);
      QntDoneAxis = QntRegInfo + n;
      AdvanceGauge(MaskGauge(IdxAxis, QntDoneAxis, QntWorkAxis));
      if (n >= QntData) {
        AxisDone();
      }
      return 0;
    }
    default:
      return GiveUpAxis();
  }
}

}  // namespace tavi
