#pragma once
// Writing parameters from the tuning tool and what goes with it: the write
// of a parameter list through the parameter write job followed by the offer
// to restart the controller, the restart offer alone, and readers of the
// gain-set count and of the S-motion parameters from the register image.
// No widgets: the boxes, the restart and the position editor are reached
// through the hooks the main window installs (XferHooks).
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "data/AxisPred.h"
#include "tuning/window/TuneRules.h"

namespace tavi {

namespace xfer {

// What the transfers need of the main window; a null hook is skipped.
struct SXferHooks {
  // The tuning tool's message box (its caption by the icon bits): the button ID.
  // Without one, the shared message box of common/MsgUi.h.
  std::function<int(const QString& text, unsigned flags)> msgBoxRav;
  // The main window's message box (message-table texts); the same default.
  std::function<int(const QString& text, unsigned flags)> msgBoxMain;
  // The main window's controller restart with its checks and dialog: 0
  // restarted, anything else refused. Without one nothing is restarted.
  std::function<int(int axis)> softRstCntlr;
  // The axis's open position editor: its transfer button, its close lock.
  std::function<void(int axis, bool enable)> pntEnblSave;
  std::function<void(int axis, bool lock)> pntLockClose;
  // The deadline of each parameter write job.
  uint32_t writeDeadlineMs = 30000;
};
void SetXferHooks(SXferHooks hooks);
SXferHooks& XferHooks();

// The end of a write: 0 written (and restart offered), -1 not; restartPending
// 1 when the controller was not restarted, 0 when it was (or the axis went
// away while not restarted, then with -1), kRestartNotOffered when the write
// itself failed and no restart was offered.
constexpr uint8_t kRestartNotOffered = 0xFF;
using WrtEndFn = std::function<void(int rc, uint8_t restartPending)>;

// Starts writing value[i] at the register address addr[i] of the axis (two
// registers each) through a parameter write job; when the job is done the
// restart is offered (confirmation 11) and onEnd is called once, from the
// event loop, never from inside this call. Returns 0 when started; -1 when
// the job refused to start (bad axis, a job already on the axis, sizes that
// differ), and onEnd is not called. The job stops on a lost axis or its
// deadline (onEnd -1). When owner is given and destroyed before the end, the
// job is stopped and onEnd is not called.
int StartWrtParaListRavEriZevi(int axis, const std::vector<uint16_t>& addr, const std::vector<int32_t>& value,
                               WrtEndFn onEnd, QObject* owner = nullptr);

// The same, waiting for the end while events are processed (the caller keeps
// its own controls locked meanwhile): 0, or -1; *restartPending as above
// (left as it is when the write failed before the offer).
int WrtParaListRavEriZevi(int count, int axis, const uint16_t* addr, const int32_t* value, uint8_t* restartPending);

// Confirmation 34 ("the controller must be restarted first"); Yes restarts
// it (or shows the power-cycle notice for a directly connected controller).
// true when the restart was done or the notice shown.
bool OfferRestartCntlr(int axis);
// The restart itself as after a Yes to either offer: true when done.
bool RestartCntlrRav(int axis);
// The PC is connected directly to the controller unit (STAT bit 12).
bool IsDirectCnct(int axis);

// Gain sets of the axis (4 or 1; offline 1): over an axis view with the
// controller's type code, or over the register image.
using tune::GetQntGainSetAxis;
using ::tavi::GetQntGainSetAxis;

// Map items (region 8) of the position feed-forward gain of gain set 0..3
// (another set number gives set 0's) and of the S-motion ratio SCRV.
int ItemGainFeedfrwrd(int set);
constexpr int kItemRatioSMotion = 39;
constexpr int kQntValSMotion = 5;  // the feed-forward gains of sets 0..3, then SCRV

// From the register image (nothing is sent): table[set] = the feed-forward
// gain of the set; table[4] = SCRV; all five.
void GetGainFeedfrwrdSet(const tune::ITuneAxis& ax, int axis, int set, int32_t* table);
void GetRatioSMotion(const tune::ITuneAxis& ax, int axis, int32_t* table);
void GetValSMotionAll(const tune::ITuneAxis& ax, int axis, int32_t* table);
void GetGainFeedfrwrdSet(int axis, int set, int32_t* table);
void GetRatioSMotion(int axis, int32_t* table);
void GetValSMotionAll(int axis, int32_t* table);

}  // namespace xfer
}  // namespace tavi
