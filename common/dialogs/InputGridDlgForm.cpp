/*
 * Lets the user pick one entry of a drop-down list and hands back its index. The kind given to the
 * constructor decides the title and the entries, and the caller's index selects the starting
 * entry. OK writes the current index through the caller's pointer, which must therefore outlive
 * the dialog; Cancel leaves it untouched.
 */
#include "common/dialogs/InputGridDlgForm.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

#include "common/MsgText.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

namespace {

// Press modes 0..9 in mode order.
constexpr int kPrssModeMsg[] = {1346, 1347, 1348, 1349, 1350, 1351, 1352, 1353, 1354, 1568};

}  // namespace

TInputGridDlgForm::TInputGridDlgForm(QWidget* owner, int count, int32_t* itemIdx, int kind,
                                     int prgNo)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      pItemIdx(itemIdx) {
  const QFont f = OwnerFont(owner);
  setFont(f);
  cbSlctVal = new QComboBox(this);
  cbSlctVal->setObjectName(QStringLiteral("cbSlctVal"));
  ShowListLines(cbSlctVal, 9);
  btOk = new QPushButton(MsgText(69), this);
  btOk->setObjectName(QStringLiteral("btOk"));
  btOk->setDefault(true);
  btCancel = new QPushButton(MsgText(70), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));

  QString title;
  // Entries are added in value order, so the list index is the press mode or the gain set itself.
  // An unknown kind leaves the list empty.
  switch (kind) {
    case kInputGridPrssMode:
      title = MsgText(1345);
      for (int m : kPrssModeMsg) cbSlctVal->addItem(MsgText(m));
      break;
    case kInputGridLink:
      title = MsgText(1391);
      // This extra first entry shifts the programs by one: program 3 is at index 4, and index 0
      // means no link.
      cbSlctVal->addItem(MsgText(1388));
      for (int i = 0; i < count; ++i) cbSlctVal->addItem(QString::number(i));
      break;
    case kInputGridGainSet:
      title = MsgText(1390);
      for (int i = 0; i < 4; ++i) cbSlctVal->addItem(QString::number(i));
      break;
    default:
      break;
  }
  const int current = itemIdx ? *itemIdx : -1;
  // An index outside the list, or a null pointer, starts with nothing selected instead of a wrong
  // entry.
  cbSlctVal->setCurrentIndex(current >= 0 && current < cbSlctVal->count() ? current : -1);
  setWindowTitle(title + QStringLiteral("[Prg No.") + QString::number(prgNo) + u']');

  const QFontMetrics fm(f);
  FitComboInLayout(cbSlctVal);
  const int bw = std::max(fm.horizontalAdvance(btOk->text()), fm.horizontalAdvance(btCancel->text())) + 20;
  btOk->setFixedSize(bw, fm.height() + 10);
  btCancel->setFixedSize(bw, fm.height() + 10);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 15, 10, 15);
  row->addWidget(cbSlctVal, 0, Qt::AlignVCenter);
  row->addSpacing(20);
  row->addWidget(btOk);
  row->addSpacing(10);
  row->addWidget(btCancel);
  row->setSizeConstraint(QLayout::SetFixedSize);

  connect(btOk, &QPushButton::clicked, this, &TInputGridDlgForm::btOkClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  cbSlctVal->setFocus();
}

void TInputGridDlgForm::btOkClick() {
  // Stores -1 when nothing is selected.
  if (pItemIdx) *pItemIdx = cbSlctVal->currentIndex();
  accept();
}

}  // namespace tavi

#include "moc_InputGridDlgForm.cpp"
