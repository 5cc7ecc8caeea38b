/*
 * Edits the functions of the first eight input and output ports in a modal dialog whose transfers
 * run on one single-shot timer. The constructor builds the controls, disables them and starts the
 * read sequence; each timeout ticks the sequence in progress and rearms the timer while it runs. A
 * finished read fills port_, from which ShowAssignments sets the radio group and the combo boxes.
 * A transfer goes the other way: the choices are checked, turned back into codes and handed to the
 * write sequence. The controls stay disabled while either sequence runs.
 */
#include "parameter/ui/PioCustomForm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "data/AxisText.h"
#include "data/CntlrModel.h"
#include "data/PioSig.h"
#include "data/files/DataFileHdr.h"
#include "parameter/CntlrCmdSeq.h"
#include "link/ModbusReq.h"
#include "parameter/ui/EditParaModbusForm.h"

namespace tavi {

// Becomes null by itself when the dialog is deleted.
QPointer<TPioCustomForm> PioCustomForm;

namespace {
constexpr int kPioMsgCaption = 1560;  // "I/Oｶｽﾀﾏｲｽﾞ"
constexpr int kMsgQntPos = 1561;      // "ﾎﾟｼﾞｼｮﾝ点数"
constexpr int kMsgInPorts = 223;      // "入力ﾎﾟｰﾄ"
constexpr int kMsgOutPorts = 224;     // "出力ﾎﾟｰﾄ"
constexpr int kMsgOpen = 53;          // "開く"
constexpr int kMsgToCntlr = 109;      // "ｺﾝﾄﾛｰﾗへ転送"
constexpr int kMsgNotTeach = 2007;    // data changed in AUTO or monitor mode; go on?
constexpr int kPioMsgMoving = 129;    // "移動中の軸があります。..."
constexpr int kMsgAskWrite = 456;     // "ﾊﾟﾗﾒｰﾀをｺﾝﾄﾛｰﾗへ転送します。\nよろしいですか?"
constexpr int kMsgPara = 101;         // "ﾊﾟﾗﾒｰﾀ"
constexpr int kPioMsgCommErr = 1732;  // "通信ｴﾗｰ"
constexpr int kMsgBusy = 215;         // "ﾃﾞｰﾀ送受信中です。"
constexpr int kMsgAskRestart = 213;   // "ｺﾝﾄﾛｰﾗを再起動しますか?"
constexpr int kMsgWritten = 405;      // "ﾊﾟﾗﾒｰﾀの転送が完了しました。..."
constexpr int kMsgDirect = 2116;      // a direct connection cannot restart by command
constexpr int kMsgChanged = 411;      // "ﾊﾟﾗﾒｰﾀﾃﾞｰﾀが変更されています。"
constexpr int kMsgAskSend = 414;      // "ｺﾝﾄﾛｰﾗへ転送しますか?"
constexpr int kMsgWrongPattern = 1831;  // file format and controller kind do not match
// Indexed by side, like the other two-element arrays here: 0 is input, 1 is output.
constexpr int kQntFnc[2] = {kQntPioInFnc, kQntPioOutFnc};
}  // namespace

TPioCustomForm::TPioCustomForm(QWidget* owner, int axis)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), axis_(axis), model_(GetAxisModel(axis)) {
  // Qt deletes the dialog when it closes, so it must be created with new and not be touched after
  // ShowModal.
  setAttribute(Qt::WA_DeleteOnClose);
  PioCustomForm = this;
  setFont(OwnerFont(owner));
  setWindowTitle(AxisCaptionText(axis, kPioMsgCaption));

  tbFileOpen = new QToolButton(this);
  tbFileOpen->setObjectName(QStringLiteral("tbFileOpen"));
  tbFileOpen->setText(MsgText(kMsgOpen));
  tbFileOpen->setToolTip(MsgText(kMsgOpen));
  tbFileOpen->setVisible((uint32_t(EnvSetting.Flg0) & kFlg0Maker) != 0);
  tbSaveCtl = new QToolButton(this);
  tbSaveCtl->setObjectName(QStringLiteral("tbSaveCtl"));
  tbSaveCtl->setText(MsgText(kMsgToCntlr));
  tbSaveCtl->setToolTip(MsgText(kMsgToCntlr));
  connect(tbFileOpen, &QToolButton::clicked, this, [this] { tbFileOpenClick(); });
  connect(tbSaveCtl, &QToolButton::clicked, this, [this] { tbSaveCtlClick(); });

  rgSlctQntPos = new CRadioGroup(this);
  rgSlctQntPos->setObjectName(QStringLiteral("rgSlctQntPos"));
  rgSlctQntPos->setTitle(MsgText(kMsgQntPos));
  QStringList items;
  for (int r = 0; r < kQntPioCstmRow; ++r) items << MsgText(PioCstmRowMsg(r));
  rgSlctQntPos->SetItems(items);
  rgSlctQntPos->SetColumns(kQntPioCstmRow);
  // Set before the connection is made, so the click handler does not run during construction.
  rgSlctQntPos->SetItemIndex(-1);
  connect(rgSlctQntPos, &CRadioGroup::ItemIndexChanged, this, [this](int) { rgSlctQntPosClick(false); });

  const SCntlrModel* m = CntlrModelRow(model_);
  // codes_ and texts_ run in parallel: entry i of a free combo box stands for codes_[side][i].
  // With codes 0, 1, 5 the third entry, index 2, means code 5. Sorting or filtering one list
  // without the other would write wrong functions.
  codes_[0] = PioAssignableCodes(m ? m->EnbFncIoIn : nullptr, kQntPioInFnc);
  codes_[1] = PioAssignableCodes(m ? m->EnbFncIoOut : nullptr, kQntPioOutFnc);
  gbSlctIoIn = new QGroupBox(MsgText(kMsgInPorts), this);
  gbSlctIoIn->setObjectName(QStringLiteral("gbSlctIoIn"));
  gbSlctIoOut = new QGroupBox(MsgText(kMsgOutPorts), this);
  gbSlctIoOut->setObjectName(QStringLiteral("gbSlctIoOut"));
  for (int side = 0; side < 2; ++side) {
    for (int c : codes_[side]) texts_[side] << FncText(side, c);
    QGroupBox* g = side == 0 ? gbSlctIoIn : gbSlctIoOut;
    for (int p = 0; p < kPioCstmPorts; ++p) {
      lbl[side][p] = NewPlainLabel(QStringLiteral("lbl%1%2").arg(side == 0 ? "In" : "Out").arg(p), g);
      lbl[side][p]->setText(PioPortLabel(side, p));
      cmb[side][p] = new QComboBox(g);
      cmb[side][p]->setObjectName(QStringLiteral("cmb%1%2").arg(side == 0 ? "In" : "Out").arg(p));
      cmb[side][p]->addItems(texts_[side]);
      cmb[side][p]->setCurrentIndex(0);
    }
  }
  CGauge = new QProgressBar(this);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->hide();
  TimerJob = new QTimer(this);
  TimerJob->setObjectName(QStringLiteral("TimerJob"));
  TimerJob->setInterval(kTimerMs);
  // Single shot means that a tick must rearm the timer itself. A message box opened from a tick
  // runs its own event loop, and no further tick can come in meanwhile.
  TimerJob->setSingleShot(true);
  connect(TimerJob, &QTimer::timeout, this, [this] { TimerJobTimer(); });
  LayoutForm();

  // Nothing can be edited or sent until the controller's assignment has been read.
  SetEnblCtrls(false);
  if (read_.Start(axis_)) {
    CGauge->setRange(0, read_.Expected());
    CGauge->setValue(0);
    CGauge->show();
    TimerJob->start();
  }
}

