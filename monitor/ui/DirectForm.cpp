/*
 * Shows the value at one address of a chosen axis and keeps refreshing it. Pressing Enter in the
 * address field, or changing the axis while an address is present, hands axis and address to
 * monit_.Begin and starts Timer1. From then on each timeout calls monit_.OnTick, whose result
 * decides whether the window closes, shows a new text or just waits. The timer is single-shot and
 * is started again at the end of each tick, so the cycle ends as soon as a tick returns early.
 */
#include "monitor/ui/DirectForm.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "common/EnvSetting.h"
#include "common/MsgText.h"
#include "data/AxisData.h"

namespace tavi {

QPointer<TDirectForm> DirectForm;

namespace {

constexpr int kMsgCaption = 346;  // "ﾀﾞｲﾚｸﾄﾓﾆﾀ"
constexpr int kMsgAxisNo = 342;   // "軸No."
constexpr int kMsgAddress = 347;  // "ｱﾄﾞﾚｽ"
constexpr int kMsgData = 348;     // "ﾃﾞｰﾀ"

// The address field: hexadecimal digits only, typed or pasted; Up and
// Down are swallowed; Enter goes to the window.
class CAddrEdit : public QLineEdit {
 public:
  // The length limit is kept here rather than by the edit, which would
  // cut a pasted text before its other characters are dropped.
  explicit CAddrEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { Clean(t); });
  }
  // Returns true when the key has been dealt with; on false, or when no handler is set, Enter
  // takes the normal QLineEdit path.
  std::function<bool()> onEnter;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down: return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (onEnter && onEnter()) return;
        QLineEdit::keyPressEvent(e);
        return;
      default: break;
    }
    const QString t = e->text();
    // Keys that yield no single printable character are left to QLineEdit, which keeps caret
    // movement and deletion working.
    if (t.size() != 1 || !t[0].isPrint()) {
      QLineEdit::keyPressEvent(e);  // editing keys, Backspace
      return;
    }
    // The length the text will have: a selection is replaced.
    const int length = int(text().size() - selectedText().size());
    // With 8 characters in the field and 3 of them selected, length is 5, so a full field still
    // accepts a digit typed over a selection. A null result means the key is refused.
    const QChar c = DirectAddrKey(t[0], length);
    if (c.isNull()) return;
    insert(QString(c));
  }

 private:
  // Text that arrived by other means (pasting): only hexadecimal digits
  // stay; the caret keeps its place among them.
  void Clean(const QString& t) {
    const QString clean = DirectAddrClean(t);
    if (clean == t) return;
    // The caret's new place is the number of characters that survive to its left. For "12-34" with
    // the caret after the 3, the left part "12-3" becomes "123" and the caret goes to 3.
    const int caret = int(DirectAddrClean(t.left(cursorPosition())).size());
    // setText would emit textChanged and enter Clean again, so signals stay blocked until the
    // caret is set.
    const QSignalBlocker block(this);
    setText(clean);
    setCursorPosition(std::min<int>(caret, int(clean.size())));
  }
};

}  // namespace

