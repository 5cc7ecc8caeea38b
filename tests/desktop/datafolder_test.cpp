// The tuning tool's file dialogs start where the user last saved a data
// file, on a desktop with a window manager (tests/support/run_under_wm.sh
// runs this program on Xvfb managed by openbox): the program started as a
// new user starts it against the simulator's standard axis, the tuning
// tool opened from the menus and taken through its pages to a test run as
// the wizard offers it, the run's recording saved into a folder of the
// user's own, and then the comparison file's Open: it shows that folder.
//
// The user and the program as tests/desktop/DesktopUser.h has them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/desktop/DesktopUser.h"
#include "tuning/testrun/ui/TestRunPage.h"
#include "tuning/window/RavFns.h"
#include "tuning/window/ui/VozAzuTuningForm.h"

namespace tavi::test {
namespace datafolder_test {
namespace {

constexpr int kPageTestRun = 4;
constexpr int kSeenMs = 120000;  // a test run read back from the controller on a loaded machine

class DataFolderOnTheDesktop : public OnTheDesktop<::testing::Test> {
 protected:
  // A value typed over a field's text.
  static void Type(QLineEdit* e, const QString& text) {
    QTest::mouseClick(e, Qt::LeftButton);
    QTest::keyClick(KeyTarget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(KeyTarget(), text);
  }
  // A choice clicked unless it is the one chosen.
  static void Choose(QRadioButton* r) {
    if (!r->isChecked()) QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
  }
  // The wizard's Next, once the step it takes has ended with the main
  // window in front: the page it stands on then.
  int Next(TVozAzuTuningForm* t) {
    QTest::mouseClick(t->Ctrl<QPushButton>("spdbtnNext"), Qt::LeftButton);
    EXPECT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);
    return t->NoPage;
  }
};

TEST_F(DataFolderOnTheDesktop, TheComparisonOpenStartsWhereTheRecordingWasSaved) {
  Start({QStringLiteral("--type"), QStringLiteral("AE30"), QStringLiteral("--plant"), QStringLiteral("14.2")}, 1);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QuietInFront(w.get(), [this] { return StartQuestionsAnswered(); })) << ::testing::PrintToString(user.met);
  user.Will(TuneOnline(0));
  ChooseMenu({"MenuPara", "MenuParaTool", "ParaRavEriZevi"});
  if (HasFatalFailure()) return;
  TVozAzuTuningForm* t = nullptr;
  ASSERT_TRUE(QuietInFront(w.get(), [&] { return (t = ChildOf<TVozAzuTuningForm>(*w)) != nullptr; })) << ::testing::PrintToString(user.met);
  user.StepDone();

  // The model as the controller's actuator setting offers it, with its
  // longest stroke; a 5 kg load typed; simple tuning, its gains not
  // written (the question declined).
  int32_t stroke = 0;
  ASSERT_EQ(RavFns().GetMaxStrokeRavEriZevi(t->Ctrl<QComboBox>("cmbSelectModelNewKindModel")->currentIndex(), &stroke),
            0);
  Type(t->Ctrl<QLineEdit>("edtSelectModelNewKindModelStroke"), QString::number(stroke));
  ASSERT_EQ(Next(t), 1) << ::testing::PrintToString(user.met);
  Choose(t->Ctrl<QRadioButton>("rdbMassTransportAssignment"));
  Type(t->Ctrl<QLineEdit>("edtMassTransportAssignment"), QStringLiteral("5"));
  ASSERT_EQ(Next(t), 2) << ::testing::PrintToString(user.met);
  Choose(t->Ctrl<QRadioButton>("rdbTuningMethodSimpleTuning"));
  ASSERT_EQ(Next(t), kPageTestRun) << ::testing::PrintToString(user.met);
  user.met.clear();

  // The test run as the page offers it: each question before it (the
  // safety speed, the monitoring mode, the restart, the home return)
  // answered Yes.
  auto* page = t->findChild<TTestRunPage*>();
  ASSERT_NE(page, nullptr);
  user.Will([](QDialog* d) {
    auto* box = qobject_cast<QMessageBox*>(d);
    QAbstractButton* yes = box ? box->button(QMessageBox::Yes) : nullptr;
    if (yes) QTest::mouseClick(yes, Qt::LeftButton);
    return yes != nullptr;
  });
  QTest::mouseClick(t->Ctrl<QAbstractButton>("bitbtnTestRunStartTestRun"), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return page->Runs() > 0 && !page->Running(); }, kSeenMs))
      << ::testing::PrintToString(user.met);
  user.StepDone();
  ASSERT_TRUE(QuietInFront(w.get())) << ::testing::PrintToString(user.met);

  // Saved: the formats as offered, the name typed into the save dialog
  // with the folder of the user's own.
  QTemporaryDir mine;
  const QString name = QDir(mine.path()).filePath(QStringLiteral("run1"));
  user.Will(Press("tavi::TSetFileSav_MonitSrvBufForm", "btnOK"));
  user.Will([&](QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    if (!fd || fd->acceptMode() != QFileDialog::AcceptSave) return false;
    QTest::keyClicks(KeyTarget(), name);
    QTest::keyClick(KeyTarget(), Qt::Key_Return);
    return true;
  });
  QTest::mouseClick(t->Ctrl<QAbstractButton>("spdbtnSaveBsmks"), Qt::LeftButton);
  ASSERT_TRUE(QuietInFront(w.get(), [&] { return !QDir(mine.path()).entryList(QDir::Files).isEmpty(); }))
      << ::testing::PrintToString(user.met);
  user.StepDone();
  const QStringList saved = QDir(mine.path()).entryList(QDir::Files);

  // The comparison file's Open: the folder it shows, then cancelled.
  QString shown;
  user.Will([&](QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    if (!fd || fd->acceptMode() != QFileDialog::AcceptOpen) return false;
    shown = fd->directory().absolutePath();
    ShotOfScreen(QStringLiteral("tuning-comparison-open"));
    QTest::keyClick(KeyTarget(), Qt::Key_Escape);
    return true;
  });
  QTest::mouseClick(t->Ctrl<QAbstractButton>("spdbtnOpenBsmks"), Qt::LeftButton);
  ASSERT_TRUE(QuietInFront(w.get(), [&] { return !shown.isEmpty(); })) << ::testing::PrintToString(user.met);
  user.StepDone();
  EXPECT_EQ(QFileInfo(shown).canonicalFilePath().toStdString(),
            QFileInfo(mine.path()).canonicalFilePath().toStdString())
      << "saved " << saved.join(u' ').toStdString();
}

}  // namespace
}  // namespace datafolder_test
}  // namespace tavi::test