TPioCustomForm::~TPioCustomForm() {
  // The coil (10,2) bit 11 the dialog leaves off for the controller.
  if (IsAxisCnct(axis_)) ModbusWriteCoilAt(axis_, mi::DRGE.Area, mi::DRGE.Item, 11, 0, 0, 0);
}

// A rejected dialog returns Qt's 0 from exec, which becomes Cancel here.
int TPioCustomForm::ShowModal() { return exec() == kIdOk ? kIdOk : kIdCancel; }

// The negative width pads the mnemonic on the right to seven characters, so a three-letter one is
// followed by four blanks before the bracket. ShowAssignments searches the boxes for this exact
// text.
QString TPioCustomForm::FncText(int side, int code) const {
  QString mnem, desc;
  PioSigText(side, code, &mnem, &desc);
  return QStringLiteral("[%1] %2").arg(mnem, -7).arg(desc);
}

void TPioCustomForm::SetEnblCtrls(bool on) {
  tbFileOpen->setEnabled(on);
  tbSaveCtl->setEnabled(on);
  rgSlctQntPos->setEnabled(on);
  gbSlctIoIn->setEnabled(on);
  gbSlctIoOut->setEnabled(on);
}

// Rebuilds all boxes for the chosen row. Unless forced, a click that leaves the row as it was
// returns early and so keeps the user's selections; a real change puts each free box back to its
// first entry.
void TPioCustomForm::rgSlctQntPosClick(bool force) {
  const int row = rgSlctQntPos->ItemIndex();
  if (!force && row == choice_) return;
  for (int side = 0; side < 2; ++side)
    for (int p = 0; p < kPioCstmPorts; ++p) {
      QComboBox* b = cmb[side][p];
      const int fixed = PioFixedCode(row, p);
      // A fixed port gets a disabled box with a single entry. Its index 0 is no index into codes_,
      // so code that reads the boxes has to ask PioFixedCode first.
      b->setEnabled(fixed < 0);
      b->clear();
      if (fixed >= 0) {
        b->addItem(FncText(side, fixed));
        b->setCurrentIndex(0);
      } else {
        b->addItems(texts_[side]);
        b->setCurrentIndex(0);
      }
    }
  choice_ = row;
}

