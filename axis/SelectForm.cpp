/*
 * Runs a two-list dialog that moves axes between an offered and a chosen list and returns the
 * choice as a bit mask. The constructor fills the offered list and writes its mask through
 * pAxisMask, and SelectAxes reads that mask to decide whether to show the dialog at all. Buttons,
 * double clicks and arrow keys end in bSelectOneClick or bSelectAllClick, and row changes in the
 * chosen list switch the OK button. The caller's mask is shared state: bOKClick replaces it with
 * the choice, and done() clears it for a result other than Accepted.
 */
#include "axis/SelectForm.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <bit>
#include <vector>

#include "axis/SlctAxis.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

TSelectForm* SelectForm = nullptr;

namespace {

constexpr int kHelpContextSelect = 9;
constexpr int kMsgNoAxis = 1211;  // "選択可能な軸がありません。"

// The text has to end in the axis number, since bOKClick gets the number back from the last two
// characters.
QString EntryText(int axis) { return FormatMsg(MsgText(206), {axis}); }

QWidget* NewPanel(const char* name, QWidget* parent) {
  auto* p = new QWidget(parent);
  p->setObjectName(QString::fromLatin1(name));
  return p;
}

QPushButton* NewButton(const char* name, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  // An auto-default button becomes the default when focused, which would take Enter away from bOK.
  b->setAutoDefault(false);
  return b;
}

QListWidget* NewList(const char* name, QWidget* parent) {
  auto* l = new QListWidget(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Sorting places an added entry by its text, so the move methods compute no insert position.
  l->setSortingEnabled(true);
  return l;
}

// Bottom-right corner of the visible children.
QSize Extent(const QWidget* panel) {
  // Starts as a null rectangle whose right() and bottom() are -1, so a panel without unhidden
  // children gives 0 by 0. The test is isHidden() because isVisible() is false for every child
  // until the dialog itself is shown.
  QRect r;
  for (const QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!w->isHidden()) r |= w->geometry();
  return {r.right() + 1, r.bottom() + 1};
}

void SelectOnly(QListWidget* list, int row) {
  list->clearSelection();
  // An empty list or a row out of range ends with nothing selected.
  if (row < 0 || row >= list->count()) return;
  list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

}  // namespace

TSelectForm::TSelectForm(QWidget* owner, int type, int32_t* mask)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), pAxisMask(mask) {
  setAttribute(Qt::WA_DeleteOnClose);
  setProperty("helpContext", kHelpContextSelect);
  QFont f = OwnerFont(owner);
  f.setPointSize(10);
  setFont(f);
  setWindowTitle(MsgText(200));

  Panel1 = NewPanel("Panel1", this);
  Label1 = NewPlainLabel(QStringLiteral("Label1"), Panel1);
  Label2 = NewPlainLabel(QStringLiteral("Label2"), Panel1);
  Label3 = NewPlainLabel(QStringLiteral("Label3"), Panel1);
  Panel2 = NewPanel("Panel2", this);
  Label4 = NewPlainLabel(QStringLiteral("Label4"), Panel2);
  ListBox1 = NewList("ListBox1", Panel2);
  Panel3 = NewPanel("Panel3", Panel2);
  bSelectOne = NewButton("bSelectOne", QStringLiteral(">"), Panel3);
  bSelectAll = NewButton("bSelectAll", QStringLiteral(">>"), Panel3);
  bCancelOne = NewButton("bCancelOne", QStringLiteral("<"), Panel3);
  bCancelAll = NewButton("bCancelAll", QStringLiteral("<<"), Panel3);
  Label5 = NewPlainLabel(QStringLiteral("Label5"), Panel2);
  ListBox2 = NewList("ListBox2", Panel2);
  bOK = NewButton("bOK", MsgText(69), this);
  bOK->setDefault(true);
  bCancel = NewButton("bCancel", MsgText(70), this);

  Label1->setText(MsgText(203));
  Label4->setText(MsgText(204));
  Label5->setText(MsgText(205));
  // A notice takes two consecutive messages, notice and notice + 1. A negative value leaves both
  // labels empty, and LayoutForm hides them.
  const int notice = SlctTypeNotice(type);
  if (notice >= 0) {
    Label2->setText(MsgText(notice));
    Label3->setText(MsgText(notice + 1));
  }
  MultiSlct = SlctTypeMulti(type) ? 1 : 0;

  connect(bSelectOne, &QPushButton::clicked, this, [this] { bSelectOneClick(true); });
  connect(bCancelOne, &QPushButton::clicked, this, [this] { bSelectOneClick(false); });
  connect(bSelectAll, &QPushButton::clicked, this, [this] { bSelectAllClick(true); });
  connect(bCancelAll, &QPushButton::clicked, this, [this] { bSelectAllClick(false); });
  // The clicked item is not passed on: a double click moves the selection, exactly as the button
  // does.
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { bSelectOneClick(true); });
  connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { bSelectOneClick(false); });
  connect(bOK, &QPushButton::clicked, this, &TSelectForm::bOKClick);
  // OK only with an axis chosen.
  bOK->setEnabled(false);
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(ListBox2->model(), signal, this, [this] { bOK->setEnabled(ListBox2->count() > 0); });
  connect(bCancel, &QPushButton::clicked, this, &TSelectForm::bCancelClick);
  // The focused child sees a key press before the dialog does, so the filter sits on each list and
  // button to catch the arrows first.
  for (QWidget* w : {static_cast<QWidget*>(ListBox1), static_cast<QWidget*>(ListBox2),
                     static_cast<QWidget*>(bSelectOne), static_cast<QWidget*>(bSelectAll),
                     static_cast<QWidget*>(bCancelOne), static_cast<QWidget*>(bCancelAll),
                     static_cast<QWidget*>(bOK), static_cast<QWidget*>(bCancel)})
    w->installEventFilter(this);

  // The offered axes are written to the caller before anything is shown.
  const int32_t offered = SlctAxisMaskNow(type);
  if (pAxisMask) *pAxisMask = offered;
  // Bit n stands for axis n: an offered mask of 5 (binary 101) lists axes 0 and 2.
  for (int n = 0; n < 16; ++n)
    if (offered >> n & 1) ListBox1->addItem(EntryText(n));

  // These two types show the dialog even for a single axis, so they need the layout below.
  // SelectAxes repeats the same test, and the two must agree or an unplaced form could be shown.
  const bool transfer = type == kSlctXferPara || type == kSlctXferPnt;
  if (ListBox1->count() <= 1 && !transfer) return;  // the caller never shows this form
  SelectOnly(ListBox1, 0);
  LayoutForm(notice);
}

