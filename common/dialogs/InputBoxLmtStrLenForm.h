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

class QLineEdit;
class QPushButton;

namespace tavi {

class TInputBoxLmtStrLenForm : public QDialog {
  Q_OBJECT

 public:
  // maxLength: the edit's limit in characters; initialText: the text in
  // the file code page.
  TInputBoxLmtStrLenForm(QWidget* owner, int maxLength, const QByteArray& initialText,
                         const QString& caption, const QFont& font);

  // The entered text (at most 64 bytes once encoded after OK).
  QString Text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool edtInputStrKeyPress(QKeyEvent* event);
  void edtInputStrChange();
  void btnOkClick();

  QLineEdit* edtInputStr = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  bool inChange_ = false;
};

}  // namespace tavi
