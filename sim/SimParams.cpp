// The parameters a simulated controller starts with: plausible values for
// the items of its information regions (the ones a parameter editor shows),
// the capability words that tell what the controller supports, and some
// maintenance counters, chosen by the model of its type code.
#include <cstring>

#include "common/NumUtil.h"
#include "data/CntlrModel.h"
#include "data/RegMap.h"
#include "sim/SimStation.h"

namespace tavi::sim {

namespace {

struct ItemVal {
  int Region;
  const char* Mnem;
  uint32_t Val;
  int Rec = 0;
};

// Values by mnemonic; every other item starts at 0. Lengths in 0.01 mm,
// speeds in 0.01 mm/s, accelerations in 0.01 G, currents on the 0..255
// scale.
const ItemVal kParams[] = {
    // The motor's speed constant (rpm at 4,096 of the recorder's velocity),
    // which scales the recorder's velocities.
    {3, "MSPD", 1000},
    // Axis information.
    {6, "LIMM", 30000}, {6, "LIML", static_cast<uint32_t>(-30)}, {6, "LEAD", 1000}, {6, "MAXV", 100000},
    {6, "MAXA", 100}, {6, "MAXD", 100}, {6, "MXPH", 2000}, {6, "MXPP", 70}, {6, "SLMA", 30},
    // Controller control.
    {7, "RTIM", 5}, {7, "INP", 10}, {7, "VCMD", 10000}, {7, "ACMD", 30}, {7, "SPOW", 178}, {7, "DPOW", 178},
    {7, "PSHV", 2000}, {7, "IOJV", 10000}, {7, "IOJA", 30}, {7, "OVRD", 255}, {7, "SAFV", 10000},
    {7, "IOV2", 10000}, {7, "IOID", 10}, {7, "IOD2", 10}, {7, "NADR", 1}, {7, "ADWT", 100},
    {7, "IPAD", 0xC0A8000A}, {7, "SNMK", 0xFFFFFF00}, {7, "DFGW", 0xC0A80001}, {7, "RTM2", 5},
    // Driver control.
    {8, "PHSP", 0x20064}, {8, "PSWT", 255}, {8, "PLG0", 6}, {8, "VLPG", 2000}, {8, "VLPT", 1500},
    {8, "TRQF", 0}, {8, "MTYP", 1}, {8, "EPLS", 800}, {8, "ORG", 2}, {8, "ODPW", 255}, {8, "OFST", 100},
    {8, "CNUM", 1}, {8, "CDEN", 1}, {8, "OLWL", 100}, {8, "GSUL", 100}, {8, "GSPC", 100}, {8, "GSIC", 100},
    {8, "BUPC", 100}, {8, "BUIC", 100}, {8, "FNUM", 1}, {8, "FDEN", 1},
    // Zone control, two records.
    {9, "ZNM", 5000, 0}, {9, "ZNL", 1000, 0}, {9, "ZNM", 8000, 1}, {9, "ZNL", 2000, 1},
    // Manufacturing information (read only).
    {5, "PRDT", 0x20240315}, {5, "BISD", 0x00012345}, {5, "BLNO", 42},
    // Maintenance information.
    {17, "TLMC", 123456}, {17, "ODOM", 7890}, {17, "TTIM", 3600}, {17, "EMGC", 3},
    // Capabilities: controller limits and supported functions.
    {2, "MXPT", 20},
};

int ItemOf(int region, uint16_t format, const char* mnem) {
  const int v = MatchAreaVariant(region, format);
  if (v < 0) return -1;
  const SRegMapArea& def = RegMapAreaTbl[region][v];
  for (int j = 0; j < def.ItemCnt; ++j) {
    const char16_t* m = RegMapItemTbl[def.FirstItem + j].Mnem;
    int k = 0;
    while (mnem[k] && m[k] == static_cast<char16_t>(mnem[k])) ++k;
    if (!mnem[k] && !m[k]) return j;
  }
  return -1;
}

}  // namespace

uint16_t CSimAxis::InfoFormatOf(int region) const {
  const int t = region - 5;
  if (t >= 0 && t < 5 && cfg_.InfoFormat[t] != 0) return cfg_.InfoFormat[t];
  // The major versions the map knows (the axis region in its long layout);
  // the later models (row 14 on) report a minor version of their own.
  const int row = CntlrTypeToModel(cfg_.TypeCode);
  const uint16_t minor = static_cast<uint16_t>(row >= 14 ? row & 0x0F : 0);
  return static_cast<uint16_t>((region == 6 ? 0x0100 : 0x0000) | minor);
}

void CSimAxis::FillParameters() {
  for (const ItemVal& p : kParams) {
    uint16_t format = 0;
    for (const SSimRegion& r : map_)
      if (r.Region == p.Region) format = r.Format;
    const int item = ItemOf(p.Region, format, p.Mnem);
    if (item >= 0) SetItemLong(p.Region, item, p.Rec, p.Val);
  }
  // Rates in the controller's codes.
  for (const char* m : {"BRSL", "BRS2"})
    SetItemLong(7, ItemOf(7, 0, m), 0, static_cast<uint32_t>(BaudToCode(38400)));
  // SUPT: rotary axes (bit 3), absolute unit (bit 5); MVPT: acceleration
  // modes 0..2 (bits 0..2), stop modes (bits 8, 9); SPTS: sensor input
  // (bit 4); SUP2: overload warning (bit 3); a servo press (bit 20) with a
  // load cell that can be calibrated (bit 0) and invalidated (bit 21); a
  // paired encoder ID (bit 19); a shipping-parameter area (bit 14).
  SetItemLong(0, 0, 0, (1u << 3) | (1u << 5));
  SetItemLong(0, 2, 0, 0x0307);
  SetItemLong(0, 3, 0, 1u << 4);
  const uint32_t press = (1u << 0) | (1u << 20) | (1u << 21);
  SetItemLong(0, 5, 0,
              (1u << 3) | (cfg_.ServoPress ? press : 0u) | (cfg_.PairingId ? 1u << 19 : 0u) |
                  (cfg_.ShipParaArea ? 1u << 14 : 0u));
  // Asked for: a controller with free I/O assignment runs its own pattern
  // (IOPN) with 8 positions: PC1, PC2, PC4, CSTR and PM1, PM2, PM4, PEND on
  // ports 0..3, then *STP, SON, HOME, RES and MOVE, SV, HEND, *ALM.
  const SCntlrModel* row = CntlrModelRow(CntlrTypeToModel(cfg_.TypeCode));
  if (cfg_.FreeIoPattern && row && row->PtnPioCstm >= 0) {
    SetItemLong(7, ItemOf(7, 0, "IOPN"), 0, static_cast<uint32_t>(row->PtnPioCstm));
    SetItemLong(7, ItemOf(7, 0, "FI00"), 0, 0x0102030Bu);
    SetItemLong(7, ItemOf(7, 0, "FI01"), 0, 0x0D0E0F10u);
    SetItemLong(7, ItemOf(7, 0, "FO00"), 0, 0x0102030Bu);
    SetItemLong(7, ItemOf(7, 0, "FO01"), 0, 0x0D0E0F10u);
  }
  // The simple tuning's actuator setting, where the controller has its items.
  for (int i = 0; i < 6; ++i)
    if (ItemAddr(6, 14 + i) != 0) SetItemLong(6, 14 + i, 0, cfg_.ActuatorSet[i]);
}

}  // namespace tavi::sim
