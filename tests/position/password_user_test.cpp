// The passwords as a user meets them, started as the program's entry
// starts it with two simulated controllers on the line: a position file
// saved in an earlier run is opened from the file history, its table is
// written to axis 1 with the editor's transfer button and the axis chosen
// in the axis dialog; then the position editor of axis 0 is opened through
// the main window's action. A password is asked only where the rule asks
// it (a changed stored password, or the small controller's own write
// password), never in maker mode; the user types it into the dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "app/AxisWindows.h"
#include "app/LinkCommCtl.h"
#include "app/MainForm.h"
#include "app/ScanHooks.h"
#include "app/SrvBufHooks.h"
#include "common/Cipher.h"
#include "common/EnvSetting.h"
#include "common/FileHistory.h"
#include "common/Folders.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/PasswordDlg.h"
#include "common/dialogs/SlctModeManuForm.h"
#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "position/PntCols.h"
#include "position/PntFileOps.h"
#include "position/PntTable.h"
#include "sim/SimBus.h"
#include "sim/SimStation.h"
#include "tests/app/AppTestUtil.h"
#include "tests/scan/ScanLine.h"

namespace tavi {
namespace {

using test::WaitFor;

constexpr int kUserRate = 230400;  // a new user's rate, which the controllers are set to

struct SPassCase {
  const char* name;
  uint16_t type;          // both controllers' type
  const char* file;       // the file of the earlier run: a fixture, or "" for a table of the controllers' model
  const char* posPass;    // the position-edit password the user set in an earlier run ("": never changed)
  bool maker;             // maker mode from the settings (Flg0 bit 31)
  uint16_t cntlrPass;     // the controllers' own write password
  const char* typed;      // what the password dialog expects, which the user knows; null: no dialog
  AxisWinKind editor;     // the editor the position action opens for axis 0
};

std::ostream& operator<<(std::ostream& os, const SPassCase& c) { return os << c.name; }

class NewUserPasswordRule : public ::testing::TestWithParam<SPassCase> {
 protected:
  void SetUp() override {
    const SPassCase& c = GetParam();
    for (int station : {1, 2}) {
      sim::SAxisConfig a;
      a.Station = station;
      a.TypeCode = c.type;
      a.Pass = c.cntlrPass;
      axes.push_back(&line.Bus().AddAxis(a));
    }
    line.Start();
    // What the earlier run left: the file in the history and the settings
    // the user chose then.
    file = *c.file ? QString::fromLatin1(TAVI_POSITION_FIXTURES "/") + QString::fromLatin1(c.file) : SavedTable();
    ASSERT_FALSE(file.isEmpty());
    // The settings as scripts/run.sh leaves them for a new user: only the
    // line's device (the simulator's line stands in for it here).
    QString settings = QStringLiteral("PortDev:%1\r\n").arg(QDir(home.tmp.path()).filePath(QStringLiteral("sim-link")));
    if (*c.posPass)
      settings += QStringLiteral("PosPass:%1\r\n")
                      .arg(EncodeStoredPassword(QString::fromLatin1(c.posPass), kPassKeyPosDefault));
    if (c.maker) settings += QStringLiteral("Flg0:80000401\r\n");
    home.WriteSettings(settings);
    QFile his(GetFolderSetting() + QString::fromLatin1(kHisFileName));
    ASSERT_TRUE(his.open(QIODevice::WriteOnly));
    his.write((file + QStringLiteral("\r\n")).toLocal8Bit());
    his.close();
    // The boxes as the program shows them, answered with their buttons.
    SetMsgBoxHook(nullptr);
    QObject::connect(&modal, &QTimer::timeout, [this] { Answer(); });
    modal.start(10);
    // As the program's entry does.
    test::ResetForScan();
    CommUnit().SetCnctChk(0);
    InstallLink();
    InstallScanHooks();
    InstallSrvBufHooks();
    MainFormOptions mo;
    mo.programFolder = home.programFolder;
    w = std::make_unique<TMainForm>(mo);
    InstallSrvBufWindows(*w);
    w->resize(1280, 800);
    w->show();
    ASSERT_TRUE(test::WaitScanFound(
        *w, [this] { return test::ScanMark{manuAnswers, scans.scansEnded}; }, {}, 2,
        [this] { return test::AxisTreeNodes(*w); }, 60000, test::LineSimLate()));
    // The start-up questions first, as a user answers them (the enable
    // function's, the restart, then the MANU mode, which comes last).
    ASSERT_TRUE(WaitFor(
        [this] {
          return manuAnswers > 0 && IsAxisCnct(0) && IsAxisCnct(1) && IsModeTeach(0) && IsModeTeach(1) &&
                 !w->IsGaugeVisible() && !QApplication::activeModalWidget();
        },
        60000))
        << "the controllers did not connect: " << IsAxisCnct(0) << IsAxisCnct(1) << IsModeTeach(0) << IsModeTeach(1)
        << " " << manuAnswers << (others.empty() ? std::string() : " " + others.front());
    errors.clear();
  }
  void TearDown() override {
    modal.stop();
    if (w) {
      // What is left open goes without a question.
      SetMsgBoxHook([](const MsgBoxRequest&) { return int(kIdNo); });
      w->MdiArea()->closeAllSubWindows();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      w->close();
    }
    w.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // A table of the controllers' model with four positions, saved as the
  // editor saves it; its path.
  QString SavedTable() {
    const int row = CntlrTypeToModel(GetParam().type);
    if (row < 0) return {};
    CPntTable t(1, row);
    for (int p = 0; p < 4; ++p) {
      t.FillRowDefaults(p);
      t.SetCell(kColPos, p, QString::asprintf("%d.25", 10 * (p + 1)));
      int badCol = -1;
      if (t.GridRowToRecord(p, &badCol) != 0) return {};
    }
    const QString path = QDir(home.tmp.path()).filePath(QStringLiteral("saved") + PntStr(CntlrModelRow(row)->ExtPnt));
    return WritePntTableFile(t, path, 4, row, QDateTime::currentDateTime()) == 0 ? path : QString();
  }

  // Every dialog on the way answered as the user answers it: the MANU mode
  // as offered, the axis wanted, the password the user knows (or Escape
  // from one the user was never given), the boxes with the button that goes
  // on.
  void Answer() {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m == answering) return;
    // What the user only waits for: the connection scan, progress.
    for (const char* wait : {"tavi::TConnectCheckForm", "tavi::TSoftRstForm", "tavi::TProgressBarForm", "tavi::TWaitForm"})
      if (m->inherits(wait)) return;
    answering = m;
    if (auto* d = qobject_cast<TSlctModeManuForm*>(m)) {
      ++manuAnswers;
      d->accept();
    } else if (auto* d = qobject_cast<TPasswordForm*>(m)) {
      ++passwordDialogs;
      // Typed into the field that has the dialog's focus.
      QWidget* entry = d->focusWidget() ? d->focusWidget() : d;
      if (GetParam().typed) {
        QTest::keyClicks(entry, QString::fromLatin1(GetParam().typed));
        QTest::keyClick(entry, Qt::Key_Return);
      } else {
        QTest::keyClick(entry, Qt::Key_Escape);
      }
      if (d->isVisible()) {
        wrongEntry = true;  // it wanted something else
        d->bbCancel->click();
      }
    } else if (m->inherits("tavi::TSelectForm")) {
      auto* list = m->findChild<QListWidget*>(QStringLiteral("ListBox1"));
      const QString wanted = FormatMsg(MsgText(206), {wantedAxis});
      QListWidgetItem* item = nullptr;
      for (int i = 0; list && i < list->count() && !item; ++i)
        if (list->item(i)->text() == wanted) item = list->item(i);
      if (!item) {
        offered = false;
        m->findChild<QAbstractButton*>(QStringLiteral("bCancel"))->click();
      } else {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        m->findChild<QAbstractButton*>(QStringLiteral("bSelectOne"))->click();
        m->findChild<QAbstractButton*>(QStringLiteral("bOK"))->click();
      }
    } else if (auto* box = qobject_cast<QMessageBox*>(m)) {
      if (box->icon() == QMessageBox::Critical) errors.push_back(box->text());
      QAbstractButton* on = box->button(QMessageBox::Ok);
      if (!on) on = box->button(QMessageBox::Yes);
      if (on) on->click();
    } else {
      others.push_back(m->metaObject()->className());
      if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
    }
    answering = nullptr;
  }

