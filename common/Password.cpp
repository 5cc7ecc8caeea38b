/*
 * Decides whether an action must ask for a code and whether a typed entry passes, mostly from the
 * shared EnvSetting. PasswordToAsk supplies the code a password entry is checked against; for the
 * access dialog, EvaluateAccessEntry yields an outcome that GrantAccess then turns into run
 * rights. Stored codes that are not four ASCII digits read as -1, a value no typed entry can
 * equal.
 */
#include "common/Password.h"

#include "common/EnvSetting.h"

namespace tavi {

namespace {

// Four ASCII digits as a number, -1 for anything else.
int FourDigitValue(const QString& s) {
  if (s.size() != 4) return -1;
  int v = 0;
  for (QChar c : s) {
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c.unicode() - u'0');
  }
  return v;
}

}  // namespace

CodeCheck CheckTypedCode(const QString& typed, int expected) {
  if (typed.size() != 4) return CodeCheck::Mismatch;
  const int v = FourDigitValue(typed);
  if (v < 0) return CodeCheck::NotNumber;
  return (v ^ expected) == 0 ? CodeCheck::Match : CodeCheck::Mismatch;
}

QString StoredPassword(int kind) { return kind == kPassPos ? EnvSetting.PosPass : EnvSetting.SysPass; }

void SetStoredPassword(int kind, const QString& password) {
  (kind == kPassPos ? EnvSetting.PosPass : EnvSetting.SysPass) = password;
}

int StoredPasswordCode(int kind) { return FourDigitValue(StoredPassword(kind)); }

int AccessCodeValue(int use) {
  if (use < 0 || use >= kAccessCodeCount) return -1;
  const int v = FourDigitValue(EnvSetting.AccessCode[use]);
  // An unreadable setting falls back to the default code of the same use.
  return v >= 0 ? v : FourDigitValue(AccessCodeDefault(use));
}

SPassAsk PasswordToAsk(int kind, uint32_t cntlrPass) {
  SPassAsk ask;
  if (EnvSetting.ModeMaker) return ask;
  if (kind == kPassCntlr) {
    const int code = static_cast<int>(cntlrPass & 0xFFFFu);
    if (code != 0) ask = {true, code};
    return ask;
  }
  const QString def = EnvSetting.PassDefault.isEmpty() ? QString::fromLatin1(kPassDefault)
                                                       : EnvSetting.PassDefault;
  // The comparison is on text, so an unreadable stored password still asks, with Code -1.
  if (StoredPassword(kind) != def) ask = {true, StoredPasswordCode(kind)};
  return ask;
}

AccessOutcome EvaluateAccessEntry(int mode, const QString& typed, int expectedCode) {
  // Codes a mode does not set stay -1 and cannot match, so an unknown mode never yields Main or
  // Extra.
  int main = -1, extra = -1;
  switch (mode) {
    case kAccessGrant:
      if (EnvSetting.Prt == 0) {
        main = AccessCodeValue(kCodeInitAscii);
      } else {
        main = AccessCodeValue(kCodeInitModbus);
        extra = AccessCodeValue(kCodeMainteExt);
      }
      break;
    case kAccessCode:
      main = expectedCode;
      break;
    case kAccessChangeAct:
      main = AccessCodeValue(kCodeChangeActMain);
      extra = AccessCodeValue(kCodeChangeActExtra);
      break;
    default:
      break;
  }
  const CodeCheck m = CheckTypedCode(typed, main);
  // This result depends on the typed text alone, so the extra code needs no such test.
  if (m == CodeCheck::NotNumber) return AccessOutcome::NotNumber;
  if (main >= 0 && m == CodeCheck::Match) return AccessOutcome::Main;
  if (extra >= 0 && CheckTypedCode(typed, extra) == CodeCheck::Match) return AccessOutcome::Extra;
  return AccessOutcome::Wrong;
}

void GrantAccess(int mode, AccessOutcome outcome) {
  // Rights are only switched on here; a wrong entry leaves earlier ones in place.
  if (mode != kAccessGrant) return;
  if (outcome == AccessOutcome::Main) EnvSetting.EnbInitFnc = 1;
  if (outcome == AccessOutcome::Extra) EnvSetting.EnbMainteExt = 1;
}

}  // namespace tavi
