// What the off-board tuning tool reads of a controller when it opens: the
// servo monitor's presence (SUP2 bit 1), the monitor's size MNMX (2,54),
// the actuator type ATYP (6,6) and a pulse-motor driver's high output and
// gain scheduling (BUDO (8,103), GSUL (8,98)). The MANU switch, the
// actuator setting words (6,14..19), the S-motion item (8,39) and the gain
// sets have their own places (SimAxisStatus.cpp, SimParams.cpp,
// Region8Missing).
#include "data/CntlrModel.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

constexpr int kSup2Region = 0, kSup2Item = 5;
constexpr int kMnmxRegion = 2, kMnmxItem = 54;
constexpr int kAtypRegion = 6, kAtypItem = 6;
constexpr int kGsulRegion = 8, kGsulItem = 98, kBudoRegion = 8, kBudoItem = 103;
constexpr uint32_t kAtypHighOutput = 1u << 18;

}  // namespace

void CSimAxis::InitTune() {
  const SCntlrModel* row = CntlrModelRow(CntlrTypeToModel(cfg_.TypeCode));
  const uint32_t sup2 = ItemLong(kSup2Region, kSup2Item);
  if (cfg_.Tune.ServoMonitor == 0) SetItemLong(kSup2Region, kSup2Item, 0, sup2 & ~0x2u);
  else if (cfg_.Tune.ServoMonitor > 0 || (row && row->EnbTuning == 1))
    SetItemLong(kSup2Region, kSup2Item, 0, sup2 | 0x2u);
  if (cfg_.Tune.MonitorOff) SetItemLong(kMnmxRegion, kMnmxItem, 0, 0);
  if (cfg_.Tune.Atyp >= 0) SetItemLong(kAtypRegion, kAtypItem, 0, static_cast<uint32_t>(cfg_.Tune.Atyp));
  if (cfg_.Tune.DrvVariant >= 0) {
    const int v = cfg_.Tune.DrvVariant;
    const bool highOutput = v == 0 || v == 2, gainScheduling = v == 0 || v == 1;
    const uint32_t atyp = ItemLong(kAtypRegion, kAtypItem);
    SetItemLong(kAtypRegion, kAtypItem, 0, highOutput ? atyp | kAtypHighOutput : atyp & ~kAtypHighOutput);
    SetItemLong(kBudoRegion, kBudoItem, 0, highOutput ? 1 : 0);
    SetItemLong(kGsulRegion, kGsulItem, 0, gainScheduling ? 150 : 100);
  }
}

}  // namespace tavi::sim
