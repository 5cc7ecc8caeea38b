#pragma once
// TSetLoadCrrier_QVForm: the simple two-end screen's load dialog. The user
// sets the actuator's posture and the carrier loads of the outward and the
// return motion and sees, for each, the speed and acceleration of the
// shortest full-stroke run. OK writes the actuator setting and then clears
// the loads-pending bit (QvLoadOk); the screen's loads change only once
// both are written.
#include <QDialog>

#include <array>
#include <cstdint>

#include "position/qv/QvRules.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tavi {

class IPntAsk;

struct SQvLoadDlgArgs {
  int Axis = -1;
  int Unit = kQvPct;        // 0 percent, 1 physical units
  int32_t Distance = 0;     // full stroke, 0.001 mm
  int32_t Scrv = 0;
  bool SMotion = false;
  int32_t Maxv = 0, Maxa = 0;
};

class TSetLoadCrrier_QVForm : public QDialog {
  Q_OBJECT

 public:
  // lib: the screen's library and setting (its loads change only on a
  // successful OK); writer: the writes of OK.
  TSetLoadCrrier_QVForm(QWidget* owner, IQvTuning& lib, IQvLoadWriter& writer, IPntAsk& ask,
                        const SQvLoadDlgArgs& args);

  QLineEdit* LoadEdit(int side) const { return edit_[size_t(side)]; }
  QLabel* OptVelLabel(int side) const { return optVel_[size_t(side)]; }
  QLabel* OptAccLabel(int side) const { return optAcc_[size_t(side)]; }
  QRadioButton* Vertical() const { return rbtnVert_; }
  QRadioButton* Horizontal() const { return rbtnHoriz_; }
  QPushButton* OkButton() const { return btnOk_; }
  const SQvLoads& Working() const { return work_; }
  int32_t MaxLoad() const { return maxLoad_; }
  bool Writing() const { return writing_; }

  void Ok();
  void reject() override;

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override;

 private:
  void CalcMaxLoad();
  void ShowValues();
  void ShowOptimum(int side);
  bool CommitLoad(QLineEdit* e);
  void SetPosture(bool vertical);
  void SetBusy(bool on);
  int SideOf(const QObject* e) const;

  IQvTuning& lib_;
  IQvLoadWriter& writer_;
  IPntAsk& ask_;
  SQvLoadDlgArgs args_;
  SQvLoads work_, caller_;
  int32_t maxLoad_ = -1;
  bool entry_ = false;
  QLineEdit* entryEdit_ = nullptr;
  QString remembered_;
  bool writing_ = false;

  QRadioButton *rbtnHoriz_ = nullptr, *rbtnVert_ = nullptr;
  std::array<QLineEdit*, kQvSides> edit_{};
  std::array<QLabel*, kQvSides> optVel_{}, optAcc_{};
  QPushButton *btnOk_ = nullptr, *btnCancel_ = nullptr;
};

}  // namespace tavi
