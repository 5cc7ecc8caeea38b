/*
 * Two modal dialogs: one edits four bytes of print settings, the other picks a first and a last
 * number from lists. The bytes are top margin, left margin and row spacing in mm, then the
 * orientation in bit 0 of the fourth. They are brought into range when the dialog opens, shown in
 * the edits, and written back and passed to the engine only when bPrint is clicked with three
 * valid numbers. The printer and font dialogs act at once, so bCancel does not take their choices
 * back. Both forms end with 1 when accepted and 2 when their cancel button is clicked.
 */
#include "print/SetPrintForm.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/EnvSetting.h"
#include "common/Layout.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/dialogs/DlgCommon.h"
#include "print/DRPrint.h"
#include "print/PrintDev.h"

namespace tavi {

// A QPointer turns null by itself when its form is destroyed, so neither destructor has to clear
// it. Each constructor stores its own form here, so the latest one made is the one found.
QPointer<TSetPrintForm> SetPrintForm;
QPointer<TSetRangeNoPrgForm> SetRangeNoPrgForm;

namespace {

constexpr int kDefMargin = 5;
constexpr int kDefRow = 2;

QPushButton* NewButton(const char* name, int msg, QWidget* parent) {
  auto* b = new QPushButton(MsgText(msg), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Without this, a QDialog makes the focused button the default one, and Enter would click it
  // instead of the button chosen with setDefault.
  b->setAutoDefault(false);
  return b;
}

QLabel* NewLabel(const char* name, int msg, QWidget* parent) {
  QLabel* l = NewPlainLabel(QString::fromLatin1(name), parent);
  l->setText(MsgText(msg));
  return l;
}

// An edit's value, or -1 when it is empty or not a number.
int ReadEdit(const QLineEdit* e) {
  const QString t = e->text().trimmed();
  int32_t v = 0;
  // A negative number is turned into -1 too, so callers need only test for a value below 0.
  if (t.isEmpty() || DecToInt(t, &v) != 0 || v < 0) return -1;
  return v;
}

}  // namespace

// The bytes are unsigned, so only the upper limit needs a test: 99 stays, 120 becomes kDefMargin.
// The fourth byte is left alone because only its bit 0 is read.
void FixPrintSettings(uint8_t print[4]) {
  if (print[0] > 99) print[0] = kDefMargin;
  if (print[1] > 99) print[1] = kDefMargin;
  if (print[2] > 9) print[2] = kDefRow;
}

// Passes the values on without a range check; bPrintClick limits them before it calls this. Only
// bit 0 of the fourth byte counts, so 6 gives portrait and 7 gives landscape.
void ApplyPrintSettings(CPrint& engine, const uint8_t print[4]) {
  engine.SetTopMarginMm(print[0]);
  engine.SetLeftMarginMm(print[1]);
  engine.SetRowSpacingMm(print[2]);
  engine.SetOrientation(print[3] & 1);
}

// ---- Print settings -----------------------------------------------------------------------------------------

TSetPrintForm::TSetPrintForm(QWidget* owner, CPrint* engine, uint8_t* settings)
    : QDialog(owner), engine_(engine ? engine : pDRPrint), settings_(settings ? settings : EnvSetting.Print) {
  // A null engine is replaced by pDRPrint, which may be null as well; that is why the click
  // methods test engine_. settings_ points into the caller's array, or EnvSetting.Print when none
  // is given, and is not copied, so the array must outlive the dialog.
  setObjectName(QStringLiteral("SetPrintForm"));
  const QFont f = OwnerFont(owner);
  setFont(f);
  const QFontMetrics fm(f);
  setWindowTitle(MsgText(850));

  gbMargin = new QGroupBox(MsgText(854), this);
  gbMargin->setObjectName(QStringLiteral("gbMargin"));
  lTop = NewLabel("lTop", 855, gbMargin);
  lLeft = NewLabel("lLeft", 856, gbMargin);
  lRow = NewLabel("lRow", 859, gbMargin);
  eTop = new QLineEdit(gbMargin);
  eTop->setObjectName(QStringLiteral("eTop"));
  eLeft = new QLineEdit(gbMargin);
  eLeft->setObjectName(QStringLiteral("eLeft"));
  eRow = new QLineEdit(gbMargin);
  eRow->setObjectName(QStringLiteral("eRow"));
  const int editW = fm.horizontalAdvance(QStringLiteral("####")) + 8;
  for (QLineEdit* e : {eTop, eLeft, eRow}) {
    e->setFixedWidth(editW);
    e->setAlignment(Qt::AlignRight);
    e->installEventFilter(this);
  }
  // Two digits hold at most 99 and one digit at most 9, the same limits that FixPrintSettings
  // keeps.
  eTop->setMaxLength(2);
  eLeft->setMaxLength(2);
  eRow->setMaxLength(1);
  auto* mg = new QGridLayout(gbMargin);
  mg->setContentsMargins(10, 10, 10, 10);
  mg->setHorizontalSpacing(10);
  mg->setVerticalSpacing(15);
  mg->addWidget(lTop, 0, 0);
  mg->addWidget(eTop, 0, 1);
  mg->addWidget(lLeft, 1, 0);
  mg->addWidget(eLeft, 1, 1);
  mg->addWidget(lRow, 2, 0);
  mg->addWidget(eRow, 2, 1);

  gbOrientation = new QGroupBox(MsgText(851), this);
  gbOrientation->setObjectName(QStringLiteral("gbOrientation"));
  rbPort = new QRadioButton(MsgText(852), gbOrientation);
  rbPort->setObjectName(QStringLiteral("rbPort"));
  rbLand = new QRadioButton(MsgText(853), gbOrientation);
  rbLand->setObjectName(QStringLiteral("rbLand"));
  for (QRadioButton* r : {rbPort, rbLand}) r->setMinimumWidth(fm.horizontalAdvance(r->text()) + 30);
  auto* og = new QVBoxLayout(gbOrientation);
  og->setContentsMargins(10, 10, 10, 10);
  og->addWidget(rbPort);
  og->addWidget(rbLand);

  btnSetPrntr = NewButton("btnSetPrntr", 1099, this);
  btnSetFont = NewButton("btnSetFont", 1100, this);
  bPrint = NewButton("bPrint", 857, this);
  bCancel = NewButton("bCancel", 858, this);
  for (QPushButton* b : {btnSetPrntr, btnSetFont}) FitSizeCtrl(fm, b);
  // Both buttons take the width of the longer text: texts of 40 and 60 pixels give two buttons of
  // 80.
  const int w = std::max(fm.horizontalAdvance(bPrint->text()), fm.horizontalAdvance(bCancel->text())) + 20;
  for (QPushButton* b : {bPrint, bCancel}) b->setFixedSize(w, fm.height() + 10);
  bPrint->setDefault(true);

  auto* right = new QVBoxLayout;
  right->setSpacing(5);
  right->addWidget(gbOrientation);
  right->addWidget(btnSetPrntr);
  right->addWidget(btnSetFont);
  right->addStretch();
  auto* groups = new QHBoxLayout;
  groups->setSpacing(10);
  groups->addWidget(gbMargin);
  groups->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(5);
  buttons->addStretch();
  buttons->addWidget(bPrint);
  buttons->addWidget(bCancel);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  top->setSpacing(10);
  top->addLayout(groups);
  top->addLayout(buttons);
  // The window follows the layout's size hint and cannot be resized by the user.
  top->setSizeConstraint(QLayout::SetFixedSize);

  // Must run before the edits are filled, as a value such as 120 would not fit into two
  // characters. The repair goes straight into the array behind settings_, so it stays even when
  // the dialog is cancelled.
  FixPrintSettings(settings_);
  eTop->setText(QString::number(settings_[0]));
  eLeft->setText(QString::number(settings_[1]));
  eRow->setText(QString::number(settings_[2]));
  (settings_[3] & 1 ? rbLand : rbPort)->setChecked(true);

  connect(bPrint, &QPushButton::clicked, this, &TSetPrintForm::bPrintClick);
  connect(bCancel, &QPushButton::clicked, this, &TSetPrintForm::bCancelClick);
  connect(btnSetPrntr, &QPushButton::clicked, this, &TSetPrintForm::btnSetPrntrClick);
  connect(btnSetFont, &QPushButton::clicked, this, &TSetPrintForm::btnSetFontClick);
  SetPrintForm = this;
}

TSetPrintForm::~TSetPrintForm() = default;

// Returning true swallows the key and false lets it reach the edit: "7" passes, "a" does not. Only
// key presses are seen here; text that arrives another way, such as by drag and drop, is checked
// by ReadEdit when bPrint is clicked.
bool TSetPrintForm::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::KeyPress && (obj == eTop || obj == eLeft || obj == eRow)) {
    auto* k = static_cast<QKeyEvent*>(e);
    const QString t = k->text();
    if (t.isEmpty() || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
      return false;  // editing and moving keys, Backspace, Enter
    if (t.size() == 1 && t[0] >= u'0' && t[0] <= u'9') return false;
    return true;
  }
  return QDialog::eventFilter(obj, e);
}

void TSetPrintForm::bPrintClick() {
  const int top = ReadEdit(eTop), left = ReadEdit(eLeft);
  int row = ReadEdit(eRow);
  // All three values are tested before any is stored, so a bad one leaves settings_ unchanged and
  // the dialog open. The focus goes to the first bad edit in the order top, left, row.
  for (auto [v, e] : {std::pair{top, eTop}, std::pair{left, eLeft}, std::pair{row, eRow}})
    if (v < 0) {
      e->setFocus();
      return;
    }
  settings_[0] = uint8_t(top > 99 ? kDefMargin : top);
  settings_[1] = uint8_t(left > 99 ? kDefMargin : left);
  if (row > 9) row = kDefRow;
  settings_[2] = uint8_t(row);
  // Only bit 0 is changed and the other bits are kept: 6 becomes 7 for landscape, and 7 becomes 6
  // for portrait.
  if (rbLand->isChecked())
    settings_[3] |= 1;
  else
    settings_[3] &= uint8_t(~1u);
  // Comes after all four bytes are written, since the engine is set from the array and not from
  // the edits.
  if (engine_) ApplyPrintSettings(*engine_, settings_);
  done(1);
}

void TSetPrintForm::bCancelClick() { done(2); }

void TSetPrintForm::btnSetPrntrClick() {
  // The dialog works on the shared printer itself, so its result needs no handling here.
  QPrintDialog dlg(&SharedPrinter(), this);
  dlg.exec();
}

void TSetPrintForm::btnSetFontClick() {
  if (!engine_) return;
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, engine_->GetFont(), this, MsgText(1100),
                                            QFontDialog::MonospacedFonts);
  // getFont also returns a font when the user cancels, so ok decides whether the engine's font is
  // replaced.
  if (ok) engine_->SetFont(chosen);
}

