// The main window's communication log and tree panels and its gauge.
#include "app/MainForm.h"
#include "app/MainFormParts.h"

#include <QAction>
#include <QFrame>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVariant>

#include "app/AxisTree.h"
#include "common/EnvSetting.h"
#include "common/dialogs/SetLogCommForm.h"

namespace tavi {

// ---- Log panel, tree panel ----------------------------------------------------------------

void TMainForm::DockLog(bool bottom) {
  Splitter2->setOrientation(bottom ? Qt::Vertical : Qt::Horizontal);
  (bottom ? sbMoniCommB : sbMoniCommR)->setChecked(true);
  // A panel without the property gives 0, and docking on the right then leaves the splitter sizes
  // as they are.
  const int design = Panel3->property("designWidth").toInt();
  if (bottom) {
    // The floor of 400 gives usable sizes while the splitter is still small: a height of 200
    // counts as 400 and is shared as 300 and 100.
    const int h = qMax(Splitter2->height(), 400);
    Splitter2->setSizes({h * 3 / 4, h / 4});
  } else if (design > 0) {
    const int total = qMax(Splitter2->width(), 888);
    // The log gets its design width and the rest goes to the other pane, for which at least 100 is
    // asked: a total of 1000 with a design width of 300 gives 700 and 300.
    Splitter2->setSizes({qMax(total - design, 100), design});
  }
}

void TMainForm::sbClrLogClick() { Memo1->clear(); }

void TMainForm::AddLogComm(const QString& text) {
  // Lines that arrive during a pause are lost, not shown later.
  if (sbPauseLog->isChecked()) return;
  // The limit is tested before the append, so the new line survives the clearing.
  if (LogNeedsClear(Memo1->blockCount(), EnvSetting.ClrLogComm, mainform::Flg0Bit(kFlg0LogNoClear))) Memo1->clear();
  Memo1->appendPlainText(CleanLogLine(text));
}

// Gives the same memo as calling AddLogComm for each line, but works the result out first and then
// touches the memo with at most one clear and one append.
void TMainForm::AddLogCommLines(const QStringList& lines) {
  if (sbPauseLog->isChecked()) return;
  QStringList clean;
  clean.reserve(lines.size());
  for (const QString& l : lines) {
    clean.append(CleanLogLine(l));
    // A line that makes blocks of its own is counted by the memo itself.
    if (LogLineBreaks(clean.back())) {
      // Nothing has been written to the memo yet, so starting over line by line doubles nothing.
      // The raw lines are passed because AddLogComm cleans them itself.
      for (const QString& one : lines) AddLogComm(one);
      return;
    }
  }
  // Where the limit would clear the memo before a line, and the lines that
  // are then left: an empty line adds nothing to an empty memo.
  const bool noClear = mainform::Flg0Bit(kFlg0LogNoClear);
  // An empty document already counts one block, so the count alone cannot tell an empty memo from
  // one with a single line.
  int blocks = Memo1->blockCount();
  bool empty = Memo1->document()->isEmpty();
  bool clear = false;
  QStringList kept;
  for (const QString& line : clean) {
    if (LogNeedsClear(blocks, EnvSetting.ClrLogComm, noClear)) {
      clear = true;
      // Lines gathered so far would be wiped by this clear, so they are dropped here. The count
      // restarts as for an empty memo, with one block.
      kept.clear();
      blocks = 1;
      empty = true;
    }
    if (empty && line.isEmpty()) continue;
    // The first line fills the block an empty memo already has and does not raise the count: three
    // lines added to an empty memo leave it at 3, not 4.
    if (!empty) ++blocks;
    empty = false;
    kept.append(line);
  }
  if (clear) Memo1->clear();
  // Each newline starts a block in the memo. The test matters because appending an empty text to a
  // filled memo would add a blank line.
  if (!kept.isEmpty()) Memo1->appendPlainText(kept.join(u'\n'));
}

void TMainForm::sbMoniCommRClick() { DockLog(false); }

void TMainForm::sbMoniCommBClick() {
  // The panel is hidden while DockLog turns the splitter and shares the sizes; MoniCommExecute
  // shows it again.
  sbCloseCommClick();
  DockLog(true);
  MoniCommExecute();
}

void TMainForm::MoniCommExecute() { Panel3->setVisible(true); }

void TMainForm::sbCloseCommClick() { Panel3->setVisible(false); }

void TMainForm::DispTreeViewExecute() {
  // The action toggles its own check mark when triggered.
  Panel1->setVisible(Act(QStringLiteral("DispTreeView"))->isChecked());
}

void TMainForm::sbCloseTreeClick() {
  Panel1->setVisible(false);
  // Keeps the check mark in step with the panel. Otherwise the next trigger would toggle the mark
  // off and hide a tree that is already hidden.
  Act(QStringLiteral("DispTreeView"))->setChecked(false);
}

void TMainForm::sbSetLogClick() {
  // The dialog works on values handed to it; the settings change only after it is accepted.
  TSetLogCommForm dlg(this, EnvSetting.ClrLogComm, mainform::Flg0Bit(kFlg0LogNoClear));
  if (dlg.exec() == QDialog::Accepted) {
    EnvSetting.ClrLogComm = dlg.ClrLogComm();
    if (dlg.NotClrLog())
      EnvSetting.Flg0 |= kFlg0LogNoClear;
    else
      EnvSetting.Flg0 &= ~uint32_t(kFlg0LogNoClear);
  }
}

// ---- Gauge -----------------------------------------------------------------------------------

void TMainForm::ShowGauge(int maximum) {
  CGauge->setFont(StatusBar->font());
  CGauge->setVisible(true);
  // A negative maximum becomes 0, which a QProgressBar with a minimum of 0 shows as a busy
  // indicator.
  CGauge->setMaximum(qMax(maximum, 0));
  CGauge->setValue(0);
}

void TMainForm::HideGauge() {
  CGauge->setValue(0);
  CGauge->setVisible(false);
}

void TMainForm::SetGaugeProgress(int position) { CGauge->setValue(position); }

// Tells whether the gauge is shown within the window, so it stays true while the window itself is
// hidden.
bool TMainForm::IsGaugeVisible() const { return CGauge->isVisibleTo(const_cast<TMainForm*>(this)); }


}  // namespace tavi
