// The servo monitor's PIO page: up to eight PIO bit traces drawn from the
// recorded PIO channel.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/MsgText.h"
#include "record/ui/MonitSrvBuf.h"
#include "monitor/srvbuf/MonitSrvBufForm.h"
#include "record/PioPageRules.h"
#include "record/ui/PioSpinEdit.h"

namespace tavi {

// Builds one grid row per trace, then the controls that act on all rows. Rows 1 to 4 start as IN
// and the rest as OUT. The port function tables must be filled before an online window gets here,
// because the signal lists are made from them.
void TMonitSrvBufForm::BuildPioPage() {
  tsDspPIO = new QWidget;
  PageControl1->addTab(tsDspPIO, MsgText(1315));
  auto* v = new QVBoxLayout(tsDspPIO);
  auto* gb = new QGroupBox(MsgText(1316), tsDspPIO);
  v->addWidget(gb);
  auto* g = new QGridLayout(gb);
  chkChAll = new QCheckBox(MsgText(1319), gb);
  chkChAll->setObjectName(QStringLiteral("chkChAll"));
  g->addWidget(chkChAll, 0, 0, 1, 3);
  g->addWidget(new QLabel(MsgText(1317), gb), 0, 3);
  g->addWidget(new QLabel(MsgText(1318), gb), 0, 4);
  for (int r = 0; r < kPioRows; ++r) {
    chkDspPio[r] = new QCheckBox(QString::number(r + 1), gb);
    chkDspPio[r]->setObjectName(QStringLiteral("chkDspPio%1").arg(r + 1));
    cmbSetInOut[r] = new QComboBox(gb);
    cmbSetInOut[r]->addItems({QStringLiteral("IN"), QStringLiteral("OUT")});
    cmbSetInOut[r]->setCurrentIndex(r < 4 ? 0 : 1);
    cmbPioSig[r] = new QComboBox(gb);
    cmbPioSig[r]->setObjectName(QStringLiteral("cmbPioSig%1").arg(r + 1));
    spnScale[r] = NewPioSpin(gb, 1, 1000, 50);
    // The default offsets step down by 100 a row, so that the traces do not lie on top of each
    // other: row 1 starts at -100, row 4 at -400.
    spnOffset[r] = NewPioSpin(gb, -10000, 10000, -100 * (r + 1));
    // Keys typed in a spin box go to the line edit inside it. The filter must sit there, since
    // eventFilter passes on to PioSpinFilter only what casts to a QLineEdit.
    for (QSpinBox* s : {spnScale[r], spnOffset[r]}) s->findChild<QLineEdit*>()->installEventFilter(this);
    g->addWidget(chkDspPio[r], r + 1, 0);
    g->addWidget(cmbSetInOut[r], r + 1, 1);
    g->addWidget(cmbPioSig[r], r + 1, 2);
    g->addWidget(spnScale[r], r + 1, 3);
    g->addWidget(spnOffset[r], r + 1, 4);
    const int dir = r < 4 ? 0 : 1;
    // Online the list holds the signals assigned to the axis's ports; a viewer lists them by
    // number instead.
    const QStringList list = IsOnline() ? PioSignalsAssigned(dir, dir ? PortFncOut_ : PortFncIn_) : PioSignalsByNumber(dir);
    // Each half of the rows counts its signals from 0: row index 5 preselects position 1 of the
    // OUT list.
    ShowPioSignals(r, list, r < 4 ? r : r - 4);
    connect(chkDspPio[r], &QCheckBox::clicked, this, [this, r] { chkDspPioClick(r); });
    // The activated signal comes from a user's choice only, so filling the list above does not
    // start the handler.
    connect(cmbSetInOut[r], QOverload<int>::of(&QComboBox::activated), this, [this, r] { cmbSetInOutSelect(r); });
  }
  g->addWidget(new QLabel(MsgText(1320), gb), kPioRows + 1, 0, 1, 3);
  spnScaleAll = NewPioSpin(gb, 1, 1000, 50);
  g->addWidget(spnScaleAll, kPioRows + 1, 3);
  btnSetScale = new QPushButton(MsgText(1322), gb);
  g->addWidget(btnSetScale, kPioRows + 1, 4);
  g->addWidget(new QLabel(MsgText(1321), gb), kPioRows + 2, 0, 1, 3);
  spnOffsetAll = NewPioSpin(gb, 1, 1000, 100);
  g->addWidget(spnOffsetAll, kPioRows + 2, 3);
  auto* arrows = new QHBoxLayout;
  bBtnDownOffset = new QPushButton(MsgText(1323), gb);
  bBtnUpOffset = new QPushButton(MsgText(1324), gb);
  for (QPushButton* b : {bBtnDownOffset, bBtnUpOffset}) {
    b->setStyleSheet(QStringLiteral("color: blue;"));
    arrows->addWidget(b);
  }
  g->addLayout(arrows, kPioRows + 2, 4);
  for (QSpinBox* s : {spnScaleAll, spnOffsetAll}) s->findChild<QLineEdit*>()->installEventFilter(this);
  chkDspLegend = new QCheckBox(MsgText(1325), tsDspPIO);
  chkDspLegend->setObjectName(QStringLiteral("chkDspLegend"));
  v->addWidget(chkDspLegend);
  v->addStretch(1);
  connect(chkChAll, &QCheckBox::clicked, this, [this](bool on) {
    for (int r = 0; r < kPioRows; ++r) {
      chkDspPio[r]->setChecked(on);
      // setChecked does not emit clicked, so the row handler has to be called for each row.
      chkDspPioClick(r);
    }
  });
  connect(btnSetScale, &QPushButton::clicked, this, [this] { btnSetScaleClick(); });
  connect(bBtnDownOffset, &QPushButton::clicked, this, [this] { bBtnOffsetClick(-1); });
  connect(bBtnUpOffset, &QPushButton::clicked, this, [this] { bBtnOffsetClick(1); });
  connect(chkDspLegend, &QCheckBox::clicked, this, [this](bool on) {
    if (!Engine_) return;
    for (int i = 0; i < 8; ++i) Engine_->ShowSeriesInLegend(i, on);
  });
}

// Replaces a row's signal list. A position past the end falls back to the first entry, and an
// empty list gets -1: position 3 in a list of two selects 0.
void TMonitSrvBufForm::ShowPioSignals(int row, const QStringList& list, int pos) {
  cmbPioSig[row]->clear();
  cmbPioSig[row]->addItems(list);
  cmbPioSig[row]->setCurrentIndex(pos < list.size() ? pos : (list.isEmpty() ? -1 : 0));
}

// Another direction means another set of signals, so the list is rebuilt and the old choice is
// dropped for the first entry.
void TMonitSrvBufForm::cmbSetInOutSelect(int row) {
  const int dir = cmbSetInOut[row]->currentIndex();
  ShowPioSignals(row, PioSignalsOnSelect(dir, dir ? PortFncOut_ : PortFncIn_), 0);
}

// Shows or hides one trace. Its settings are handed to the core only at the moment of checking, so
// the row's controls stay locked while it is checked; to change one, the user unchecks the row
// first.
void TMonitSrvBufForm::chkDspPioClick(int row) {
  const bool on = chkDspPio[row]->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(cmbSetInOut[row]), static_cast<QWidget*>(cmbPioSig[row]),
                     static_cast<QWidget*>(spnScale[row]), static_cast<QWidget*>(spnOffset[row])})
    w->setEnabled(!on);
  if (!Engine_) return;
  if (on) {
    const int dir = cmbSetInOut[row]->currentIndex();
    // A signal without a port gives a negative number, which is raised to 0 before the cast to
    // unsigned.
    const int port = PioPortOfSignal(dir ? PortFncOut_ : PortFncIn_, cmbPioSig[row]->currentIndex());
    Core()->SetPioTrace(row, static_cast<uint16_t>(dir), static_cast<uint16_t>(std::max(port, 0)),
                        static_cast<uint16_t>(spnScale[row]->value()), static_cast<int16_t>(spnOffset[row]->value()));
    // PIO series follow the eight channel series, so row index 2 is series 10, titled with the
    // row's number and its signal in brackets.
    Engine_->SetSeriesTitle(8 + row, chkDspPio[row]->text() + QStringLiteral("(") + cmbPioSig[row]->currentText() +
                                         QStringLiteral(")"));
  }
  // A checked trace is active only while the PIO page is the current tab.
  Engine_->SetSeriesActive(8 + row, on && PageControl1->currentWidget() == tsDspPIO);
}

// Checked rows are skipped here and in bBtnOffsetClick: their values are already with the core,
// and a changed spin box would no longer match the drawn trace.
void TMonitSrvBufForm::btnSetScaleClick() {
  for (int r = 0; r < kPioRows; ++r)
    if (!chkDspPio[r]->isChecked()) spnScale[r]->setValue(spnScaleAll->value());
}

void TMonitSrvBufForm::bBtnOffsetClick(int sign) {
  for (int r = 0; r < kPioRows; ++r) {
    if (chkDspPio[r]->isChecked()) continue;
    // The sign makes the common step a signed change, so a step of 100 with the down button is
    // -100. The row's own limits go along with it.
    spnOffset[r]->setValue(PioSpinBump(spnOffset[r]->value(), sign * spnOffsetAll->value(), spnOffset[r]->minimum(),
                                       spnOffset[r]->maximum()));
  }
}

bool TMonitSrvBufForm::PioSpinFilter(QObject* obj, QKeyEvent* e) { return FilterPioSpinKey(obj, e); }

}  // namespace tavi
