/*
 * Builds the widgets shared by the parameter editors and leaves placing and connecting them to the
 * derived window. The Make methods each fill their own group of members, which stay null until the
 * method has run. For a grid, SetupGrid comes first, then MakeRowCells creates a row's items and
 * PlaceRowCells hands them to the table.
 */
#include "parameter/ui/ParaFormBase.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "common/MarkedCell.h"
#include "common/MsgText.h"

namespace tavi {

namespace {

constexpr int kMsgSaveFile = 108, kMsgSaveCtl = 109, kMsgPrint = 110;
constexpr int kMsgSigned = 423, kMsgUnsigned = 431, kMsgHex = 424;
constexpr int kMsgInputBin = 524;

}  // namespace

CParaFormBase::CParaFormBase(QWidget* owner) : QWidget(owner) {
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
}

// radix is the combo box index: 0 signed, 1 unsigned, 2 hexadecimal, in the order the items are
// added.
void CParaFormBase::MakeToolBar(bool printer, int radix, bool radixShown) {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  auto button = [this](const char* name, QStyle::StandardPixmap icon, int hint) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(icon));
    b->setToolTip(MsgText(hint));
    ToolBar1->addWidget(b);
    return b;
  };
  // The print button has to stay the third action, since it is hidden below through
  // actions().at(2). A widget in a tool bar is hidden through its action, not directly.
  tbSaveFile = button("tbSaveFile", QStyle::SP_DialogSaveButton, kMsgSaveFile);
  tbSaveCtl = button("tbSaveCtl", QStyle::SP_ArrowRight, kMsgSaveCtl);
  tbPrint = button("tbPrint", QStyle::SP_FileDialogDetailedView, kMsgPrint);
  // Printing waits for the print engine.
  if (!printer) ToolBar1->actions().at(2)->setVisible(false);
  ToolBar1->addSeparator();
  ComboBox1 = new QComboBox(ToolBar1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems({MsgText(kMsgSigned), MsgText(kMsgUnsigned), MsgText(kMsgHex)});
  ComboBox1->setCurrentIndex(radix);
  ToolBar1->addWidget(ComboBox1)->setVisible(radixShown);
}

// The gauge is a child of Panel1 but not yet in the returned layout; the caller adds it.
QHBoxLayout* CParaFormBase::MakeStatusPanel() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* pl = new QHBoxLayout(Panel1);
  pl->setContentsMargins(2, 2, 2, 2);
  CGauge = new QProgressBar(Panel1);
  CGauge->setObjectName(QStringLiteral("CGauge"));
  CGauge->setTextVisible(false);
  CGauge->hide();
  return pl;
}

void CParaFormBase::MakeBinMenu() {
  PopupMenu1 = new QMenu(this);
  MenuInputBin = PopupMenu1->addAction(MsgText(kMsgInputBin));
}

void CParaFormBase::SetupGrid(QTableWidget* g, const QStringList& headers) {
  g->setColumnCount(3);
  g->setHorizontalHeaderLabels(headers);
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setSelectionBehavior(QAbstractItemView::SelectItems);
  g->setWordWrap(false);
  g->horizontalHeader()->setHighlightSections(false);
  PaintMarkedCells(g);
}

// The items belong to no table yet. Until PlaceRowCells passes them on, the caller owns them.
CParaFormBase::SRowCells CParaFormBase::MakeRowCells(const QBrush& fixed) {
  SRowCells c{new QTableWidgetItem, new QTableWidgetItem, new QTableWidgetItem};
  for (QTableWidgetItem* it : {c.no, c.name}) {
    it->setFlags(Qt::ItemIsEnabled);
    it->setBackground(fixed);
  }
  c.no->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  c.val->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return c;
}

// setItem gives the table ownership and deletes an item already in the cell. Row r must exist
// beforehand.
void CParaFormBase::PlaceRowCells(QTableWidget* g, int r, const SRowCells& cells) {
  g->setItem(r, 0, cells.no);
  g->setItem(r, 1, cells.name);
  g->setItem(r, 2, cells.val);
}

}  // namespace tavi
