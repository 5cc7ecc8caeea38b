/*
 * Answers the position rules' questions about an axis by passing each one on to the data store.
 * The object keeps nothing but the axis number, so two calls in a row may differ when the store
 * changes between them. StoreMapItem does the one piece of real work, choosing the read by the
 * item's length, and serves both the class and outside callers.
 */
#include "position/PntAxis.h"

#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/RegImage.h"
#include "link/AsciiSeq.h"

namespace tavi {

namespace {

class CStorePntAxis final : public IPntAxis {
 public:
  explicit CStorePntAxis(int axis) : axis_(axis) {}
  int Axis() const override { return axis_; }
  bool IsConnected() const override { return IsAxisCnct(axis_) != 0; }
  int ModelRow() const override { return GetAxisModel(axis_); }
  uint32_t CntlrId() const override { return GetCntlrId(axis_); }
  bool HasItem(MapItemRef item) const override {
    // The call's result is not looked at: an address still 0 afterwards counts as absent.
    uint16_t a = 0;
    GetMapItemAddr(axis_, item.Area, item.Item, 0, &a);
    return a != 0;
  }
  uint32_t Item(MapItemRef item) const override { return StoreMapItem(axis_, item); }
  uint16_t AreaFormat(int region) const override {
    SRegMapArea def{};
    if (GetAreaDef(axis_, region, &def) != 0) return 0;
    return def.Format;
  }
  // The tavi:: is needed here: inside the class the plain name finds this member, which takes no
  // argument, and hides the free function.
  int PosDecimals() const override { return tavi::PosDecimals(axis_); }
  bool IsRotIndexMode() const override { return tavi::IsRotIndexMode(axis_) != 0; }
  // Just the result -1 reads as old; any other code counts as not old.
  bool IsOldFirmware() const override { return ChkAsciiFwVer6(axis_) == -1; }
  bool PntModeSupported(int32_t stopMode) const override { return ChkPntModeSupport(axis_, stopMode) == 0; }
  int32_t PntCount() const override { return GetAxisPntCount(axis_); }
  double Lead() const override { return GetAxisLead(axis_); }
  int32_t EncPls() const override { return GetEncPls(axis_); }
  int32_t MaxRpm() const override { return GetMaxRpm(axis_); }
  int32_t RawPara(int index) const override { return GetRawPara(axis_, index); }
  int32_t DirSign() const override { return GetDirSign(axis_); }
  int32_t ParaDspVal(int row) const override { return GetParaDspVal(axis_, row); }
  int32_t CurPosVal() const override { return GetCurPosVal(axis_); }
  uint8_t RplyStat() const override {
    uint8_t v = 0;
    GetRplyStat(axis_, &v);
    return v;
  }
  int32_t AlmCode() const override { return GetAlmCode(axis_); }
  int32_t ErrRplyCode() const override { return GetErrRplyCode(axis_); }
  bool ErrRplyPending() const override { return IsErrRplyRcvd(axis_) || IsMemErrRplyRcvd(axis_); }

 private:
  int axis_;
};

}  // namespace

std::unique_ptr<IPntAxis> MakeStorePntAxis(int axis) { return std::make_unique<CStorePntAxis>(axis); }

uint32_t StoreMapItem(int axis, MapItemRef item) {
  // A one-register item is its own 16 bits, not the high half of two.
  uint16_t len = 0;
  // A length left at 0 falls through to the two-register read, whose preset 0 is then the answer
  // if nothing is filled in.
  GetMapItemLen(axis, item.Area, item.Item, &len);
  if (len == 1) {
    uint16_t v = 0;
    GetMapItemVal(axis, item.Area, item.Item, 0, &v);
    return v;
  }
  int32_t v = 0;
  GetMapItemLong(axis, item.Area, item.Item, 0, &v);
  // The cast keeps the bit pattern: -1 becomes 0xFFFFFFFF, and a signed item must be cast back by
  // its reader.
  return static_cast<uint32_t>(v);
}

}  // namespace tavi
