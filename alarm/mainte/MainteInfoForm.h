#pragma once
// The maintenance information window of one axis of a register controller:
// the items of region 17 (the main window's polls keep them current while
// the window is open), the three maintenance thresholds beside them, and
// the ways to overwrite both. Values are redrawn every 80 ms, only where
// they changed.
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <vector>

#include "alarm/mainte/MainteRules.h"
#include "alarm/mainte/MainteSeq.h"

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTimer;

namespace tavi {

class CRadioGroup;

// An edit whose keys, pastes and deletions pass a filter first; it has no
// context menu.
class CMainteEdit final : public QLineEdit {
  Q_OBJECT
 public:
  explicit CMainteEdit(QWidget* parent);
  std::function<bool(const SEditText& t, const QString& insert)> acceptInsert;
  std::function<bool(const SEditText& t, bool backspace)> acceptDelete;
  std::function<void()> afterInsert;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  SEditText Current() const;
};

// What the window needs of the main window: the controller restart, which
// closes the axis's windows first when it goes ahead (0), else non-zero.
void SetMainteRestart(std::function<int(int axis)> restart);

class TMainteInfoForm final : public QWidget {
  Q_OBJECT
 public:
  TMainteInfoForm(QWidget* owner, int axis);
  ~TMainteInfoForm() override;

  int Axis() const { return axis_; }
  const CMainteTargetSeq& Seq() const { return seq_; }

  struct SRow {
    const SMainteRowDef* Def = nullptr;
    bool Present = false;  // the item has an address
    QLabel* Label = nullptr;
    QLabel* Panel = nullptr;
    QLabel* Arrow = nullptr;
    CMainteEdit* Edit = nullptr;
    QPushButton* Button = nullptr;
    QComboBox* Hour = nullptr;
    QComboBox* Minute = nullptr;
    QDateEdit* Date = nullptr;
    QTimeEdit* Time = nullptr;
    uint32_t Shown = 0;  // the value on the panel
    bool Drawn = false;
  };
  struct STargetRow {
    QLabel* Label = nullptr;
    QLabel* Panel = nullptr;
    QLabel* Arrow = nullptr;
    CMainteEdit* Edit = nullptr;
    QPushButton* Button = nullptr;
  };

  // Redraws every value from the register image (the 80 ms tick's work).
  void ShowMainteValues();
  bool OdometerInMetres() const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  QSize sizeHint() const override;

 private:
  void BuildRows();
  void BuildRow(SRow& r, QWidget* parent, QGridLayout* grid, int line);
  void BuildTargets(QGridLayout* grid, int firstLine);
  void FillPageControls();
  void Timer1Timer();
  void ShowTargets();
  void SetTargetButtons(bool on);
  void rgDspUnitOdomClick(int index);
  SMainteEdit EditRule(const SRow& r) const;
  SMainteEdit TargetRule(int t) const;
  void AfterSpanKey(SRow& r);
  void SpanComboChanged(SRow& r, bool hourChanged);
  void btnUpdateTopClick(SRow& r);
  void btnUpdateBtmClick(SRow& r);
  void btnUpdateTopParaClick(int target);
  bool RowValue(SRow& r, uint32_t* value);
  void SendItem(const SRow& r, uint32_t value);
  void RunRestart();

  int axis_;
  bool clockAvailable_ = false;
  bool overloadAvailable_ = false;
  bool restartRequested_ = false;
  bool closing_ = false;
  CMainteTargetSeq seq_;
  std::vector<SRow> rows_;  // kMainteRows order
  STargetRow targets_[kMainteTargets];
  CRadioGroup* rgDspUnitOdom = nullptr;
  QLabel* lblCrrntStat = nullptr;
  QLabel* lblSettingOutput = nullptr;
  QLabel* lblGreaseSupply = nullptr;
  QWidget* PanelTop = nullptr;
  QWidget* PanelBottom = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QProgressBar* CGauge = nullptr;
  QTimer* Timer1 = nullptr;
};

}  // namespace tavi
