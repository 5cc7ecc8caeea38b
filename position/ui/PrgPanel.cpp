/*
 * Lets the user enter a step program for one axis, with its repeat count and stop times. Keys in
 * the grid go to a shared CPntPrgEdit, the grid is redrawn from it, and signals tell the panel of
 * a refused entry or of a repeat that came or went. The panel moves data between that edit object
 * and the axis's SAxisMotion record: Setup picks the axis and fills the panel, and ToMotion writes
 * the steps back. The repeat count, a cleared program and a program read from a file reach the
 * record at once, while the stop times are written when their dialog is confirmed.
 */
#include "position/ui/PrgPanel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/EnvSetting.h"
#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "data/files/DataFileHdr.h"
#include "position/PntAsk.h"
#include "position/PntFileOps.h"
#include "position/PntStepRun.h"
#include "position/ui/EditPntForm.h"

namespace tavi {

namespace {

int WidthOfW(const QWidget* w) { return w->fontMetrics().horizontalAdvance(u'W'); }

QToolButton* NewGlyph(QWidget* parent, const char* name, QStyle::StandardPixmap pix) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(parent->style()->standardIcon(pix));
  b->setFixedSize(27, 27);
  return b;
}

QLabel* NewText(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

// ---- The entry grid ----------------------------------------------------------------------------

CPrgGrid::CPrgGrid(CPntPrgEdit& edit, QWidget* parent) : QTableWidget(1, kQntPrgStep, parent), edit_(edit) {
  setObjectName(QStringLiteral("ProgGrid"));
  horizontalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setVerticalHeaderLabels({MsgText(190)});
  // Qt's own cell editors stay closed; typing goes through keyPressEvent to edit_, which owns the
  // cell texts.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // With this on, the view hands Tab and Backtab to keyPressEvent, where they commit the cell,
  // instead of moving the focus away.
  setTabKeyNavigation(true);
  // No scroll bars are needed, as CPrgPanel::Relayout sizes the grid to hold the whole row.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int c = 0; c < kQntPrgStep; ++c) {
    auto* it = new QTableWidgetItem;
    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setItem(0, c, it);
  }
  connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col) {
    // Refresh moves the current cell itself, and moving_ keeps that from coming back here as a
    // selection by the user. Negative indexes mean that there is no current cell.
    if (moving_ || row < 0 || col < 0) return;
    const bool had = edit_.HasRpt();
    edit_.Select(col);
    Refresh();
    // The signal goes out only when the presence of a repeat flips, not on each move of the
    // cursor.
    if (had != edit_.HasRpt()) emit repeatChanged();
  });
}

// Copies the edit object's texts and cursor to the table, never the other way. Call it after each
// change to edit_, or the grid shows old contents.
void CPrgGrid::Refresh() {
  for (int c = 0; c < kQntPrgStep; ++c) item(0, c)->setText(edit_.Cell(c));
  moving_ = true;
  setCurrentCell(0, edit_.Cur());
  moving_ = false;
}

void CPrgGrid::SetBlinkOff(bool off) {
  QPalette pal = palette();
  // The normal highlight is taken from the parent, because the grid's own palette may already hold
  // the blinked-off colours. Off paints the selection in the plain cell colours, so the cursor
  // seems to vanish while the cell stays selected.
  const QPalette base = parentWidget() ? parentWidget()->palette() : QPalette();
  pal.setColor(QPalette::Highlight, off ? pal.color(QPalette::Base) : base.color(QPalette::Highlight));
  pal.setColor(QPalette::HighlightedText, off ? pal.color(QPalette::Text) : base.color(QPalette::HighlightedText));
  setPalette(pal);
  viewport()->update();
}

void CPrgGrid::keyPressEvent(QKeyEvent* e) {
  const bool had = edit_.HasRpt();
  // Only the Commit calls set this; nonzero means the entry was refused.
  int rc = 0;
  switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Right:
      rc = edit_.Commit(+1);
      break;
    case Qt::Key_Backtab:
    case Qt::Key_Left:
      rc = edit_.Commit(-1);
      break;
    case Qt::Key_Escape:
      edit_.Esc();
      break;
    case Qt::Key_Delete:
      edit_.Del();
      break;
    case Qt::Key_Backspace:
      edit_.KeyBack();
      break;
    default:
      // Control and Alt combinations are left out, so a shortcut does not type its letter into the
      // cell. Keys without text do nothing.
      if (!e->text().isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        edit_.KeyChar(e->text().at(0));
      break;
  }
  // Unused keys are accepted as well, so Escape or Enter does not travel on to the window around
  // the grid.
  e->accept();
  Refresh();
  if (had != edit_.HasRpt()) emit repeatChanged();
  // Sent last, after the grid is redrawn, because the panel answers it with an error box when it
  // has an IPntAsk.
  if (rc != 0) emit refused();
}