TDirectForm::TDirectForm(QWidget* owner, SDirectEnv env) : QDialog(owner), monit_(std::move(env)) {
  setObjectName(QStringLiteral("DirectForm"));
  if (owner) setFont(owner->font());
  setWindowTitle(MsgText(kMsgCaption));
  Label1 = new QLabel(MsgText(kMsgAxisNo), this);
  Label2 = new QLabel(MsgText(kMsgAddress), this);
  Label3 = new QLabel(MsgText(kMsgData), this);
  cbAxis = new QComboBox(this);
  cbAxis->setObjectName(QStringLiteral("cbAxis"));
  auto* edit = new CAddrEdit(this);
  edit->setObjectName(QStringLiteral("mAdr"));
  edit->onEnter = [this] { return EnterPressed(); };
  mAdr = edit;
  auto* bevel = new QFrame(this);
  bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1 = bevel;
  pData = new QLabel(this);
  pData->setObjectName(QStringLiteral("pData"));
  pData->setFrameStyle(QFrame::Box | QFrame::Plain);
  pData->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pData->setAutoFillBackground(true);
  QPalette pal = pData->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pData->setPalette(pal);

  // Layout from the height h and width w of "W".
  const QFontMetrics fm(font());
  const int w = fm.horizontalAdvance(u'W'), h = fm.height();
  for (QLabel* l : {Label1, Label2, Label3}) l->adjustSize();
  cbAxis->setGeometry(0, 10, 2 * w + 24, h + 4);
  Label1->move(10, cbAxis->y() + (cbAxis->height() - Label1->height()) / 2);
  // The box was first placed at x 0 only to give Label1 a height to centre on; now it moves beside
  // the label. QRect::right() is x + width - 1, so the + 1 here and below yields the true edge
  // before the gap is added.
  cbAxis->move(Label1->geometry().right() + 1 + 5, 10);
  Label2->move(cbAxis->geometry().right() + 1 + 20, Label1->y());
  mAdr->setGeometry(Label2->geometry().right() + 1 + 5, cbAxis->y(), 8 * w + 4, cbAxis->height());
  const int clientW = mAdr->geometry().right() + 1 + 10;
  Bevel1->setGeometry(Label1->x(), cbAxis->geometry().bottom() + 1 + 10, clientW - 20, 2);
  const int bevelRight = Bevel1->geometry().right() + 1;
  pData->setGeometry(bevelRight - (8 * w + 10), Bevel1->geometry().bottom() + 1 + 10, 8 * w + 10, h + 4);
  Label3->move(pData->x() - Label3->width() - 10, pData->y() + (pData->height() - Label3->height()) / 2);
  setFixedSize(clientW, pData->geometry().bottom() + 1 + 10);

  // Connected axes without an open position or parameter editor.
  const int last = std::clamp(int(EnvSetting.Axis), -1, kQntAxis - 1);
  for (int a = 0; a <= last; ++a)
    if (DirectAxisListed(IsAxisCnct(a) != 0, IsPntEditOpen(a) != 0, IsParaEditOpen(a) != 0))
      cbAxis->addItem(QString::number(a));
  // The first addItem selects its entry by itself. Undoing that before the signal is connected
  // makes the user choose an axis and keeps cbAxisChange from running during set-up.
  cbAxis->setCurrentIndex(-1);
  connect(cbAxis, &QComboBox::currentTextChanged, this, [this] { cbAxisChange(); });

  Timer1 = new QTimer(this);
  Timer1->setInterval(kDirectTickMs);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  DirectForm = this;
}

TDirectForm::~TDirectForm() {
  Timer1->stop();
  if (DirectForm == this) DirectForm = nullptr;
}

int TDirectForm::ChosenAxis() const {
  bool ok = false;
  // The axis is read from the text because the list can have gaps: with axes 0, 2 and 5 listed,
  // index 1 is axis 2. With nothing chosen the conversion fails and the result is -1.
  const int a = cbAxis->currentText().toInt(&ok);
  return ok ? a : -1;
}

bool TDirectForm::EnterPressed() {
  const int axis = ChosenAxis();
  if (axis < 0) return false;
  monit_.Begin(axis, DirectAddrParse(mAdr->text()));
  // Starting a timer that already runs restarts it, so the first tick comes a full interval after
  // Begin.
  Timer1->start();
  return true;
}

void TDirectForm::cbAxisChange() {
  if (mAdr->text().trimmed().isEmpty()) return;
  monit_.Begin(ChosenAxis(), DirectAddrParse(mAdr->text()));
  Timer1->start();
}

void TDirectForm::Timer1Timer() {
  switch (monit_.OnTick()) {
    case CDirectMonit::Tick::Close:
      // Returning here leaves the timer unarmed, so no further tick follows the close.
      close();
      return;
    case CDirectMonit::Tick::Shown:
      pData->setText(monit_.Text());
      break;
    case CDirectMonit::Tick::Idle:
      break;
  }
  Timer1->start();
}

}  // namespace tavi

#include "moc_DirectForm.cpp"
