#pragma once
// User passwords, service access codes and the rules that decide when an
// action asks for one. The dialogs are in common/PasswordDlg.h.
#include <QString>

#include <cstdint>

namespace tavi {

// The two user passwords.
enum PassKind : int { kPassSys = 0, kPassPos = 1 };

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

// True when an action protected by a user password must ask for it: maker
// mode is off and the stored password is not the default password.
bool UserPasswordNeeded(int kind);
// The same for a small position controller's own 16-bit write password:
// maker mode is off and the value is not 0.
bool CntlrPasswordNeeded(uint16_t value);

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
