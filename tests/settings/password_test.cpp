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
  EXPECT_EQ(CheckTypedCode(QStringLiteral("０３１７"), 317), CodeCheck::NotNumber);  // full-width digits
}

TEST_F(PasswordTest, AskOnlyForAChangedPasswordOutsideMakerMode) {
  EXPECT_FALSE(UserPasswordNeeded(kPassSys));
  EXPECT_FALSE(UserPasswordNeeded(kPassPos));
  EnvSetting.PosPass = "1234";
  EXPECT_FALSE(UserPasswordNeeded(kPassSys));
  EXPECT_TRUE(UserPasswordNeeded(kPassPos));
  EXPECT_EQ(StoredPasswordCode(kPassPos), 1234);
  // "0000" is a password like any other.
  EnvSetting.SysPass = "0000";
  EXPECT_TRUE(UserPasswordNeeded(kPassSys));
  EnvSetting.ModeMaker = 1;
  EXPECT_FALSE(UserPasswordNeeded(kPassPos));
  EXPECT_FALSE(UserPasswordNeeded(kPassSys));
  // The default password comes from the settings.
  EnvSetting.ModeMaker = 0;
  EnvSetting.PassDefault = "1234";
  EXPECT_FALSE(UserPasswordNeeded(kPassPos));
  EXPECT_TRUE(UserPasswordNeeded(kPassSys));
}

TEST_F(PasswordTest, ControllerPasswordOfSmallControllers) {
  EXPECT_FALSE(CntlrPasswordNeeded(0));
  EXPECT_TRUE(CntlrPasswordNeeded(42));
  EnvSetting.ModeMaker = 1;
  EXPECT_FALSE(CntlrPasswordNeeded(42));
}

TEST_F(PasswordTest, AccessEntryByMode) {
  struct Case {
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
  EnvSetting.AccessCode[kCodeInitAscii] = "2468";
  EXPECT_EQ(EvaluateAccessEntry(kAccessGrant, "0739", 0), AccessOutcome::Wrong);
  EXPECT_EQ(EvaluateAccessEntry(kAccessGrant, "2468", 0), AccessOutcome::Main);
  EXPECT_EQ(AccessCodeValue(kCodeInfoProduct), 317);
  EnvSetting.AccessCode[kCodeInfoProduct] = "bad";  // a broken value falls back
  EXPECT_EQ(AccessCodeValue(kCodeInfoProduct), 317);
}

TEST_F(PasswordTest, GrantsOfModeZero) {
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
