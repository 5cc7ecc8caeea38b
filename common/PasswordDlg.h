#pragma once
// The access-code dialog, the choice of the password to change and the
// password change dialog, and the helpers with which actions ask for a
// password or code before they run.
#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavi {

class CRadioGroup;

// Access-code entry. Mode 0 grants run rights by protocol, mode 2 compares
// with the caller's code, mode 3 takes either change-of-actuator code.
// After exec() the caller reads IsPassOk.
class TPasswordForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPasswordForm(QWidget* owner);                      // mode 0
  TPasswordForm(QWidget* owner, int mode);                     // the given mode
  TPasswordForm(QWidget* owner, int mode, uint16_t code);      // mode 2 with its code
  ~TPasswordForm() override;

  int Mode() const { return mode_; }
  uint8_t IsPassOk = 0;

  QLabel* Label1;
  QLineEdit* Edit;
  QPushButton* bbOk;
  QPushButton* bbCancel;

 private:
  void Build();
  void bbOkClick();
  void bbCancelClick();

  int mode_;
  uint16_t code_ = 0;
};

// Choice of the password to change: 0 system, 1 position edit. OK stores
// the choice in *kind; Cancel leaves it alone.
class TSlctPswd : public QDialog {
  Q_OBJECT
 public:
  TSlctPswd(QWidget* owner, int* kind);
  ~TSlctPswd() override;

  CRadioGroup* rgKind;
  QPushButton* btOK;
  QPushButton* btCancel;

 private:
  int* kind_;
};

// Changes the stored password of a kind (0 system, 1 position edit).
class TChngPassForm : public QDialog {
  Q_OBJECT
 public:
  TChngPassForm(QWidget* owner, int kind);
  ~TChngPassForm() override;

  QLabel* lbPassNow;
  QLabel* lbPassNew;
  QLabel* lbPassCheck;
  QLineEdit* edPassNow;
  QLineEdit* edPassNew;
  QLineEdit* edPassCheck;
  QPushButton* btOK;
  QPushButton* btCancel;

 private:
  void btOKClick();

  int kind_;
};

// The open instances, or null.
extern TPasswordForm* PasswordForm;
extern TSlctPswd* SlctPswd;
extern TChngPassForm* ChngPassForm;

// The access dialog in mode 2 with the code expected: true on the right
// entry (a code outside 0..65535 is never passed).
bool AskCode(QWidget* owner, int code);
// Before an action guarded by a password (PassKind; cntlrPass the value of
// a small controller's write password): true when it may run, because
// PasswordToAsk asks nothing or the right entry was made.
bool AskPasswordFor(QWidget* owner, int kind, uint32_t cntlrPass = 0);
// Before a service action: asks for the access code of that use
// (AccessCodeUse); true on the right entry.
bool AskAccessCode(QWidget* owner, int use);
// Before the change of actuator: either of its two codes.
bool AskChangeActCode(QWidget* owner);
// The tool-bar gesture: the access dialog in mode 0 (grants run rights).
void RunAccessDialog(QWidget* owner);
// The settings dialog's password button. firstAxisIsSmall: the first
// connected axis is a small position controller, whose only password here
// is the system password.
void ChangePassword(QWidget* owner, bool firstAxisIsSmall);

}  // namespace tavi
