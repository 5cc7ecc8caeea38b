#pragma once
// The gain transfer and the restore on close as the tuning window runs them,
// without widgets: the questions, the position-editor check, the list, the
// write with its restart offer, the monitoring mode in maker mode, and the
// restore list written when the window closes. The window answers through
// IGainXferWin; the register image and the library are read directly.
#include <QString>

#include <array>
#include <cstdint>

#include "tunelib/RavEriZeviTbl.h"
#include "tuning/window/TuneRules.h"
#include "tuning/xfer/GainXfer.h"

namespace tavi::xfer {

class IGainXferWin {
 public:
  virtual ~IGainXferWin() = default;
  // The tool's message box: the button ID.
  virtual int Ask(const QString& text, unsigned flags) = 0;
  // Shows a tool error (warning icon).
  virtual void ShowErr(int code) = 0;
  virtual bool PntEditorOpen(int axis) = 0;
  // Locks (false) or unlocks the window around a write, with FlgWrtPara.
  virtual void EnblCtrlWrtPara(bool on) = 0;
  virtual void EnblNextBack(bool on) = 0;
  // The monitoring-mode dialog over *mode: kIdYes, kIdNo or kIdCancel.
  virtual int SlctModeMonit(int* mode) = 0;
  virtual void SetNoGainTestRun(int set) = 0;
  virtual void SetNoGainAdjsted(const QString& text) = 0;
  // After a transfer with the actuator setting: the setting read again, and
  // the open position editor given the new words and loads (then its tools locked).
  virtual void ActuatorSetWritten(int axis, uint32_t stn1, uint32_t stn2, const std::array<int32_t, 4>& loads) = 0;
  // The waveform engine reads its buffer geometry again.
  virtual void ReadBufferGeometry() = 0;
};

// The transfer's inputs from the window.
struct SGainXferIn {
  int Axis = -1;
  int VariantDrv = 3;
  bool CapTuningMethod = false;
  int SetChosen = 0;        // item index of the gain-set combo
  bool MakerMode = false;
  int32_t GainPosTuned = 0;  // the library's position gain
  SGainXfer Gains;           // NoGainSrv is filled by the transfer
  SActXfer Act;
  double Lead = 0;           // mm (rotary: gear ratio)
};

class CGainXferRun {
 public:
  // sMotionInit: the window's saved S-motion values (feed-forward gains of
  // sets 0..3, the ratio), which a transfer updates and the restore on
  // close writes back; without it the run keeps its own. restartPend: the
  // window's one flag of a controller restart still to be done, which every
  // write of the window sets and every offer clears; without it the run
  // keeps its own.
  CGainXferRun(const RavEriZeviFnTbl& rav, const tune::ITuneAxis& ax, IGainXferWin& win,
               std::array<int32_t, 5>* sMotionInit = nullptr, uint8_t* restartPend = nullptr)
      : FlgRestartPend(restartPend ? *restartPend : ownRestartPend_),
        ValSMotionInit(sMotionInit ? *sMotionInit : ownSMotion_),
        rav_(rav),
        ax_(ax),
        win_(win) {}

  // The window's state these read and change.
  int16_t NoGainSetTransfer = -1;
  int16_t NoGainSetWrt = -1;
  int32_t ModeMonit = 0;
  uint8_t& FlgRestartPend;
  std::array<int32_t, 5>& ValSMotionInit;

  // The transfer: 0 done or declined with No, -1 cancelled or refused (a
  // tool error, when there was one, was shown), as the Next handler wants it.
  int WrtGainToCntlr(const SGainXferIn& in);
  // The list the transfer would write (for the case and set); 0 or a tool error.
  int BuildList(const SGainXferIn& in, EXferKind kind, int set, SParaList* out);
  // The restore on close (online): false keeps the window open (a write
  // runs, or a pending restart was not done). modeMonitInit: FMNT when the
  // window opened.
  bool CloseQuery(int axis, int32_t modeMonitInit, bool writing);

 private:
  int Write(int axis, const SParaList& l);
  void Monit(const SGainXferIn& in);

  const RavEriZeviFnTbl& rav_;
  const tune::ITuneAxis& ax_;
  IGainXferWin& win_;
  std::array<int32_t, 5> ownSMotion_{};
  uint8_t ownRestartPend_ = 0;
};

}  // namespace tavi::xfer