TSelectForm::~TSelectForm() {
  // The comparison keeps a form that is not the registered one from clearing another form's
  // pointer.
  if (SelectForm == this) SelectForm = nullptr;
}

// Places everything by hand from font metrics. The order matters: labels get their size first,
// each panel is measured only after its children are placed, and the next part is placed from the
// previous one's edge. QRect's right() and bottom() lie one pixel inside the edge, hence the
// repeated + 1.
void TSelectForm::LayoutForm(int notice) {
  const QFontMetrics fm(font());
  const int h = fm.height();
  const int w = WidthW(font());
  const auto fit = [&fm](QLabel* l) { l->resize(fm.horizontalAdvance(l->text()) + 2, fm.height()); };

  // Notice lines longer than the entries widen the lists.
  int cols = WidthTextHalf(EntryText(0));
  // The 50 columns are taken off before comparing: a notice line of 80 columns asks for 30, which
  // counts only if the entry text is narrower than that.
  if (notice >= 0)
    for (QLabel* l : {Label2, Label3}) cols = std::max(cols, static_cast<int>(WidthTextHalf(l->text())) - 50);

  for (QLabel* l : {Label1, Label2, Label3, Label4, Label5}) fit(l);
  Label1->move(0, 0);
  if (notice >= 0) {
    Label2->move(0, Label1->geometry().bottom() + 1 + 10);
    Label3->move(0, Label2->geometry().bottom() + 1 + 2);
  } else {
    Label2->hide();
    Label3->hide();
  }
  Panel1->move(10, 10);
  Panel1->resize(Extent(Panel1));

  const int listW = std::max({w * cols + 50, Label4->width(), Label5->width()});
  const int listH = 16 * h + 4;
  Label4->move(0, 0);
  ListBox1->setGeometry(0, Label4->height() + 2, listW, listH);

  const int btnW = fm.horizontalAdvance(QStringLiteral(">>")) + 24;
  const int btnH = h + 10;
  std::vector<QPushButton*> btns = {bSelectOne, bSelectAll, bCancelOne, bCancelAll};
  if (!MultiSlct) {
    bSelectAll->hide();
    bCancelAll->hide();
    btns = {bSelectOne, bCancelOne};
  }
  // With h = 20 each button is 30 high. Two buttons sit at 0 and 40 and leave y at 80, so the
  // panel is 70 high once the trailing gap of 10 is taken off.
  int y = 0;
  for (QPushButton* b : btns) {
    b->setGeometry(0, y, btnW, btnH);
    y += btnH + 10;
  }
  Panel3->resize(btnW, y - 10);
  Panel3->move(ListBox1->geometry().right() + 1 + 10, ListBox1->y() + (listH - Panel3->height()) / 2);

  const int x2 = Panel3->geometry().right() + 1 + 10;
  Label5->move(x2, 0);
  // With single choice the chosen list needs room for one row only.
  ListBox2->setGeometry(x2, Label5->height() + 2, listW, MultiSlct ? listH : h + 4);
  Panel2->move(10, Panel1->geometry().bottom() + 1 + 15);
  Panel2->resize(Extent(Panel2));

  const int capLen = static_cast<int>(std::max(bOK->text().size(), bCancel->text().size()));
  const int okW = w * capLen + 24;
  const int okH = h + 16;
  const int btnY = Panel2->geometry().bottom() + 1 + 10;
  // Aligned to the right edge of Panel2, with bOK to its left: if that edge is at 410 and okW is
  // 90, bCancel starts at 320 and bOK at 220.
  bCancel->setGeometry(Panel2->geometry().right() + 1 - okW, btnY, okW, okH);
  bOK->setGeometry(bCancel->x() - 10 - okW, btnY, okW, okH);
  setFixedSize(std::max(Panel1->width(), Panel2->width()) + 20, btnY + okH + 10);
}

