#pragma once
// The simple-tuning panel of an online position editor: the actuator
// setting the controller stores (data kind, model, lead, stroke, posture)
// and the load of a chosen load pattern above the grid, the dialogs that
// change them and write them to the controller, and the cycle-time
// optimisation mode in which new rows get the speed and acceleration of the
// fastest run. Shown only when the tuning library is present and the axis
// supports it.
#include <QFrame>

#include <functional>

#include "position/tune/ActSet.h"
#include "position/tune/CTOptimz.h"
#include "position/ui/EditPntForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tavi {

struct SSmplTuneEnv {
  // The main window's tuning action is visible (the library is usable).
  bool libVisible = false;
  // Restarts the controller of the axis (after the question 213).
  std::function<void(int axis)> restartCntlr;
  // Opens the dialogs; tests replace them. Each returns true for OK.
  std::function<bool(QWidget* owner, int variant, int kind, SDatActuator* s, IPntAsk& ask)> actuatorDlg;
  std::function<bool(QWidget* owner, SDatActuator* s, IPntAsk& ask)> loadDlg;
  ICTOptimzUi* ctUi = nullptr;  // null: the real dialogs and boxes
  uint32_t writeDeadlineMs = 30000;
};

class CSmplTunePanel : public QFrame, public IPntTunePanel, private ICTOptimzUi {
 public:
  // Builds the panel into the editor (hidden, and the three menu items
  // hidden, when the simple tuning is not offered).
  CSmplTunePanel(TEditPntForm* form, SSmplTuneEnv env);

  bool IsEnbSmplTune() const { return enb_; }
  bool IsCTOptimz() const { return ctOptimz_; }
  int16_t MethodCTOptimz() const { return method_; }
  const SDatActuator& ActSetCur() const { return cur_; }
  const SDatActuator& ActSetCntlr() const { return cntlr_; }
  bool Writing() const { return writing_; }

  // ---- Commands ------------------------------------------------------------------------------
  void btnSlctAct_SmplTuneClick();
  void btnSetLoad_SmplTuneClick();
  void bitbtnCTOptimzClick();
  void cmbNoLoad_SmplTuneChange();
  void JudgeRiskOvershootClick();
  void SetModeCTOptimz(bool on);

  // IPntTunePanel
  void UpdatePanelByRow(int row) override;
  void SetActuatorSetting(const std::array<uint32_t, 6>& words) override;
  void Activated() override;

  QToolButton* bitbtnCTOptimz = nullptr;
  QFrame* pnlSlctAct_SmplTune = nullptr;
  QFrame* pnlSetLoad_SmplTune = nullptr;
  QLabel* pnlTypeDat_SmplTune = nullptr;
  QLabel* pnlTypeAct_SmplTune = nullptr;
  QLabel* pnlLead_SmplTune = nullptr;
  QLabel* pnlStroke_SmplTune = nullptr;
  QLabel* pnlDir_SmplTune = nullptr;
  QLabel* lblLead_SmplTune = nullptr;
  QLabel* lblStroke_SmplTune = nullptr;
  QLabel* lblNoLoad_SmplTune = nullptr;
  QLabel* lblDspLoad_SmplTune = nullptr;
  QLabel* pnlDspLoad_SmplTune = nullptr;
  QComboBox* cmbNoLoad_SmplTune = nullptr;
  QPushButton* btnSlctAct_SmplTune = nullptr;
  QPushButton* btnSetLoad_SmplTune = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Build();
  // The mode button as wide as its caption asks in the panel's font.
  void FitModeButton();
  int ShowActuatorSet();
  int ShowLoadUnit();
  int ShowLoadSet();
  void EnblActuatorPanel(bool on);
  void EnblLoadPanel(bool on);
  bool ValuesFilled() const;
  void Warn(int msg);
  // The write sequence: then() runs when it has ended (also without a write).
  void AskAndWrite(int failMsg, std::function<void()> then);
  void AfterActuator();
  void AfterLoad();
  void FillRow(int pnt);

  // ICTOptimzUi: the real dialogs and boxes.
  bool SlctMethod(int16_t* method) override;
  bool SetRng(int posDecimals, int16_t* kind, int32_t* distance, int16_t* start, int16_t* end) override;
  void Msg(const QString& text, unsigned flags) override;
  ICTOptimzUi& CtUi() { return env_.ctUi ? *env_.ctUi : static_cast<ICTOptimzUi&>(*this); }
  SCTEnv CtEnv() const;
  SCTRow RowOf(int pnt) const;

  TEditPntForm* form_;
  SSmplTuneEnv env_;
  int axis_;
  bool enb_ = false;
  bool ctOptimz_ = false;
  int16_t method_ = 1;
  bool writing_ = false;
  SDatActuator cur_, cntlr_;
};

// Attaches the panel to an online editor of a register controller; the
// panel stays hidden when the simple tuning is not offered.
CSmplTunePanel* AttachSmplTune(TEditPntForm* form, SSmplTuneEnv env);

}  // namespace tavi
