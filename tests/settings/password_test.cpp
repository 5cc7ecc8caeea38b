/*
 * Tests the decisions behind the password prompts without opening a dialog: comparing a typed
 * code, deciding whether a guarded action asks, judging an access entry by mode, and granting the
 * result. They share the global EnvSetting, so the fixture clears it and loads the defaults before
 * each test, and the tests then overwrite single fields. EvaluateAccessEntry yields an outcome,
 * and GrantAccess turns a mode and an outcome into enable flags.
 */
#include <gtest/gtest.h>

#include "common/EnvSetting.h"
#include "common/Password.h"

namespace tavi {
namespace {

class PasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearEnvSetting();
    DefaultSettings();
  }
};

TEST_F(PasswordTest, TypedCodeComparison) {
  // An entry must be the expected number written with four digits, so missing leading zeros are a
  // mismatch. A sign, space or letter gives NotNumber, while an empty entry is only a mismatch. An
  // expected value of -1 must not be met by "0000".
  struct Case {
    const char* typed;
    int expected;
    CodeCheck result;
  } const cases[] = {
      {"0317", 317, CodeCheck::Match},  {"317", 317, CodeCheck::Mismatch},
      {"03170", 317, CodeCheck::Mismatch}, {"0318", 317, CodeCheck::Mismatch},
      {"", 317, CodeCheck::Mismatch},    {"03a7", 317, CodeCheck::NotNumber},
      {"+317", 317, CodeCheck::NotNumber}, {" 317", 317, CodeCheck::NotNumber},
      {"9999", 9999, CodeCheck::Match},  {"0000", 0, CodeCheck::Match},
      {"1234", 65535, CodeCheck::Mismatch}, {"0000", -1, CodeCheck::Mismatch},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckTypedCode(QString::fromLatin1(c.typed), c.expected), c.result) << c.typed << " " << c.expected;
  // QChar::isDigit() is true for these characters too, so a check built on it alone would let them
  // through.
  EXPECT_EQ(CheckTypedCode(QStringLiteral("０３１７"), 317), CodeCheck::NotNumber);  // full-width digits
}

