#pragma once
// TPIOSlctForm: the choice of a small controller's operation pattern
// (0..6). It has no communication of its own: the caller hands in the model
// row, the axis (or -1 for none) and its 16-bit pattern word; the word's
// pattern is preselected and OK writes the chosen one back. Pattern 6 is
// offered only on the model rows that know it.
//
//   uint16_t pattern = 0;
//   if ((new TPIOSlctForm(this, row, -1, &pattern))->ShowModal() != 1) return;
#include <QDialog>
#include <QPointer>

#include <cstdint>

class QPushButton;

namespace tavi {

class CRadioGroup;

// Number of patterns a model row offers: 7 on the rows with the
// positioner mode, else 6 (patterns 0..5).
int PIOPatternCount(int modelRow);
// The item preselected for a pattern word: the word read as unsigned, the
// last offered item when it lies beyond them.
int PIOPatternPreselect(uint16_t word, int count);
// Message number of a pattern's text (0..6); the texts run on in order.
constexpr int kMsgPIOPattern0 = 911;

class TPIOSlctForm : public QDialog {
  Q_OBJECT

 public:
  TPIOSlctForm(QWidget* owner, int modelRow, int axis, uint16_t* pattern);
  ~TPIOSlctForm() override;

  // 1 OK, 2 Cancel or closed; the window is gone when it returns.
  int ShowModal();

 private:
  void LayoutForm();
  void btOkClick();
  void btCancelClick();

  CRadioGroup* RadioGroup1 = nullptr;
  QPushButton* btOk = nullptr;
  QPushButton* btCancel = nullptr;
  uint16_t* pPattern = nullptr;
};

// The open dialog, or null.
extern QPointer<TPIOSlctForm> PIOSlctForm;

}  // namespace tavi
