// The press monitor viewer's PIO page: up to eight ports of the recorded
// PIO channel drawn as bit traces, each with its own scale and offset.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/MsgText.h"
#include "record/PioPageRules.h"
#include "record/ui/PioSpinEdit.h"
#include "press/monitor/MonitSrvPrs.h"
#include "press/monitor/ui/DspMonitSrvPrsForm.h"

namespace tavi {

namespace {

// Measures in the widget's own font, so the fixed column widths follow the font size; extra adds
// pixels for what surrounds the text.
int TextWidth(const QWidget* w, const char* text, int extra) {
  return w->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + extra;
}

}  // namespace

// Builds the eight rows, the controls that act on several rows, and the legend box. The port lists
// of a live copy are made from the function codes as they stand at this moment; if the codes
// change later, FillPioRows has to rebuild the lists.
void TDspMonitSrvPrsForm::BuildPioPage() {
  tsDspPIO = new QWidget;
  PageControl1->addTab(tsDspPIO, MsgText(1315));
  auto* v = new QVBoxLayout(tsDspPIO);
  auto* gb = new QGroupBox(MsgText(1316), tsDspPIO);
  gb->setObjectName(QStringLiteral("gbSetDspPIO"));
  v->addWidget(gb);
  auto* g = new QGridLayout(gb);
  g->setVerticalSpacing(2);
  const int wInOut = TextWidth(this, "WWW", 30), wBit = TextWidth(this, "WWWWW", 30);
  const int wScale = TextWidth(this, "WWWW", 25), wOfs = TextWidth(this, "WWWWWW", 25);
  chkChAll = new QCheckBox(MsgText(1319), gb);
  chkChAll->setObjectName(QStringLiteral("chkChAll"));
  g->addWidget(chkChAll, 0, 0, 1, 2);
  auto* head = new QHBoxLayout;
  head->setSpacing(2);
  // Skips the two combo boxes and the two 2-pixel gaps of a row, so that the captions stand over
  // the scale and offset fields.
  head->addSpacing(wInOut + wBit + 4);
  auto* lblScale = new QLabel(MsgText(1317), gb);
  lblScale->setFixedWidth(wScale);
  auto* lblOffset = new QLabel(MsgText(1318), gb);
  lblOffset->setFixedWidth(wOfs);
  head->addWidget(lblScale, 0, Qt::AlignBottom);
  head->addWidget(lblOffset, 0, Qt::AlignBottom);
  head->addStretch(1);
  g->addLayout(head, 0, 1);
  for (int r = 0; r < 8; ++r) {
    chkPio[r] = new QCheckBox(QString::number(r + 1), gb);
    chkPio[r]->setObjectName(QStringLiteral("chkPio%1").arg(r + 1));
    pnlPio[r] = new QWidget(gb);
    auto* h = new QHBoxLayout(pnlPio[r]);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    cmbPioInOut[r] = new QComboBox(pnlPio[r]);
    cmbPioInOut[r]->addItems({QStringLiteral("IN"), QStringLiteral("OUT")});
    // Rows 0-3 start as inputs and rows 4-7 as outputs. FillPioRows and the list positions below
    // use the same split.
    cmbPioInOut[r]->setCurrentIndex(r < 4 ? 0 : 1);
    cmbPioInOut[r]->setFixedWidth(wInOut);
    cmbPioBit[r] = new QComboBox(pnlPio[r]);
    cmbPioBit[r]->setObjectName(QStringLiteral("cmbPioBit%1").arg(r + 1));
    cmbPioBit[r]->setFixedWidth(wBit);
    spnPioScale[r] = NewPioSpin(pnlPio[r], 1, 1000, 50);
    spnPioScale[r]->setFixedWidth(wScale);
    // The default offsets run from -100 in the first row to -800 in the last, which keeps the
    // traces apart.
    spnPioOfs[r] = NewPioSpin(pnlPio[r], -10000, 10000, -100 * (r + 1));
    spnPioOfs[r]->setFixedWidth(wOfs);
    for (QWidget* w : {static_cast<QWidget*>(cmbPioInOut[r]), static_cast<QWidget*>(cmbPioBit[r]),
                       static_cast<QWidget*>(spnPioScale[r]), static_cast<QWidget*>(spnPioOfs[r])})
      h->addWidget(w);
    h->addStretch(1);
    g->addWidget(chkPio[r], r + 1, 0);
    g->addWidget(pnlPio[r], r + 1, 1);
    const int dir = r < 4 ? 0 : 1;
    // A file lists the ports by number until its codes are known; a live
    // copy by the functions assigned on the axis.
    const QStringList list =
        Axis_ < 0 ? PioSignalsByNumber(dir) : PioSignalsAssigned(dir, dir ? PioFncOut_ : PioFncIn_);
    // Each half counts its ports from 0, so row 5 starts on position 1 of the output list.
    ShowPioList(r, list, r < 4 ? r : r - 4);
    // clicked and activated are emitted for user actions only. Code that sets these controls
    // itself must call the handler afterwards, as chkChAllClick and FillPioRows do.
    connect(chkPio[r], &QCheckBox::clicked, this, [this, r] { chkDspPioClick(r); });
    connect(cmbPioInOut[r], QOverload<int>::of(&QComboBox::activated), this, [this, r] { cmbSetInOutSelect(r); });
  }
  auto* all = new QGridLayout;
  all->setHorizontalSpacing(2);
  all->addWidget(new QLabel(MsgText(1320), gb), 0, 0);
  spnScaleAll = NewPioSpin(gb, 1, 1000, 50);
  spnScaleAll->setFixedWidth(wScale);
  all->addWidget(spnScaleAll, 0, 1);
  btnSetScale = new QPushButton(MsgText(1322), gb);
  all->addWidget(btnSetScale, 0, 2);
  all->addWidget(new QLabel(MsgText(1321), gb), 1, 0);
  spnOffsetAll = NewPioSpin(gb, 1, 1000, 100);
  spnOffsetAll->setFixedWidth(wScale);
  all->addWidget(spnOffsetAll, 1, 1);
  bBtnDownOffset = new QPushButton(MsgText(1323), gb);
  bBtnUpOffset = new QPushButton(MsgText(1324), gb);
  for (QPushButton* b : {bBtnDownOffset, bBtnUpOffset}) b->setStyleSheet(QStringLiteral("color: blue;"));
  all->addWidget(bBtnDownOffset, 1, 2);
  all->addWidget(bBtnUpOffset, 1, 3);
  all->setColumnStretch(4, 1);
  g->addLayout(all, 9, 0, 1, 2);
  for (int r = 0; r < 8; ++r) {
    // eventFilter handles keys only when they come to the inner line edit, but focus changes from
    // either object, so both are watched.
    for (QSpinBox* s : {spnPioScale[r], spnPioOfs[r]}) {
      s->installEventFilter(this);
      s->findChild<QLineEdit*>()->installEventFilter(this);
    }
  }
  for (QSpinBox* s : {spnScaleAll, spnOffsetAll}) {
    s->installEventFilter(this);
    s->findChild<QLineEdit*>()->installEventFilter(this);
  }
  chkDspLegend = new QCheckBox(MsgText(1325), tsDspPIO);
  chkDspLegend->setObjectName(QStringLiteral("chkDspLegend"));
  v->addWidget(chkDspLegend);
  v->addStretch(1);
  connect(chkChAll, &QCheckBox::clicked, this, [this] { chkChAllClick(); });
  connect(btnSetScale, &QPushButton::clicked, this, [this] { btnSetScaleClick(); });
  connect(bBtnDownOffset, &QPushButton::clicked, this, [this] { bBtnOffsetClick(-1); });
  connect(bBtnUpOffset, &QPushButton::clicked, this, [this] { bBtnOffsetClick(1); });
  connect(chkDspLegend, &QCheckBox::clicked, this, [this] { chkDspLegendClick(); });
}

// Replaces the row's list and selection without touching a trace. An empty list gives -1 even for
// position 0.
void TDspMonitSrvPrsForm::ShowPioList(int row, const QStringList& list, int pos) {
  cmbPioBit[row]->clear();
  cmbPioBit[row]->addItems(list);
  // A position past the list leaves the row without a port.
  cmbPioBit[row]->setCurrentIndex(pos < list.size() ? pos : -1);
}

// Puts the rows back to their default ports, using the current function codes. The order matters:
// cmbSetInOutSelect rebuilds the list for the direction just set and selects its first entry, so
// the row's own position can be chosen only afterwards. Scales, offsets and check boxes stay as
// they are.
void TDspMonitSrvPrsForm::FillPioRows() {
  for (int r = 0; r < 8; ++r) {
    cmbPioInOut[r]->setCurrentIndex(r > 3 ? 1 : 0);
    cmbSetInOutSelect(r);
    const int pos = r > 3 ? r - 4 : r;
    cmbPioBit[r]->setCurrentIndex(pos < cmbPioBit[r]->count() ? pos : -1);
  }
}

// The old position means nothing in the other direction's list, so the selection returns to the
// first entry.
void TDspMonitSrvPrsForm::cmbSetInOutSelect(int row) {
  const int dir = cmbPioInOut[row]->currentIndex();
  ShowPioList(row, PioSignalsOnSelect(dir, dir ? PioFncOut_ : PioFncIn_), 0);
}

// Checking a row reads its port, scale and offset once and locks the controls, so what they show
// stays what is drawn. To change a trace the user unchecks the row, edits it and checks it again.
// A row whose port cannot be found remains checked and locked but has no trace.
void TDspMonitSrvPrsForm::chkDspPioClick(int row) {
  const bool on = chkPio[row]->isChecked();
  pnlPio[row]->setEnabled(!on);
  PioDrawn_[row] = false;
  if (!Engine_) return;
  if (on) {
    const int dir = cmbPioInOut[row]->currentIndex();
    // The list position is not used as the port number; it is translated through the function
    // codes of the chosen direction.
    const int port = PioPortOfSignal(dir ? PioFncOut_ : PioFncIn_, cmbPioBit[row]->currentIndex());
    // A row without a port draws nothing.
    if (port >= 0) {
      Core()->SetPioTrace(row, static_cast<int16_t>(dir), static_cast<int16_t>(port),
                          static_cast<uint16_t>(spnPioScale[row]->value()),
                          static_cast<int16_t>(spnPioOfs[row]->value()));
      // The traces use the series from 8 up, so row 0 is series 8 and row 7 is series 15. The
      // title joins the row number and the port, as in "1(name)".
      Engine_->SetSeriesTitle(8 + row, chkPio[row]->text() + QStringLiteral("(") + cmbPioBit[row]->currentText() +
                                           QStringLiteral(")"));
      PioDrawn_[row] = true;
    }
  }
  // The series is active only while the PIO page is in front. PioDrawn_ does not depend on the
  // page, so it still tells which rows have a trace when another page is shown. Unchecking a row
  // ends here with the series switched off.
  Engine_->SetSeriesActive(8 + row, PioDrawn_[row] && PageControl1->currentWidget() == tsDspPIO);
}

void TDspMonitSrvPrsForm::chkChAllClick() {
  const bool on = chkChAll->isChecked();
  for (int r = 0; r < 8; ++r) {
    // Rows already in the wanted state are skipped, so their traces are not set up a second time.
    if (chkPio[r]->isChecked() == on) continue;
    chkPio[r]->setChecked(on);
    chkDspPioClick(r);
  }
}

// Only unlocked rows, those not checked, take the common scale. A drawn trace keeps the scale it
// was set up with.
void TDspMonitSrvPrsForm::btnSetScaleClick() {
  for (int r = 0; r < 8; ++r)
    if (pnlPio[r]->isEnabled()) spnPioScale[r]->setValue(spnScaleAll->value());
}

// The sign gives the direction: a common offset of 100 with sign -1 makes a step of -100. Checked
// rows are locked and keep their offset. The step is passed on with the row's own limits of -10000
// and 10000.
void TDspMonitSrvPrsForm::bBtnOffsetClick(int sign) {
  const int d = static_cast<int16_t>(sign * spnOffsetAll->value());
  for (int r = 0; r < 8; ++r) {
    if (!pnlPio[r]->isEnabled()) continue;
    spnPioOfs[r]->setValue(
        PioSpinBump(spnPioOfs[r]->value(), d, spnPioOfs[r]->minimum(), spnPioOfs[r]->maximum()));
  }
}

// Affects the four channel series only; the PIO traces begin at series 8.
void TDspMonitSrvPrsForm::chkDspLegendClick() {
  if (!Engine_) return;
  for (int i = 0; i < 4; ++i) Engine_->ShowSeriesInLegend(i, chkDspLegend->isChecked());
}

// The watched object is a spin box or the line edit inside one, so the spin box is looked up on
// the object first and then on its parent. Events of other objects go straight to the base class.
bool TDspMonitSrvPrsForm::eventFilter(QObject* obj, QEvent* event) {
  auto* spin = qobject_cast<QSpinBox*>(obj);
  if (!spin) spin = obj ? qobject_cast<QSpinBox*>(obj->parent()) : nullptr;
  if (!spin) return QWidget::eventFilter(obj, event);
  QLineEdit* edit = spin->findChild<QLineEdit*>();
  switch (event->type()) {
    case QEvent::FocusIn:
      // One member serves all the spin boxes, because only one of them has the focus at a time.
      SpnValEnter_ = spin->value();
      break;
    case QEvent::FocusOut:
      // An empty text or a lone "-" takes back the value of the entry.
      if (edit && (edit->text().isEmpty() || edit->text() == QStringLiteral("-"))) spin->setValue(SpnValEnter_);
      break;
    case QEvent::KeyPress:
      if (obj == edit) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter ends the selection, puts the cursor behind the text and is consumed here, so it
        // does not travel on to other handlers.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
          edit->deselect();
          edit->setCursorPosition(int(edit->text().size()));
          return true;
        }
        // For the remaining keys the shared filter decides: a true result keeps the key from the
        // edit.
        return FilterPioSpinKey(obj, key);
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(obj, event);
}

}  // namespace tavi
