/*
 * Adapts the tuning library's function table to the IManualLib interface, so the rules can run
 * over the real library or over any other implementation. An object holds only a reference to the
 * table; the adjuster and link state comes in with each call and results go out through pointers
 * or the return value.
 */
#pragma once
// The manual-tuning rules' library: the tuning library's table. An empty
// slot answers -1 like a failing call.
#include "tunelib/RavEriZeviTbl.h"
#include "tuning/manual/ManualRules.h"

namespace tavi::manual {

class CManualLibRav final : public IManualLib {
 public:
  // Only binds the table; no slot is called or checked here.
  explicit CManualLibRav(const RavEriZeviFnTbl& fn) : fn_(fn) {}
  int32_t WidthBand(int32_t dir, int32_t content, int32_t adj, int32_t band, int32_t bandVel, int16_t* down,
                    int16_t* up) override;
  int32_t LinkPattern(int32_t dir, int32_t content, int32_t link, const int32_t* bands, uint16_t* mask, int16_t* down,
                      int16_t* up) override;
  int32_t BaseAdjstr(int32_t dir, int32_t content, int32_t link, int32_t* base) override;
  int32_t MinMaxBand(int32_t adj, int32_t dir, int32_t content, int32_t base, int32_t* max, int32_t* min) override;
  int32_t RatioToVel(int32_t adj, double bandVel, double band, double jt, double bm, double* ratio) override;
  int32_t BandFromVel(int32_t adj, double bandVel, double ratio, double jt, double bm, double limHi, double limLo,
                      double* band) override;
  int32_t RatioAofB(double a, double b, double* ratio) override;
  int32_t MaxChange(int32_t adj, int32_t change, const SDatAdjstr* a, const SDatAdjstrLink* l, double jt, double bm,
                    int32_t* allowed) override;
  int32_t MaxChangeLink(int32_t link, int32_t base, int32_t change, const SDatAdjstr* a, const SDatAdjstrLink* l,
                        double jt, double bm, int32_t* allowed) override;
  int32_t MaxChangeNow(int32_t adj, const SDatAdjstr* a, const SDatAdjstrLink* l, double jt, double bm, int32_t dir,
                       int32_t content, int32_t* down, int32_t* up, bool enbScroll, bool enbLink1,
                       bool enbLink2) override;
  int32_t SortTbl(int32_t index, int32_t dir, int32_t content, int32_t upper, int32_t lower, int32_t base,
                  int32_t now, int32_t kind) override;
  // This and PosOf return the result itself instead of a status, so a negative value means failure
  // and 0 is a valid answer.
  int32_t BandAt(int32_t index, int32_t pos, int32_t kind) override;
  int32_t PosOf(int32_t index, int32_t band, int32_t kind) override;
  int32_t FactorOvershoot(int32_t bandVel, int32_t band, int32_t adj, int32_t* f) override;
  int32_t FactorImprvmnt(int32_t dir, int32_t content, int32_t base, int32_t band, int32_t span, int32_t adj,
                         int32_t bandVel, int32_t* f) override;

 private:
  // Held by reference, not copied: the table must outlive this object, and a slot filled later is
  // seen by the next call.
  const RavEriZeviFnTbl& fn_;
};

}  // namespace tavi::manual
