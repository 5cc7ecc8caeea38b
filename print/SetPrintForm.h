#pragma once
// The two small dialogs before a print: the print settings (orientation,
// top and left margin and line spacing in mm, the printer and the print
// font) and the range of press programs to print.
#include <QDialog>
#include <QPointer>

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavi {

class CPrint;

// Stored values above their range become the defaults (margins 5, line
// spacing 2); the record is changed in place.
void FixPrintSettings(uint8_t print[4]);
// Hands margins, line spacing and orientation of a settings record to the
// engine.
void ApplyPrintSettings(CPrint& engine, const uint8_t print[4]);

class TSetPrintForm : public QDialog {
  Q_OBJECT

 public:
  // engine: the engine the choice is applied to (the program's report
  // printer when null); settings: the four print bytes of the settings
  // record (the program's when null).
  explicit TSetPrintForm(QWidget* owner, CPrint* engine = nullptr, uint8_t* settings = nullptr);
  ~TSetPrintForm() override;

  void bPrintClick();
  void bCancelClick();
  void btnSetPrntrClick();
  void btnSetFontClick();
  // Leaves only the printer, Print and Cancel usable (prints that lay
  // out their page themselves).
  void DisableLayout();

  QGroupBox* gbOrientation = nullptr;
  QRadioButton* rbPort = nullptr;
  QRadioButton* rbLand = nullptr;
  QGroupBox* gbMargin = nullptr;
  QLabel* lTop = nullptr;
  QLabel* lLeft = nullptr;
  QLabel* lRow = nullptr;
  QLineEdit* eTop = nullptr;
  QLineEdit* eLeft = nullptr;
  QLineEdit* eRow = nullptr;
  QPushButton* bPrint = nullptr;
  QPushButton* bCancel = nullptr;
  QPushButton* btnSetPrntr = nullptr;
  QPushButton* btnSetFont = nullptr;

 protected:
  bool eventFilter(QObject* obj, QEvent* e) override;

 private:
  CPrint* engine_;
  uint8_t* settings_;
};

extern QPointer<TSetPrintForm> SetPrintForm;

// Shows the print settings dialog modally: true when Print was chosen.
// disableLayout: only the printer can be changed.
bool ExecSetPrint(QWidget* owner, bool disableLayout = false);

class TSetRangeNoPrgForm : public QDialog {
  Q_OBJECT

 public:
  // On OK *first and *last receive the chosen numbers of 0..count-1 (not
  // ordered).
  TSetRangeNoPrgForm(QWidget* owner, int* first, int* last, int count);
  ~TSetRangeNoPrgForm() override;

  void btOkClick();

  QLabel* lblSlctNoPrg = nullptr;
  QLabel* lblNoPrgStart = nullptr;
  QLabel* lblNoPrgEnd = nullptr;
  QComboBox* cbNoPrgStart = nullptr;
  QComboBox* cbNoPrgEnd = nullptr;
  QPushButton* btOk = nullptr;
  QPushButton* btCancel = nullptr;

 private:
  int* first_;
  int* last_;
};

extern QPointer<TSetRangeNoPrgForm> SetRangeNoPrgForm;

}  // namespace tavi
