#pragma once
// The gain transfer on the tuning window: the wizard's transfer hook, the
// monitoring-mode dialog, the window locked around every write, the
// test-run gain display and its refresh, and the restore offered on close.
// The rules are CGainXferRun's (tuning/xfer/); this only reads and sets the
// window's controls.
#include <QObject>

#include <array>
#include <cstdint>
#include <functional>

#include "tuning/xfer/GainXferRun.h"

namespace tavi {

class TVozAzuTuningForm;

// What the transfer needs of the main window.
struct SGainXferUiEnv {
  const tune::ITuneAxis* axes = nullptr;
  std::function<bool()> makerMode;
  std::function<bool(int axis)> pntEditorOpen;
  // After the actuator setting was written: read it again and hand it to the
  // axis's open position editor (then lock its tools).
  std::function<void(int axis, uint32_t stn1, uint32_t stn2, const std::array<int32_t, 4>& loads)> actuatorSetWritten;
};

class TGainXferUi : public QObject, public xfer::IGainXferWin {
 public:
  TGainXferUi(TVozAzuTuningForm* form, SGainXferUiEnv env);

  xfer::CGainXferRun Run;

  // The test-run gain display: flag 1 the controller's gains of the set in
  // cmbNoGainTestRun, 0 the tuned ones. 0, 83 or 31.
  int DspGainTestRun(int flag);
  // By the choice in cmbTestRunGainDsp; an error is shown.
  void RefreshGainTestRun();
  // The window's locking around a write (FlgWrtPara with it).
  void EnblCtrlWrtPara(bool on) override;

  // IGainXferWin
  int Ask(const QString& text, unsigned flags) override;
  void ShowErr(int code) override;
  bool PntEditorOpen(int axis) override;
  void EnblNextBack(bool on) override;
  int SlctModeMonit(int* mode) override;
  void SetNoGainTestRun(int set) override;
  void SetNoGainAdjsted(const QString& text) override;
  void ActuatorSetWritten(int axis, uint32_t stn1, uint32_t stn2, const std::array<int32_t, 4>& loads) override;
  void ReadBufferGeometry() override;

 private:
  int WrtGainToCntlr();
  xfer::SGainXferIn InOfWindow() const;
  void SetGainPanels(const std::array<QString, 6>& t);

  TVozAzuTuningForm* form_;
  SGainXferUiEnv env_;
};

// Attaches the transfer to the window (owned by it) and returns it.
TGainXferUi* AttachGainXfer(TVozAzuTuningForm* form, SGainXferUiEnv env);

}  // namespace tavi
