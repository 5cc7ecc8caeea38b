/*
 * Forwards each manual-tuning operation to one slot of the tuning library's function table. The
 * methods go through Call, hand the slot's answer back unchanged and keep nothing between calls,
 * so checking the status is the caller's part, done in ManualRules.cpp by Ok and Look. Where the
 * adjuster and link arrays are passed, their lengths kAdjstrs and kLinks are added here, because
 * the interface leaves them out.
 */
#include "tuning/manual/ManualLibRav.h"

namespace tavi::manual {
namespace {

// Calls a slot of the table, -1 when it is empty.
template <class F, class... A>
int32_t Call(F* f, A... a) {
  // The slot is tested on every call. With an empty one no out parameter is written, and -1 fails
  // both checks of the rules: a status must be 0, a look-up result must not be negative.
  return f ? f(a...) : -1;
}

}  // namespace

int32_t CManualLibRav::WidthBand(int32_t dir, int32_t content, int32_t adj, int32_t band, int32_t bandVel,
                                 int16_t* down, int16_t* up) {
  return Call(fn_.GetWidthBandAdjstRavEriZevi, dir, content, adj, band, bandVel, down, up);
}
int32_t CManualLibRav::LinkPattern(int32_t dir, int32_t content, int32_t link, const int32_t* bands, uint16_t* mask,
                                   int16_t* down, int16_t* up) {
  return Call(fn_.GetPtnBitIntrlckAndWidthBandAdjstRavEriZevi, dir, content, link, bands, mask, down, up);
}
int32_t CManualLibRav::BaseAdjstr(int32_t dir, int32_t content, int32_t link, int32_t* base) {
  return Call(fn_.GetNoBaseAdjstrRavEriZevi, dir, content, link, base);
}
// The upper limit comes before the lower one. Both are int32_t pointers, so a swap would compile
// unnoticed.
int32_t CManualLibRav::MinMaxBand(int32_t adj, int32_t dir, int32_t content, int32_t base, int32_t* max,
                                  int32_t* min) {
  return Call(fn_.GetDatMinMaxBandTgtAdjstrRavEriZevi, adj, dir, content, base, max, min);
}
int32_t CManualLibRav::RatioToVel(int32_t adj, double bandVel, double band, double jt, double bm, double* ratio) {
  return Call(fn_.CalcRatioBandToBandCntrlVelofBRavEriZevi, adj, bandVel, band, jt, bm, ratio);
}
int32_t CManualLibRav::BandFromVel(int32_t adj, double bandVel, double ratio, double jt, double bm, double limHi,
                                   double limLo, double* band) {
  return Call(fn_.CalcBandTgtAdjstrFromBandCntrlVelRavEriZevi, adj, bandVel, ratio, jt, bm, limHi, limLo, band);
}
// LinkRatios passes the link's base band as a and the member's as b, and ChangeLink multiplies the
// result by the base's new band, so the order of the two matters.
int32_t CManualLibRav::RatioAofB(double a, double b, double* ratio) {
  return Call(fn_.CalcRatioBandToAofBRavEriZevi, a, b, ratio);
}
// The slot is told kAdjstrs and kLinks entries, so a and l must point at full arrays, not at a
// single adjuster or link.
int32_t CManualLibRav::MaxChange(int32_t adj, int32_t change, const SDatAdjstr* a, const SDatAdjstrLink* l, double jt,
                                 double bm, int32_t* allowed) {
  return Call(fn_.CalcMaxChangeOfPlanChangeTgtAdjstrRavEriZevi, adj, change, a, kAdjstrs, l, kLinks, jt, bm, allowed);
}
int32_t CManualLibRav::MaxChangeLink(int32_t link, int32_t base, int32_t change, const SDatAdjstr* a,
                                     const SDatAdjstrLink* l, double jt, double bm, int32_t* allowed) {
  return Call(fn_.CalcMaxChangeOfPlanChangeTgtAdjstrIntrlckRavEriZevi, link, base, change, a, kAdjstrs, l, kLinks, jt,
              bm, allowed);
}
// The three flags travel as 0 or 1, and the slot's last argument is fixed at 0.
int32_t CManualLibRav::MaxChangeNow(int32_t adj, const SDatAdjstr* a, const SDatAdjstrLink* l, double jt, double bm,
                                    int32_t dir, int32_t content, int32_t* down, int32_t* up, bool enbScroll,
                                    bool enbLink1, bool enbLink2) {
  return Call(fn_.CalcMaxChangeNowTgtAdjstrRavEriZevi, adj, a, kAdjstrs, l, kLinks, jt, bm, dir, content, down, up,
              int32_t(enbScroll), int32_t(enbLink1), int32_t(enbLink2), int32_t(0));
}
// Fills the table that BandAt and PosOf read under the same index and kind; the rules use kind 0
// for adjusters and 1 for links.
int32_t CManualLibRav::SortTbl(int32_t index, int32_t dir, int32_t content, int32_t upper, int32_t lower,
                               int32_t base, int32_t now, int32_t kind) {
  return Call(fn_.SortTblDatCntrlAdjstManuRavEriZevi, index, dir, content, upper, lower, base, now, kind);
}
int32_t CManualLibRav::BandAt(int32_t index, int32_t pos, int32_t kind) {
  return Call(fn_.GetBandFromTblDatCntrlAdjstManuTgtAdjstrRavEriZevi, index, pos, kind);
}
int32_t CManualLibRav::PosOf(int32_t index, int32_t band, int32_t kind) {
  return Call(fn_.GetNoDatTblDatCntrlAdjstManuFromBandTgtAdjstrRavEriZevi, index, band, kind);
}
int32_t CManualLibRav::FactorOvershoot(int32_t bandVel, int32_t band, int32_t adj, int32_t* f) {
  return Call(fn_.CalcFactorOvershootTgtAdjsterRavEriZevi, bandVel, band, adj, f);
}
int32_t CManualLibRav::FactorImprvmnt(int32_t dir, int32_t content, int32_t base, int32_t band, int32_t span,
                                      int32_t adj, int32_t bandVel, int32_t* f) {
  return Call(fn_.CalcFactorImprvmntTgtAdjsterRavEriZevi, dir, content, base, band, span, adj, bandVel, f);
}

}  // namespace tavi::manual
