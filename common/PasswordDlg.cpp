/*
 * Asks for codes in modal dialogs and changes the stored ones. The Ask functions build a
 * TPasswordForm on the stack, run exec() and read IsPassOk before the form is destroyed;
 * EvaluateAccessEntry judges the entry from the mode and the caller's code. ChangePassword chains
 * two dialogs: TSlctPswd writes the chosen kind through a pointer, then TChngPassForm checks the
 * current code and stores the new one. The constructors enter their dialog in a global pointer,
 * which the destructors clear.
 */
#include "common/PasswordDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "common/RadioGroup.h"

namespace tavi {

TPasswordForm* PasswordForm = nullptr;
TSlctPswd* SlctPswd = nullptr;
TChngPassForm* ChngPassForm = nullptr;

namespace {

// The dialogs take the main window's font at 10 points.
QFont DialogFont(QWidget* owner) {
  QFont f = owner ? owner->window()->font() : QApplication::font();
  f.setPointSize(10);
  return f;
}

// A masked entry of at most four characters: each shown as '*', no input
// method (its candidate window would show what is typed).
QLineEdit* MakeCodeEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setEchoMode(QLineEdit::Password);
  e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  e->setMaxLength(4);
  e->setAttribute(Qt::WA_InputMethodEnabled, false);
  e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  return e;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int msg) {
  auto* b = new QPushButton(MsgText(msg), parent);
  b->setObjectName(QLatin1String(name));
  // An auto-default button becomes the default when it gets the focus, so Enter could press
  // Cancel. With this off, Enter stays with the button marked by setDefault.
  b->setAutoDefault(false);
  return b;
}

QHBoxLayout* CentredRow(QWidget* a, QWidget* b) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(a);
  row->addSpacing(20);
  row->addWidget(b);
  row->addStretch(1);
  return row;
}

// After every change: characters other than '0'-'9' are removed and the
// caret moves back by as many.
void KeepDigitsOnly(QLineEdit* e) {
  // setText below emits textChanged again, so this slot runs nested; the inner call finds digits
  // only and returns at the size test, which ends the recursion.
  QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString& text) {
    QString digits;
    for (QChar c : text)
      if (c >= u'0' && c <= u'9') digits += c;
    if (digits.size() == text.size()) return;
    // setText leaves the caret at the end, so its place is worked out first: typing "a" after the
    // 1 of "12" gives "1a2" with the caret at 2, and the one removed character takes it back to 1.
    const int caret = std::max(0, e->cursorPosition() - int(text.size() - digits.size()));
    e->setText(digits);
    e->setCursorPosition(std::min(caret, int(digits.size())));
  });
}

}  // namespace

// ---- TPasswordForm ----------------------------------------------------------

TPasswordForm::TPasswordForm(QWidget* owner) : TPasswordForm(owner, kAccessGrant) {}

TPasswordForm::TPasswordForm(QWidget* owner, int mode) : QDialog(owner), mode_(mode) { Build(); }

TPasswordForm::TPasswordForm(QWidget* owner, int mode, uint16_t code)
    : QDialog(owner), mode_(mode), code_(code) {
  Build();
}

TPasswordForm::~TPasswordForm() {
  // A newer dialog may have entered itself meanwhile, so the pointer is cleared only while it
  // still names this one.
  if (PasswordForm == this) PasswordForm = nullptr;
}

void TPasswordForm::Build() {
  PasswordForm = this;
  setObjectName(QStringLiteral("PasswordForm"));
  // No close box: the dialog ends through its buttons, Enter and Escape.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(DialogFont(parentWidget()));
  setWindowTitle(MsgText(284));
  Label1 = new QLabel(MsgText(285), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit = MakeCodeEdit(this, "Edit");
  bbOk = MakeButton(this, "bbOk", 69);
  bbCancel = MakeButton(this, "bbCancel", 70);
  bbOk->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Edit, 0, 1);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(20, 20, 20, 15);
  top->setSpacing(20);
  top->addLayout(grid);
  top->addLayout(CentredRow(bbOk, bbCancel));

  connect(bbOk, &QPushButton::clicked, this, &TPasswordForm::bbOkClick);
  connect(bbCancel, &QPushButton::clicked, this, &TPasswordForm::bbCancelClick);
  Edit->setFocus();
}