  // Position 0..3 of the controller at station n+1.
  std::vector<uint32_t> Positions(int axis) const {
    std::vector<uint32_t> v;
    for (int p = 0; p < 4; ++p) v.push_back(axes[static_cast<size_t>(axis)]->ItemLong(12, 0, p));
    return v;
  }
  QWidget* FileEditor() const {
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList())
      if (s->widget() && s->widget()->windowTitle() == file) return s->widget();
    return nullptr;
  }

  test::TempHome home;
  test::SimLine line{kUserRate};
  std::vector<sim::CSimAxis*> axes;
  std::unique_ptr<TMainForm> w;
  QString file;
  QTimer modal;
  test::ScanEndCounter scans;
  QWidget* answering = nullptr;
  int wantedAxis = -1;
  int manuAnswers = 0;
  int passwordDialogs = 0;
  bool wrongEntry = false;
  bool offered = true;
  std::vector<QString> errors;  // error boxes
  std::vector<std::string> others;
};

TEST_P(NewUserPasswordRule, AFileWrittenToAnAxisAndTheEditorOpenedAskOnlyWhereTheRuleAsks) {
  const SPassCase& c = GetParam();
  const int asks = c.typed ? 1 : 0;

  // The file from the history, written to axis 1.
  QMenu* history = w->findChild<QMenu*>(QStringLiteral("FileHis"));
  ASSERT_NE(history, nullptr);
  ASSERT_FALSE(history->actions().isEmpty());
  history->actions().first()->trigger();
  QWidget* editor = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (editor = FileEditor()) != nullptr; }, 15000)) << "the file did not open";
  QToolButton* xfer = editor->findChild<QToolButton*>(QStringLiteral("tbSaveCtl"));
  if (!xfer) xfer = editor->findChild<QToolButton*>(QStringLiteral("tbtnSaveCtl"));
  ASSERT_NE(xfer, nullptr);
  ASSERT_TRUE(WaitFor([&] { return xfer->isEnabled() && xfer->isVisible(); }, 15000));
  const std::vector<uint32_t> before = Positions(1), other = Positions(0);
  wantedAxis = 1;
  xfer->click();
  EXPECT_TRUE(offered) << "axis 1 not offered";
  EXPECT_TRUE(WaitFor([&] { return Positions(1) != before || passwordDialogs > asks || wrongEntry; }, 60000))
      << "nothing written to axis 1";
  EXPECT_TRUE(WaitFor([&] { return !w->IsGaugeVisible() && !QApplication::activeModalWidget(); }, 60000));
  EXPECT_EQ(passwordDialogs, asks) << "password dialogs before the write";
  EXPECT_FALSE(wrongEntry) << "the dialog did not take the password the user knows";
  EXPECT_NE(Positions(1), before);
  EXPECT_EQ(Positions(0), other) << "axis 0 was not chosen";

  // The editor of axis 0 through the main window's position action.
  passwordDialogs = 0;
  wantedAxis = 0;
  QAction* act = w->Act(QStringLiteral("PntEdit"));
  ASSERT_TRUE(act && act->isEnabled());
  act->trigger();
  EXPECT_TRUE(WaitFor([&] { return AxisWins().IsOpen(c.editor, 0) || passwordDialogs > asks || wrongEntry; }, 60000))
      << "the editor of axis 0 did not open";
  EXPECT_TRUE(AxisWins().IsOpen(c.editor, 0));
  EXPECT_EQ(passwordDialogs, asks) << "password dialogs before the editor";
  EXPECT_FALSE(wrongEntry);

  EXPECT_TRUE(others.empty()) << others.front();
  for (const QString& e : errors) ADD_FAILURE() << "error box: " << e.toStdString();
}

