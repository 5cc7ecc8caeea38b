/*
 * Settles which files a save of a recording writes and where, then has them written.
 * AskMonitSaveTarget reads the format bits in EnvSetting.SetFileSav1, runs the dialog when they
 * call for it, gets a path and the caller's confirmation, and fills an SMonitSaveTarget;
 * WriteMonitSaveTarget passes the names made from it to the caller's writers. The dialog hands its
 * choice back through those stored bits, so it must store them before it closes and they must be
 * read again afterwards.
 */
#include "record/ui/SetFileSavForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "record/MonitFileDlg.h"

namespace tavi {

namespace {

// The size is fixed after the font is set, because the form places its controls by the bottom edge
// of the one above.
QLabel* NewLabel(const char* name, const QString& text, QWidget* parent, const QFont& font, bool bold) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  QFont f = font;
  f.setBold(bold);
  l->setFont(f);
  l->adjustSize();
  return l;
}

QCheckBox* NewCheck(const char* name, const QString& text, QWidget* parent, const QFont& font) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setFont(font);
  FitSizeCheckBox(QFontMetrics(font), c);
  return c;
}

// The first row below the widget, where QRect::bottom() gives the last row inside: y 10 and height
// 20 give 30. Offsets added to it are therefore exact gaps.
int Bottom(const QWidget* w) { return w->y() + w->height(); }
int Right(const QWidget* w) { return w->x() + w->width(); }

}  // namespace

