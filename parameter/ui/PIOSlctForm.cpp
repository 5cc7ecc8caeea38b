/*
 * Lets the user pick one of six or seven numbered patterns and writes the choice through the
 * caller's pointer. The constructor builds the radio list for the model row, lays it out and
 * preselects the current value; OK stores the item index, while leaving any other way keeps the
 * caller's value. Item index and pattern number are the same thing throughout, so the order of the
 * items matters.
 */
#include "parameter/ui/PIOSlctForm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/RadioGroup.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"
#include "data/AxisText.h"

namespace tavi {

QPointer<TPIOSlctForm> PIOSlctForm;

namespace {
constexpr int kMsgOk = 69;
constexpr int kMsgCancel = 70;
constexpr int kMsgCaption = 894;  // "動作ﾊﾟﾀｰﾝ選択"
// Model rows whose controllers have the positioner mode (pattern 6).
constexpr int kRowsPositioner[] = {19, 20, 25, 26};
}  // namespace

// A linear search of the listed rows: row 19 gives 7 patterns, numbered 0 to 6, and row 18 gives
// 6, numbered 0 to 5.
int PIOPatternCount(int modelRow) {
  return std::find(std::begin(kRowsPositioner), std::end(kRowsPositioner), modelRow) != std::end(kRowsPositioner)
             ? 7
             : 6;
}

// A word beyond the list selects the last item: 6 with six patterns gives 5. Confirming without a
// change then stores that 5.
int PIOPatternPreselect(uint16_t word, int count) { return std::min<int>(word, count - 1); }

TPIOSlctForm::TPIOSlctForm(QWidget* owner, int modelRow, int axis, uint16_t* pattern)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      pPattern(pattern) {
  // With this attribute exec() deletes the dialog before it returns, so it must be created with
  // new and not be touched after ShowModal.
  setAttribute(Qt::WA_DeleteOnClose);
  PIOSlctForm = this;
  QFont f = OwnerFont(owner);
  f.setPointSize(10);
  setFont(f);
  setWindowTitle(axis < 0 ? MsgText(kMsgCaption) : AxisCaptionText(axis, kMsgCaption));

  RadioGroup1 = new CRadioGroup(this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->setTitle(MsgText(kMsgCaption));
  QStringList items;
  const int count = PIOPatternCount(modelRow);
  for (int i = 0; i < count; ++i) items << MsgText(kMsgPIOPattern0 + i);
  RadioGroup1->SetItems(items);

  btOk = new QPushButton(MsgText(kMsgOk), this);
  btOk->setObjectName(QStringLiteral("btOk"));
  btOk->setDefault(true);
  btCancel = new QPushButton(MsgText(kMsgCancel), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
  connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });

  // Needs the font, window title, items and button texts set above, since it measures them.
  LayoutForm();
  RadioGroup1->SetItemIndex(PIOPatternPreselect(pPattern ? *pPattern : 0, count));
}

TPIOSlctForm::~TPIOSlctForm() = default;

// Results other than kIdOk, such as the one from Escape or the close box, are turned into
// kIdCancel.
int TPIOSlctForm::ShowModal() { return exec() == kIdOk ? kIdOk : kIdCancel; }

void TPIOSlctForm::btOkClick() {
  // With nothing selected the index is negative and pattern 0 is stored. The pointer may be null,
  // but otherwise must stay valid until the dialog ends.
  if (pPattern) *pPattern = static_cast<uint16_t>(std::max(0, RadioGroup1->ItemIndex()));
  done(kIdOk);
}

void TPIOSlctForm::btCancelClick() { done(kIdCancel); }

void TPIOSlctForm::LayoutForm() {
  const QFontMetrics fm(font());
  const int w = WidthW(font());
  const int h = fm.height();
  int widest = 0;
  for (const QString& t : RadioGroup1->Items()) widest = std::max(widest, (WidthTextHalf(t) + 1) * w + 20);
  const int groupW = std::max({(WidthTextHalf(RadioGroup1->title()) + 1) * w, WidthTextHalf(windowTitle()) * w,
                               widest}) +
                     40;
  // The first button's height stands for all of them; the font height steps in if the group has no
  // button.
  const int buttonH = RadioGroup1->Button(0) ? RadioGroup1->Button(0)->sizeHint().height() : h;
  const int groupH = fm.height() + 4 + RadioGroup1->Count() * (buttonH + 4) + 10;
  RadioGroup1->setGeometry(10, 10, groupW, groupH);

  const int bw = (WidthTextHalf(btCancel->text()) + 1) * w + 20;
  for (QPushButton* b : {btOk, btCancel}) b->resize(bw, h + 15);
  const int clientW = 10 + groupW + 10;
  const int top = 10 + groupH + 10;
  // The buttons sit 15 pixels either side of the middle: in a client width of 320, OK ends at 145
  // and Cancel starts at 175.
  btOk->move(clientW / 2 - 15 - bw, top);
  btCancel->move(clientW / 2 + 15, top);
  setFixedSize(clientW, top + h + 15 + 10);
  if (const QScreen* scr = QGuiApplication::primaryScreen())
    move(scr->availableGeometry().center() - rect().center());
}

}  // namespace tavi

#include "moc_PIOSlctForm.cpp"