// The one rule of every guarded action: what it asks, by the password
// that guards it and the settings in force.
TEST_F(PasswordTest, WhatAGuardedActionAsks) {
  // The rows cover three rules. Maker mode asks nothing. A system or position password is asked
  // for only when it differs from the default in force. A controller password is asked for when
  // its low 16 bits are not zero: 0xFFFF0007 leaves 7, while 0x10000 leaves 0 and counts as none.
  struct Case {
    const char* name;
    const char* sysPass;
    const char* posPass;
    const char* passDefault;  // the settings' default password (empty: the built-in one)
    int makerMode;
    int kind;
    uint32_t cntlrPass;
    bool ask;
    // -1 fills the rows that do not ask; Code is compared only when a password is asked for.
    int code;
  } const cases[] = {
      {"default system password", "0582", "0582", "", 0, kPassSys, 0, false, -1},
      {"default position password", "0582", "0582", "", 0, kPassPos, 0, false, -1},
      {"changed position password", "0582", "1234", "", 0, kPassPos, 0, true, 1234},
      {"the other one is still the default", "0582", "1234", "", 0, kPassSys, 0, false, -1},
      {"0000 is a password like any other", "0000", "0582", "", 0, kPassSys, 0, true, 0},
      {"maker mode asks nothing", "0042", "1234", "", 1, kPassPos, 0, false, -1},
      {"the default comes from the settings", "0582", "1234", "1234", 0, kPassPos, 0, false, -1},
      {"... and the built-in one is then changed", "0582", "1234", "1234", 0, kPassSys, 0, true, 582},
      {"controller without a password", "0042", "1234", "", 0, kPassCntlr, 0, false, -1},
      {"controller with a password", "0582", "0582", "", 0, kPassCntlr, 42, true, 42},
      {"only its low 16 bits count", "0582", "0582", "", 0, kPassCntlr, 0x10000, false, -1},
      {"... of a 32-bit item", "0582", "0582", "", 0, kPassCntlr, 0xFFFF0007, true, 7},
      {"maker mode asks no controller either", "0582", "0582", "", 1, kPassCntlr, 42, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every field that matters is set anew for each row, because EnvSetting keeps its values from
    // one pass to the next.
    EnvSetting.SysPass = QString::fromLatin1(c.sysPass);
    EnvSetting.PosPass = QString::fromLatin1(c.posPass);
    EnvSetting.PassDefault = QString::fromLatin1(c.passDefault);
    EnvSetting.ModeMaker = static_cast<uint8_t>(c.makerMode);
    const SPassAsk a = PasswordToAsk(c.kind, c.cntlrPass);
    EXPECT_EQ(a.Ask, c.ask);
    if (c.ask) {
      EXPECT_EQ(a.Code, c.code);
    }
  }
}

TEST_F(PasswordTest, AccessEntryByMode) {
  struct Case {
    // In grant mode prt selects which code is Main, and the extra code works only with prt 1. Code
    // mode looks at the code column alone. In change mode the code that is Main for granting under
    // prt 0 yields Extra, so outcomes cannot be carried over from one mode to another.
    int prt;
    int mode;
    const char* typed;
    int code;
    AccessOutcome outcome;
  } const cases[] = {
      {0, kAccessGrant, "0739", 0, AccessOutcome::Main},
      {0, kAccessGrant, "0946", 0, AccessOutcome::Wrong},
      {0, kAccessGrant, "0317", 0, AccessOutcome::Wrong},  // no extra code under ASCII
      {1, kAccessGrant, "0946", 0, AccessOutcome::Main},
      {1, kAccessGrant, "0317", 0, AccessOutcome::Extra},
      {1, kAccessGrant, "0739", 0, AccessOutcome::Wrong},
      {1, kAccessGrant, "09x6", 0, AccessOutcome::NotNumber},
      {1, kAccessCode, "0042", 42, AccessOutcome::Main},
      {1, kAccessCode, "42", 42, AccessOutcome::Wrong},
      {1, kAccessCode, "0739", 42, AccessOutcome::Wrong},
      {1, kAccessChangeAct, "0946", 0, AccessOutcome::Main},
      {0, kAccessChangeAct, "0739", 0, AccessOutcome::Extra},
      {1, kAccessChangeAct, "0317", 0, AccessOutcome::Wrong},
  };
  for (const Case& c : cases) {
    EnvSetting.Prt = c.prt;
    EXPECT_EQ(EvaluateAccessEntry(c.mode, QString::fromLatin1(c.typed), c.code), c.outcome)
        << "prt " << c.prt << " mode " << c.mode << " " << c.typed;
  }
}

TEST_F(PasswordTest, AccessCodesComeFromTheSettings) {
  EnvSetting.Prt = 0;
  // A code in the settings replaces the earlier one instead of adding to it, so the previous code
  // must now fail.
  EnvSetting.AccessCode[kCodeInitAscii] = "2468";
  EXPECT_EQ(EvaluateAccessEntry(kAccessGrant, "0739", 0), AccessOutcome::Wrong);
  EXPECT_EQ(EvaluateAccessEntry(kAccessGrant, "2468", 0), AccessOutcome::Main);
  EXPECT_EQ(AccessCodeValue(kCodeInfoProduct), 317);
  EnvSetting.AccessCode[kCodeInfoProduct] = "bad";  // a broken value falls back
  // The value is the same as before the entry was spoiled, not 0 or an error mark.
  EXPECT_EQ(AccessCodeValue(kCodeInfoProduct), 317);
}

TEST_F(PasswordTest, GrantsOfModeZero) {
  // The order matters because the flags stay set. Code mode must grant nothing while both are
  // still 0, and Extra must leave EnbInitFnc alone before Main sets it.
  GrantAccess(kAccessCode, AccessOutcome::Main);
  EXPECT_EQ(EnvSetting.EnbInitFnc, 0);
  GrantAccess(kAccessGrant, AccessOutcome::Extra);
  EXPECT_EQ(EnvSetting.EnbMainteExt, 1);
  EXPECT_EQ(EnvSetting.EnbInitFnc, 0);
  GrantAccess(kAccessGrant, AccessOutcome::Main);
  EXPECT_EQ(EnvSetting.EnbInitFnc, 1);
}

}  // namespace
}  // namespace tavi
