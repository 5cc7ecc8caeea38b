/*
 * Builds three independent dialogs on a few shared helpers for buttons and number input. The
 * division dialog checks a copy of the caller's record and writes it back only when everything
 * passes; the format dialog returns a model row and column set packed into one number. The
 * clearing dialog hands an axis to a CInitPosSeq and polls it with a single-shot timer, with its
 * controls locked and closing refused until the sequence ends. DivPosForm and InitPosForm point to
 * the open window of their kind, set by its constructor and cleared by its destructor.
 */
#include "position/ui/PntDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "alarm/DspMsgErr.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgText.h"
#include "common/NumUtil.h"
#include "common/Layout.h"
#include "common/RadioGroup.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "position/PntFileOps.h"

namespace tavi {

// A QPointer turns null by itself when its object is destroyed. The destructors clear these
// earlier, and only if they still point to the window that is going away.
QPointer<TDivPosForm> DivPosForm;
QPointer<TInitPosForm> InitPosForm;

namespace {

// Pause between two looks at the clearing sequence.
constexpr int kTickMs = 100;

QPushButton* NewButton(const QString& name, int msg, QWidget* parent) {
  auto* b = new QPushButton(MsgText(msg), parent);
  b->setObjectName(name);
  // Buttons in a QDialog would otherwise become the default when focused and take Enter. With this
  // off, only a button given setDefault gets it; the clearing window gives it to none.
  b->setAutoDefault(false);
  return b;
}

// Two buttons as wide as the wider caption + 20 and as high as it + 10, at
// least as large as the style needs for them.
void SizeButtonPair(QPushButton* a, QPushButton* b) {
  const QFontMetrics fm(a->font());
  // The caption's width plus 20, but never less than the style draws the
  // caption whole in.
  const QSize least = a->sizeHint().expandedTo(b->sizeHint());
  // Captions 24 and 46 pixels wide give 66; if the style asks for 80, the line below takes 80 for
  // both.
  const int w = std::max(fm.horizontalAdvance(a->text()), fm.horizontalAdvance(b->text())) + 20;
  const QSize size(std::max(w, least.width()), std::max(fm.height() + 10, least.height()));
  a->setFixedSize(size);
  b->setFixedSize(size);
}

// The two buttons side by side, 5 pixels either side of the centre.
QHBoxLayout* CentredPair(QPushButton* a, QPushButton* b) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(a);
  row->addSpacing(10);
  row->addWidget(b);
  row->addStretch();
  return row;
}

// Returns -1 for empty or unreadable text. The range check in OKBtnClick then refuses it like any
// other number below the minimum, which holds as long as pntMin_ is not negative.
int ReadInt(const QLineEdit* e) {
  int32_t v = 0;
  const QString t = e->text().trimmed();
  if (t.isEmpty() || DecToInt(t, &v) != 0) return -1;
  return v;
}

}  // namespace

// ---- Division ---------------------------------------------------------------------------------

