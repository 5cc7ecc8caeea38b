// The frequency tool through its widgets: the data-source dialog, the
// value edits, the pages, the charts, the peak entry and the files.
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "common/MsgBox.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "frequency/core/FranaNum.h"
#include "frequency/tool/FranaText.h"
#include "chart/CustomChart.h"
#include "record/ui/MonitSrvBuf.h"
#include "tests/frequency/DecayCsv.h"
#include "tests/frequency/FakeFranaHost.h"
#include "tests/frequency/TestFiles.h"
#include "tests/frequency/ToolUiFixture.h"

namespace tavi {
namespace {

class FranaToolUi : public test::FranaToolFixture {
 protected:
  // Types into an edit as a user would, then presses key.
  static void Type(QLineEdit* e, const QString& text, Qt::Key key = Qt::Key_Return) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, key);
  }
  QString Dir(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(FranaToolUi, DialogSourcesAndAxisList) {
  host.modbus = false;
  host.axes.connected = {0, 1};
  {
    TFranaSlctDatForm dlg(host);
    EXPECT_EQ(dlg.cmbNoAxis->count(), 0);
    EXPECT_FALSE(dlg.rbCtl->isEnabled());
    EXPECT_TRUE(dlg.rbFileFam->isChecked());  // a stored kind 0 falls back
    EXPECT_TRUE(dlg.cmbFileFam->isEnabled());
    EXPECT_FALSE(dlg.cmbFileExt->isEnabled());
    EXPECT_EQ(dlg.cmbFileExt->currentText(), TextFrana(5));
    dlg.rbFileExt->click();
    EXPECT_TRUE(dlg.cmbFileExt->isEnabled());
    EXPECT_FALSE(dlg.cmbFileFam->isEnabled());
  }
  host.modbus = true;
  host.axes.connected = {0, 1, 2};
  host.axes.paraOpen = {1};
  host.axes.noFrana = {2};
  TFranaSlctDatForm dlg(host);
  ASSERT_EQ(dlg.cmbNoAxis->count(), 1);
  EXPECT_EQ(dlg.cmbNoAxis->itemText(0), QStringLiteral("0"));
  EXPECT_TRUE(dlg.rbCtl->isChecked());
  EXPECT_TRUE(dlg.cmbNoAxis->isEnabled());
  // A controller without a servo monitor: text 120, the dialog closes.
  host.sup2 = 0;
  dlg.btnOk->click();
  EXPECT_EQ(shown.value(0), TextFrana(120));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(FranaMainForm().isNull());
}

TEST_F(FranaToolUi, MissingAndInvalidFilesOpenNothing) {
  const QString his = dir.filePath(QStringLiteral("FRANA.his"));
  test::WriteBytes(his, QByteArray("a.csv\r\n\r\n\r\n\r\n\r\nb.frmdk\r\n\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(Open(Dir("none.csv"), true), nullptr);
  EXPECT_EQ(shown.value(0), TextFrana(10));
  const QString bad = Dir("bad.csv");
  test::WriteBytes(bad, QByteArray(";Format=0x1\r\n;Axis=0x1\r\n;Sampling=1\r\n1\r\n"));
  EXPECT_EQ(Open(bad, true), nullptr);
  EXPECT_EQ(shown.value(1), TextFrana(80));
  EXPECT_EQ(icons.value(1), unsigned(kMbIconStop));
  // Several axes (81) and a bad line (82 with the line): error icons too.
  const struct {
    QByteArray text;
    QString shown;
  } refused[] = {
      {";Format=0x0\r\n;Axis=0x3\r\n;Sampling=1\r\n1\r\n", TextFrana(81)},
      {";Format=0x0\r\n;Axis=0x1\r\n;Sampling=x\r\n1\r\n", TextFrana(82)},
  };
  for (const auto& r : refused) {
    test::WriteBytes(bad, r.text);
    EXPECT_EQ(Open(bad, true), nullptr);
    EXPECT_TRUE(shown.last().startsWith(r.shown)) << shown.last().toStdString();
    EXPECT_EQ(icons.last(), unsigned(kMbIconStop));
  }
  EXPECT_EQ(test::ReadBytes(his), QByteArray("a.csv\r\n\r\n\r\n\r\n\r\nb.frmdk\r\n\r\n\r\n\r\n\r\n"));
  // Each refused file's window was in sight while it was read; none remains.
  EXPECT_EQ(host.children, 3);
  EXPECT_EQ(host.Remaining(), 0);
  EXPECT_EQ(CfgFrana.TypeDat, 0);
}

TEST_F(FranaToolUi, CsvToSpectrumAndBackThroughTheHistory) {
  TFranaMainForm* w = Open(csv, true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(CfgFrana.TypeDat, 1);
  EXPECT_EQ(w->MonitSmpl()->GetPointCount(0), 30000);
  EXPECT_EQ(w->MonitTrgt()->GetPointCount(0), 4096);
  EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("decay.csv")));
  EXPECT_FALSE(w->tbtnEditPnt->isEnabled());

  // The result page waits for a transform.
  w->pcFft->setCurrentIndex(1);
  EXPECT_EQ(w->pcFft->currentIndex(), 0);
  w->sbtnExecFft->click();
  ASSERT_EQ(w->pcFft->currentIndex(), 1);
  ASSERT_GT(w->cmbFrqPeakRsltFft->count(), 0);
  double first = 0;
  ASSERT_EQ(TextToDbl_Frana(w->cmbFrqPeakRsltFft->itemText(0), &first), 0);
  EXPECT_NEAR(first, test::kDecayHz, 0.244);
  EXPECT_EQ(w->ChartRslt()->GetPointCount(0), 16384);
  double bandStart = 0, bandEnd = 0;
  w->ChartRslt()->GetSelBand(&bandStart, &bandEnd);
  EXPECT_DOUBLE_EQ(bandStart, first);
  EXPECT_FALSE(w->pnlChartRsltFft->isEnabled());  // the spectrum ignores clicks

  // Save both; the measured-data name typed without extension is the
  // dialog's affair (default extension asked for).
  host.answers = {Dir("m.frmdk"), Dir("s.frsdk")};
  w->MenuSaveFmd->trigger();
  w->MenuSaveFsd->trigger();
  EXPECT_EQ(host.asked.at(0).ext, QStringLiteral("frmdk"));
  EXPECT_EQ(host.asked.at(1).ext, QStringLiteral("frsdk"));
  ASSERT_TRUE(QFileInfo::exists(Dir("m.frmdk")));
  ASSERT_TRUE(QFileInfo::exists(Dir("s.frsdk")));
  const QString peak = w->cmbFrqPeakRsltFft->currentText();
  w->close();
  QCoreApplication::processEvents();
  ASSERT_TRUE(FranaMainForm().isNull());

  // Reopen the measured data from the history, then the spectrum.
  {
    TFranaSlctDatForm dlg(host);
    dlg.rbFileFam->click();
    ASSERT_EQ(dlg.cmbFileFam->count(), 0);
    dlg.cmbFileFam->setEditText(Dir("m.frmdk"));
    dlg.btnOk->click();
    ASSERT_FALSE(FranaMainForm().isNull());
    EXPECT_EQ(FranaMainForm()->MonitSmpl()->GetPointCount(0), 30000);
    delete FranaMainForm().data();
  }
  TFranaSlctDatForm dlg(host);
  EXPECT_TRUE(dlg.rbFileFam->isChecked());
  EXPECT_EQ(dlg.cmbFileExt->itemText(0), csv);
  ASSERT_EQ(dlg.cmbFileFam->itemText(0), Dir("m.frmdk"));
  dlg.cmbFileFam->setEditText(Dir("s.frsdk"));
  dlg.btnOk->click();
  TFranaMainForm* back = FranaMainForm();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pcFft->currentIndex(), 1);
  EXPECT_EQ(back->cmbFrqPeakRsltFft->currentText(), peak);
  EXPECT_EQ(back->ChartRslt()->GetPointCount(0), 16384);
  // No measured data: the result page stays, the measured-data save is off.
  back->pcFft->setCurrentIndex(0);
  EXPECT_EQ(back->pcFft->currentIndex(), 1);
  back->ShowSaveMenu();
  EXPECT_FALSE(back->MenuSaveFmd->isEnabled());
  EXPECT_TRUE(back->MenuSaveFsd->isEnabled());
  back->MenuSaveFile->hide();
  const SHisFrana his = ReadFileHis_Frana(host.Folders());
  EXPECT_EQ(his.anly.value(0), Dir("s.frsdk"));
  EXPECT_EQ(his.anly.value(1), Dir("m.frmdk"));
  EXPECT_EQ(his.ext.value(0), csv);
  // A second window is refused.
  TFranaSlctDatForm again(host);
  again.cmbFileFam->setEditText(Dir("s.frsdk"));
  again.btnOk->click();
  EXPECT_EQ(FranaMainForm().data(), back);
  EXPECT_NE(again.result(), QDialog::Accepted);
}

TEST_F(FranaToolUi, ValueEditsClampAndRefuse) {
  TFranaMainForm* w = Open(csv, true);
  ASSERT_NE(w, nullptr);
  w->show();
  QLineEdit* start = w->EdtVal[kEdtStartTime];
  Type(start, QStringLiteral("99"));
  EXPECT_EQ(start->text(), QStringLiteral("25.904"));
  EXPECT_EQ(start->selectedText(), start->text());  // Enter commits and selects
  EXPECT_EQ(w->EdtVal[kEdtMinXTrgt]->text(), QStringLiteral("25.904"));
  double bandStart = 0, bandEnd = 0;
  w->MonitSmpl()->GetSelBand(&bandStart, &bandEnd);
  EXPECT_DOUBLE_EQ(bandStart, 25.904);

  // Esc does nothing.
  start->selectAll();
  QTest::keyClicks(start, QStringLiteral("1"));
  QTest::keyClick(start, Qt::Key_Escape);
  EXPECT_EQ(start->text(), QStringLiteral("1"));
  EXPECT_EQ(w->Model().Dat().StartTimeFft, 25.904);
  Type(start, QStringLiteral("0"));

  // Thinning 32 with N 4,096 would pass the end of the data: text 54.
  Type(w->EdtVal[kEdtQntDatCut], QStringLiteral("32"));
  EXPECT_EQ(shown.value(0), TextFrana(54));
  EXPECT_EQ(w->EdtVal[kEdtQntDatCut]->text(), QStringLiteral("0"));
  // N 128 makes room: 32 becomes 31.
  w->cmbQntDatUseFft->setCurrentIndex(0);
  emit w->cmbQntDatUseFft->activated(0);
  Type(w->EdtVal[kEdtQntDatCut], QStringLiteral("32"));
  EXPECT_EQ(w->EdtVal[kEdtQntDatCut]->text(), QStringLiteral("31"));

  // Ranges: the X maximum is raised above the minimum; the spectrum's
  // maxima stop at 30 Hz and 1.1.
  Type(w->EdtVal[kEdtMinXSmpl], QStringLiteral("10"));
  Type(w->EdtVal[kEdtMaxXSmpl], QStringLiteral("5"));
  EXPECT_EQ(w->EdtVal[kEdtMaxXSmpl]->text(), QStringLiteral("10.001"));
  Type(w->EdtVal[kEdtMaxXRslt], QStringLiteral("31"));
  EXPECT_EQ(w->EdtVal[kEdtMaxXRslt]->text(), QStringLiteral("30.00000"));
  Type(w->EdtVal[kEdtMaxYRslt], QStringLiteral("2"));
  EXPECT_EQ(w->EdtVal[kEdtMaxYRslt]->text(), QStringLiteral("1.100"));

  // An up-down on text that does not parse does nothing.
  QLineEdit* yEdit = w->EdtVal[kEdtMaxYSmpl];
  yEdit->setFocus();
  yEdit->selectAll();
  QTest::keyClicks(yEdit, QStringLiteral("1-"));  // the '-' is refused
  EXPECT_EQ(yEdit->text(), QStringLiteral("1"));
  yEdit->setText(QStringLiteral("1-2"));
  w->Model().SetText(kEdtMaxYSmpl, yEdit->text());
  const double yMax = w->Model().Dat().RngDatSmpl[3];
  w->UdVal[kEdtMaxYSmpl]->up->click();
  EXPECT_EQ(yEdit->text(), QStringLiteral("1-2"));
  EXPECT_EQ(w->Model().Dat().RngDatSmpl[3], yMax);

  // Uncommitted text blocks the save and the transform (text 119).
  const int before = int(shown.size());
  w->ShowSaveMenu();
  EXPECT_EQ(shown.value(before), TextFrana(119));
  w->sbtnExecFft->click();
  EXPECT_EQ(shown.value(before + 1), TextFrana(119));
  EXPECT_EQ(w->Model().Dat().FftDone, 0);
}

TEST_F(FranaToolUi, FullScale) {
  TFranaMainForm* w = Open(csv, true);
  ASSERT_NE(w, nullptr);
  w->MonitSmpl()->ClearSeries(0);
  w->MonitSmpl()->AddPoint(0, 0.0, -3.4);
  w->MonitSmpl()->AddPoint(0, 0.001, 7.6);
  w->sbtnFullScaleDatSmpl->click();
  EXPECT_EQ(w->Model().Dat().RngDatSmpl[2], -18.0);
  EXPECT_EQ(w->Model().Dat().RngDatSmpl[3], 18.0);
  double lo = 0, hi = 0;
  w->MonitSmpl()->GetRangeY(&lo, &hi);
  EXPECT_EQ(hi, 18.0);
  w->MonitTrgt()->ClearSeries(0);
  w->MonitTrgt()->AddPoint(0, 0.0, 0.0);
  w->sbtnFullScaleDatTrgtFft->click();
  EXPECT_EQ(w->EdtVal[kEdtMinYTrgt]->text(), FrmtDbl(-10.0, w->Model().Dat().DecimalDat));
}

TEST_F(FranaToolUi, PeakEntry) {
  TFranaMainForm* w = Open(csv, true);
  ASSERT_NE(w, nullptr);
  w->show();
  w->sbtnExecFft->click();
  QLineEdit* e = w->cmbFrqPeakRsltFft->lineEdit();
  const QString first = w->cmbFrqPeakRsltFft->currentText();
  // Keys go where the user types: the focused combo box.
  QApplication::setActiveWindow(w);
  w->cmbFrqPeakRsltFft->setFocus();
  QWidget* typed = QApplication::focusWidget();
  ASSERT_EQ(typed, w->cmbFrqPeakRsltFft);
  e->selectAll();
  QTest::keyClicks(typed, QStringLiteral("a1b234"));
  EXPECT_EQ(e->text(), QStringLiteral("12"));  // no letters, no third integer digit
  e->setText(QStringLiteral("12.5"));
  e->selectAll();
  QTest::keyClicks(typed, QStringLiteral("7"));
  EXPECT_EQ(e->text(), QStringLiteral("7"));
  QTest::keyClick(typed, Qt::Key_Return);
  EXPECT_EQ(e->text(), QStringLiteral("7.00000"));
  double s = 0, en = 0;
  w->ChartRslt()->GetSelBand(&s, &en);
  EXPECT_EQ(s, 7.0);

  // 30.00001: message 77, the accepted peak comes back and is what the
  // spectrum file keeps.
  e->selectAll();
  QTest::keyClicks(typed, QStringLiteral("30.00001"));
  QTest::keyClick(typed, Qt::Key_Return);
  EXPECT_EQ(shown.last(), TextFrana(77));
  EXPECT_EQ(e->text(), QStringLiteral("7.00000"));
  // Typed but not committed: Save refuses with 119 and writes nothing;
  // Tab commits (35 is out of range: 77, the accepted peak comes back).
  e->selectAll();
  QTest::keyClicks(typed, QStringLiteral("35"));
  const int before = int(shown.size());
  w->tbtnSaveFile->click();
  ASSERT_EQ(int(shown.size()), before + 1);
  EXPECT_EQ(shown.last(), TextFrana(119));
  EXPECT_FALSE(QFileInfo::exists(Dir("p.frsdk")));
  QTest::keyClick(typed, Qt::Key_Tab);
  EXPECT_EQ(shown.last(), TextFrana(77));
  EXPECT_EQ(e->text(), QStringLiteral("7.00000"));
  host.answers = {Dir("p.frsdk")};
  w->MenuSaveFsd->trigger();
  EXPECT_TRUE(test::ReadBytes(Dir("p.frsdk")).contains(";EigenFreq=7.00000\r\n"));
  EXPECT_NE(first, e->text());
}

TEST_F(FranaToolUi, FailedSaveNamesThePath) {
  TFranaMainForm* w = Open(csv, true);
  ASSERT_NE(w, nullptr);
  const QString target = dir.filePath(QStringLiteral("gone/m.frmdk"));
  EXPECT_EQ(w->SaveFmd(target), -1);
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(shown.last().startsWith(target));
  EXPECT_TRUE(shown.last().endsWith(MsgText(1833)));
  EXPECT_FALSE(QFileInfo::exists(target));
}

}  // namespace
}  // namespace tavi
