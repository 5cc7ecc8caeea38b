#pragma once
// TInitForm: the initialisation of an old-protocol controller. The user
// picks a connected axis; the dialog reads its raw parameters, shows the
// initial system values derived from them and the home direction, and on
// Initialise checks the values and runs the initialisation
// (CAsciiInitSeq).
#include <QDialog>
#include <QPointer>

#include "parameter/AsciiInitSeq.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace tavi {

class CRadioGroup;

// One row of the grid: the name's message, integer digits, decimals,
// hexadecimal entry, and whether the model reserves it.
struct SInitRowDef {
  int NameMsg;
  int Digits;
  int Dec;
  bool Hex;
  bool Reserved;
};
SInitRowDef InitRowDef(int model, int row);
// Rows the model uses (6 on the first model, else 8).
int InitRowCount(int model);
// A cell's text as a grid value (10^decimals units, or hexadecimal): false
// when it is empty or not a number.
bool ParseInitCell(const QString& text, const SInitRowDef& def, int32_t* value);

class TInitForm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kTimerMs = 100;
  explicit TInitForm(QWidget* owner);
  ~TInitForm() override;
  int ShowModal();
  bool Busy() const;
  void reject() override;
  bool eventFilter(QObject* obj, QEvent* e) override;

  void cbNoAxisChange();
  void bbInitClick();

 private:
  void BuildGrid(int model);
  void FillGrid();
  void TimerTimer();
  void SetIdle(bool idle);
  bool ChosenAxis(int* axis);

  QComboBox* cbNoAxis = nullptr;
  QTableWidget* Grid = nullptr;
  CRadioGroup* rgOrg = nullptr;
  QPushButton* bbInit = nullptr;
  QPushButton* bbClose = nullptr;
  QLabel* lStatus = nullptr;
  QProgressBar* CGauge = nullptr;
  QTimer* Timer = nullptr;

  int axis_ = -1;
  int model_ = 0;
  bool reading_ = false;
  SAsciiInitInput input_;
  CAsciiInitSeq seq_;
  bool pause_ = false;
  // Where the focus was when the controls were disabled for a run.
  QPointer<QWidget> refocus_;
};

extern QPointer<TInitForm> InitForm;

}  // namespace tavi
