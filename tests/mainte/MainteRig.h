#pragma once
// The maintenance windows' rig: the maintenance dialogs' rig (simulated
// controllers on the line, every message box recorded and answered) with
// the access dialog answered by a chosen code.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "common/PasswordDlg.h"
#include "tests/maint/MaintRig.h"

namespace tavi::test {

class MainteRig : public MaintSimRig {
 protected:
  void SetUp() override {
    MaintSimRig::SetUp();
    QObject::connect(&codeTimer, &QTimer::timeout, [this] {
      if (!PasswordForm || !PasswordForm->isVisible()) return;
      ++codesAsked;
      PasswordForm->Edit->setText(code);
      PasswordForm->bbOk->click();
      if (PasswordForm && PasswordForm->isVisible()) PasswordForm->bbCancel->click();  // a wrong code
    });
    codeTimer.start(5);
  }
  void TearDown() override {
    codeTimer.stop();
    EnvSetting.EnbMainteExt = 0;
    MaintSimRig::TearDown();
  }

  bool Boxed(const QString& text) const {
    for (const QString& b : boxes)
      if (b.contains(text)) return true;
    return false;
  }

  QString code = QStringLiteral("0739");
  int codesAsked = 0;
  QTimer codeTimer;
};

}  // namespace tavi::test