std::string CaseName(const ::testing::TestParamInfo<SPassCase>& i) { return i.param.name; }

// Guarded by the position-edit password of the settings.
INSTANTIATE_TEST_SUITE_P(
    Settings, NewUserPasswordRule,
    ::testing::Values(
        SPassCase{"NewUser", 0xAC00, "", "", false, 0, nullptr, AxisWinKind::EditPnt},
        SPassCase{"ChangedPositionPassword", 0xAC00, "", "4711", false, 0, "4711", AxisWinKind::EditPnt},
        SPassCase{"MakerMode", 0xAC00, "", "4711", true, 0, nullptr, AxisWinKind::EditPnt},
        SPassCase{"SecondFamilyNewUser", 0xEC00, "qv_push.ptx52", "", false, 0, nullptr, AxisWinKind::EditPntQV}),
    CaseName);

// Guarded by a small controller's own write password; the settings' one
// plays no part.
INSTANTIATE_TEST_SUITE_P(
    Controller, NewUserPasswordRule,
    ::testing::Values(SPassCase{"NoPassword", 0xAE28, "dova_pattern3.ptx18", "4711", false, 0, nullptr,
                                AxisWinKind::EditPntDova},
                      SPassCase{"Password", 0xAE28, "dova_pattern3.ptx18", "", false, 1234, "1234",
                                AxisWinKind::EditPntDova},
                      SPassCase{"PasswordInMakerMode", 0xAE28, "dova_pattern3.ptx18", "", true, 1234, nullptr,
                                AxisWinKind::EditPntDova}),
    CaseName);

}  // namespace
}  // namespace tavi
