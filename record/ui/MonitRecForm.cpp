/*
 * Builds the window frame and carries out the print, CSV and save actions for recording windows
 * derived from it. The derived window supplies chart, engine, print hook and tool bar through
 * virtual methods, and BuildFrame calls back into BuildToolBar, where the Add methods can place
 * the common buttons. Handlers ask for the chart when they run, so the buttons may exist before it
 * does. Failed writes end in the same error message.
 */
#include "record/ui/MonitRecForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "alarm/DspMsgErr.h"
#include "common/ErrCodes.h"
#include "common/MdiChild.h"
#include "common/MsgText.h"
#include "common/WidgetFit.h"
#include "record/MonitFileDlg.h"
#include "chart/CustomChart.h"
#include "record/MonitRecCore.h"
#include "record/ui/SetFileSavForm.h"

namespace tavi {

// Builds nothing: BuildFrame calls the pure virtual BuildToolBar, which cannot be dispatched to
// the derived window while this constructor runs.
TMonitRecForm::TMonitRecForm(QWidget* owner) : QWidget(owner) {}

QToolButton* TMonitRecForm::ToolButton(QToolBar* bar, const QString& text, const char* name, int hint) {
  auto* b = new QToolButton(bar);
  b->setText(text);
  if (hint >= 0) b->setToolTip(MsgText(hint));
  b->setObjectName(QString::fromLatin1(name));
  bar->addWidget(b);
  return b;
}

void TMonitRecForm::SetToolVisible(QToolButton* button, bool on) {
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == button) a->setVisible(on);
}

void TMonitRecForm::BuildFrame() {
  // The tool bar above, the chart filling the rest of the window and
  // beside it the settings pages, which scroll where the work area is
  // smaller than they are (a 1280 x 800 screen): the chart and its axes
  // stay in sight at every size of the window.
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  ToolBar1 = new QToolBar(this);
  top->addWidget(ToolBar1);
  // Needs ToolBar1 in place, and runs before pnlChart and PageControl1 exist, so an override must
  // not touch those two.
  BuildToolBar();
  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  top->addLayout(body, 1);
  pnlChart = new QWidget(this);
  pnlChart->setObjectName(QStringLiteral("pnlChart"));
  pnlChart->setMinimumSize(480, 360);
  body->addWidget(pnlChart, 1);
  QWidget* pages = nullptr;
  // Fills in pages, the parent of the column and the page control, so it has to come before both.
  body->addWidget(NewScrollingPart(this, &pages));
  auto* column = new QVBoxLayout(pages);
  column->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(pages);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  column->addWidget(PageControl1);
}

void TMonitRecForm::AddFileTools() {
  tbtnSaveFile = ToolButton(ToolBar1, QString(), "tbtnSaveFile", 108);
  SetToolPicture(tbtnSaveFile, ToolPic::Save, MsgText(108));
  tbtnPrint = ToolButton(ToolBar1, QString(), "tbtnPrint", 110);
  SetToolPicture(tbtnPrint, ToolPic::Print, MsgText(110));
}

void TMonitRecForm::AddChartTools() {
  ToolBar1->addSeparator();
  const char* zoomNames[4] = {"spdbtnZoomInVert", "spdbtnZoomOutVert", "spdbtnZoomInHorz", "spdbtnZoomOutHorz"};
  const char* zoomText[4] = {"\u2195+", "\u2195-", "\u2194+", "\u2194-"};
  for (int k = 0; k < 4; ++k) {
    spdbtnZoom[k] = ToolButton(ToolBar1, QString::fromUtf8(zoomText[k]), zoomNames[k]);
    // Zooming repeats from press to release, hence these two signals rather than clicked. The
    // index is captured by value because the loop variable is gone by then.
    connect(spdbtnZoom[k], &QToolButton::pressed, this, [this, k] {
      if (RecChart()) RecChart()->StartZoomRepeat(k);
    });
    connect(spdbtnZoom[k], &QToolButton::released, this, [this] {
      if (RecChart()) RecChart()->StopZoomRepeat();
    });
  }
  tbtnSaveCsv = ToolButton(ToolBar1, QString(), "tbtnSaveCsv");
  SetToolPicture(tbtnSaveCsv, ToolPic::Table, QString());
  SetToolVisible(tbtnSaveCsv, false);
}

// Needs an existing chart, and chkDspLegend too when pio is true. Series 0 to 7 are left to the
// channels and 8 to 15 are the PIO traces, so channels must not exceed 8. traceOn is not called
// when pio is false.
void TMonitRecForm::PlaceLegend(bool pio, int channels, const std::function<bool(int)>& traceOn) {
  CCustomChart* chart = RecChart();
  chart->SetLegendAlign(pio ? 1 : 2);
  for (int i = 0; i < channels; ++i) chart->ShowSeriesInLegend(i, !pio || chkDspLegend->isChecked());
  for (int r = 0; r < 8; ++r) chart->SetSeriesActive(8 + r, pio && traceOn(r));
}

void TMonitRecForm::tbtnSaveCsvClick() {
  if (!RecChart() || FileName_.isEmpty()) return;
  if (RecCore()->SaveCsv(CsvBesideFile(FileName_)) != 0) DspMsgErr(kErrFileWrite, -1, -1);
}

void TMonitRecForm::tbtnPrintClick() {
  if (!RecChart()) return;
  const auto& dlg = PrintDialog();
  // An empty hook prints directly; a hook that returns false cancels.
  if (dlg && !dlg(this)) return;
  RecChart()->PrintChart();
}

void TMonitRecForm::SaveRecording(const QString& title, const QString& binExt,
                                  const std::function<int(int, int, const QString&)>& confirm, bool folderAlways,
                                  const std::function<int(const QString&)>& saveBinary,
                                  const std::function<void(const QString&)>& addHistory) {
  SMonitSaveTarget t;
  // A cancelled dialog leaves before the folder is remembered or anything is written.
  if (!AskMonitSaveTarget(this, title, binExt, confirm, &t)) return;
  // The folder is stored before the write, so it is kept even when the write fails.
  if ((folderAlways || t.Binary) && MonitFileDlg().setFolderDat)
    MonitFileDlg().setFolderDat(QFileInfo(t.Path).absolutePath());
  const int rc = WriteMonitSaveTarget(
      t, binExt, saveBinary, [this](const QString& csv) { return RecCore()->SaveCsv(csv); }, addHistory);
  if (rc != 0) DspMsgErr(kErrFileWrite, -1, -1);
}

}  // namespace tavi

#include "moc_MonitRecForm.cpp"
