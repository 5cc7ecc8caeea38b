#pragma once
// Identification of the carrier load on the carrier-load page, without
// widgets: the checks of Start as one chain that gives the first refusal
// or the three direct-move blocks and the plan time, the monitoring
// parameter the run needs, the fastest-pattern fill and the evaluation of
// a recording. Each takes the page's texts and the values the window read
// from the controller and the library, and changes nothing on a refusal.
#include <QString>

#include <cstdint>
#include <functional>

#include "common/FrmtVal.h"
#include "link/ModbusReq.h"
#include "tunelib/RavEriZeviTbl.h"

namespace tavi::ident {

// The page's edits, in the order a refusal names them (Focus).
enum Edt : int { kEdtNone = -1, kEdtStart = 0, kEdtEnd, kEdtAcc, kEdtDcl, kEdtVel, kEdtLoad, kQntEdt };

// Their field formats (the window's table, by Tag 5, 6, 8, 9, 10; the load
// 7 for linear models, 16 for rotary ones).
inline constexpr SFrmtVal kFrmtPos{0, 99999999, 5, 2, kFrmtDec, 0};
inline constexpr SFrmtVal kFrmtAcc{1, 999, 1, 2, kFrmtDec, 0};
inline constexpr SFrmtVal kFrmtVel{1, 999999, 4, 2, kFrmtDec, 0};
inline constexpr SFrmtVal kFrmtLoadLinear{0, 999999, 3, 3, kFrmtDec, 0};
inline constexpr SFrmtVal kFrmtLoadRotary{0, 9999999, 1, 6, kFrmtDec, 0};
// The results: Jt and Bm in 1e-9, Dm in 1e-6.
inline constexpr SFrmtVal kFrmtJtBm{0, 2147483647, 1, 9, kFrmtDec, 1};
inline constexpr SFrmtVal kFrmtDm{0, 9999999, 1, 6, kFrmtDec, 1};

struct SIdentPage {
  QString Pos[2];  // start, end (mm)
  QString Acc, Dcl;  // G
  QString Vel;     // mm/s
  QString Load;    // carrier load
  bool FinStart = false;  // cmbSlctFinPosSysIdentify item 1: end at the start position
};

// The selected actuator as the window's working record holds it.
struct SIdentAct {
  int32_t NoModel = 0;
  int32_t Lead = 0;        // 0.001 mm (0.001 for a gear ratio)
  int32_t Stroke = 0;
  int32_t Attitude = 0;
  int32_t KindMotor = 0;
  int32_t VariantDrv = 0;
  int32_t TypeMotion = 0;  // 0 linear, 1 rotary
  int32_t LoadCrrier = 0;  // the window's carrier load
  double Viscs = 0, Dyn = 0;
  int32_t GainFf = 0;      // tuned position feed-forward gain
};

// What the controller said (information items), 0 when offline.
struct SIdentCtlr {
  bool Online = false;
  int32_t MaxV = 0;            // 0.01 mm/s (region 6 item 3)
  int32_t MaxA = 0, MaxD = 0;  // 0.01 G
  int32_t Inp = 0;             // 0.01 mm
  bool RaiseToMini = false;    // ATYP bit 24 and SUP2 bit 24
  uint32_t Mini = 0;
  int32_t Spow = 0, Dpow = 0;
  int32_t Liml = 0;            // 0.01 mm
  uint32_t Atyp = 0;
  int32_t Scrv = 0, Plfg = 0;  // S-motion ratio and feed-forward gain of set 0
  int DigitDecPos = 2;
};

// An axis whose positions wrap at 360 (ATYP bits 8 and 9).
inline bool Wraps360(uint32_t atyp) { return (atyp & 0x300u) == 0x300u; }

// The outcome of a check: 0 and the values, a tool error code with the
// edit to focus, or confirmation 13 (a value above its limit; the limit as
// the edit would show it). Conf 13 ends the handler without an error.
struct SIdentStart {
  int Code = 0;
  int Focus = kEdtNone;
  int Conf = 0;
  QString Limit;
  double PlanMs = 0;
  int32_t Distnc = 0;  // 0.001 mm
  SDirectMoveBlk Start{}, End{}, Fin{};
};

// Position check against the stroke end (0.001 mm): false with the edit to
// focus.
bool ChkPosStartEnd(const SIdentPage& p, int32_t strokeEnd, int32_t* s, int32_t* e, int* focus);

// Start's checks 2..5 and the blocks of step 8.
SIdentStart ChkStartIdent(const RavEriZeviFnTbl& fn, const SIdentPage& p, const SIdentAct& a, const SIdentCtlr& c,
                          int32_t strokeEnd);

// FMNT as the identification needs it (cycle 1 ms, mode cap); true when
// it differs from fmnt (the other bits are kept).
bool FmntForIdent(uint32_t fmnt, int cap, uint32_t* wanted);

// The fastest pattern for the typed positions and load: 0 with the three
// texts written, 62/63/25/26/38 with the edit to focus, or 0 and nothing
// written when ask (confirmation 2, only when a text is not empty) says no.
struct SIdentFast {
  int Code = 0;
  int Focus = kEdtNone;
  bool Written = false;
};
SIdentFast FastestIdent(const RavEriZeviFnTbl& fn, SIdentPage* p, const SIdentAct& a, const SIdentCtlr& c,
                        int32_t strokeEnd, const std::function<bool()>& ask);

// The evaluation of a recording: velocity (mm/s) and current series as
// the chart holds them. Minimum samples and code of the model row.
struct SIdentEvalIn {
  const double* Vel = nullptr;
  int64_t QntVel = 0;
  const double* Crrnt = nullptr;
  int64_t QntCrrnt = 0;
  int MinSmpl = 15000;
  int CodeShort = 65;
  int CycleMs = 1;  // high 16 bits of FMNT
  QString Load;     // the page's carrier load
};
struct SIdentEval {
  int Code = 0;        // 65/92, 64, 72; 0
  bool Silent = false; // no samples: nothing to report, not done
  QString Jt, Bm, Dm;  // written only with Code 0
};
SIdentEval EvalIdent(const RavEriZeviFnTbl& fn, const SIdentAct& a, const SIdentEvalIn& in);

}  // namespace tavi::ident