TDivPosForm::TDivPosForm(QWidget* owner, SDivPos* rec, int pntMax, int pntMin)
    : QDialog(owner), rec_(rec), pntMin_(pntMin), pntMax_(pntMax) {
  // rec is read here and written on OK through the kept pointer, so it must not be null and must
  // live as long as the dialog can be accepted.
  setObjectName(QStringLiteral("DivPosForm"));
  QFont f = OwnerFont(owner);
  f.setPointSize(10);
  setFont(f);
  setWindowTitle(MsgText(172));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setText(MsgText(332));
  Label2 = NewPlainLabel(QStringLiteral("Label2"), this);
  Label2->setText(MsgText(333));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  for (QLineEdit* e : {Edit1, Edit2}) {
    e->setMaxLength(4);
    e->setFixedWidth(5 * WidthW(f));
    e->installEventFilter(this);
  }
  // Equal ends are no range to divide, so the edits stay empty: a record with 0 and 0 shows
  // nothing, one with 3 and 8 shows both.
  if (rec->PntStart != rec->PntEnd) {
    Edit1->setText(QString::number(rec->PntStart));
    Edit2->setText(QString::number(rec->PntEnd));
  }
  RadioGroup1 = new CRadioGroup(this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setTitle(MsgText(334));
  RadioGroup1->SetItems({MsgText(335), MsgText(336), MsgText(337)});
  // The group has three items, so a stored mode outside 0..2 is pulled to the nearest one.
  RadioGroup1->SetItemIndex(std::clamp<int>(rec->ModeRound, 0, 2));
  FitRadioGroup(QFontMetrics(f), RadioGroup1);
  RadioGroup1->setMinimumSize(RadioGroup1->size());
  CheckBox1 = new QCheckBox(MsgText(861), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(rec->IsDivSpd != 0);
  OKBtn = NewButton(QStringLiteral("OKBtn"), 69, this);
  CancelBtn = NewButton(QStringLiteral("CancelBtn"), 70, this);
  SizeButtonPair(OKBtn, CancelBtn);
  // Enter outside the two edits (which pass the focus between them) is OK.
  OKBtn->setDefault(true);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(10);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Edit1, 0, 1, Qt::AlignLeft);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Edit2, 1, 1, Qt::AlignLeft);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  top->setSpacing(0);
  top->addLayout(grid);
  top->addSpacing(20);
  top->addWidget(CheckBox1);
  top->addSpacing(20);
  top->addWidget(RadioGroup1);
  top->addSpacing(10);
  top->addLayout(buttons);
  // Ties the window to the size its layout asks for, so the user cannot resize it.
  top->setSizeConstraint(QLayout::SetFixedSize);

  connect(OKBtn, &QPushButton::clicked, this, &TDivPosForm::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  DivPosForm = this;
}

TDivPosForm::~TDivPosForm() {
  if (DivPosForm == this) DivPosForm = nullptr;
}

// Enter moves the focus to the other edit and is consumed here; passed on, it would reach the
// dialog and press the default OK button. Only the two edits are watched, so an obj that is not
// Edit1 is Edit2.
bool TDivPosForm::eventFilter(QObject* obj, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      (obj == Edit1 ? Edit2 : Edit1)->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(obj, e);
}

void TDivPosForm::OKBtnClick() {
  // Starting from a copy keeps the fields this dialog does not show, and leaves the caller's
  // record untouched when an entry is refused.
  SDivPos d = *rec_;
  d.PntStart = ReadInt(Edit1);
  d.PntEnd = ReadInt(Edit2);
  // A negative index, meaning no item is selected, is stored as mode 0.
  d.ModeRound = std::max(RadioGroup1->ItemIndex(), 0);
  d.IsDivSpd = CheckBox1->isChecked() ? 1 : 0;
  // Sets the focus before the message, so the field to correct is already the current one. The
  // dialog stays open.
  auto refuse = [](QLineEdit* focus) {
    focus->setFocus();
    DspMsgErr(kErrInputData, -1, -1);
  };
  if (d.PntStart < pntMin_ || d.PntStart > pntMax_) return refuse(Edit1);
  if (d.PntEnd < pntMin_ || d.PntEnd > pntMax_) return refuse(Edit2);
  // The start must lie strictly below the end: 10 and 11 pass, while 10 and 10 or 11 and 10 are
  // refused.
  if (d.PntStart >= d.PntEnd) return refuse(Edit1);
  *rec_ = d;
  accept();
}

// ---- Format of a new table ------------------------------------------------------------------------

TSlctPosFrmtForm::TSlctPosFrmtForm(QWidget* owner, uint32_t frmt) : QDialog(owner), frmt_(frmt) {
  setObjectName(QStringLiteral("SlctPosFrmtForm"));
  setFont(OwnerFont(owner));
  setWindowTitle(MsgText(487));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setText(MsgText(488));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  Button1 = NewButton(QStringLiteral("Button1"), 69, this);
  Button1->setDefault(true);
  Button2 = NewButton(QStringLiteral("Button2"), 70, this);
  SizeButtonPair(Button1, Button2);

  // The first entry is preselected when frmt matches none of the listed formats.
  int chosen = 0;
  for (int row : PntFormatRows(true)) {
    const SCntlrModel& m = CntlrModelTbl[row];
    const QString name = QString::fromUtf16(m.Name), ext = QString::fromUtf16(m.ExtPnt);
    ComboBox1->addItem(FormatMsg(QStringLiteral("%ls(*%ls)"), {name, ext}));
    // RowFrmt and ColSetFrmt run parallel to the combo box entries: index i means the same format
    // in all three, so entries must be added together and not sorted afterwards.
    RowFrmt.push_back(row);
    ColSetFrmt.push_back(m.PntColSet);
    // The row fills the upper 16 bits and the column set the lower: row 5 with set 2 is
    // 0x00050002.
    if ((uint32_t(row) << 16 | uint32_t(m.PntColSet)) == frmt) chosen = ComboBox1->count() - 1;
  }
  ComboBox1->setCurrentIndex(chosen);
  FitComboInLayout(ComboBox1);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  top->setSpacing(10);
  top->addWidget(Label1);
  top->addWidget(ComboBox1, 0, Qt::AlignLeft);
  top->addLayout(CentredPair(Button1, Button2));
  top->setSizeConstraint(QLayout::SetFixedSize);

  connect(Button1, &QPushButton::clicked, this, &TSlctPosFrmtForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TSlctPosFrmtForm::Button1Click() {
  const int i = ComboBox1->currentIndex();
  // An empty list has the current index -1; OK then does nothing and the dialog stays open.
  if (i < 0 || i >= int(RowFrmt.size())) return;
  // frmt_ changes only here, so after Cancel Frmt() still returns the value passed to the
  // constructor.
  frmt_ = uint32_t(RowFrmt[i]) << 16 | uint32_t(ColSetFrmt[i]);
  accept();
}

// ---- Clearing a controller's positions ---------------------------------------------------------------

TInitPosForm::TInitPosForm(QWidget* owner, CInitPosSeq::Env env)
    : QDialog(owner), seq_(std::make_unique<CInitPosSeq>(std::move(env))) {
  setObjectName(QStringLiteral("InitPosForm"));
  setFont(OwnerFont(owner));
  setWindowTitle(MsgText(1208));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setText(MsgText(1209));
  lblNoAxis = NewPlainLabel(QStringLiteral("lblNoAxis"), this);
  lblNoAxis->setText(MsgText(342));
  cmbNoAxis = new QComboBox(this);
  cmbNoAxis->setObjectName(QStringLiteral("cmbNoAxis"));
  btnOK = NewButton(QStringLiteral("btnOK"), 957, this);
  btnCancel = NewButton(QStringLiteral("btnCancel"), 70, this);
  SizeButtonPair(btnOK, btnCancel);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(kTickMs);

  // Limits the highest axis to the valid range. With EnvSetting.Axis at 3 the axes 0 to 3 are
  // tried; with -1 the loop does not run and the list stays empty.
  const int last = std::clamp<int>(EnvSetting.Axis, -1, kQntAxis - 1);
  for (int axis = 0; axis <= last; ++axis)
    if (IsAxisCnct(axis) && !IsSrvPrssAxis(axis)) cmbNoAxis->addItem(QString::number(axis));
  cmbNoAxis->setCurrentIndex(cmbNoAxis->count() > 0 ? 0 : -1);
  cmbNoAxis->setFixedWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("FF")) + 40);

  auto* axisRow = new QHBoxLayout;
  axisRow->addSpacing(30);
  axisRow->addWidget(lblNoAxis);
  axisRow->addSpacing(5);
  axisRow->addWidget(cmbNoAxis);
  axisRow->addStretch();
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  top->setSpacing(10);
  top->addWidget(Label1);
  top->addLayout(axisRow);
  top->addLayout(CentredPair(btnOK, btnCancel));
  top->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnOK, &QPushButton::clicked, this, &TInitPosForm::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TInitPosForm::reject);
  connect(Timer1, &QTimer::timeout, this, &TInitPosForm::Timer1Timer);
  InitPosForm = this;
}

