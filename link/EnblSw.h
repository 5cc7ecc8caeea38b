#pragma once
// CChkEnbl: switches the enable-switch function of one register controller
// off. Some controllers forbid servo on in teach mode while the function is
// active; after a connection the main window creates one job per such axis
// (SPTS (0,3) bit 7 set, FPIO (7,0) bit 22 clear) once the user agrees.
//
// The job writes FPIO back with bit 22 set, waits until the controller may
// take parameters, switches on the save coil (DRGE bit 8), waits until the
// controller reports the store finished, and ends done; the main window
// reads done and failed. It starts by itself and runs on its own 200 ms
// timer; from its start to its end it holds its axis (AxisBusyMask), and
// it takes only the replies to its own requests. The main window starts
// none on an axis another job holds; such a job would end failed with the
// busy message. Every wait has a time limit; a communication error or a
// time-out ends it failed with an error box.
#include <cstdint>
#include <memory>

#include "common/StepRunner.h"
#include "data/AxisHold.h"

class QObject;

namespace tavi {

struct SChkEnblTiming {
  uint32_t TickMs = 200;
  uint32_t WaitLimitMs = 30000;  // each wait on the controller
};

class CChkEnbl {
 public:
  enum class EStep : int { kIdle = 0, kWriteFpio, kWaitWrite, kChkReady, kWaitSave, kChkSaved, kCount };

  // Reads FPIO now and starts (step 1). The timer belongs to owner (the
  // main window; may be null).
  CChkEnbl(QObject* owner, int axis, const SChkEnblTiming& timing = SChkEnblTiming{});
  ~CChkEnbl();
  CChkEnbl(const CChkEnbl&) = delete;
  CChkEnbl& operator=(const CChkEnbl&) = delete;

  uint8_t done = 0;
  uint8_t failed = 0;

  EStep Step() const { return run_.Step(); }
  int ActiveAxis() const { return activeAxis_; }
  uint32_t FpioValue() const { return fpio_; }
  // One tick of the 200 ms timer.
  void OnTimer();

 private:
  int StpWriteFpio();
  int StpWaitWrite();
  int StpChkReady();
  int StpWaitSave();
  int StpChkSaved();
  // A status read has come and ready() says the controller is ready; asks
  // again while it is not. -1 once the step's time is up.
  int StatReady(int (*ready)(int axis), bool* isReady);
  bool Late() const;
  void Ended(CStepRunner::EEnd why);

  // The timer's owner when the caller gives none.
  std::unique_ptr<QObject> host_;
  TStepRunner<EStep> run_;
  int axis_;
  int activeAxis_;
  int32_t expected_ = 0;
  uint32_t fpio_ = 0;
  bool settle_ = false;  // saved; the axis gets a tick of rest before the job ends
  SChkEnblTiming timing_;
  CAxisHold hold_;
};

}  // namespace tavi