int TSelectForm::ShowModal() {
  // exec() deletes the form (it closes itself); only the result survives.
  const int r = exec();
  return r == QDialog::Accepted ? 1 : 2;
}

void TSelectForm::done(int result) {
  if (SelectForm == this) SelectForm = nullptr;
  // Cancel, Escape and the title bar's close button on a shown dialog arrive here, so the offered
  // mask written by the constructor cannot pass for a choice.
  if (result != QDialog::Accepted && pAxisMask) *pAxisMask = 0;
  QDialog::done(result);
}

void TSelectForm::closeEvent(QCloseEvent* event) {
  // A form closed without ever being shown does not pass through done(), so the pointer is cleared
  // here too. For the same reason its mask stays as the constructor wrote it.
  if (SelectForm == this) SelectForm = nullptr;
  QDialog::closeEvent(event);
}

void TSelectForm::bSelectOneClick(bool toChosen) {
  QListWidget* src = toChosen ? ListBox1 : ListBox2;
  QListWidget* dst = toChosen ? ListBox2 : ListBox1;
  if (src->count() == 0) return;
  // With single choice, refuses a multiple selection or a second axis. Disabling bSelectOne is not
  // enough, as double clicks and arrow keys call this method directly.
  if (!MultiSlct && toChosen && (ListBox1->selectedItems().size() > 1 || ListBox2->count() > 0)) return;

  // Read before the move, because dst holds entries afterwards.
  const bool dstWasEmpty = dst->count() == 0;
  std::vector<int> rows;
  for (int i = 0; i < src->count(); ++i)
    if (src->item(i)->isSelected()) rows.push_back(i);
  // With nothing selected, the first entry is moved.
  if (rows.empty()) rows.push_back(0);
  // Moved in list order; the source then selects the entry that took the
  // place of the last one moved.
  int at = 0;
  // Each removal shifts later rows up by one, so k is subtracted. Rows 1 and 3 of A B C D E: B is
  // taken at 1, then D at 3 - 1 = 2. That leaves A C E with at = 2, so E becomes selected.
  for (size_t k = 0; k < rows.size(); ++k) {
    at = rows[k] - static_cast<int>(k);
    QListWidgetItem* item = src->takeItem(at);
    item->setSelected(false);
    dst->addItem(item);
  }
  dst->clearSelection();
  SelectOnly(src, at < src->count() ? at : 0);
  if (dstWasEmpty) SelectOnly(dst, 0);
  // After a choice src is ListBox1, which normally still holds entries, so the button goes off.
  // After a return src is the emptied ListBox2, so it comes on again.
  if (!MultiSlct) bSelectOne->setEnabled(src->count() == 0);
}

