// What the off-board tuning tool reads of a controller when it opens: the
// servo monitor's presence (SUP2 bit 1), the monitor's size MNMX (2,54)
// and the actuator type ATYP (6,6). The MANU switch, the actuator setting
// words (6,14..19), the S-motion item (8,39) and the gain sets have their
// own places (SimAxisStatus.cpp, SimParams.cpp, Region8Missing).
#include "data/CntlrModel.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

constexpr int kSup2Region = 0, kSup2Item = 5;
constexpr int kMnmxRegion = 2, kMnmxItem = 54;
constexpr int kAtypRegion = 6, kAtypItem = 6;

}  // namespace

void CSimAxis::InitTune() {
  const SCntlrModel* row = CntlrModelRow(CntlrTypeToModel(cfg_.TypeCode));
  const uint32_t sup2 = ItemLong(kSup2Region, kSup2Item);
  if (cfg_.Tune.ServoMonitor == 0) SetItemLong(kSup2Region, kSup2Item, 0, sup2 & ~0x2u);
  else if (cfg_.Tune.ServoMonitor > 0 || (row && row->EnbTuning == 1))
    SetItemLong(kSup2Region, kSup2Item, 0, sup2 | 0x2u);
  if (cfg_.Tune.MonitorOff) SetItemLong(kMnmxRegion, kMnmxItem, 0, 0);
  if (cfg_.Tune.Atyp >= 0) SetItemLong(kAtypRegion, kAtypItem, 0, static_cast<uint32_t>(cfg_.Tune.Atyp));
}

}  // namespace tavi::sim