TSetFileSav_MonitSrvBufForm::TSetFileSav_MonitSrvBufForm(QWidget* owner, bool hideHint, const QFont& font)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setFont(font);
  setWindowTitle(MsgTextAbs(1069));
  const QString fmt1 = FormatMsg(MsgTextAbs(1527), {MsgTextAbs(1014), MsgTextAbs(1505)});
  const QString fmt2 = FormatMsg(MsgTextAbs(1071), {MsgTextAbs(1073)});
  lblNtcSlctFrmt = NewLabel("lblNtcSlctFrmt", MsgTextAbs(1070), this, font, false);
  chkSlct_bsmks = NewCheck("chkSlct_bsmks", fmt1, this, font);
  lblExplain_bsmks = NewLabel("lblExplain_bsmks", MsgTextAbs(1072), this, font, true);
  lblExplain_bsmks2 = NewLabel("lblExplain_bsmks2", MsgTextAbs(1085), this, font, false);
  chkSlct_csv = NewCheck("chkSlct_csv", fmt2, this, font);
  lblExplain_csv = NewLabel("lblExplain_csv", MsgTextAbs(1074), this, font, true);
  lblExplain_csv2 = NewLabel("lblExplain_csv2", MsgTextAbs(1086), this, font, false);
  chkDontAskNextTime = NewCheck("chkDontAskNextTime", MsgTextAbs(1075), this, font);
  lblInfoHowToModify = NewLabel("lblInfoHowToModify", MsgTextAbs(1076), this, font, false);
  btnOK = new QPushButton(MsgTextAbs(69), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new QPushButton(MsgTextAbs(70), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnOK->setFont(font);
  btnCancel->setFont(font);
  const QFontMetrics fm(font);
  FitSizeCtrl(fm, btnOK);
  FitSizeCtrl(fm, btnCancel);
  // Both buttons take the wider width, so that the pair stands evenly about the middle.
  const int bw = std::max(btnOK->width(), btnCancel->width());
  btnOK->resize(bw, btnOK->height());
  btnCancel->resize(bw, btnCancel->height());
  btnOK->setDefault(true);

  // Placed from top to bottom: a position is worked out from controls already moved, so the order
  // of these calls matters.
  lblNtcSlctFrmt->move(20, 10);
  chkSlct_bsmks->move(lblNtcSlctFrmt->x() + 20, Bottom(lblNtcSlctFrmt) + 10);
  lblExplain_bsmks->move(chkSlct_bsmks->x() + 20, Bottom(chkSlct_bsmks) + 5);
  lblExplain_bsmks2->move(lblExplain_bsmks->x(), Bottom(lblExplain_bsmks));
  chkSlct_csv->move(chkSlct_bsmks->x(), Bottom(lblExplain_bsmks2) + 15);
  lblExplain_csv->move(chkSlct_csv->x() + 20, Bottom(chkSlct_csv) + 5);
  lblExplain_csv2->move(lblExplain_csv->x(), Bottom(lblExplain_csv));
  chkDontAskNextTime->move(chkSlct_bsmks->x(), Bottom(lblExplain_csv2) + 25);
  lblInfoHowToModify->move(chkDontAskNextTime->x(), Bottom(chkDontAskNextTime) + 5);
  int width = 0;
  for (const QWidget* w : {static_cast<QWidget*>(lblNtcSlctFrmt), static_cast<QWidget*>(chkSlct_bsmks),
                           static_cast<QWidget*>(chkSlct_csv), static_cast<QWidget*>(lblExplain_bsmks),
                           static_cast<QWidget*>(lblExplain_csv), static_cast<QWidget*>(chkDontAskNextTime),
                           static_cast<QWidget*>(lblInfoHowToModify)})
    width = std::max(width, Right(w));
  width += 20;
  const int mid = width / 2;
  const int top = Bottom(lblInfoHowToModify) + 10;
  // With a width of 400 and buttons of 80, OK spans 110 to 190 and Cancel starts at 210.
  btnOK->move(mid - 10 - bw, top);
  btnCancel->move(mid + 10, top);
  setFixedSize(width, Bottom(btnOK) + 10);
  // Hidden after the layout, so its height still counts and the dialog has the same size with and
  // without the hint.
  lblInfoHowToModify->setVisible(!hideHint);

  const uint32_t bits = EnvSetting.SetFileSav1;
  chkSlct_bsmks->setChecked(bits & kFileSavBinary);
  chkSlct_csv->setChecked(bits & kFileSavCsv);
  chkDontAskNextTime->setChecked(bits & kFileSavDontAsk);
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect r = s->availableGeometry();
    // Centred on the free area of the primary screen, not on the owner. height() is already the
    // fixed height set above.
    move(r.center() - QPoint(width / 2, height() / 2));
  }
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TSetFileSav_MonitSrvBufForm::btnOKClick() {
  // With no format ticked there would be nothing to write, so the dialog stays open and the
  // setting is left alone.
  if (!chkSlct_bsmks->isChecked() && !chkSlct_csv->isChecked()) {
    ShowMsgBox(MsgTextAbs(1942), kMbIconInformation);
    return;
  }
  // Clears the three bits of this dialog and keeps whatever else the setting holds.
  uint32_t bits = EnvSetting.SetFileSav1 & ~(kFileSavDontAsk | kFileSavBinary | kFileSavCsv);
  if (chkSlct_bsmks->isChecked()) bits |= kFileSavBinary;
  if (chkSlct_csv->isChecked()) bits |= kFileSavCsv;
  if (chkDontAskNextTime->isChecked()) bits |= kFileSavDontAsk;
  EnvSetting.SetFileSav1 = bits;
  done(1);
}

void TSetFileSav_MonitSrvBufForm::btnCancelClick() { done(2); }

// Escape and the close button arrive here; the base version would end with 0 instead of the Cancel
// result.
void TSetFileSav_MonitSrvBufForm::reject() { done(2); }

// The target is filled step by step, so after a false return it may hold formats or a path and
// must not be used. binExt has to include its dot, since it is appended directly to the mask and
// to the base name.
bool AskMonitSaveTarget(QWidget* owner, const QString& title, const QString& binExt,
                        const std::function<int(int, int, const QString&)>& confirm, SMonitSaveTarget* out) {
  uint32_t sav = static_cast<uint32_t>(EnvSetting.SetFileSav1);
  // "Do not ask" without a format to save asks after all.
  if ((sav & kFileSavDontAsk) && !(sav & (kFileSavBinary | kFileSavCsv)))
    EnvSetting.SetFileSav1 = static_cast<int32_t>(sav &= ~kFileSavDontAsk);
  if (!(sav & kFileSavDontAsk)) {
    TSetFileSav_MonitSrvBufForm dlg(owner, false, owner ? owner->font() : QFont());
    if (dlg.exec() != 1) return false;
    // OK has rewritten the setting, so the copy taken before the dialog is out of date.
    sav = static_cast<uint32_t>(EnvSetting.SetFileSav1);
  }
  out->Binary = sav & kFileSavBinary;
  out->Csv = sav & kFileSavCsv;
  if (!out->Binary && !out->Csv) return false;
  QStringList masks;
  if (out->Binary) masks << QStringLiteral("*") + binExt;
  if (out->Csv) masks << QStringLiteral("*.csv");
  // For a title T, the extension .abc and both formats this gives "T(*.abc, *.csv)|*.abc;*.csv":
  // the caption before the bar, the masks after it.
  const QString filter =
      title + QStringLiteral("(") + masks.join(QStringLiteral(", ")) + QStringLiteral(")|") + masks.join(u';');
  const auto& dlg = MonitFileDlg().saveDialog;
  // A save dialog that has not been set counts as a cancel. With both formats chosen, the binary
  // extension is the default one.
  if (!dlg || dlg(out->Binary ? binExt : QStringLiteral(".csv"), filter, QString(), &out->Path) != 0) return false;
  if (confirm(out->Binary ? 1 : 0, out->Csv ? 1 : 0, out->Path) != 1) return false;
  const QFileInfo fi(out->Path);
  // Drops the last extension only: run.1.csv becomes run.1. The files written get the extension of
  // their format, whatever was typed.
  out->Base = fi.dir().filePath(fi.completeBaseName());
  return true;
}

int WriteMonitSaveTarget(const SMonitSaveTarget& t, const QString& binExt,
                         const std::function<int(const QString&)>& saveBin,
                         const std::function<int(const QString&)>& saveCsv,
                         const std::function<void(const QString&)>& added) {
  int rc = 0;
  if (t.Binary) {
    const QString name = t.Base + binExt;
    const int r = saveBin(name);
    if (r == 0 && added) added(name);
    // A failed binary write does not stop the CSV. Codes 1 and 2 merge into 3, so a caller can
    // rely on zero or not zero, not on one writer's code.
    rc |= r;
  }
  if (t.Csv) rc |= saveCsv(t.Base + QStringLiteral(".csv"));
  return rc;
}

QString CsvBesideFile(const QString& fileName) {
  const QFileInfo fi(fileName);
  return fi.dir().filePath(fi.completeBaseName()) + QStringLiteral(".csv");
}

}  // namespace tavi

#include "moc_SetFileSavForm.cpp"