// Has no single-choice check of its own: LayoutForm hides its buttons and HandleArrowKey does not
// call it unless MultiSlct is set.
void TSelectForm::bSelectAllClick(bool toChosen) {
  QListWidget* src = toChosen ? ListBox1 : ListBox2;
  QListWidget* dst = toChosen ? ListBox2 : ListBox1;
  if (src->count() == 0) return;
  const bool dstWasEmpty = dst->count() == 0;
  dst->clearSelection();
  while (src->count() > 0) {
    QListWidgetItem* item = src->takeItem(0);
    item->setSelected(false);
    dst->addItem(item);
  }
  if (dstWasEmpty) SelectOnly(dst, 0);
}

void TSelectForm::bOKClick() {
  if (ListBox2->count() == 0 || (!MultiSlct && ListBox2->count() > 1)) return;  // stays open
  // Rebuilt from zero, since the caller's variable still holds the offered axes. Chosen axes 0 and
  // 3 give 1 + 8 = 9; a text that yields no number from 0 to 15 adds no bit.
  int32_t mask = 0;
  for (int i = 0; i < ListBox2->count(); ++i) {
    bool ok = false;
    const int n = ListBox2->item(i)->text().right(2).toInt(&ok);
    if (ok && n >= 0 && n < 16) mask |= int32_t{1} << n;
  }
  if (pAxisMask) *pAxisMask = mask;
  accept();
}

void TSelectForm::bCancelClick() { reject(); }

// Shift moves all entries if several may be chosen and is otherwise ignored. An arrow counts as
// taken even when nothing could be moved, while Ctrl and Alt combinations are left to the caller.
bool TSelectForm::HandleArrowKey(QKeyEvent* e) {
  if (e->key() != Qt::Key_Right && e->key() != Qt::Key_Left) return false;
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const bool toChosen = e->key() == Qt::Key_Right;
  if (MultiSlct && (e->modifiers() & Qt::ShiftModifier))
    bSelectAllClick(toChosen);
  else
    bSelectOneClick(toChosen);
  return true;
}

void TSelectForm::keyPressEvent(QKeyEvent* e) {
  if (HandleArrowKey(e)) return;
  QDialog::keyPressEvent(e);
}

bool TSelectForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (HandleArrowKey(ke)) return true;
    // The lists never move their cursor sideways.
    if ((watched == ListBox1 || watched == ListBox2) && (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

int32_t SelectAxes(QWidget* owner, int type) {
  int32_t mask = 0;
  // Allocated with new because the form deletes itself on closing; the pointer must not be used
  // after close() or ShowModal().
  auto* form = new TSelectForm(owner, type, &mask);
  SelectForm = form;
  if (mask == 0) {
    form->close();
    ShowMsgBox(MsgText(kMsgNoAxis), kMbIconInformation);
    return 0;
  }
  const bool transfer = type == kSlctXferPara || type == kSlctXferPnt;
  // The form is still hidden here, so close() does not reach done() and mask keeps its single bit.
  if (!transfer && std::popcount(static_cast<uint32_t>(mask)) == 1) {
    form->close();
    return mask;
  }
  if (form->ShowModal() != 1) mask = 0;
  return mask;
}

}  // namespace tavi

#include "moc_SelectForm.cpp"
