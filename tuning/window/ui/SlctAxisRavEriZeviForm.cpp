/*
 * Lets the user choose between a connected axis and a motor category without one, and hands the
 * choice back through three pointers. The constructor creates the controls, then Fill sets texts,
 * sizes and list entries, and Place positions everything from those sizes, so that order matters.
 * The radio buttons only switch which list is enabled. btnOkClick alone writes the results, and
 * for an axis it may first ask to change the controller's mode.
 */
#include "tuning/window/ui/SlctAxisRavEriZeviForm.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "common/Layout.h"
#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "tuning/window/RavTexts.h"
#include "tuning/window/TuneRules.h"
#include "tuning/window/ui/RavMsgBox.h"

namespace tavi {

namespace {

constexpr int kLangDlg = 0;  // the dialog's texts are always the Japanese ones

template <class T>
T* Named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// Top of a control centred on another (rounded toward zero).
int CentredTop(const QWidget* on, const QWidget* w) { return on->y() + (on->height() - w->height()) / 2; }

}  // namespace

// The three result pointers are stored, not copied from, so their targets must outlive the dialog.
// They are written only when OK gets past its checks.
TSlctAxisRavEriZeviForm::TSlctAxisRavEriZeviForm(QWidget* owner, int16_t* variantDrv, int16_t* kindMotor,
                                                 int32_t* axis, const QFont& font, SSlctAxisEnv env)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint),
      variantDrv_(variantDrv),
      kindMotor_(kindMotor),
      axis_(axis),
      env_(std::move(env)) {
  setObjectName(QStringLiteral("SlctAxisRavEriZeviForm"));
  lblMsg = Named(new QLabel(this), "lblMsg");
  rbOnLine = Named(new QRadioButton(this), "rbOnLine");
  lblNoAxis = Named(new QLabel(this), "lblNoAxis");
  cmbNoAxis = Named(new QComboBox(this), "cmbNoAxis");
  rbOffLine = Named(new QRadioButton(this), "rbOffLine");
  lblSlctCtgryMotor = Named(new QLabel(this), "lblSlctCtgryMotor");
  cmbSlctCtgryMotor = Named(new QComboBox(this), "cmbSlctCtgryMotor");
  btnOk = Named(new QPushButton(this), "btnOk");
  btnCancel = Named(new QPushButton(this), "btnCancel");
  for (QLabel* l : {lblMsg, lblNoAxis, lblSlctCtgryMotor}) l->setTextFormat(Qt::PlainText);
  btnOk->setDefault(true);
  // The font has to be set before Fill, which measures its texts with font().
  setFont(font);
  SetFontAllCtrl(this, font);
  // Both buttons share one handler that reads the checked states. Qt emits clicked for user action
  // but not for setChecked, which is why Fill sets the enabled states itself.
  connect(rbOnLine, &QRadioButton::clicked, this, [this] { rbOnLineClick(); });
  connect(rbOffLine, &QRadioButton::clicked, this, [this] { rbOnLineClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  // Esc presses Cancel (QDialog rejects on Esc).
  try {
    Fill();
    Place();
  } catch (...) {
    // The dialog shows what was set up so far.
  }
}

void TSlctAxisRavEriZeviForm::Fill() {
  setWindowTitle(SlctAxisText(kLangDlg, 0));
  lblMsg->setText(SlctAxisText(kLangDlg, 1));
  rbOnLine->setText(SlctAxisText(kLangDlg, 2));
  rbOffLine->setText(SlctAxisText(kLangDlg, 3));
  lblNoAxis->setText(SlctAxisText(kLangDlg, 4));
  btnOk->setText(SlctAxisText(kLangDlg, 5));
  btnCancel->setText(SlctAxisText(kLangDlg, 6));
  lblSlctCtgryMotor->setText(SlctAxisText(kLangDlg, 7));
  // Sizes from the widest texts the lists will hold.
  const QFontMetrics fm(font());
  // Placeholder entries that exist only for measuring; they are cleared below, after the combos
  // have been sized and before the real entries are added.
  cmbNoAxis->addItem(QStringLiteral("0123"));
  cmbSlctCtgryMotor->addItem(SlctAxisCategoryName(kLangDlg, 3));
  FitSizeRadioBtn(fm, rbOnLine);
  FitSizeRadioBtn(fm, rbOffLine);
  FitWidthCombo(fm, cmbNoAxis);
  FitWidthCombo(fm, cmbSlctCtgryMotor);
  FitSizeCtrl(fm, btnOk);
  FitSizeCtrl(fm, btnCancel);
  const int bw = std::max(btnOk->width(), btnCancel->width());
  btnOk->resize(bw, btnOk->height());
  btnCancel->resize(bw, btnCancel->height());
  for (QLabel* l : {lblMsg, lblNoAxis, lblSlctCtgryMotor}) l->adjustSize();
  cmbNoAxis->clear();
  cmbSlctCtgryMotor->clear();
  if (env_.axes)
    for (int a : tune::OfferedAxes(*env_.axes)) cmbNoAxis->addItem(QString::number(a));
  if (env_.atrFileName && env_.fileExists)
    for (int c : tune::OfferedCategories(env_.atrFileName, env_.dataFolder, env_.fileExists))
      cmbSlctCtgryMotor->addItem(SlctAxisCategoryName(kLangDlg, c));
  // An empty axis list, also the result of having no axes object, disables the axis choice and
  // preselects the category choice.
  const bool online = cmbNoAxis->count() > 0;
  if (online) cmbNoAxis->setCurrentIndex(0);
  cmbNoAxis->setEnabled(online);
  lblNoAxis->setEnabled(online);
  rbOnLine->setEnabled(online);
  rbOnLine->setChecked(online);
  rbOffLine->setChecked(!online);
  cmbSlctCtgryMotor->setEnabled(!online);
  // -1 leaves an empty list without a selection, so its current text is empty.
  cmbSlctCtgryMotor->setCurrentIndex(cmbSlctCtgryMotor->count() > 0 ? 0 : -1);
}

void TSlctAxisRavEriZeviForm::Place() {
  lblMsg->move(20, 20);
  rbOnLine->move(lblMsg->x() + 30, lblMsg->y() + lblMsg->height() + 20);
  // The combo gets its height position first because the label is centred on it; its x follows
  // once the label's right edge is known.
  cmbNoAxis->move(0, rbOnLine->y() + rbOnLine->height() + 5);
  lblNoAxis->move(rbOnLine->x() + 30, CentredTop(cmbNoAxis, lblNoAxis));
  cmbNoAxis->move(lblNoAxis->x() + lblNoAxis->width() + 5, cmbNoAxis->y());
  rbOffLine->move(rbOnLine->x(), cmbNoAxis->y() + cmbNoAxis->height() + 20);
  cmbSlctCtgryMotor->move(0, rbOffLine->y() + rbOffLine->height() + 5);
  lblSlctCtgryMotor->move(rbOffLine->x() + 30, CentredTop(cmbSlctCtgryMotor, lblSlctCtgryMotor));
  cmbSlctCtgryMotor->move(lblSlctCtgryMotor->x() + lblSlctCtgryMotor->width() + 5, cmbSlctCtgryMotor->y());
  int right = 0;
  // The two labels beside the combos are left out, since each combo starts to the right of its
  // label.
  for (QWidget* w : std::initializer_list<QWidget*>{lblMsg, rbOnLine, cmbNoAxis, rbOffLine, cmbSlctCtgryMotor})
    right = std::max(right, w->x() + w->width());
  const int cw = right + 20;
  const int btnTop = cmbSlctCtgryMotor->y() + cmbSlctCtgryMotor->height() + 20;
  // Leaves a gap of 10 around the middle: at a client width of 300, OK ends at 145 and Cancel
  // starts at 155.
  btnOk->move(cw / 2 - 5 - btnOk->width(), btnTop);
  btnCancel->move(cw / 2 + 5, btnTop);
  setFixedSize(cw, btnTop + btnOk->height() + 20);
}

void TSlctAxisRavEriZeviForm::rbOnLineClick() {
  lblNoAxis->setEnabled(rbOnLine->isChecked());
  cmbNoAxis->setEnabled(lblNoAxis->isEnabled());
  cmbSlctCtgryMotor->setEnabled(rbOffLine->isChecked());
}

void TSlctAxisRavEriZeviForm::btnOkClick() {
  // Without an axis the results start as axis -1, kind 0 and variant 3, and these stay if no
  // category text matches, as with an empty list.
  if (!rbOnLine->isChecked()) {
    *axis_ = -1;
    *kindMotor_ = 0;
    *variantDrv_ = 3;
    // Matched by text because the list holds only the offered categories, so a row is not a
    // category number: if just 1 and 4 are offered, row 1 is category 4.
    const QString text = cmbSlctCtgryMotor->currentText();
    for (int c = 0; c < int(tune::TblCtgryMotorRavEriZevi.size()); ++c) {
      if (text == SlctAxisCategoryName(kLangDlg, c)) {
        *kindMotor_ = tune::TblCtgryMotorRavEriZevi[size_t(c)].KindMotor;
        *variantDrv_ = tune::TblCtgryMotorRavEriZevi[size_t(c)].VariantDrv;
        break;
      }
    }
    done(QDialog::Accepted);
    return;
  }
  const QString text = cmbNoAxis->currentText();
  if (text.isEmpty()) return;
  int32_t axis = 0;
  // Text that does not convert or is outside 0 to 15 leaves the dialog open with the results
  // untouched.
  if (DecToInt(text, &axis) != 0 || axis < 0 || axis >= tune::kQntAxisTune) return;
  // Monitor modes 1 and 2 must become teach modes while the window is open.
  const int mode = env_.modeManu ? env_.modeManu() : 0;
  if (mode == 2 || mode == 3) {
    // Any answer but Yes closes the dialog as rejected, before a result is written or the mode is
    // changed.
    if (ShowMsgBox(MsgTextErr(261), kMbYesNo | kMbIconQuestion) != kIdYes) {
      done(QDialog::Rejected);
      return;
    }
    // Mode 2 becomes 0 and mode 3 becomes 1.
    if (env_.setModeManu) env_.setModeManu(mode - 2);
  }
  // The pointer is set here: Fill adds axis entries only when env_.axes exists, and an empty
  // selection has already returned.
  const tune::ITuneAxis& ax = *env_.axes;
  *axis_ = axis;
  *kindMotor_ = int16_t(ax.DrvKind(axis));
  *variantDrv_ = int16_t(tune::GetVariantDrvTune(ax, axis, *kindMotor_));
  // Servo monitor: missing (information, OK), or switched off (warning, Cancel).
  if ((ax.ItemLong(axis, 0, 5) & 0x2) == 0) {
    // The axis is still accepted; SetCapTune tests the same bit and then leaves the identification
    // and monitor flags at 0.
    MsgBoxRavEriZevi(RavConfText(47), 0x40);
    done(QDialog::Accepted);
    return;
  }
  try {
    // Thrown and caught on the spot so that the failure becomes an error record
    // DspMsgErrRavEriZevi can show. The results are already written by now, so the caller must go
    // by the dialog's result code and not by the values.
    if (ax.ItemLong(axis, 2, 54) == 0) ThrowInfoErrRavEriZevi(kRavErrSrcTool, 93);
  } catch (const SInfoErrRavEriZeviTool& e) {
    DspMsgErrRavEriZevi(e, RavLang(), 0x30);
    done(QDialog::Rejected);
    return;
  }
  done(QDialog::Accepted);
}

void TSlctAxisRavEriZeviForm::btnCancelClick() { done(QDialog::Rejected); }

}  // namespace tavi

#include "moc_SlctAxisRavEriZeviForm.cpp"
