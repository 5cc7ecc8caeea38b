/*
 * Builds a fixed-size dialog for the axis label options, fills it from EnvSetting.Flg0 and writes
 * the choices back on OK. The constructor creates the controls, measures them in the given font,
 * stacks them from top to bottom and only then loads the settings and connects the buttons.
 * ShowSlctDspNameAxisForm runs it and keeps the global pointer set for just that time.
 */
#include "axis/SlctDspNameAxisForm.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

#include "axis/AxisNameWrite.h"
#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"

namespace tavi {

QPointer<TSlctDspNameAxisForm> SlctDspNameAxisForm;

namespace {

constexpr int kGap = 10;

// The order of the items is part of the stored setting: the item index goes into the options as it
// is, with 0 for the number, so reordering them would change the meaning of saved settings.
CRadioGroup* NewLabelGroup(QWidget* parent, const char* name, int captionMsg) {
  auto* g = new CRadioGroup(parent);
  g->setObjectName(QLatin1String(name));
  g->setTitle(MsgText(captionMsg));
  g->SetItems({MsgText(1252), MsgText(1253), MsgText(1252) + QStringLiteral(" + ") + MsgText(1253)});
  return g;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, int msg) {
  auto* c = new QCheckBox(MsgText(msg), parent);
  c->setObjectName(QLatin1String(name));
  return c;
}

}  // namespace

TSlctDspNameAxisForm::TSlctDspNameAxisForm(QWidget* owner, const QFont& font)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(MsgText(1246));
  rgDspNameAxisTV = NewLabelGroup(this, "rgDspNameAxisTV", 1247);
  chkShowTypeCtlTV = NewCheck(this, "chkShowTypeCtlTV", 1248);
  chkShowTimeTV = NewCheck(this, "chkShowTimeTV", 1249);
  rgDspNameAxisCaption = NewLabelGroup(this, "rgDspNameAxisCaption", 1250);
  rgDspNameAxisFileName = NewLabelGroup(this, "rgDspNameAxisFileName", 1251);
  btnOk = new QPushButton(MsgText(69), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(MsgText(70), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // The controls have to draw in the same font that fm measures below, or the fitted sizes would
  // not suit their texts.
  SetFontAllCtrl(this, font);

  // Sizes from the captions, then one common width.
  const QFontMetrics fm(font);
  CRadioGroup* groups[3] = {rgDspNameAxisTV, rgDspNameAxisCaption, rgDspNameAxisFileName};
  for (CRadioGroup* g : groups) FitRadioGroup(fm, g);
  FitSizeCheckBox(fm, chkShowTypeCtlTV);
  FitSizeCheckBox(fm, chkShowTimeTV);
  FitSizeCtrl(fm, btnOk);
  FitSizeCtrl(fm, btnCancel);
  const int bw = std::max(btnOk->width(), btnCancel->width());
  btnOk->resize(bw, btnOk->height());
  btnCancel->resize(bw, btnCancel->height());
  // The check boxes start at 15, 5 further right than the groups, hence the extra 5. The buttons
  // need both widths and the 10 between them.
  int width = std::max({chkShowTypeCtlTV->width() + 5, chkShowTimeTV->width() + 5, 2 * bw + 10});
  for (CRadioGroup* g : groups) width = std::max(width, g->width());
  for (CRadioGroup* g : groups) g->resize(width, g->height());
  const int formW = width + 2 * kGap;

  int y = kGap;
  // Each call moves y below the control just placed, so the order of the calls is the order on the
  // form.
  auto place = [&](QWidget* c, int left) {
    c->move(left, y);
    y += c->height() + kGap;
  };
  place(rgDspNameAxisTV, kGap);
  place(chkShowTypeCtlTV, 15);
  place(chkShowTimeTV, 15);
  place(rgDspNameAxisCaption, kGap);
  place(rgDspNameAxisFileName, kGap);
  // The pair is centred with 5 on either side of the middle: with formW 220 and bw 80, OK starts
  // at 25 and Cancel at 115.
  btnOk->move(formW / 2 - 5 - bw, y);
  btnCancel->move(formW / 2 + 5, y);
  y += btnOk->height() + kGap;
  setFixedSize(formW, y);

  const SDspNameAxisOpts o = DspNameAxisOptsFromFlg0(EnvSetting.Flg0);
  rgDspNameAxisTV->SetItemIndex(o.Tree);
  chkShowTypeCtlTV->setChecked(o.ShowTypeTV);
  chkShowTimeTV->setChecked(o.ShowTimeTV);
  rgDspNameAxisCaption->SetItemIndex(o.Caption);
  rgDspNameAxisFileName->SetItemIndex(o.FileName);

  connect(btnOk, &QPushButton::clicked, this, &TSlctDspNameAxisForm::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TSlctDspNameAxisForm::btnCancelClick);
}

void TSlctDspNameAxisForm::btnOkClick() {
  SDspNameAxisOpts o;
  // A group without a choice (a bit pattern of 3 read from the file) keeps
  // the number form.
  o.Tree = std::max(rgDspNameAxisTV->ItemIndex(), 0);
  o.ShowTypeTV = chkShowTypeCtlTV->isChecked();
  o.ShowTimeTV = chkShowTimeTV->isChecked();
  o.Caption = std::max(rgDspNameAxisCaption->ItemIndex(), 0);
  o.FileName = std::max(rgDspNameAxisFileName->ItemIndex(), 0);
  // The present settings word is passed in along with the choices, not a copy from when the dialog
  // opened.
  EnvSetting.Flg0 = DspNameAxisOptsToFlg0(EnvSetting.Flg0, o);
  done(QDialog::Accepted);
}

// Escape and the close button of the title bar end in QDialog's own reject, which leaves the
// settings alone too.
void TSlctDspNameAxisForm::btnCancelClick() { done(QDialog::Rejected); }

void ShowSlctDspNameAxisForm(QWidget* owner, const QFont& font) {
  TSlctDspNameAxisForm dlg(owner, font);
  SlctDspNameAxisForm = &dlg;
  // Blocks until the dialog ends. The result is dropped, so a caller learns of a change only from
  // Flg0.
  dlg.exec();
  SlctDspNameAxisForm = nullptr;
}

}  // namespace tavi

#include "moc_SlctDspNameAxisForm.cpp"
