#pragma once
// The frequency tool's print dialog: for the measured data, the analysis
// target and the spectrum a list print with its range and a graph print.
#include <QDialog>

#include <array>

#include "frequency/tool/FranaPrt.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavi {

struct SDatAnlyFft;

class TFranaPrintForm : public QDialog {
  Q_OBJECT

 public:
  // opt is filled when the dialog ends with Print (result 1); Close ends
  // with 2.
  TFranaPrintForm(QWidget* owner, SPrtOptFrana* opt, const SDatAnlyFft& d, const QFont& font);

  void btnPrintClick();
  void btnCloseClick();
  // The list check of group g (0 measured, 1 target, 2 spectrum) enables
  // its range controls; the group's select-all sets the whole range.
  void chkListClick(int g);
  void btnSlctAllClick(int g);
  // Commits edit Tag i's text (kept within its limits).
  void CommitRng(int i);
  double Value(int i) const { return val_[size_t(i)]; }

  std::array<QCheckBox*, 3> chkList{};
  std::array<QCheckBox*, 3> chkGraph{};
  std::array<QLineEdit*, 6> edtRng{};  // by Tag
  std::array<QPushButton*, 3> btnSlctAll{};
  QPushButton* btnPrint = nullptr;
  QPushButton* btnClose = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QGroupBox* BuildGroup(int g);
  void ShowValue(int i);

  SPrtOptFrana* opt_;
  std::array<SFrmtRngPrt, 6> frmt_{};
  std::array<double, 6> val_{};
  std::array<QWidget*, 3> rngBox_{};
};

}  // namespace tavi