// Shows port_ in the controls. The row must be set first, because it decides which ports are
// fixed, and the boxes must be rebuilt before an entry can be selected in them.
void TPioCustomForm::ShowAssignments() {
  const int row = PioCstmFitRow(port_[0], port_[1]);
  {
    // Blocks ItemIndexChanged, so that the rebuild happens once, in the forced call below.
    const QSignalBlocker block(rgSlctQntPos);
    rgSlctQntPos->SetItemIndex(row);
  }
  // Forced because the boxes need rebuilding even when the row is unchanged: they may hold entries
  // appended for an earlier assignment.
  rgSlctQntPosClick(true);
  for (int side = 0; side < 2; ++side)
    for (int p = 0; p < kPioCstmPorts; ++p) {
      if (PioFixedCode(row, p) >= 0) continue;
      QComboBox* b = cmb[side][p];
      const int code = port_[side][p];
      const auto it = std::find(codes_[side].begin(), codes_[side].end(), code);
      if (it != codes_[side].end()) {
        b->setCurrentIndex(int(it - codes_[side].begin()));
        continue;
      }
      // A function the model does not let the user assign: shown, and
      // refused by the check.
      const QString t = FncText(side, code);
      // Appended entries get indexes from codes_[side].size() upwards. Changed uses this to tell
      // them from the assignable ones.
      int i = b->findText(t);
      if (i < 0) {
        b->addItem(t);
        i = b->count() - 1;
      }
      b->setCurrentIndex(i);
    }
}

// Passes box indexes, not codes, together with the code lists. On a refusal that names a port, its
// box gets the focus so the user can correct it there.
int TPioCustomForm::CheckAssignments() {
  int sel[2][kPioCstmPorts];
  for (int side = 0; side < 2; ++side)
    for (int p = 0; p < kPioCstmPorts; ++p) sel[side][p] = cmb[side][p]->currentIndex();
  const SPioCheck r = PioCstmCheck(rgSlctQntPos->ItemIndex(), sel[0], sel[1], int(codes_[0].size()),
                                   int(codes_[1].size()), codes_[0], codes_[1]);
  if (r.msg == 0) return 0;
  QString text = MsgText(r.msg);
  if (!r.arg.isEmpty()) text.replace(QStringLiteral("%ls"), r.arg);
  ShowMsgBox(text, kMbIconStop);
  if (r.port >= 0) cmb[r.side][r.port]->setFocus();
  return -1;
}

