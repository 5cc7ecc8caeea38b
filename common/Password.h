#pragma once
// User passwords, service access codes and the rules that decide when an
// action asks for one. The dialogs are in common/PasswordDlg.h.
#include <QString>

#include <cstdint>

namespace tavi {

// What guards an action: one of the two user passwords of the settings
// (the kinds the password dialogs change), or a small position
// controller's own write password, which the controller holds.
enum PassKind : int { kPassSys = 0, kPassPos = 1, kPassCntlr = 2 };

// The outcome of comparing a typed code.
enum class CodeCheck {
  Match,      // four characters that read as the expected number
  Mismatch,   // anything else that is not NotNumber (entries of another length included)
  NotNumber,  // four characters that are not all ASCII digits
};

// The one comparison of a typed code with an expected one: the entry must
// have exactly four characters and read as the expected number (so "0317"
// matches 317 and "317" does not). The typed text is never kept, logged or
// shown.
CodeCheck CheckTypedCode(const QString& typed, int expected);

// The stored user password of a kind (four digits) and its value as a number.
QString StoredPassword(int kind);
void SetStoredPassword(int kind, const QString& password);
int StoredPasswordCode(int kind);

// A service access code of the settings (AccessCodeUse) as a number.
int AccessCodeValue(int use);

// What an action guarded by a password asks before it runs.
struct SPassAsk {
  bool Ask = false;  // the password dialog runs first; the action runs only when it is passed
  int Code = -1;     // the code the dialog expects, 0..65535; -1: none can pass (an unreadable stored password)
};

// The one rule for every action guarded by a password (a window that
// writes to a controller opened, a file's data written to a controller):
// in maker mode nothing is asked; a user password (kPassSys, kPassPos) is
// asked when the stored one is not the default password; a small
// controller's write password (kPassCntlr, its value in cntlrPass, of
// which the low 16 bits count) when it is not 0.
SPassAsk PasswordToAsk(int kind, uint32_t cntlrPass = 0);

// Access dialog modes.
enum AccessMode : int {
  kAccessGrant = 0,      // grants run rights by protocol
  kAccessCode = 2,       // compares with the code the caller gives
  kAccessChangeAct = 3,  // change of actuator: two codes
};

// What OK in the access dialog does with an entry.
enum class AccessOutcome { Main, Extra, Wrong, NotNumber };
// mode 0 picks its codes by the protocol in force at the time of the call.
AccessOutcome EvaluateAccessEntry(int mode, const QString& typed, int expectedCode);
// Applies the run rights that mode 0 grants for an outcome (EnbInitFnc on
// Main, EnbMainteExt on Extra); other modes grant nothing here.
void GrantAccess(int mode, AccessOutcome outcome);

}  // namespace tavi
