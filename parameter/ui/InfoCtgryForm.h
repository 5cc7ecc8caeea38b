#pragma once
// TInfoCtgryForm: the comparison table shown after a backup was refused
// because its information regions have another layout than the
// controller's: for the five information regions (5..9) the model code the
// controller reports beside the one stored in the file, the differing rows
// in red. It only informs: it returns OK and nothing else.
//
//   TInfoCtgryForm f(this, fileFormats, axis);
//   f.ShowModal();
#include <QDialog>
#include <QPointer>

#include <cstdint>

#include "data/files/ParaSet.h"

class QPushButton;
class QTableWidget;

namespace tavi {

// The controller's model code of each information region (the format word
// of its directory entry) and whether the file's code differs from it.
void CmpInfoCtgry(int axis, const uint16_t fileCodes[kQntInfoTbl], uint16_t ctlCodes[kQntInfoTbl],
                  uint8_t mismatch[kQntInfoTbl]);

class TInfoCtgryForm : public QDialog {
  Q_OBJECT

 public:
  TInfoCtgryForm(QWidget* owner, const uint16_t fileCodes[kQntInfoTbl], int axis);
  ~TInfoCtgryForm() override;

  // Shows the table modally; always 1.
  int ShowModal();
  void reject() override;

 private:
  void LayoutForm();

  QTableWidget* Grid = nullptr;
  QPushButton* Button1 = nullptr;

  int Axis = 0;
  uint16_t FileCode[kQntInfoTbl] = {};
  uint8_t FlgMismatch[kQntInfoTbl] = {};
};

// The open comparison table, or null.
extern QPointer<TInfoCtgryForm> InfoCtgryForm;

// Reports a backup refused by ChkBkupDump: the alarm box with the code (no
// axis), then for a layout mismatch (kErrBkupVersion) the comparison table
// of the file's five format words and the axis. Nothing for code 0.
void ShowBkupChkErr(QWidget* owner, int code, int axis, const uint16_t fileCodes[kQntInfoTbl]);

}  // namespace tavi
