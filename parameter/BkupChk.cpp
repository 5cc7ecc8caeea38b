/*
 * Decides whether a register dump fits an axis, and prepares its parameter set for a restore with
 * re-initialisation. ChkBkupDump copies out the format words and then refuses on controller type,
 * on a missing region entry and on differing layouts, in that order. A static table ties a
 * controller code to a model row, a parameter-definition set and the items to keep; the row found
 * by FindBkupInitModel goes to ClearBkupKeptItems, which takes those items out of the write.
 */
#include "parameter/BkupChk.h"

#include <initializer_list>
#include <vector>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/RegDump.h"

namespace tavi {

namespace {

// Items of one area: single numbers and inclusive ranges.
struct Span {
  int Area;
  int First;
  int Last;
};

// Both ends of a span count, so {2, 24, 31} gives eight references into area 2. Area and item are
// narrowed to a byte, so numbers above 255 cannot be expressed.
std::vector<SBkupItemRef> Expand(std::initializer_list<Span> spans) {
  std::vector<SBkupItemRef> out;
  for (const Span& s : spans)
    for (int i = s.First; i <= s.Last; ++i) out.push_back({static_cast<uint8_t>(s.Area), static_cast<uint8_t>(i)});
  return out;
}

const std::vector<SBkupItemRef>& KeptAc3a() {
  static const std::vector<SBkupItemRef> v = Expand({{1, 28, 28},
                                                     {2, 24, 31}, {2, 53, 53}, {2, 77, 77},
                                                     {3, 40, 40}, {3, 62, 73}, {3, 77, 95}, {3, 117, 117}});
  return v;
}
const std::vector<SBkupItemRef>& KeptAc5a() {
  static const std::vector<SBkupItemRef> v = Expand({{2, 24, 31}, {2, 77, 77}});
  return v;
}
const std::vector<SBkupItemRef>& KeptAe4a() {
  static const std::vector<SBkupItemRef> v =
      Expand({{1, 20, 23}, {1, 25, 25},
              {2, 24, 33}, {2, 53, 53}, {2, 77, 77}, {2, 84, 84},
              {3, 25, 25}, {3, 27, 27}, {3, 32, 32}, {3, 39, 39}, {3, 55, 55}, {3, 98, 101}, {3, 103, 106},
              {3, 116, 116}, {3, 122, 122}});
  return v;
}
const std::vector<SBkupItemRef>& KeptAe4b() {
  static const std::vector<SBkupItemRef> v =
      Expand({{2, 24, 31}, {2, 77, 77}, {2, 84, 84}, {3, 25, 25}, {3, 27, 27}, {3, 55, 55}, {3, 122, 122}});
  return v;
}

// The rows hold raw pointers into the lists above. Those lists are static and not changed after
// they are built, so the pointers stay valid; a list that grew later would break them.
const std::vector<SBkupInitModel>& InitModels() {
  auto row = [](uint16_t code, int model, int set, const std::vector<SBkupItemRef>& kept) {
    return SBkupInitModel{code, model, set, kept.data(), static_cast<int32_t>(kept.size())};
  };
  static const std::vector<SBkupInitModel> t = {
      row(0xAC3A, 19, 31, KeptAc3a()),
      row(0xAC5A, 25, 37, KeptAc5a()),
      row(0xAE4A, 20, 32, KeptAe4a()),
      row(0xAE4B, 26, 38, KeptAe4b()),
  };
  return t;
}

}  // namespace

int ChkBkupCntlrType(int axis, uint32_t fileCtlId) {
  // The type is the upper half of the ID: 0xAC3A0000 gives 0xAC3A.
  const int fileSet = CntlrTypeToParaSet(static_cast<uint16_t>(fileCtlId >> 16));
  const int axisSet = CntlrTypeToParaSet(GetCntlrModelCode(axis));
  if (fileSet == kParaSetUnknown || fileSet != axisSet) return kErrFileFormat;
  return 0;
}

void GetBkupInfoFormats(const uint16_t* values, uint16_t fmt[kQntInfoTbl]) {
  for (int k = 0; k < kQntInfoTbl; ++k) {
    uint16_t ent[kQntAreaField] = {};
    fmt[k] = CopyDumpDirEntry(InfoAreaTbl[k].Area, values, ent) == 0 ? ent[kAreaFldFormat] : 0;
  }
}

int ChkBkupInfoFormats(int axis, const uint16_t fmt[kQntInfoTbl]) {
  for (int k = 0; k < kQntInfoTbl; ++k) {
    const int region = InfoAreaTbl[k].Area;
    if (region == kAreaMfgInfo) continue;
    // Only the high byte counts: 0x0102 and 0x0105 both give 1 and match.
    const int f = fmt[k] >> 8;
    const int a = static_cast<int>(GetAreaField(axis, region, kAreaFldFormat)) >> 8;
    if (f == a || (region == kAreaAxisInfo && f == 0 && a == 1)) continue;
    return kErrBkupVersion;
  }
  return 0;
}

int ChkBkupDump(int axis, const uint16_t* values, uint32_t fileCtlId, uint16_t fmt[kQntInfoTbl]) {
  GetBkupInfoFormats(values, fmt);
  const int rc = ChkBkupCntlrType(axis, fileCtlId);
  if (rc != 0) return rc;
  // A region the dump has no entry for cannot be written back.
  for (int k = 0; k < kQntInfoTbl; ++k) {
    // The format word alone cannot show a missing entry: it reads as 0, which the layout check
    // accepts for region 6 on an axis of layout 1.
    uint16_t ent[kQntAreaField] = {};
    if (InfoAreaTbl[k].Area != kAreaMfgInfo && CopyDumpDirEntry(InfoAreaTbl[k].Area, values, ent) != 0)
      return kErrBkupVersion;
  }
  return ChkBkupInfoFormats(axis, fmt);
}

const SBkupInitModel* FindBkupInitModel(uint16_t modelCode) {
  for (const SBkupInitModel& m : InitModels())
    if (m.ModelCode == modelCode) return &m;
  return nullptr;
}

void ClearBkupKeptItems(const SBkupInitModel& model, SParaDataSet* set) {
  for (int i = 0; i < model.QntKept; ++i) {
    const SBkupItemRef& k = model.Kept[i];
    for (int32_t r = 0; r < set->Rows[k.Area]; ++r) {
      // A negative index means the set has no element for this item and record, so there is
      // nothing to clear.
      const int idx = ParaSetElemIdx(k.Area, k.Item, r, *set);
      if (idx >= 0) set->Tbl[k.Area][idx].Writable = 0;
    }
  }
}

}  // namespace tavi
