// The second actuator family (model row 53): a rod actuator whose two
// positions, the backward end (record 0) and the forward end (record 1),
// stand beside the transfer history in records 256..263 (physical values
// of the current and the previous write, then their percentages). Its
// axis information tells the actuator kind AKID and the push-force line
// TCPC/TCOA; SPIO bit 15 says that the loads have not been confirmed yet.
#include "data/CntlrModel.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

struct QvRec {
  int Rec;
  int32_t Pos, Band, Vel, Acc, Dcl, Push;
  uint32_t Ctl;
};

// Positions 0.01 mm, speeds 0.01 mm/s, accelerations 0.01 G; the percent
// rows hold percentages in the same places.
constexpr QvRec kQvRecs[] = {
    {0, 1000, 10, 20000, 30, 30, 0, 0},   {1, 25000, 10, 30000, 50, 50, 0, 0},
    {256, 1000, 10, 20000, 30, 30, 0, 0}, {257, 25000, 10, 30000, 50, 50, 0, 0},
    {260, 1000, 10, 20, 30, 30, 0, 0},    {261, 25000, 10, 30, 50, 50, 0, 0},
};

}  // namespace

bool CSimAxis::IsQvModel() const {
  const SCntlrModel* row = CntlrModelRow(CntlrTypeToModel(cfg_.TypeCode));
  return row && row->Family == kFamilyQv;
}

void CSimAxis::InitQv() {
  SetItemLong(6, 32, 0, 0x0103);  // AKID: rod type, bit 8 set
  SetItemLong(6, 33, 0, 150);     // TCPC: N at MXPP
  SetItemLong(6, 34, 0, 10);      // TCOA: N at 0 %
  SetItemLong(8, 39, 0, 25);      // SCRV
  SetItemLong(2, 66, 0, 100);     // MINI: 1.00 mm
  SetItemLong(7, 49, 0, ItemLong(7, 49) | 0x8000u);  // SPIO: loads pending
  for (const QvRec& r : kQvRecs) {
    SetItemLong(12, 0, r.Rec, static_cast<uint32_t>(r.Pos));
    SetItemLong(12, 1, r.Rec, static_cast<uint32_t>(r.Band));
    SetItemLong(12, 2, r.Rec, static_cast<uint32_t>(r.Vel));
    SetItemLong(12, 5, r.Rec, (static_cast<uint32_t>(r.Acc) << 16) | static_cast<uint32_t>(r.Dcl));
    SetItemLong(12, 6, r.Rec, static_cast<uint32_t>(r.Push));
    SetItemLong(12, 7, r.Rec, r.Ctl << 16);
  }
  SetItemLong(2, 2, 0, 3);  // PDE0: positions 0 and 1 in use
}

}  // namespace tavi::sim