void TPasswordForm::bbOkClick() {
  const AccessOutcome outcome = EvaluateAccessEntry(mode_, Edit->text(), code_);
  switch (outcome) {
    case AccessOutcome::NotNumber:
      // Not a number: said without repeating the entry, which stays.
      ShowMsgBox(MsgTextAbs(1884), kMbIconStop);
      Edit->setFocus();
      return;
    case AccessOutcome::Main:
    case AccessOutcome::Extra:
      // In mode kAccessGrant the outcome is passed on, so that GrantAccess can tell Main from
      // Extra. The other modes take both as a pass and set IsPassOk, which the caller reads once
      // accept() has ended exec().
      if (mode_ == kAccessGrant)
        GrantAccess(mode_, outcome);
      else
        IsPassOk = 1;
      accept();
      return;
    case AccessOutcome::Wrong:
      Edit->clear();
      Edit->setFocus();
      return;
  }
}

void TPasswordForm::bbCancelClick() { reject(); }

// ---- TSlctPswd --------------------------------------------------------------

TSlctPswd::TSlctPswd(QWidget* owner, int* kind) : QDialog(owner), kind_(kind) {
  SlctPswd = this;
  setObjectName(QStringLiteral("SlctPswd"));
  setFont(DialogFont(owner));
  setWindowTitle(MsgText(931));
  rgKind = new CRadioGroup(this);
  rgKind->setObjectName(QStringLiteral("rgKind"));
  rgKind->setTitle(MsgText(931));
  // The order of the items matters: OK stores the index as the kind, and TChngPassForm builds its
  // title for kPassPos from the same texts as the second item.
  rgKind->SetItems({MsgText(417) + MsgText(933), MsgText(932) + MsgText(933)});
  rgKind->SetItemIndex(0);
  btOK = MakeButton(this, "btOK", 69);
  btCancel = MakeButton(this, "btCancel", 70);
  btOK->setDefault(true);

  const QFontMetrics fm(font());
  const int lines = 3;
  // Wide enough for the longer of the second item and the title plus 60 pixels, and four text
  // lines high: with a font height of 16 that is 4 * 21 + 10 = 94.
  rgKind->setMinimumSize(
      std::max(fm.horizontalAdvance(rgKind->Items().value(1)), fm.horizontalAdvance(rgKind->title())) + 60,
      (lines + 1) * (fm.height() + 5) + 10);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(15, 15, 15, 15);
  top->setSpacing(15);
  top->addWidget(rgKind);
  top->addLayout(CentredRow(btOK, btCancel));

  connect(btOK, &QPushButton::clicked, this, [this] {
    // The target belongs to the caller and must outlive the dialog. It is written before accept(),
    // so it is set when exec() returns; with a null pointer the choice is dropped.
    if (kind_) *kind_ = rgKind->ItemIndex();
    accept();
  });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSlctPswd::~TSlctPswd() {
  if (SlctPswd == this) SlctPswd = nullptr;
}

// ---- TChngPassForm ----------------------------------------------------------

TChngPassForm::TChngPassForm(QWidget* owner, int kind) : QDialog(owner), kind_(kind) {
  ChngPassForm = this;
  setObjectName(QStringLiteral("ChngPassForm"));
  setFont(DialogFont(owner));
  setWindowTitle(MsgText(kind == kPassPos ? 932 : 417) + MsgText(933));
  auto label = [this](const char* name, int msg) {
    auto* l = new QLabel(MsgText(msg), this);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  lbPassNow = label("lbPassNow", 927);
  lbPassNew = label("lbPassNew", 928);
  lbPassCheck = label("lbPassCheck", 929);
  edPassNow = MakeCodeEdit(this, "edPassNow");
  edPassNew = MakeCodeEdit(this, "edPassNew");
  edPassCheck = MakeCodeEdit(this, "edPassCheck");
  for (QLineEdit* e : {edPassNow, edPassNew, edPassCheck}) KeepDigitsOnly(e);
  btOK = MakeButton(this, "btOK", 69);
  btCancel = MakeButton(this, "btCancel", 70);
  btOK->setDefault(true);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(15);
  grid->setVerticalSpacing(10);
  grid->addWidget(lbPassNow, 0, 0);
  grid->addWidget(edPassNow, 0, 1);
  grid->addWidget(lbPassNew, 1, 0);
  grid->addWidget(edPassNew, 1, 1);
  grid->addWidget(lbPassCheck, 2, 0);
  grid->addWidget(edPassCheck, 2, 1);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(20, 20, 20, 15);
  top->setSpacing(20);
  top->addLayout(grid);
  top->addLayout(CentredRow(btOK, btCancel));

  connect(btOK, &QPushButton::clicked, this, &TChngPassForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  edPassNow->setFocus();
}

TChngPassForm::~TChngPassForm() {
  if (ChngPassForm == this) ChngPassForm = nullptr;
}

// Checks the current code, then the new one, then its repetition. The first failure shows its
// message and returns with the dialog still open, so SetStoredPassword is reached only after all
// checks have passed.
void TChngPassForm::btOKClick() {
  const QString typedNow = edPassNow->text();
  if (typedNow.isEmpty() ||
      CheckTypedCode(typedNow, StoredPasswordCode(kind_)) != CodeCheck::Match) {
    ShowMsgBox(MsgTextAbs(1884), kMbIconStop);
    edPassNow->clear();
    edPassNow->setFocus();
    return;
  }
  if (edPassNew->text().isEmpty()) {
    ShowMsgBox(MsgTextAbs(1885), kMbIconStop);
    edPassNew->setFocus();
    return;
  }
  if (edPassCheck->text().isEmpty()) {
    ShowMsgBox(MsgTextAbs(1886), kMbIconStop);
    edPassCheck->setFocus();
    return;
  }
  // Texts are compared, not numbers, so leading zeros count: "0012" is a full code. "123" typed
  // twice matches but is refused for its length, because setMaxLength sets only the upper limit.
  if (edPassCheck->text() != edPassNew->text() || edPassNew->text().size() != 4) {
    ShowMsgBox(MsgTextAbs(1887), kMbIconStop);
    edPassNew->clear();
    edPassCheck->clear();
    edPassNew->setFocus();
    return;
  }
  SetStoredPassword(kind_, edPassNew->text());
  ShowMsgBox(MsgTextAbs(1888), kMbIconInformation);
  accept();
}

// ---- Asking before an action ------------------------------------------------

bool AskCode(QWidget* owner, int code) {
  // Tested before the cast, which would wrap: 65536 would become 0 and -1 would become 65535, and
  // the dialog would then expect a different code. Out of range, no dialog opens.
  if (code < 0 || code > 0xFFFF) return false;
  TPasswordForm form(owner, kAccessCode, uint16_t(code));
  form.exec();
  return form.IsPassOk != 0;
}

bool AskPasswordFor(QWidget* owner, int kind, uint32_t cntlrPass) {
  const SPassAsk ask = PasswordToAsk(kind, cntlrPass);
  // When Ask is false the right side is not evaluated, so no dialog opens and the action may run
  // at once.
  return !ask.Ask || AskCode(owner, ask.Code);
}

bool AskAccessCode(QWidget* owner, int use) { return AskCode(owner, AccessCodeValue(use)); }

bool AskChangeActCode(QWidget* owner) {
  TPasswordForm form(owner, kAccessChangeAct);
  form.exec();
  return form.IsPassOk != 0;
}

void RunAccessDialog(QWidget* owner) {
  TPasswordForm form(owner);
  form.exec();
}

void ChangePassword(QWidget* owner, bool firstAxisIsSmall) {
  int kind = kPassSys;
  // A small controller skips the choice and keeps kPassSys. Otherwise the inner scope destroys the
  // choice dialog before the change dialog opens, and Cancel ends the whole sequence.
  if (!firstAxisIsSmall) {
    TSlctPswd choice(owner, &kind);
    if (choice.exec() != QDialog::Accepted) return;
  }
  TChngPassForm change(owner, kind);
  change.exec();
}

}  // namespace tavi

#include "moc_PasswordDlg.cpp"
