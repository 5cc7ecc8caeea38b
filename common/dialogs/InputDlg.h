#pragma once
// TInputDlg: asks for one value in a small modal box, either one line of
// text (a number of a given kind, or free text) or a dotted IPv4 address in
// four octet fields. It only collects text; the caller parses and checks it.
//
//   QString text = current;
//   TInputDlg dlg(this, 8, kInptDlgHex, &text, prompt, MsgText(531));
//   if (dlg.exec() == QDialog::Accepted) { ... text holds the entry ... }
#include <QDialog>
#include <QString>

#include <array>

#include "common/dialogs/InputRules.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavi {

class TInputDlg : public QDialog {
  Q_OBJECT

 public:
  // Text mode: one line of at most maxLength characters (no limit when 0
  // or less) of the given kind (InptDlgKind; other values: free text),
  // starting with *text. OK writes the line to *text.
  TInputDlg(QWidget* owner, int maxLength, int inptKind, QString* text, const QString& prompt,
            const QString& caption);

  // IPv4 mode: the four octets of the dotted address *address. firstKey is
  // the character with which the user started editing in the caller's grid
  // (it replaces the first octet), or empty. OK writes the four octets
  // joined with "." to *address. An address that does not split into four
  // parts is not edited: the dialog ends with Rejected as soon as it is run.
  TInputDlg(QWidget* owner, QString* address, const QString& firstKey, const QString& prompt,
            const QString& caption);

  // The decimal separator typed keys are compared with (the settings'
  // decimal point; the system locale's by default); it is entered as ".".
  void SetDecimalPoint(QChar decimalPoint) { decimalPoint_ = decimalPoint; }

  // False in IPv4 mode when the given address did not split into octets.
  bool IsAddressValid() const { return !badAddress_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildCommon(const QString& prompt, const QString& caption);
  void FormCreate();
  void BitBtn1Click();
  bool Memo1KeyPress(QKeyEvent* event);
  bool MemoKeyPress(int octet, QKeyEvent* event);
  bool MemoKeyDown(int octet, QKeyEvent* event);
  void MemoExit(int octet);
  void FocusOctet(int octet);
  void PlaceCaretAfterFirstKey();
  void FocusNextFrom(int octet, bool forward);

  QLabel* Label1 = nullptr;
  QLineEdit* Memo1 = nullptr;
  std::array<QLineEdit*, 4> OctetMemo{};  // Memo2..Memo5 in address order
  std::array<QLabel*, 3> Dots{};          // Label2..Label4
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;

  QString* pText = nullptr;
  int InptKind = -1;
  bool IsIPv4 = false;
  bool badAddress_ = false;
  bool firstKeyGiven_ = false;
  QChar decimalPoint_;
};

}  // namespace tavi