TInitPosForm::~TInitPosForm() {
  if (InitPosForm == this) InitPosForm = nullptr;
}

void TInitPosForm::SetControls(bool on) {
  btnOK->setEnabled(on);
  btnCancel->setEnabled(on);
  cmbNoAxis->setEnabled(on);
}

// Passes -1 to Start when no axis is selected. If Start returns false, nothing is locked and no
// timer runs, so the user can choose again.
void TInitPosForm::btnOKClick() {
  if (seq_->Waiting()) return;
  int32_t axis = -1;
  if (cmbNoAxis->currentIndex() < 0 || DecToInt(cmbNoAxis->currentText(), &axis) != 0) axis = -1;
  if (!seq_->Start(axis)) return;
  SetControls(false);
  Timer1->start();
}

// Looks at the sequence once and arms the timer again only while it is running. Any other result
// unlocks the controls first; the window then closes on kLost and otherwise stays open for another
// axis.
void TInitPosForm::Timer1Timer() {
  switch (seq_->Tick()) {
    case ESeq::kRunning:
      Timer1->start();
      return;
    case ESeq::kLost:
      SetControls(true);
      // Calls done directly because reject() can refuse to close while the sequence is waiting.
      done(QDialog::Rejected);
      return;
    default:
      SetControls(true);
      return;
  }
}

// Cancel and the Escape key both arrive here, so one test covers them.
void TInitPosForm::reject() {
  if (seq_->Waiting()) return;
  QDialog::reject();
}

void TInitPosForm::closeEvent(QCloseEvent* e) {
  // Refuses the close from the window frame as well, so the dialog that polls the sequence stays
  // until the answer has been handled.
  if (seq_->Waiting()) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

}  // namespace tavi

#include "moc_PntDialogs.cpp"
