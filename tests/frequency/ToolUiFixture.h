#pragma once
// The tool's widget tests' common ground: a folder with the decaying
// external measurement, the fake main window, message boxes answered Yes
// and recorded, and the window opened through the data-source dialog.
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/MsgBox.h"
#include "tests/frequency/DecayCsv.h"
#include "tests/frequency/FakeFranaHost.h"

namespace tavi::test {

class FranaToolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    CfgFrana = SCfgFrana{};
    csv = dir.filePath(QStringLiteral("decay.csv"));
    ASSERT_TRUE(WriteDecayCsv(csv));
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      shown << r.text;
      icons << (r.flags & 0xF0u);
      return 1;
    });
  }
  void TearDown() override {
    SetMsgBoxHook(nullptr);
    delete FranaMainForm().data();
  }
  // Opens path through the dialog's combo of its kind; the window or null.
  TFranaMainForm* Open(const QString& path, bool ext) {
    TFranaSlctDatForm dlg(host);
    (ext ? dlg.rbFileExt : dlg.rbFileFam)->click();
    (ext ? dlg.cmbFileExt : dlg.cmbFileFam)->setEditText(path);
    dlg.btnOk->click();
    return FranaMainForm();
  }

  QTemporaryDir dir;
  QString csv;
  FakeFranaHost host{dir.path()};
  QStringList shown;
  QList<unsigned> icons;  // the icon of each box shown
};

}  // namespace tavi::test
