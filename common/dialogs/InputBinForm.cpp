/*
 * Shows a value of one to four bytes as a single row of bit cells that the user can flip by double
 * click or by typing 0 or 1. The cell texts are the working copy: changes go through SetCell,
 * which also refreshes the echo in Panel1. Moving the current cell puts that bit's name in Panel2.
 * The caller's integer is read once, in the constructor, and written only when Button1 accepts the
 * dialog.
 */
#include "common/dialogs/InputBinForm.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"
#include "common/dialogs/InputRules.h"

namespace tavi {

// Keeps the pointer to the caller's value, which must therefore stay valid until the dialog has
// closed; a null pointer shows zeros and stores nothing. The byte count is clamped, so 0 gives 8
// columns and 9 gives 32.
TInputBinForm::TInputBinForm(QWidget* owner, bool readOnly, int bitNameRow, int byteCnt,
                             int32_t* value, BitNameFn bitName)
    : QDialog(owner),
      pValue(value),
      // The value is 32 bits: more than four bytes cannot be shown.
      ByteCnt(std::clamp(byteCnt, 1, 4)),
      BitNameRow(bitNameRow),
      IsRdOnly(readOnly),
      bitName_(std::move(bitName)) {
  const QFont f = OwnerFont(owner);
  setFont(f);
  setWindowTitle(MsgText(522));
  const QFontMetrics fm(f);
  const int h = fm.height();

  Button1 = new QPushButton(MsgText(69), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(MsgText(70), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  const int bw = std::max(fm.horizontalAdvance(Button1->text()), fm.horizontalAdvance(Button2->text())) + 20;
  Button1->setFixedSize(bw, h + 10);
  Button2->setFixedSize(bw, h + 10);

  Panel1 = NewPlainLabel(QStringLiteral("Panel1"), this);
  Panel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Sized once from a sample text, so the layout does not shift as the echo changes.
  Panel1->setFixedSize(fm.horizontalAdvance(QStringLiteral("=FFFFFFFF")) + 4 + 2 * Panel1->frameWidth(),
                       h + 4 + 2 * Panel1->frameWidth());
  Panel2 = NewPlainLabel(QStringLiteral("Panel2"), this);
  Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel2->setFixedSize(fm.horizontalAdvance(QStringLiteral("##########")) + 4 + 2 * Panel2->frameWidth(),
                       Panel1->height());

  const int columns = ByteCnt * 8;
  Grid = new QTableWidget(1, columns, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setFont(f);
  Grid->verticalHeader()->hide();
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->horizontalHeader()->setSectionsClickable(false);
  // Lifts the style's minimum width so that the narrow columns set below are taken as given; it
  // must come before setColumnWidth.
  Grid->horizontalHeader()->setMinimumSectionSize(1);
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Unsigned, so that the shifts below bring in zeros for a negative value as well.
  const uint32_t v = value ? uint32_t(*value) : 0;
  QStringList headers;
  const int colWidth = std::max(fm.horizontalAdvance(QStringLiteral("##")) + 2,
                                fm.horizontalAdvance(QStringLiteral("00")) + 8);
  for (int c = 0; c < columns; ++c) {
    // The highest bit stands leftmost. With two bytes, column 0 is bit 15 and column 15 is bit 0,
    // so the value 5 shows 1 0 1 in the last three cells.
    const int bit = columns - 1 - c;
    headers << QString::number(bit);
    auto* item = new QTableWidgetItem(QString::number((v >> bit) & 1u));
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    Grid->setItem(0, c, item);
  }
  Grid->setHorizontalHeaderLabels(headers);
  for (int c = 0; c < columns; ++c) Grid->setColumnWidth(c, colWidth);
  Grid->setRowHeight(0, h + 2);
  // Read back from the headers and the row, so it has to follow the labels, widths and row height.
  // With both scroll bars off, a smaller size would leave bits out of reach.
  Grid->setFixedSize(Grid->horizontalHeader()->length() + 2 * Grid->frameWidth(),
                     Grid->horizontalHeader()->sizeHint().height() + Grid->rowHeight(0) +
                         2 * Grid->frameWidth());
  // Lets eventFilter see key presses before the grid handles them.
  Grid->installEventFilter(this);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(10, 10, 10, 10);
  top->setSpacing(5);
  top->addWidget(Panel2, 0, Qt::AlignLeft);
  top->addWidget(Grid);
  top->addWidget(Panel1, 0, Qt::AlignRight);
  top->addSpacing(5);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addSpacing(4);
  buttons->addWidget(Button2);
  buttons->addStretch();
  top->addLayout(buttons);
  top->setSizeConstraint(QLayout::SetFixedSize);

  Button1->setEnabled(!IsRdOnly);
  connect(Button1, &QPushButton::clicked, this, &TInputBinForm::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Grid, &QTableWidget::cellDoubleClicked, this, &TInputBinForm::GridDblClick);
  connect(Grid, &QTableWidget::currentCellChanged, this,
          [this](int, int column, int, int) { GridSelectCell(column); });

  UpdateEcho();
  // Editing starts at bit 0, the rightmost cell.
  Grid->setCurrentCell(0, columns - 1);
  GridSelectCell(columns - 1);
  Grid->setFocus();
}

uint32_t TInputBinForm::GridValue() const {
  QStringList cells;
  // Every cell must hold an item, as the constructor ensures; the texts are handed over from the
  // highest bit to the lowest.
  for (int c = 0; c < Grid->columnCount(); ++c) cells << Grid->item(0, c)->text();
  return BitCellsToValue(cells);
}

void TInputBinForm::UpdateEcho() { Panel1->setText(BitEcho(GridValue(), ByteCnt)); }

void TInputBinForm::SetCell(int column, bool on) {
  // Mouse and keyboard changes both pass here, so this one test keeps a read-only grid unchanged.
  // It also drops column -1, which the grid reports when it has no current cell.
  if (IsRdOnly || column < 0 || column >= Grid->columnCount()) return;
  Grid->item(0, column)->setText(on ? QStringLiteral("1") : QStringLiteral("0"));
  UpdateEcho();
}

void TInputBinForm::GridDblClick(int row, int column) {
  if (row != 0) return;
  bool ok = false;
  const int v = Grid->item(0, column)->text().toInt(&ok);
  // Flips the cell: "1" becomes "0", while "0" or a text that is not a number becomes "1".
  SetCell(column, !(ok && v != 0));
}

void TInputBinForm::GridSelectCell(int column) {
  QString name;
  // The name function is asked by bit number, not by column: with 16 columns, column 3 asks for
  // bit 12. Without a name row, a function or a name, dashes are shown.
  if (BitNameRow >= 0 && bitName_ && column >= 0)
    name = bitName_(BitNameRow, Grid->columnCount() - 1 - column);
  Panel2->setText(name.isEmpty() ? QStringLiteral("--------") : name);
}

bool TInputBinForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid && event->type() == QEvent::KeyPress) {
    const QString t = static_cast<QKeyEvent*>(event)->text();
    // Arrow keys carry no text and Enter, Tab and Escape lie below 0x20, so they keep their usual
    // effect. Printable keys stop here even when the grid is read-only.
    if (t.size() == 1 && t[0].unicode() >= 0x20) {
      // Only 0 and 1 mean something here; other characters must not start
      // the grid's keyboard search.
      if (t[0] == u'0' || t[0] == u'1') SetCell(Grid->currentColumn(), t[0] == u'1');
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TInputBinForm::Button1Click() {
  if (IsRdOnly) return;
  // Stored before accept, so the new value is in place when the caller learns of the result. The
  // cast keeps the bit pattern: 32 set bits are stored as -1.
  if (pValue) *pValue = int32_t(GridValue());
  accept();
}

}  // namespace tavi

#include "moc_InputBinForm.cpp"
