/*
 * Asks for one of two parameter kinds in a small modal dialog. The caller's byte selects the
 * checked button at the start, and both push buttons end in done, which writes the byte back
 * before Qt closes the window. The byte must therefore outlive the dialog, which deletes itself on
 * closing.
 */
#include "parameter/ui/SelectParaForm.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "common/MsgBoxFlags.h"
#include "common/MsgText.h"
#include "common/TextUtil.h"
#include "common/dialogs/DlgCommon.h"

namespace tavi {

QPointer<TSelectParaForm> SelectParaForm;

namespace {
constexpr int kSlctMsgOk = 69;
constexpr int kSlctMsgCancel = 70;
constexpr int kSlctMsgUser = 105;     // "ﾕｰｻﾞﾊﾟﾗﾒｰﾀ"
constexpr int kMsgSystem = 106;       // "ｼｽﾃﾑﾊﾟﾗﾒｰﾀ"
constexpr int kSlctMsgCaption = 218;  // "ﾊﾟﾗﾒｰﾀ種別選択"
constexpr int kMsgPrompt = 219;       // "編集するﾊﾟﾗﾒｰﾀの種別を選択して下さい。"
}  // namespace

TSelectParaForm::TSelectParaForm(QWidget* owner, uint8_t* kind)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), pKind(kind) {
  setAttribute(Qt::WA_DeleteOnClose);
  SelectParaForm = this;
  QFont f = OwnerFont(owner);
  f.setPointSize(10);
  setFont(f);
  setWindowTitle(MsgText(kSlctMsgCaption));
  Label1 = NewPlainLabel(QStringLiteral("Label1"), this);
  Label1->setText(MsgText(kMsgPrompt));
  RadioButton1 = new QRadioButton(MsgText(kSlctMsgUser), this);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton2 = new QRadioButton(MsgText(kMsgSystem), this);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  Button1 = new QPushButton(MsgText(kSlctMsgOk), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(MsgText(kSlctMsgCancel), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  connect(Button1, &QPushButton::clicked, this, [this] { done(kIdOk); });
  connect(Button2, &QPushButton::clicked, this, [this] { done(kIdCancel); });
  // A null pointer or 0 checks the first button; other values, not just 1, check the second.
  if (pKind && *pKind != 0)
    RadioButton2->setChecked(true);
  else
    RadioButton1->setChecked(true);
  LayoutForm();
}

TSelectParaForm::~TSelectParaForm() = default;

// The result is kept in a local variable because members must not be used once exec has returned.
int TSelectParaForm::ShowModal() {
  const int r = exec();
  return r == kIdOk ? kIdOk : kIdCancel;
}

// Overrides QDialog::done because Escape and the close button also end here, through QDialog's
// reject. Their result 0 is turned into Cancel.
void TSelectParaForm::done(int result) {
  // Written on every close; the caller ignores it unless the result is OK.
  if (pKind) *pKind = RadioButton1->isChecked() ? 0 : 1;
  QDialog::done(result == kIdOk ? kIdOk : kIdCancel);
}

// Stacks the label and radio buttons, then places the push buttons from the right edge leftwards.
void TSelectParaForm::LayoutForm() {
  const QFontMetrics fm(font());
  const int w = WidthW(font());
  const int h = fm.height();
  Label1->resize(fm.horizontalAdvance(Label1->text()) + 2, h);
  Label1->move(10, 10);
  for (QRadioButton* rb : {RadioButton1, RadioButton2})
    rb->resize(WidthTextHalf(rb->text()) * w + 40, h + 10);
  RadioButton1->move(30, Label1->geometry().bottom() + 1 + 10);
  RadioButton2->move(30, RadioButton1->geometry().bottom() + 1 + 5);
  // Both push buttons take the width of the longer text.
  const int bw = std::max(fm.horizontalAdvance(Button1->text()), fm.horizontalAdvance(Button2->text())) + 20;
  for (QPushButton* b : {Button1, Button2}) b->resize(bw, h + 10);
  const int right = std::max({Label1->geometry().right(), RadioButton1->geometry().right(),
                              RadioButton2->geometry().right()}) + 1;
  const int top = RadioButton2->geometry().bottom() + 1 + 10;
  Button2->move(right - bw, top);
  Button1->move(Button2->x() - 10 - bw, top);
  // right - bw sets Button2's left edge, so its right edge meets the widest control above.
  const int rightmost = std::max(right, Button2->geometry().right() + 1);
  setFixedSize(rightmost + 10, Button2->geometry().bottom() + 1 + 10);
}

}  // namespace tavi

#include "moc_SelectParaForm.cpp"
