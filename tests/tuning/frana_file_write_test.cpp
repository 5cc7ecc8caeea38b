// The resonance found in a file written to a controller, as a user does it:
// the program started as its entry starts it against the simulator program
// with a resonating controller, the frequency tool opened from the main
// window's menu on a file (an external measurement, then the spectrum saved
// from it), the analysis run, ｺﾝﾄﾛｰﾗへ転送 pressed with the axis and set
// chosen in the window's lists, the question answered Yes and the restart
// No. The simulator's own record shows the natural frequency written to
// the set's register, each time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "data/RegImage.h"
#include "frequency/core/FranaNum.h"
#include "frequency/tool/FranaForms.h"
#include "frequency/tool/FranaText.h"
#include "frequency/tool/FranaWrt.h"
#include "tests/app/AppTestUtil.h"
#include "tests/app/ProgramRun.h"
#include "tests/frequency/DecayCsv.h"

namespace tavi {
namespace frana_file_write_test {
namespace {

constexpr int kTxtAskWrite = 69;     // the tool's question before the write
constexpr int kMsgAskRestart = 213;  // the main table's restart question
constexpr int kRegionDrvCtl = 8;

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// The FC10 write of value (two registers, high word first) to addr at
// station 1 among the requests the simulator answered.
bool SimWasWritten(const test::SimLateLog& log, uint16_t addr, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const std::vector<uint8_t> head = {0x01,
                                     0x10,
                                     uint8_t(addr >> 8),
                                     uint8_t(addr),
                                     0x00,
                                     0x02,
                                     0x04,
                                     uint8_t(v >> 24),
                                     uint8_t(v >> 16),
                                     uint8_t(v >> 8),
                                     uint8_t(v)};
  for (const test::SimReply& r : log.Replies())
    if (r.request.size() >= head.size() && std::equal(head.begin(), head.end(), r.request.begin()) &&
        r.reply.size() >= 2 && r.reply[1] == 0x10)
      return true;
  return false;
}

class FranaFileWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.Start({QStringLiteral("--axes"), QStringLiteral("1"), QStringLiteral("--type"),
                           QStringLiteral("AE30"), QStringLiteral("--plant"), QStringLiteral("14.2")}))
        << "the simulator did not start";
    w = run.w.get();
    ASSERT_TRUE(
        test::WaitScanFound(*w, manu, {}, 1, [this] { return test::AxisTreeNodes(*w); }, 30000, &run.sim.late));
    // The tool's question Yes, the restart No; every box recorded.
    SetMsgBoxHook([this](const MsgBoxRequest& r) {
      boxes.push_back(r.text);
      if (r.text == MsgText(kMsgAskRestart)) return kIdNo;
      return (r.flags & 0xF) == kMbYesNo ? kIdYes : kIdOk;
    });
  }
  void TearDown() override {
    if (TFranaMainForm* f = FranaMainForm()) delete f->parentWidget();
    SetMsgBoxHook({});
  }

  // The tool from the main window's menu on a file: the data-source
  // dialog's file kind chosen, the path typed, OK.
  TFranaMainForm* OpenOnFile(bool external, const QString& path) {
    test::OnNextModal([&](QDialog* d) {
      auto* src = qobject_cast<TFranaSlctDatForm*>(d);
      ASSERT_NE(src, nullptr);
      Click(external ? src->rbFileExt : src->rbFileFam);
      (external ? src->cmbFileExt : src->cmbFileFam)->setEditText(path);
      Click(src->btnOk);
    });
    EXPECT_TRUE(test::WaitFor([this] { return w->Act(QStringLiteral("ParaFrana"))->isEnabled(); }, 5000));
    w->Act(QStringLiteral("ParaFrana"))->trigger();
    return FranaMainForm();
  }
  QString Boxes() const {
    QString out;
    for (const QString& b : boxes) out += b + QStringLiteral(" | ");
    return out;
  }

  test::ProgramRun run;
  test::ManuChoiceAnswerer manu;
  TMainForm* w = nullptr;
  QStringList boxes;
};

TEST_F(FranaFileWrite, TheResonanceOfAFileGoesToTheAxisAndSetChosen) {
  const QString csv = run.home.tmp.filePath(QStringLiteral("decay.csv"));
  const QString fsd = run.home.tmp.filePath(QStringLiteral("decay.frsdk"));
  ASSERT_TRUE(test::WriteDecayCsv(csv));
  const struct {
    const char* what;
    bool external;
    QString path;
    int set;
  } cases[] = {
      {"external measurement, set 1", true, csv, 1},
      {"the spectrum saved from it, set 2", false, fsd, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFranaMainForm* f = OpenOnFile(c.external, c.path);
    ASSERT_NE(f, nullptr) << Boxes().toStdString();
    if (c.external) Click(f->sbtnExecFft);
    ASSERT_EQ(f->pcFft->currentIndex(), 1) << "the result page";
    double hz = 0;
    ASSERT_EQ(TextToDbl_Frana(f->cmbFrqPeakRsltFft->currentText(), &hz), 0);
    EXPECT_NEAR(hz, test::kDecayHz, 0.25);
    // The axis the tool serves, connected, and the set chosen.
    ASSERT_EQ(f->cmbNoAxisWrt->count(), 1);
    EXPECT_EQ(f->cmbNoAxisWrt->currentText(), QStringLiteral("0"));
    f->cmbNoParaWrt->setCurrentIndex(c.set - 1);
    ASSERT_TRUE(f->sbtnWrtParaRsltFft->isEnabled());
    uint16_t addr = 0;
    ASSERT_EQ(GetMapItemAddr(0, kRegionDrvCtl, FrqNatVibItem(c.set), 0, &addr), 0);
    ASSERT_NE(addr, 0);
    boxes.clear();
    Click(f->sbtnWrtParaRsltFft);
    // The question comes at once, before anything is written.
    ASSERT_FALSE(boxes.isEmpty()) << "no question, no message";
    EXPECT_EQ(boxes.front(), TextFrana(kTxtAskWrite));
    ASSERT_TRUE(test::WaitFor([&] { return boxes.contains(MsgText(kMsgAskRestart)) || boxes.contains(TextFrana(70)); },
                              30000))
        << Boxes().toStdString();
    EXPECT_EQ(boxes.back(), MsgText(kMsgAskRestart)) << Boxes().toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return SimWasWritten(run.sim.late, addr, FrqToMilliHz(hz)); }, 5000))
        << "no write of " << FrqToMilliHz(hz) << " to " << addr << " in the simulator's record";
    EXPECT_TRUE(f->sbtnWrtParaRsltFft->isEnabled());
    if (c.external) {
      // The spectrum saved through the window's menu for the next case.
      test::OnNextModal([&](QDialog* d) {
        auto* dlg = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->selectFile(fsd);
        d->accept();  // as the dialog's Save button does
      });
      f->MenuSaveFsd->trigger();
      ASSERT_TRUE(QFileInfo::exists(fsd));
    }
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    ASSERT_TRUE(test::WaitFor([] { return FranaMainForm().isNull(); }, 5000));
  }
}

}  // namespace
}  // namespace frana_file_write_test
}  // namespace tavi
