#pragma once
// TInputBoxLmtStrLenForm: a one-line text entry whose text never exceeds 64
// bytes in the file code page (a double-byte character counts 2), the size
// in which the controller stores a press-program comment. Typing stops at
// the limit, a paste that would pass it is cut (with a notice), and any
// other change that passes it is cut back silently.
//
//   TInputBoxLmtStrLenForm dlg(this, 64, comment, MsgText(1355), font());
//   if (dlg.exec() == QDialog::Accepted) newComment = EncodeText(dlg.Text());
#include <QByteArray>
#include <QDialog>
#include <QFont>
#include <QString>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace tavi {

// Keeps an edit's text within the 64-byte limit of a controller text: a
// typed character is refused once the text is full, a paste that would
// pass the limit is cut at whole characters (with the notice of message
// 2092), and any other change that passes it is cut back before the
// caret. Owned by the edit.
class CLmtStrLenGuard : public QObject {
 public:
  explicit CLmtStrLenGuard(QLineEdit* edit);
  // The check of an OK button: false when the text was too long, after the
  // notice, with the text cut at whole characters, the edit focused and
  // the caret at its end.
  static bool CheckOnOk(QLineEdit* edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool KeyPress(QKeyEvent* event);
  void Changed();

  QLineEdit* edit_;
  bool inChange_ = false;
};

class TInputBoxLmtStrLenForm : public QDialog {
  Q_OBJECT

 public:
  // maxLength: the edit's limit in characters; initialText: the text in
  // the file code page.
  TInputBoxLmtStrLenForm(QWidget* owner, int maxLength, const QByteArray& initialText,
                         const QString& caption, const QFont& font);

  // The entered text (at most 64 bytes once encoded after OK).
  QString Text() const;

 private:
  void btnOkClick();

  QLineEdit* edtInputStr = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
};

}  // namespace tavi
