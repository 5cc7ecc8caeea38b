/*
 * Shows the format codes of the information regions in a modal dialog, the controller's beside
 * those of a file or an editor window, with differing pairs in red. The constructor copies the
 * caller's codes, lets CmpInfoCtgry fetch the controller's and mark the differences, and fills the
 * grid. The layout comes last because it measures the finished texts. ShowBkupChkErr reports a
 * backup check's result and adds this dialog for a version error. The dialog only informs: however
 * it is closed, the result is the same.
 */
#include "parameter/ui/InfoCtgryForm.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "parameter/BkupChk.h"
#include "parameter/ui/OwnerGrid.h"

namespace tavi {

// The dialog constructed last; null again once that one is destroyed.
QPointer<TInfoCtgryForm> InfoCtgryForm;

namespace {

constexpr int kCtgryMsgOk = 69;
constexpr int kCtgryMsgCaption = 495;  // "ｶﾃｺﾞﾘ情報"
constexpr int kMsgCtgry = 496;         // "ｶﾃｺﾞﾘ"
constexpr int kMsgModel = 497;         // "ﾓﾃﾞﾙｺｰﾄﾞ"
constexpr int kMsgCntlr = 498;         // "ｺﾝﾄﾛｰﾗ"
constexpr int kCtgryMsgFile = 499;     // "ﾌｧｲﾙ"
// Two heading rows plus one for each region; it must grow with kQntInfoTbl, as the constructor
// fills row kFixedRows + k.
constexpr int kCtgryRows = 7;
constexpr int kCols = 3;
constexpr int kFixedRows = 2;

// Pads to four digits: 0x1A2 becomes "01A2".
QString Code4(uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

// Fills every entry of both output arrays, so the caller need not clear them. Codes of 0x0101 and
// 0x0102 give a mismatch of 1, equal ones 0.
void CmpInfoCtgry(int axis, const uint16_t fileCodes[kQntInfoTbl], uint16_t ctlCodes[kQntInfoTbl],
                  uint8_t mismatch[kQntInfoTbl]) {
  for (int k = 0; k < kQntInfoTbl; ++k) {
    ctlCodes[k] = static_cast<uint16_t>(GetAreaField(axis, InfoAreaTbl[k].Area, kAreaFldFormat));
    mismatch[k] = fileCodes[k] != ctlCodes[k] ? 1 : 0;
  }
}

TInfoCtgryForm::TInfoCtgryForm(QWidget* owner, const uint16_t fileCodes[kQntInfoTbl], int axis)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), Axis(axis) {
  InfoCtgryForm = this;
  QFont f = OwnerFont(owner);
  f.setPointSize(10);
  setFont(f);
  setWindowTitle(MsgText(kCtgryMsgCaption));
  std::copy(fileCodes, fileCodes + kQntInfoTbl, FileCode);
  uint16_t ctl[kQntInfoTbl] = {};
  CmpInfoCtgry(axis, FileCode, ctl, FlgMismatch);

  Grid = new QTableWidget(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  SetupOwnerGrid(Grid, kCtgryRows, kCols, kFixedRows, 1, 2, 2);
  Grid->setSpan(0, 0, 2, 1);  // "ｶﾃｺﾞﾘ" over both heading rows
  Grid->setSpan(0, 1, 1, 2);  // "ﾓﾃﾞﾙｺｰﾄﾞ" over both code columns
  // Writes into existing cell items, so SetupOwnerGrid has to run before it.
  auto set = [this](int row, int col, const QString& text, Qt::Alignment align) {
    QTableWidgetItem* it = Grid->item(row, col);
    it->setText(text);
    it->setTextAlignment(align);
  };
  set(0, 0, MsgText(kMsgCtgry), Qt::AlignCenter);
  set(0, 1, MsgText(kMsgModel), Qt::AlignCenter);
  set(1, 1, MsgText(kMsgCntlr), Qt::AlignCenter);
  set(1, 2, MsgText(kCtgryMsgFile), Qt::AlignCenter);
  for (int k = 0; k < kQntInfoTbl; ++k) {
    const int row = kFixedRows + k;
    set(row, 0, MsgText(InfoAreaTbl[k].MsgNo), Qt::AlignLeft | Qt::AlignBottom);
    set(row, 1, Code4(ctl[k]), Qt::AlignHCenter | Qt::AlignBottom);
    set(row, 2, Code4(FileCode[k]), Qt::AlignHCenter | Qt::AlignBottom);
    if (FlgMismatch[k]) {
      Grid->item(row, 1)->setForeground(QColor(Qt::red));
      Grid->item(row, 2)->setForeground(QColor(Qt::red));
    }
  }

  Button1 = new QPushButton(MsgText(kCtgryMsgOk), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  LayoutForm();
}

TInfoCtgryForm::~TInfoCtgryForm() = default;

int TInfoCtgryForm::ShowModal() {
  exec();
  return 1;
}

// Escape and the title bar's close button arrive here and end the dialog just as the button does.
void TInfoCtgryForm::reject() { accept(); }

void TInfoCtgryForm::LayoutForm() {
  const QFontMetrics fm(font());
  const int pad = 4;
  int w0 = 0;
  for (int r = 0; r < kCtgryRows; ++r) w0 = std::max(w0, fm.horizontalAdvance(Grid->item(r, 0)->text()));
  int w12 = 0;
  // Row 0 is left out because its heading spans both code columns; it is dealt with below.
  for (int r = 1; r < kCtgryRows; ++r)
    for (int c = 1; c < kCols; ++c) w12 = std::max(w12, fm.horizontalAdvance(Grid->item(r, c)->text()));
  w12 += pad;
  // Both code columns together cover the merged heading.
  const int merged = fm.horizontalAdvance(Grid->item(0, 1)->text()) + pad;
  // Half the heading, rounded up: with w12 at 40 and merged at 95, 80 is too narrow, so each
  // column gets 48 and both together 96.
  if (2 * w12 < merged) w12 = (merged + 1) / 2;
  Grid->setColumnWidth(0, w0 + pad);
  Grid->setColumnWidth(1, w12);
  Grid->setColumnWidth(2, w12);
  const int rowH = fm.height() + 4;
  for (int r = 0; r < kCtgryRows; ++r) Grid->setRowHeight(r, rowH);
  const int gridW = w0 + pad + 2 * w12 + 4;
  const int gridH = rowH * kCtgryRows + 10;
  Grid->setGeometry(10, 10, gridW, gridH);
  Button1->resize(fm.horizontalAdvance(Button1->text()) + 30, fm.height() + 10);
  // QRect::right() and bottom() lie one pixel inside the edge, hence the + 1. The button ends
  // flush with the grid's right side, 10 pixels below it.
  Button1->move(Grid->geometry().right() + 1 - Button1->width(), Grid->geometry().bottom() + 1 + 10);
  setFixedSize(Grid->geometry().right() + 1 + 10, Button1->geometry().bottom() + 1 + 10);
}

// Code 0 shows nothing. Any other code shows its message, and only kErrBkupVersion goes on to the
// table of codes.
void ShowBkupChkErr(QWidget* owner, int code, int axis, const uint16_t fileCodes[kQntInfoTbl]) {
  if (code == 0) return;
  DspMsgErr(code, -1, -1);
  if (code != kErrBkupVersion) return;
  TInfoCtgryForm form(owner, fileCodes, axis);
  form.ShowModal();
}

}  // namespace tavi

#include "moc_InfoCtgryForm.cpp"
