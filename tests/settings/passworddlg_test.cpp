/*
 * Drives the real password dialogs: code entry, changing a password, and choosing which one to
 * change. Forms built directly are shown and operated through their public controls, while
 * functions that open a modal dialog get their answer queued beforehand with WhenModal. A hook
 * records message boxes in boxes_ and answers them with OK, so none waits for a user. Results are
 * read from IsPassOk, the dialog result or the global EnvSetting, which is reset for each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include "common/EnvSetting.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/Password.h"
#include "common/PasswordDlg.h"
#include "common/RadioGroup.h"

namespace tavi {
namespace {

class PasswordDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearEnvSetting();
    DefaultSettings();
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes_.push_back(r);
      return kIdOk;
    });
  }
  // The hook captures this, so it must be removed before the fixture is destroyed.
  void TearDown() override { SetMsgBoxHook(nullptr); }

  // Types an entry and presses OK; true when the dialog closed.
  static bool Enter(TPasswordForm& f, const QString& typed) {
    f.Edit->setText(typed);
    f.bbOk->click();
    return !f.isVisible();
  }

  // Runs body once the next modal dialog is up.
  static void WhenModal(std::function<void(QWidget*)> body) {
    QTimer::singleShot(0, [body] {
      QWidget* w = QApplication::activeModalWidget();
      ASSERT_NE(w, nullptr);
      body(w);
    });
  }

  std::vector<MsgBoxRequest> boxes_;
};

TEST_F(PasswordDlgTest, ControlsCarryTheirNamesAndTexts) {
  TPasswordForm f(nullptr, kAccessCode, 42);
  // The global pointer refers to the form as soon as it is constructed.
  EXPECT_EQ(PasswordForm, &f);
  EXPECT_EQ(f.windowTitle(), MsgText(284));
  EXPECT_EQ(f.findChild<QLabel*>("Label1")->text(), MsgText(285));
  auto* edit = f.findChild<QLineEdit*>("Edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit->maxLength(), 4);
  EXPECT_EQ(f.findChild<QPushButton*>("bbOk")->text(), MsgText(69));
  EXPECT_TRUE(f.bbOk->isDefault());
  EXPECT_EQ(f.findChild<QPushButton*>("bbCancel")->text(), MsgText(70));
  EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(f.font().pointSize(), 10);
}

TEST_F(PasswordDlgTest, ModeTwoWantsTheFourCharacterCode) {
  TPasswordForm f(nullptr, kAccessCode, 42);
  f.show();
  // "42" has the right numeric value but not the four-digit form. This refusal and the wrong code
  // after it only clear the field; no message box appears.
  EXPECT_FALSE(Enter(f, "42"));  // not four characters: cleared, stays open
  EXPECT_TRUE(f.Edit->text().isEmpty());
  EXPECT_FALSE(Enter(f, "0043"));
  EXPECT_TRUE(f.Edit->text().isEmpty());
  EXPECT_EQ(f.IsPassOk, 0);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(Enter(f, "0042"));
  EXPECT_EQ(f.IsPassOk, 1);
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(PasswordDlgTest, EntryThatIsNotANumberIsRefusedWithoutRepeatingIt) {
  TPasswordForm f(nullptr, kAccessCode, 42);
  f.show();
  EXPECT_FALSE(Enter(f, "4x2a"));
  EXPECT_EQ(f.Edit->text(), "4x2a");  // kept for correction
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, MsgTextAbs(1884));
  EXPECT_FALSE(boxes_[0].text.contains("4x2a"));
  // The mask 0x70 isolates the icon bits, so other bits in the flags do not affect the comparison.
  EXPECT_EQ(boxes_[0].flags & 0x70, unsigned(kMbIconStop));
}

TEST_F(PasswordDlgTest, ModeZeroGrantsByProtocol) {
  EnvSetting.Prt = 0;
  {
    TPasswordForm f(nullptr);
    f.show();
    for (const char* wrong : {"0946", "0317", "1234"}) EXPECT_FALSE(Enter(f, wrong)) << wrong;
    EXPECT_TRUE(Enter(f, "0739"));
    EXPECT_EQ(EnvSetting.EnbInitFnc, 1);
    EXPECT_EQ(EnvSetting.EnbMainteExt, 0);
    // Without a mode argument the form grants functions through the EnvSetting flags, and IsPassOk
    // stays 0 even on success.
    EXPECT_EQ(f.IsPassOk, 0);
  }
  // Drops the flags granted above, which would otherwise spoil the EnbInitFnc check below, and
  // undoes the change to Prt.
  ClearEnvSetting();
  DefaultSettings();  // Modbus
  {
    TPasswordForm f(nullptr);
    f.show();
    EXPECT_FALSE(Enter(f, "0739"));
    EXPECT_TRUE(Enter(f, "0317"));
    EXPECT_EQ(EnvSetting.EnbMainteExt, 1);
    EXPECT_EQ(EnvSetting.EnbInitFnc, 0);
  }
  {
    // The settings are not reset here. EnbInitFnc was still 0 at the end of the previous block, so
    // a 1 now comes from this entry.
    TPasswordForm f(nullptr);
    f.show();
    EXPECT_TRUE(Enter(f, "0946"));
    EXPECT_EQ(EnvSetting.EnbInitFnc, 1);
  }
}

TEST_F(PasswordDlgTest, ModeThreeTakesBothCodes) {
  // Both codes are accepted under the one default protocol, whereas granting refuses the second of
  // them there.
  for (const char* code : {"0946", "0739"}) {
    TPasswordForm f(nullptr, kAccessChangeAct);
    f.show();
    EXPECT_FALSE(Enter(f, "0317"));
    EXPECT_TRUE(Enter(f, code)) << code;
    EXPECT_EQ(f.IsPassOk, 1);
  }
}

TEST_F(PasswordDlgTest, CancelGrantsNothing) {
  TPasswordForm f(nullptr);
  f.show();
  f.Edit->setText("0946");
  f.bbCancel->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Rejected);
  EXPECT_EQ(EnvSetting.EnbInitFnc, 0);
  EXPECT_EQ(f.IsPassOk, 0);
}

TEST_F(PasswordDlgTest, ActionsAskOnlyWhenThePasswordWasChanged) {
  // No answer is queued for these two calls; an unexpected dialog would leave them waiting, so
  // their return shows that none opened.
  EXPECT_TRUE(AskPasswordFor(nullptr, kPassSys));  // default password: no dialog
  EXPECT_TRUE(AskPasswordFor(nullptr, kPassCntlr, 0));  // a controller without one: none either
  // Any value other than the default makes the system password count as changed, and the action
  // then asks.
  EnvSetting.SysPass = "0042";
  WhenModal([](QWidget* w) {
    auto* f = qobject_cast<TPasswordForm*>(w);
    ASSERT_NE(f, nullptr);
    f->Edit->setText("0042");
    f->bbOk->click();
  });
  EXPECT_TRUE(AskPasswordFor(nullptr, kPassSys));
  // Cancelling yields false, which tells the caller not to go on with the action.
  WhenModal([](QWidget* w) { qobject_cast<TPasswordForm*>(w)->bbCancel->click(); });
  EXPECT_FALSE(AskPasswordFor(nullptr, kPassSys));
  // The changed password is still in place, so true without a dialog comes from maker mode alone.
  EnvSetting.ModeMaker = 1;
  EXPECT_TRUE(AskPasswordFor(nullptr, kPassSys));
  EXPECT_TRUE(AskPasswordFor(nullptr, kPassCntlr, 42));
}

TEST_F(PasswordDlgTest, ServiceActionAsksForItsCode) {
  // The service prompt uses the same form in code mode, with the expected code looked up from its
  // settings index.
  WhenModal([](QWidget* w) {
    auto* f = qobject_cast<TPasswordForm*>(w);
    EXPECT_EQ(f->Mode(), kAccessCode);
    f->Edit->setText("0317");
    f->bbOk->click();
  });
  EXPECT_TRUE(AskAccessCode(nullptr, kCodeInfoProduct));
}

class ChangePassTest : public PasswordDlgTest {
 protected:
  // The three fields are filled before OK because OK judges them together. Whether the form closed
  // is left to the caller to check.
  void Fill(TChngPassForm& f, const char* now, const char* fresh, const char* check) {
    f.edPassNow->setText(now);
    f.edPassNew->setText(fresh);
    f.edPassCheck->setText(check);
    f.btOK->click();
  }
};

TEST_F(ChangePassTest, NamesAndTexts) {
  TChngPassForm f(nullptr, kPassPos);
  EXPECT_EQ(ChngPassForm, &f);
  // The title joins the name of the password with a common ending, so both kinds share message
  // 933.
  EXPECT_EQ(f.windowTitle(), MsgText(932) + MsgText(933));
  EXPECT_EQ(f.findChild<QLabel*>("lbPassNow")->text(), MsgText(927));
  EXPECT_EQ(f.findChild<QLabel*>("lbPassNew")->text(), MsgText(928));
  EXPECT_EQ(f.findChild<QLabel*>("lbPassCheck")->text(), MsgText(929));
  for (const char* name : {"edPassNow", "edPassNew", "edPassCheck"}) {
    auto* e = f.findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_EQ(e->maxLength(), 4);
  }
  TChngPassForm sys(nullptr, kPassSys);
  EXPECT_EQ(sys.windowTitle(), MsgText(417) + MsgText(933));
}

TEST_F(ChangePassTest, EachRefusalWithItsMessage) {
  // Each row spoils one condition and leaves the others valid. An empty and a wrong current
  // password share message 1884, and 1887 covers both a differing repeat and a new password that
  // is too short, as with "12" typed twice.
  struct Case {
    const char *now, *fresh, *check;
    int msg;
  } const cases[] = {
      {"", "1234", "1234", 1884},     {"0583", "1234", "1234", 1884},
      {"0582", "", "1234", 1885},     {"0582", "1234", "", 1886},
      {"0582", "1234", "1235", 1887}, {"0582", "12", "12", 1887},
  };
  for (const Case& c : cases) {
    // The recorded boxes pile up across rows; clearing them makes the count of one mean this row's
    // message.
    boxes_.clear();
    TChngPassForm f(nullptr, kPassSys);
    f.show();
    Fill(f, c.now, c.fresh, c.check);
    EXPECT_TRUE(f.isVisible()) << c.msg;
    ASSERT_EQ(boxes_.size(), 1u) << c.msg;
    EXPECT_EQ(boxes_[0].text, MsgTextAbs(c.msg));
    EXPECT_EQ(boxes_[0].flags & 0x70, unsigned(kMbIconStop));
    if (c.msg == 1884) {
      EXPECT_TRUE(f.edPassNow->text().isEmpty());
    }
    // Only the entries at fault are cleared. The accepted current password stays, so the user
    // retypes just the new one and its repeat.
    if (c.msg == 1887) {
      EXPECT_TRUE(f.edPassNew->text().isEmpty());
      EXPECT_TRUE(f.edPassCheck->text().isEmpty());
      EXPECT_EQ(f.edPassNow->text(), "0582");
    }
    // A refusal must leave the stored password as it was.
    EXPECT_EQ(EnvSetting.SysPass, "0582");
  }
}

TEST_F(ChangePassTest, ChangeTakesEffectAtOnce) {
  TChngPassForm f(nullptr, kPassPos);
  f.show();
  Fill(f, "0582", "4321", "4321");
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(EnvSetting.PosPass, "4321");
  EXPECT_EQ(EnvSetting.SysPass, "0582");
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, MsgTextAbs(1888));
  EXPECT_EQ(boxes_[0].flags & 0x70, unsigned(kMbIconInformation));
  // The new value now differs from the default, so the position password is asked for from here
  // on, while the system password is untouched.
  EXPECT_TRUE(PasswordToAsk(kPassPos).Ask);
}

TEST_F(ChangePassTest, LettersDisappearAtOnce) {
  TChngPassForm f(nullptr, kPassSys);
  f.show();
  f.edPassNew->setFocus();
  f.edPassNew->insert("1a2");  // as typed at the caret
  EXPECT_EQ(f.edPassNew->text(), "12");
  // The insertion leaves the caret at 3; removing the letter must pull it back to 2.
  EXPECT_EQ(f.edPassNew->cursorPosition(), 2);
  f.edPassNew->setCursorPosition(1);
  f.edPassNew->insert("x");
  EXPECT_EQ(f.edPassNew->text(), "12");
  // Putting the filtered text back must not send the caret to the end: after "x" is dropped it
  // returns to 1, not 2.
  EXPECT_EQ(f.edPassNew->cursorPosition(), 1);
}

TEST_F(ChangePassTest, ChoiceOfThePassword) {
  TSlctPswd s(nullptr, nullptr);
  EXPECT_EQ(s.windowTitle(), MsgText(931));
  EXPECT_EQ(s.rgKind->objectName(), "rgKind");
  EXPECT_EQ(s.rgKind->Items(), QStringList({MsgText(417) + MsgText(933), MsgText(932) + MsgText(933)}));
  // Index 0, the system password, is preselected; index 1 is the position password.
  EXPECT_EQ(s.rgKind->ItemIndex(), 0);

  // Cancel changes nothing; OK on the second entry changes the
  // position-edit password.
  WhenModal([](QWidget* w) {
    auto* sel = qobject_cast<TSlctPswd*>(w);
    ASSERT_NE(sel, nullptr);
    sel->btCancel->click();
  });
  ChangePassword(nullptr, false);
  // A null pointer here shows that no change form is left after the cancelled choice.
  EXPECT_EQ(ChngPassForm, nullptr);

  WhenModal([this](QWidget* w) {
    auto* sel = qobject_cast<TSlctPswd*>(w);
    ASSERT_NE(sel, nullptr);
    sel->rgKind->SetItemIndex(1);
    // The second answer is armed before OK is clicked, because the change form that follows the
    // choice blocks in its turn until it is answered.
    WhenModal([this](QWidget* w2) {
      auto* f = qobject_cast<TChngPassForm*>(w2);
      ASSERT_NE(f, nullptr);
      Fill(*f, "0582", "7777", "7777");
    });
    sel->btOK->click();
  });
  ChangePassword(nullptr, false);
  EXPECT_EQ(EnvSetting.PosPass, "7777");
  EXPECT_EQ(EnvSetting.SysPass, "0582");
}

TEST_F(ChangePassTest, SmallControllerFirstGoesStraightToTheSystemPassword) {
  // With true as the second argument the first modal dialog must already be the change form. If
  // the chooser came up instead, the cast would give null and the assertion would fail.
  WhenModal([this](QWidget* w) {
    auto* f = qobject_cast<TChngPassForm*>(w);
    ASSERT_NE(f, nullptr);
    Fill(*f, "0582", "1357", "1357");
  });
  ChangePassword(nullptr, true);
  EXPECT_EQ(EnvSetting.SysPass, "1357");
  EXPECT_EQ(EnvSetting.PosPass, "0582");
}

}  // namespace
}  // namespace tavi