// bPrint, bCancel and btnSetPrntr stay usable. The disabled edits and radio buttons keep their
// contents, so bPrintClick still reads them, stores them and applies them to the engine.
void TSetPrintForm::DisableLayout() {
  for (QWidget* w : std::initializer_list<QWidget*>{gbOrientation, rbLand, rbPort, gbMargin, eTop, eLeft, eRow, lTop,
                                                    lLeft, lRow, btnSetFont})
    w->setEnabled(false);
}

bool ExecSetPrint(QWidget* owner, bool disableLayout) {
  TSetPrintForm dlg(owner);
  if (disableLayout) dlg.DisableLayout();
  // Cancelling gives 2 and closing the window gives 0, so only a completed bPrintClick returns
  // true.
  return dlg.exec() == 1;
}

// ---- Program range --------------------------------------------------------------------------------------------

TSetRangeNoPrgForm::TSetRangeNoPrgForm(QWidget* owner, int* first, int* last, int count)
    : QDialog(owner), first_(first), last_(last) {
  setObjectName(QStringLiteral("SetRangeNoPrgForm"));
  const QFont f = OwnerFont(owner);
  setFont(f);
  const QFontMetrics fm(f);
  setWindowTitle(MsgText(1472));
  lblSlctNoPrg = NewLabel("lblSlctNoPrg", 1473, this);
  lblNoPrgStart = NewLabel("lblNoPrgStart", 1474, this);
  lblNoPrgEnd = NewLabel("lblNoPrgEnd", 1475, this);
  cbNoPrgStart = new QComboBox(this);
  cbNoPrgStart->setObjectName(QStringLiteral("cbNoPrgStart"));
  cbNoPrgEnd = new QComboBox(this);
  cbNoPrgEnd->setObjectName(QStringLiteral("cbNoPrgEnd"));
  for (QComboBox* cb : {cbNoPrgStart, cbNoPrgEnd}) {
    // Numbers start at 0, so each item's text equals its index; btOkClick relies on this and hands
    // out the index as the number.
    for (int i = 0; i < count; ++i) cb->addItem(QString::number(i));
    // With a count of 0 the list is empty and nothing is selected, so currentIndex() is -1.
    cb->setCurrentIndex(count > 0 ? 0 : -1);
    FitComboInLayout(cb);
  }
  btOk = NewButton("btOk", 69, this);
  btCancel = NewButton("btCancel", 70, this);
  for (QPushButton* b : {btOk, btCancel}) FitSizeCtrl(fm, b);
  btOk->setDefault(true);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(10, 0, 0, 0);
  grid->setHorizontalSpacing(5);
  grid->setVerticalSpacing(10);
  grid->addWidget(lblNoPrgStart, 0, 0);
  grid->addWidget(cbNoPrgStart, 0, 1, Qt::AlignLeft);
  grid->addWidget(lblNoPrgEnd, 1, 0);
  grid->addWidget(cbNoPrgEnd, 1, 1, Qt::AlignLeft);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch();
  buttons->addWidget(btOk);
  buttons->addWidget(btCancel);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(5, 10, 10, 10);
  top->setSpacing(0);
  top->addWidget(lblSlctNoPrg);
  top->addSpacing(20);
  top->addLayout(grid);
  top->addSpacing(20);
  top->addLayout(buttons);
  top->setSizeConstraint(QLayout::SetFixedSize);

  connect(btOk, &QPushButton::clicked, this, &TSetRangeNoPrgForm::btOkClick);
  connect(btCancel, &QPushButton::clicked, this, [this] { done(2); });
  SetRangeNoPrgForm = this;
}

TSetRangeNoPrgForm::~TSetRangeNoPrgForm() = default;

// Either pointer may be null when the caller does not want that end. The targets are written only
// here, so cancelling leaves them as they were.
void TSetRangeNoPrgForm::btOkClick() {
  if (first_) *first_ = cbNoPrgStart->currentIndex();
  if (last_) *last_ = cbNoPrgEnd->currentIndex();
  done(1);
}

}  // namespace tavi

#include "moc_SetPrintForm.cpp"
