/*
 * Lets the user type or pick a raw request, sends it and keeps the drop-down list in step with the
 * texts sent. The constructor fills the list from the process-wide history and sizes the window
 * from font metrics. Button1Click passes the text to SendProtocolText and, once it is accepted,
 * rebuilds both list and history. The key filter and the send read EnvSetting.Prt at the moment of
 * use, so the window keeps no copy of the protocol.
 */
#include "link/ui/ProtocolForm.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "common/ComboKeys.h"
#include "common/EnvSetting.h"
#include "common/ErrCodes.h"
#include "common/MsgBox.h"
#include "common/MsgText.h"
#include "link/ui/ProtocolCmd.h"

namespace tavi {

QPointer<TProtocolForm> ProtocolForm;

TProtocolForm::TProtocolForm(QWidget* owner, std::function<void(int, int)> dspMsgErr)
    : QDialog(owner), dspMsgErr_(std::move(dspMsgErr)) {
  setObjectName(QStringLiteral("ProtocolForm"));
  setModal(true);
  if (owner) setFont(owner->font());
  setWindowTitle(MsgTextAbs(472));

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  // With another policy Qt would add the typed text to the list on Enter, even one that was never
  // sent.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  for (const QString& s : ProtocolHistory())
    if (!s.isEmpty()) ComboBox1->addItem(s);
  // Adding items to an empty combo box selects the first one, so the field is emptied again to
  // start blank.
  ComboBox1->setEditText(QString());
  // ComboBox1KeyPress: under Modbus only hexadecimal digits are typed.
  // Keys that type no character keep their meaning: Enter, Backspace, the
  // arrows, and those whose text is a control character (Ctrl+A selects
  // the text, Esc closes the window).
  FilterComboKeys(ComboBox1, {[](QKeyEvent* key) {
                                const QString t = key->text();
                                if (t.isEmpty() || t[0].unicode() < 0x20 || t[0].unicode() == 0x7F) return false;
                                return !ProtocolKeyAccepted(t[0], EnvSetting.Prt);
                              },
                              {}});

  Button1 = new QPushButton(MsgTextAbs(471), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // In a QDialog, Enter in the edit field would click an auto-default button.
  Button1->setAutoDefault(false);
  connect(Button1, &QPushButton::clicked, this, &TProtocolForm::Button1Click);

  const QFontMetrics fm(font());
  const int w = fm.horizontalAdvance(QLatin1Char('W'));
  ComboBox1->setGeometry(10, 10, 50 * w + 30, ComboBox1->sizeHint().height());
  const int bw = fm.horizontalAdvance(Button1->text()) + 20, bh = fm.height() + 10;
  const int right = ComboBox1->geometry().right() + 1;
  Button1->setGeometry(right - bw, ComboBox1->geometry().bottom() + 1 + 10, bw, bh);
  setFixedSize(right + 10, Button1->geometry().bottom() + 1 + 10);
  ProtocolForm = this;
}

TProtocolForm::~TProtocolForm() {
  // A later window may have taken over the pointer, which must then stay.
  if (ProtocolForm == this) ProtocolForm = nullptr;
}

void TProtocolForm::Button1Click() {
  const QString text = ComboBox1->currentText();
  if (SendProtocolText(text, EnvSetting.Prt) != 0) {
    if (dspMsgErr_)
      dspMsgErr_(kErrInputData, -1);
    else
      ShowMsgBox(QStringLiteral("0x") + QString::number(kErrInputData, 16).toUpper(), kMbIconStop);
    // The refused text stays in the field for correction; list and history are untouched.
    return;
  }
  QStringList list;
  for (int i = 0; i < ComboBox1->count(); ++i) list << ComboBox1->itemText(i);
  list = ProtocolListAfterSend(list, text);
  // Clearing also empties the edit field, so the text and the old entries are copied before;
  // selecting index 0 then shows the sent text again.
  ComboBox1->clear();
  ComboBox1->addItems(list);
  ComboBox1->setCurrentIndex(0);
  QStringList& history = ProtocolHistory();
  history = list.mid(0, kProtocolHistory);
}

}  // namespace tavi

#include "moc_ProtocolForm.cpp"