// Accepting the event stops it here, so no parent opens its menu over the grid.
void CPrgGrid::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

// ---- The panel -----------------------------------------------------------------------------------

CPrgPanel::CPrgPanel(QWidget* parent, IPntAsk* ask) : QFrame(parent), ask_(ask) {
  setObjectName(QStringLiteral("pProg"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  // The grid keeps a reference to edit_, so both must work on this one object for the panel's
  // whole life.
  ProgGrid = new CPrgGrid(edit_, this);
  sbProg = new QToolButton(this);
  sbProg->setObjectName(QStringLiteral("sbProg"));
  sbProg->setToolButtonStyle(Qt::ToolButtonTextOnly);
  sbReadFileProg = NewGlyph(this, "sbReadFileProg", QStyle::SP_DialogOpenButton);
  sbClrProg = NewGlyph(this, "sbClrProg", QStyle::SP_DialogDiscardButton);
  sbStopTime = NewGlyph(this, "sbStopTime", QStyle::SP_BrowserReload);
  lbRptPrg = NewText(this, "lbRptPrg");
  SpnEdtCntr = new QSpinBox(this);
  SpnEdtCntr->setObjectName(QStringLiteral("SpnEdtCntr"));
  SpnEdtCntr->setRange(0, kQntRptPrgMax);
  SpnEdtCntr->setAlignment(Qt::AlignRight);
  SpnEdtCntr->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  lblRem = NewText(this, "lblRem");
  pnlRem = new QFrame(this);
  pnlRem->setObjectName(QStringLiteral("pnlRem"));
  pnlRem->setAutoFillBackground(true);
  lblRemQnt = NewText(pnlRem, "lblRemQnt");
  lblRemQnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblRemQnt->setAutoFillBackground(true);
  auto* remLay = new QHBoxLayout(pnlRem);
  // The one-pixel margin lets the frame's background show as a border round the count;
  // ShowRemCount sets its colour.
  remLay->setContentsMargins(1, 1, 1, 1);
  remLay->addWidget(lblRemQnt);
  btReset = new QPushButton(this);
  btReset->setObjectName(QStringLiteral("btReset"));

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(5, 5, 5, 5);
  lay->setSpacing(5);
  auto* line1 = new QHBoxLayout;
  line1->setSpacing(10);
  line1->addWidget(ProgGrid);
  line1->addWidget(sbProg);
  line1->addStretch();
  auto* line2 = new QHBoxLayout;
  line2->setContentsMargins(5, 0, 0, 0);
  line2->setSpacing(0);
  for (QWidget* w : {static_cast<QWidget*>(sbReadFileProg), static_cast<QWidget*>(sbClrProg),
                     static_cast<QWidget*>(sbStopTime)})
    line2->addWidget(w);
  line2->addSpacing(8);
  line2->addWidget(lbRptPrg);
  line2->addSpacing(2);
  line2->addWidget(SpnEdtCntr);
  line2->addSpacing(5);
  line2->addWidget(lblRem);
  line2->addSpacing(2);
  line2->addWidget(pnlRem);
  line2->addSpacing(5);
  line2->addWidget(btReset);
  line2->addStretch();
  lay->addLayout(line1);
  lay->addLayout(line2);

  sbProg->setText(MsgText(147));
  sbProg->setToolTip(MsgText(164));
  sbStopTime->setToolTip(MsgText(965));
  sbReadFileProg->setToolTip(MsgText(75));
  sbClrProg->setToolTip(MsgText(76));
  lbRptPrg->setText(MsgText(968));
  SpnEdtCntr->setToolTip(QStringLiteral("0-%1").arg(kQntRptPrgMax));
  lblRem->setText(MsgText(998));
  btReset->setText(MsgText(244));
  btReset->setToolTip(MsgText(999));

  // The spin box is the focus proxy of its line edit, so key presses arrive at the spin box and
  // are filtered there.
  SpnEdtCntr->installEventFilter(this);
  connect(sbProg, &QToolButton::clicked, this, [this] {
    if (start_) start_();
  });
  connect(sbReadFileProg, &QToolButton::clicked, this, &CPrgPanel::sbReadFileProgClick);
  connect(sbClrProg, &QToolButton::clicked, this, &CPrgPanel::sbClrProgClick);
  connect(sbStopTime, &QToolButton::clicked, this, &CPrgPanel::btStopTimeClick);
  connect(btReset, &QPushButton::clicked, this, &CPrgPanel::btResetClick);
  // A change of the count is stored in the record at once. Code that only displays a value must
  // block this signal, as FillFromMotion and sbClrProgClick do.
  connect(SpnEdtCntr, &QSpinBox::valueChanged, this, [this](int v) {
    if (SAxisMotion* m = Mot()) m->QntRptPrg = v;
    UpdateRptReset();
  });
  connect(ProgGrid, &CPrgGrid::refused, this, [this] {
    if (ask_) ask_->ErrBox(kErrPrgEntry, -1, -1);
  });
  connect(ProgGrid, &CPrgGrid::repeatChanged, this, &CPrgPanel::RepeatChanged);
  // Comes last because it measures texts set above, such as that of btReset.
  Relayout();
}

// The record is looked up by axis_ on each call, so no stale pointer survives a change of axis.
// Callers take null to mean that there is no record and skip the access.
SAxisMotion* CPrgPanel::Mot() const { return AxisMotionOf(axis_); }

void CPrgPanel::Relayout() {
  const int h = fontMetrics().height();
  const int w = WidthOfW(this);
  ProgGrid->verticalHeader()->setDefaultSectionSize(h + 4);
  ProgGrid->verticalHeader()->setFixedWidth(w * WidthTextHalf(MsgText(190)) + 10);
  for (int c = 0; c < kQntPrgStep; ++c) ProgGrid->setColumnWidth(c, 3 * w + 4);
  // Adds up the header, the columns, both frame edges and one spare pixel per column. With a W 10
  // pixels wide, each column takes 34.
  ProgGrid->setFixedSize(ProgGrid->verticalHeader()->width() + kQntPrgStep * (3 * w + 4) + 2 * ProgGrid->frameWidth() +
                             kQntPrgStep,
                         h + 4 + 2 * ProgGrid->frameWidth() + 2);
  sbProg->setFixedHeight(ProgGrid->height());
  sbProg->setMinimumWidth(6 * w);
  const int digits = fontMetrics().horizontalAdvance(QString::number(kQntRptPrgMax));
  SpnEdtCntr->setFixedWidth(digits + 30 + 20);
  pnlRem->setFixedWidth(digits + 10);
  btReset->setMinimumWidth(fontMetrics().horizontalAdvance(btReset->text()) + 20);
  btReset->setFixedHeight(h + 10);
  pnlRem->setFixedHeight(h + 10);
}

// Binds the panel to an axis and tidies its record before showing it. The point count goes to
// edit_ before the steps are filled in.
void CPrgPanel::Setup(int axis, int qntPnt) {
  axis_ = axis;
  edit_.SetQntPnt(qntPnt);
  // The message text is used as a printf format, so a translation may use only these three
  // integers. For 64 points the first two are 0 and 63.
  ProgGrid->setToolTip(QString::asprintf(MsgText(997).toUtf8().constData(), 0, qntPnt - 1, kQntStpTime));
  SAxisMotion* m = Mot();
  if (!m) return;
  using S = EStepMove;
  const S s = StepMoveOf<S>(*m);
  // The flag survives only while the axis is in one of the two program wait states; left over from
  // anything else, it is cleared.
  m->IsStpWait = m->IsStpWait && (s == S::kAsciiPrgWait || s == S::kModbusPrgWait);
  const bool running = s == S::kAsciiPrgRun || s == S::kAsciiPrgWait || s == S::kModbusPrgRun || s == S::kModbusPrgWait;
  // A count outside the spin box's range is replaced by 0 rather than clamped to the nearest
  // limit.
  if (m->QntRptPrg < 0 || m->QntRptPrg > kQntRptPrgMax) m->QntRptPrg = 0;
  // The remaining count starts at the run count, unless a run of the axis
  // still counts it down.
  if (!running) m->QntRemPrg = m->QntRptPrg;
  FillFromMotion();
}

void CPrgPanel::FillFromMotion() {
  SAxisMotion* m = Mot();
  if (!m) return;
  edit_.Fill(m->PrgStep);
  ProgGrid->Refresh();
  {
    // Unblocked, setValue would run the valueChanged handler, which writes the record and updates
    // the reset button in the middle of the fill.
    const QSignalBlocker block(SpnEdtCntr);
    SpnEdtCntr->setValue(m->QntRptPrg);
  }
  lblRemQnt->setText(QString::number(m->QntRemPrg));
  SpnEdtCntr->setEnabled(edit_.HasRpt() && !running_);
  // Off after a fill whatever the counts say. A later UpdateRptReset, from the spin box, a repeat
  // change or SetRunning, can turn it on.
  btReset->setEnabled(false);
}

// Writes the steps only; the repeat count is already in the record. Esc runs first, as for the
// Escape key, and the grid is redrawn because that can change what the cell shows.
void CPrgPanel::ToMotion() {
  if (SAxisMotion* m = Mot()) {
    edit_.Esc();
    edit_.ToSteps(m->PrgStep);
    ProgGrid->Refresh();
  }
}

void CPrgPanel::RepeatChanged() {
  SpnEdtCntr->setEnabled(edit_.HasRpt() && !running_);
  if (edit_.HasRpt())
    UpdateRptReset();
  else
    btReset->setEnabled(false);
}

void CPrgPanel::UpdateRptReset() {
  const SAxisMotion* m = Mot();
  // Resetting makes sense only when the two counts differ: with 10 set and 4 remaining the button
  // is on, with 10 and 10 it is off. An unset online_ callback counts as offline.
  const bool on = m && !running_ && edit_.HasRpt() && online_ && online_() && m->QntRptPrg != m->QntRemPrg;
  btReset->setEnabled(on);
}

// Starts the remaining count over from the set count. Both are then equal, so the button goes off
// again.
void CPrgPanel::btResetClick() {
  if (SAxisMotion* m = Mot()) m->QntRemPrg = m->QntRptPrg;
  ShowRemCount(false);
  btReset->setEnabled(false);
}

// An endless run greys the number and blends it into the button colour; otherwise it is
// black-bordered on white. Without a record it shows 0.
void CPrgPanel::ShowRemCount(bool endless) {
  const SAxisMotion* m = Mot();
  lblRemQnt->setText(QString::number(m ? m->QntRemPrg : 0));
  lblRemQnt->setEnabled(!endless);
  QPalette pal = pnlRem->palette();
  pal.setColor(QPalette::Window, endless ? palette().color(QPalette::Button) : QColor(Qt::black));
  pnlRem->setPalette(pal);
  QPalette lp = lblRemQnt->palette();
  lp.setColor(QPalette::Window, endless ? palette().color(QPalette::Button) : QColor(Qt::white));
  lblRemQnt->setPalette(lp);
}

void CPrgPanel::SetRunning(bool on) {
  // Set first, since UpdateRptReset at the end reads it and would otherwise judge by the old
  // state.
  running_ = on;
  for (QWidget* w : std::initializer_list<QWidget*>{sbStopTime, sbReadFileProg, sbClrProg})
    w->setEnabled(!on);
  ProgGrid->setEnabled(!on);
  sbProg->setText(MsgText(on ? 192 : 147));
  if (!on) {
    ShowRemCount(false);
    // The run may end while the cursor is blinked off, so the highlight is brought back here.
    ProgGrid->SetBlinkOff(false);
  }
  SpnEdtCntr->setEnabled(!on && edit_.HasRpt());
  UpdateRptReset();
}

// Moves the cursor from code. Refresh mutes the grid's cell handler, so no repeatChanged is sent
// from here.
void CPrgPanel::SetCursor(int idx) {
  edit_.Select(idx);
  ProgGrid->Refresh();
}

void CPrgPanel::SetBlinkOff(bool off) { ProgGrid->SetBlinkOff(off); }

void CPrgPanel::sbReadFileProgClick() {
  if (!fileUi_) return;
  QString filter, more;
  int index = 1;
  MakeFilterAllModel(1, &filter);
  MakeFilterPntFile(0, true, &more, &index);
  QString path;
  // A nonzero result ends the action with nothing changed.
  if (fileUi_->OpenDialog(filter + more, 1, fileUi_->FolderDat(), &path) != 0) return;
  SPntPrgBlk prg{};
  const int rc = ReadPrgFile(path, &prg);
  if (rc == kMsgPrgFileKind) {
    if (ask_) ask_->Box(MsgText(kMsgPrgFileKind), kMbIconStop);
    return;
  }
  // These failures return before the folder and the file history are touched. kMsgPrgFileNone
  // passes on purpose: such a file is still remembered below, but no program is taken from it.
  if (rc != 0 && rc != kMsgPrgFileNone) {
    if (ask_) ask_->ErrBox(rc, -1, -1);
    return;
  }
  fileUi_->SetFolderDat(QFileInfo(path).absolutePath());
  fileUi_->AddFileHis(path);
  if (rc == kMsgPrgFileNone) {
    if (ask_) ask_->Box(MsgText(kMsgPrgFileNone), kMbIconQuestion);
    return;
  }
  if (SAxisMotion* m = Mot()) TakePrg(*m, prg);
  // The program reaches the grid by way of the record, so steps and counts are shown as TakePrg
  // stored them.
  FillFromMotion();
}

void CPrgPanel::sbClrProgClick() {
  // Without an IPntAsk there is no one to confirm, so nothing is cleared. No is the default
  // button, which guards against a hasty Enter.
  if (!ask_ || ask_->Box(MsgText(1205), kMbYesNo | kMbIconQuestion | kMbDefButton2) != kIdYes) return;
  edit_.Clear();
  ProgGrid->Refresh();
  // Steps, stop times and both counts are wiped in the record right away, without waiting for
  // ToMotion.
  if (SAxisMotion* m = Mot()) {
    std::fill(std::begin(m->PrgStep), std::end(m->PrgStep), kPrgEnd);
    std::fill(std::begin(m->StpTime), std::end(m->StpTime), uint16_t(0));
    m->QntRptPrg = 0;
    m->QntRemPrg = 0;
  }
  {
    const QSignalBlocker block(SpnEdtCntr);
    SpnEdtCntr->setValue(0);
  }
  SpnEdtCntr->setEnabled(false);
  btReset->setEnabled(false);
  lblRemQnt->setText(QStringLiteral("0"));
}

void CPrgPanel::btStopTimeClick() {
  SAxisMotion* m = Mot();
  if (!m) return;
  // The dialog gets the record's own array, not a copy, and writes to it only on OK.
  TSetStpTimeForm dlg(this, m->StpTime);
  RunPntDlg(dlg);
}

// Screens keys for the repeat count: false lets the spin box handle the key, true swallows it.
bool CPrgPanel::eventFilter(QObject* watched, QEvent* e) {
  if (watched == SpnEdtCntr && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The spin box's lineEdit() is protected, so its editor is found as a child.
    QLineEdit* le = SpnEdtCntr->findChild<QLineEdit*>();
    switch (k->key()) {
      case Qt::Key_Backspace:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Delete:
        return false;
      case Qt::Key_Enter:
      case Qt::Key_Return:
      case Qt::Key_Escape:
        // An emptied field becomes 0. The key is then swallowed, so Enter and Escape do not reach
        // a surrounding window.
        if (le && le->text().isEmpty()) SpnEdtCntr->setValue(0);
        return true;
      default:
        break;
    }
    if (k->text().isEmpty() || !le) return true;
    // Describes what the typed character would replace. With 20 selected in 120, sel is 1 and len
    // is 2; with no selection, it is the cursor position and 0.
    const int sel = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
    const int len = le->hasSelectedText() ? int(le->selectedText().size()) : 0;
    return !RptCountKeyOk(le->text(), sel, len, k->text().at(0));
  }
  return QFrame::eventFilter(watched, e);
}

// ---- Stop times ---------------------------------------------------------------------------------

TSetStpTimeForm::TSetStpTimeForm(QWidget* owner, uint16_t* stpTime) : QDialog(owner), stpTime_(stpTime) {
  setObjectName(QStringLiteral("SetStpTimeForm"));
  setWindowTitle(MsgText(965));
  setProperty("helpContext", 8);
  const int h = fontMetrics().height();
  const int w = WidthOfW(this);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(5, 10, 5, 5);
  lay->setSpacing(15);
  for (int i = 0; i < kQntStpTime; ++i) {
    auto* row = new QHBoxLayout;
    auto* lab = new QLabel(QString::asprintf(MsgText(995).toUtf8().constData(), i + 1), this);
    lab->setFixedSize(4 * w + 10, h + 2);
    Edit[i] = new QLineEdit(this);
    Edit[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    Edit[i]->setAlignment(Qt::AlignRight);
    Edit[i]->setFixedSize(4 * w + 20, h + 10);
    Edit[i]->setContextMenuPolicy(Qt::NoContextMenu);
    UpDown[i] = new QScrollBar(Qt::Vertical, this);
    UpDown[i]->setObjectName(QStringLiteral("UpDown%1").arg(i + 1));
    // The bar counts tenths of a second, 100 ms per step, and serves as the real value behind the
    // text field.
    UpDown[i]->setRange(0, kStpTimeMaxMs / 100);
    UpDown[i]->setPageStep(1);
    // Puts the minimum at the bottom, so the upper arrow raises the time.
    UpDown[i]->setInvertedAppearance(true);
    UpDown[i]->setInvertedControls(true);
    UpDown[i]->setFixedSize(20, h + 10);
    auto* unit = new QLabel(MsgText(996), this);
    row->addWidget(lab);
    row->addWidget(Edit[i]);
    row->addWidget(UpDown[i]);
    row->addSpacing(5);
    row->addWidget(unit);
    lay->addLayout(row);
    // Anything below a tenth is dropped, so 1250 ms shows as 12 tenths and OK stores 1200. A time
    // above the maximum starts as 0.
    const int tenths = stpTime_[i] <= kStpTimeMaxMs ? stpTime_[i] / 100 : 0;
    // Both widgets get their start value before the signals are connected, so neither handler runs
    // yet.
    UpDown[i]->setValue(tenths);
    Edit[i]->setText(StpTimeText(tenths));
    Edit[i]->installEventFilter(this);
    connect(Edit[i], &QLineEdit::textChanged, this, [this, i](const QString& t) {
      // Blocking the bar keeps it from rewriting the field while the user is still typing; the
      // handler below blocks the other direction in the same way.
      const QSignalBlocker block(UpDown[i]);
      UpDown[i]->setValue(StpTimeTenths(t));
    });
    connect(UpDown[i], &QScrollBar::valueChanged, this, [this, i](int v) {
      const QSignalBlocker block(Edit[i]);
      Edit[i]->setText(StpTimeText(v));
    });
  }
  btOk = new QPushButton(MsgText(69), this);
  btOk->setObjectName(QStringLiteral("btOk"));
  lay->addSpacing(5);
  lay->addWidget(btOk, 0, Qt::AlignHCenter);
  connect(btOk, &QPushButton::clicked, this, &TSetStpTimeForm::btOkClick);
}

void TSetStpTimeForm::btOkClick() {
  // Reads the bars, not the texts, so each time is within range: 15 becomes 1500 ms. Leaving the
  // dialog by another way keeps the old times.
  for (int i = 0; i < kQntStpTime; ++i) stpTime_[i] = static_cast<uint16_t>(UpDown[i]->value() * 100);
  accept();
}

bool TSetStpTimeForm::eventFilter(QObject* watched, QEvent* e) {
  auto* le = qobject_cast<QLineEdit*>(watched);
  if (!le || e->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, e);
  auto* k = static_cast<QKeyEvent*>(e);
  const int sel = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
  const int len = le->hasSelectedText() ? int(le->selectedText().size()) : 0;
  QString out;
  switch (k->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      // Only tests whether the erase is allowed. If so, the line edit carries it out itself, hence
      // no result text is asked for.
      return !StpTimeErase(le->text(), sel, len, k->key() == Qt::Key_Delete, nullptr);
    default:
      break;
  }
  if (k->text().isEmpty()) return true;
  QChar ch = k->text().at(0);
  const QString dp = EnvSetting.DecimalPoint;
  // The decimal point from the settings is turned into a dot before the check, so either character
  // can be typed.
  if (!dp.isEmpty() && ch == dp[0]) ch = u'.';
  if (!StpTimeKey(le->text(), sel, len, ch, &out)) return true;
  // Out is the complete new text, so the key is swallowed afterwards. Setting it fires
  // textChanged, which moves the bar.
  le->setText(out);
  // The setText call leaves the cursor at the end, so it is put back just behind the typed
  // character.
  le->setCursorPosition(sel + 1);
  return true;
}

}  // namespace tavi

#include "moc_PrgPanel.cpp"