// The questions and checks come before anything is altered, and each refusal leaves the dialog
// open as it was. The axis is tested for being busy last, after the message boxes, since its state
// can change while they are open.
void TPioCustomForm::tbSaveCtlClick() {
  if (Busy()) return;
  if (!IsModeTeach(axis_) &&
      ShowMsgBox(MsgText(kMsgNotTeach), kMbYesNo | kMbIconWarning | kMbDefButton2) != kIdYes)
    return;
  // The search takes no axis: a motion found on another axis stops the transfer too.
  if (FindAxisPcMotion() >= 0) {
    ShowMsgBox(MsgText(kPioMsgMoving), kMbIconWarning);
    return;
  }
  if (CheckAssignments() != 0) return;
  if (ShowMsgBox(MsgText(kMsgAskWrite), kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) return;
  const int row = rgSlctQntPos->ItemIndex();
  // Works on copies, so port_ still holds the earlier bytes if the axis is busy or the sequence
  // does not start. The full port arrays are copied because PioCstmWrites takes the upper ports as
  // well.
  uint8_t next[2][kPioPortBytes];
  std::copy(port_[0], port_[0] + kPioPortBytes, next[0]);
  std::copy(port_[1], port_[1] + kPioPortBytes, next[1]);
  for (int side = 0; side < 2; ++side)
    for (int p = 0; p < kPioCstmPorts; ++p) {
      const int fixed = PioFixedCode(row, p);
      // Relies on CheckAssignments having passed: the index of an appended entry would lie outside
      // codes_.
      next[side][p] = uint8_t(fixed >= 0 ? fixed : codes_[side][cmb[side][p]->currentIndex()]);
    }
  // Ports 8..15 go back as they were read.
  if (IsAxisBusy(axis_)) {
    ShowMsgBox(MsgText(kMsgBusy), kMbIconWarning);
    return;
  }
  if (!write_.Start(axis_, PioCstmWrites(axis_, next[0], next[1]), false)) {
    ShowMsgBox(MsgText(kMsgPara) + QLatin1Char(' ') + MsgText(kPioMsgCommErr), kMbIconStop | kMbTopMost);
    return;
  }
  std::copy(next[0], next[0] + kPioPortBytes, port_[0]);
  std::copy(next[1], next[1] + kPioPortBytes, port_[1]);
  SetEnblCtrls(false);
  CGauge->setRange(0, write_.GaugeMax());
  CGauge->setValue(0);
  CGauge->show();
  TimerJob->start();
}

// One step of the read or the write. The read is looked at first; a write cannot start before it
// has ended, because tbSaveCtlClick returns while Busy.
void TPioCustomForm::TimerJobTimer() {
  if (read_.Running()) {
    const ESeq r = read_.Tick();
    // Capped, so a count above the expected one cannot exceed the gauge's range.
    CGauge->setValue(std::min(read_.Got(), read_.Expected()));
    if (r == ESeq::kRunning) {
      TimerJob->start();
      return;
    }
    CGauge->hide();
    // Without a complete read there is no assignment to edit, so the dialog closes as cancelled.
    if (r != ESeq::kDone) {
      Finish(kIdCancel);
      return;
    }
    std::copy(read_.In(), read_.In() + kPioPortBytes, port_[0]);
    std::copy(read_.Out(), read_.Out() + kPioPortBytes, port_[1]);
    ShowAssignments();
    SetEnblCtrls(true);
    return;
  }
  const ESeq r = write_.Tick();
  // The maximum is fetched again on each tick, so the gauge follows it if it changes during the
  // run.
  CGauge->setRange(0, write_.GaugeMax());
  CGauge->setValue(write_.GaugePos());
  if (r == ESeq::kRunning) {
    TimerJob->start();
    return;
  }
  CGauge->hide();
  SetEnblCtrls(true);
  // After this result the dialog stays open and the transfer can be tried again. Other endings
  // short of kDone close it.
  if (r == ESeq::kFailed) {
    ShowMsgBox(MsgText(kMsgPara) + QLatin1Char(' ') + MsgText(kPioMsgCommErr), kMbIconStop | kMbTopMost);
    return;
  }
  if (r != ESeq::kDone) {
    Finish(kIdCancel);
    return;
  }
  // Keeps reject from asking about changes again if the dialog stays open after the restart
  // question.
  written_ = true;
  if (ShowMsgBox(MsgText(kMsgAskRestart), kMbYesNo | kMbIconQuestion | kMbDefButton2) == kIdYes) {
    if (IsDirectConnection(axis_)) {
      ShowMsgBox(MsgText(kMsgDirect), kMbIconStop);
      return;
    }
    // A nonzero result from the restart hook leaves the dialog open; otherwise it closes with OK.
    const auto& restart = EditParaModbusEnv().restart;
    if (restart && restart(axis_) != 0) return;
    Finish(kIdOk);
    return;
  }
  // Clears this axis's bit alone: with axis 3, a mask of 10 (bits 1 and 3) becomes 2.
  EnvSetting.ParaWrtAxisMask &= ~(int32_t(1) << axis_);
  ShowMsgBox(MsgText(kMsgWritten), kMbIconInformation);
  Finish(kIdOk);
}

// Goes straight to QDialog::done and so past the question in reject.
void TPioCustomForm::Finish(int result) {
  TimerJob->stop();
  QDialog::done(result);
}

// Escape and the window's close button arrive here. During a transfer they are ignored. Yes starts
// the transfer and keeps the dialog open, No closes it, and Cancel returns to editing.
void TPioCustomForm::reject() {
  if (Busy()) return;
  if (!written_ && Changed()) {
    const int a = ShowMsgBoxAxisPnt(kMsgChanged, kMsgAskSend, axis_, -1, kMbYesNoCancel | kMbIconWarning);
    if (a == kIdYes) {
      tbSaveCtlClick();
      return;
    }
    if (a != kIdNo) return;
  }
  QDialog::reject();
}

// Compares the controls with port_. Take codes 0, 1, 5: a held 5 counts as unchanged at index 2. A
// held 9 is not in the list and was appended at index 3, so an index from 0 to 2 means that the
// user has picked something else.
bool TPioCustomForm::Changed() const {
  const int row = rgSlctQntPos->ItemIndex();
  for (int side = 0; side < 2; ++side)
    for (int p = 0; p < kPioCstmPorts; ++p) {
      const int fixed = PioFixedCode(row, p);
      const int held = port_[side][p];
      if (fixed >= 0) {
        if (fixed != held) return true;
        continue;
      }
      const auto it = std::find(codes_[side].begin(), codes_[side].end(), held);
      const int sel = cmb[side][p]->currentIndex();
      if (it == codes_[side].end()) {
        if (sel < int(codes_[side].size())) return true;
      } else if (sel != int(it - codes_[side].begin())) {
        return true;
      }
    }
  return false;
}

int TPioCustomForm::LoadParameterFile(const QString& path) {
  const SCntlrModel* m = CntlrModelRow(model_);
  // Local buffers keep port_ intact until the file has been accepted. Bytes beyond the first eight
  // keep the values read from the controller.
  uint8_t in[kPioCstmPorts] = {}, out[kPioCstmPorts] = {};
  const int rc = ReadPioCstmFile(path, m ? m->PtnPioCstm : -1, in, out);
  if (rc != 0) return rc;
  std::copy(in, in + kPioCstmPorts, port_[0]);
  std::copy(out, out + kPioCstmPorts, port_[1]);
  ShowAssignments();
  return 0;
}

void TPioCustomForm::tbFileOpenClick() {
  const auto& open = EditParaModbusEnv().openDialog;
  if (!open) return;
  QString filter;
  int index = 0;
  MakeFilterParaFile(model_, false, &filter, &index);
  const auto& folder = EditParaModbusEnv().folderDat;
  QString path;
  if (open(this, folder ? folder() : QString(), filter, index, &path) != 0) return;
  const int rc = LoadParameterFile(path);
  // The folder is remembered even when the file was refused, so the next open starts there.
  if (const auto& set = EditParaModbusEnv().setFolderDat) set(QFileInfo(path).absolutePath());
  // A refused file changes nothing; the user is told why.
  if (rc == -1) {
    ShowMsgBox(MsgText(kMsgWrongPattern), kMbIconStop);
  } else if (rc != 0) {
    DspMsgErr(rc, -1, -1);
  }
}

// Derives all positions from the font, so it must run after setFont and once the controls exist.
// QRect's right and bottom are the last pixel inside, hence the added 1 before a gap.
void TPioCustomForm::LayoutForm() {
  const QFontMetrics fm(font());
  const int h = fm.height();
  tbFileOpen->adjustSize();
  tbSaveCtl->adjustSize();
  tbFileOpen->move(5, 2);
  // The dialog is not shown yet, so isVisible would be false for both buttons; isVisibleTo tells
  // whether the open button will appear.
  tbSaveCtl->move(tbFileOpen->isVisibleTo(this) ? tbFileOpen->geometry().right() + 3 : 5, 2);
  const int toolH = std::max(tbFileOpen->height(), tbSaveCtl->height()) + 4;
  int rgW = 20;
  for (int r = 0; r < kQntPioCstmRow; ++r) rgW += fm.horizontalAdvance(MsgText(PioCstmRowMsg(r))) + 40;
  rgSlctQntPos->setGeometry(5, toolH + 10, rgW, h * 3);
  const int itemH = h + 2;
  int groupW[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    int widest = 0;
    // Measures all function codes, not just the assignable ones, so an appended entry fits as
    // well.
    for (int c = 0; c < kQntFnc[side]; ++c) widest = std::max(widest, fm.horizontalAdvance(FncText(side, c)));
    const int comboW = widest + 24 + 8;
    const int labelW = fm.horizontalAdvance(PioPortLabel(side, 0)) + 2;
    for (int p = 0; p < kPioCstmPorts; ++p) {
      // With a font height of 12, itemH is 14 and the step 26: the boxes start at 20, 46 and so
      // on, each 22 high with a gap of 4.
      const int top = h + (itemH + 12) * p + 8;
      cmb[side][p]->setGeometry(5 + labelW + 5, top, comboW, itemH + 8);
      lbl[side][p]->setGeometry(5, top + (itemH + 8 - h) / 2, labelW, h);
    }
    groupW[side] = 5 + labelW + 5 + comboW + 5;
  }
  const int groupH = h + (itemH + 12) * kPioCstmPorts + 8 + 11;
  const int top = rgSlctQntPos->geometry().bottom() + 1 + 15;
  gbSlctIoIn->setGeometry(5, top, groupW[0], groupH);
  gbSlctIoOut->setGeometry(gbSlctIoIn->geometry().right() + 1 + 10, top, groupW[1], groupH);
  const int clientW = std::max(gbSlctIoOut->geometry().right() + 1 + 5, rgSlctQntPos->geometry().right() + 6);
  const int bottomH = h + 8;
  CGauge->setGeometry(5, gbSlctIoIn->geometry().bottom() + 1 + 10, clientW - 10, bottomH);
  setFixedSize(clientW, CGauge->geometry().bottom() + 1 + 2);
  if (const QScreen* scr = QGuiApplication::primaryScreen())
    move(scr->availableGeometry().center() - rect().center());
}

}  // namespace tavi

#include "moc_PioCustomForm.cpp"
