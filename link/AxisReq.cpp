/*
 * Turns requests about an axis into calls on the Modbus queue, after looking up the register
 * address in that axis's own map. An address of 0 means the axis has no such item, and the
 * functions then either refuse or pass over it. Loops over several records stop at the first
 * request that cannot be queued, and what was queued before it stays queued. The results therefore
 * tell only about queueing, not about the controller's answer.
 */
#include "link/AxisReq.h"

#include <cstring>

#include "data/AxisData.h"
#include "data/AxisPred.h"
#include "data/CntlrModel.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "data/files/ParaSet.h"
#include "data/files/RecConv.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

constexpr int kQuePriority = 1;
constexpr int kQueBulk = 0;
constexpr int kFirstInfoRegion = kAreaMfgInfo;  // parameter table t is region 5 + t

// Register of an item of press program prgNo; 0 when the number is not one
// of the 64 programs or the axis has no such record.
uint16_t PrgItemAddr(int axis, int prgNo, int item) {
  uint16_t addr = 0;
  if (prgNo >= 0 && prgNo < kQntPrssPrgMax) GetMapItemAddr(axis, kAreaPrssPrg, item, prgNo, &addr);
  return addr;
}

int ReadPrgItems(int axis, int prgNo, int item, int count, int queue) {
  const uint16_t addr = PrgItemAddr(axis, prgNo, item);
  return addr == 0 ? -1 : ModbusReadRegisters(axis, addr, count, queue);
}

int ReadTails(int axis, int queue) {
  const int32_t n = PrssPrgCount(axis);
  for (int p = 0; p < n; ++p) {
    const int rc = ReadPrgItems(axis, p, mi::PRTM.Item, kQntPrssPrgTailReg, queue);
    if (rc != 0) return rc;
  }
  return 0;
}

}  // namespace

int SetManuOprMode(int axis, int mode) {
  if (mode < 0 || mode > 3 || axis < 0 || axis >= kQntAxisRec) return -1;
  const SManuMode& m = ManuModeTbl[mode];
  const int rc = ModbusMakerCommand(axis, CmdSetManuOprMode, m.PioInhibit, m.SafetySpd, 0, 0, kQuePriority);
  if (!IsManuModeChgd(axis)) SetManuModeChgd(axis, 1);
  // The model is looked up for the extra coil alone; without a model row the function ends with
  // the result of the maker command.
  const int model = GetAxisModel(axis);
  const SCntlrModel* row = (model >= 0 && model <= 53) ? CntlrModelRow(model) : nullptr;
  if (!row) return rc;
  if (row->Family == kFamilySmall) {
    // The coil is on for modes 0 and 1 and off for 2 and 3. It is written even when the maker
    // command could not be queued, and of two errors the first is returned.
    const int rc2 =
        ModbusWriteCoilAt(axis, mi::SRGE.Area, mi::SRGE.Item, kSrgeTeachBit, mode <= 1 ? 1 : 0, 0, kQuePriority);
    return rc != 0 ? rc : rc2;
  }
  return rc;
}

int ModbusReadTakt(int axis, int queue) {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis, mi::TAKT.Area, mi::TAKT.Item, 0, &addr, &len);
  if (addr == 0 || len == 0) return 0;
  return ModbusReadRegisters(axis, addr, len, queue);
}

int ModbusReadFbMonit(int axis, int queue) {
  for (int region : {kAreaFbRead, kAreaFbWrite}) {
    uint16_t start = 0;
    int32_t len = 0;
    GetAreaSpan(axis, region, &start, &len);
    // A missing region is passed over rather than ending the loop, so an axis with only the second
    // region still has that one read.
    if (start == 0 || len == 0) continue;
    const int rc = ModbusReadRegisters(axis, start, len, queue);
    if (rc != 0) return rc;
  }
  return 0;
}

int WriteChangedParaRegs(int axis, const SParaDataSet& s, int32_t* count) {
  int32_t n = 0;
  for (int t = 0; t < kQntInfoTbl; ++t) {
    for (int32_t r = 0; r < s.Rows[t]; ++r) {
      for (int32_t c = 0; c < s.Cols[t]; ++c) {
        const int idx = ParaSetElemIdx(t, c, r, s);
        if (idx < 0) continue;
        const SParaItemVal& e = s.Tbl[t][idx];
        if (!(e.Changed || e.Present) || e.Reg == 0 || !e.Writable) continue;
        uint16_t addr = 0;
        GetMapItemAddr(axis, kFirstInfoRegion + t, c, r, &addr);
        if (addr == 0) continue;
        // The cast to unsigned makes the shift fill with zeros. A value of 100000 (0x000186A0)
        // gives the registers 0x0001 and 0x86A0.
        const uint16_t regs[2] = {static_cast<uint16_t>(static_cast<uint32_t>(e.Val) >> 16),
                                  static_cast<uint16_t>(e.Val)};
        // On this exit *count is left as the caller had it, although elements before this one may
        // already be queued.
        if (ModbusWriteRegisters(axis, addr, 2, regs, 0, kQueBulk) != 0) return -1;
        n += 2;
      }
    }
  }
  *count = n;
  return 0;
}

int WritePrssPrg(int axis, int prgNo, const SPrssPrg& rec, int queue) {
  const uint16_t addr = PrgItemAddr(axis, prgNo, 0);
  if (addr == 0) return -1;
  uint16_t block[kQntPrssPrgReg];
  PrssPrgRecToRegs(block, rec);
  // The block must hold at least 2 * kQntPrssPrgXfer registers, because that many are sent from
  // it.
  return ModbusWriteRegisters(axis, addr, 2 * kQntPrssPrgXfer, block, 0, queue) == 0 ? 0 : -1;
}

int ReadPrssPrg(int axis, int prgNo, int queue) {
  return ReadPrgItems(axis, prgNo, 0, 2 * kQntPrssPrgXfer, queue);
}

int ReadAllPrssPrg(int axis) {
  const int32_t n = PrssPrgCount(axis);
  for (int p = 0; p < n; ++p) {
    const int rc = ReadPrssPrg(axis, p, kQuePriority);
    if (rc != 0) return rc;
  }
  return 0;
}

int ReadPrssPrgTails(int axis) { return ReadTails(axis, kQuePriority); }
int ReadPrssPrgTailsBulk(int axis) { return ReadTails(axis, kQueBulk); }

int SendDirectMove(int axis, const SMvCmdBlk& b) {
  SDirectMoveBlk d{};
  d.Pcmd = b.PCMD;
  d.Vcmd = b.VCMD;
  d.Acmd = b.ACMD;
  d.Dcmd = b.DCMD;
  d.Inp = b.INP;
  d.Spow = b.SPOW;
  d.Dpow = b.DPOW;
  d.Ppow = b.PPOW;
  d.Ctlf = b.CTLF;
  std::memcpy(d.Rsv, b.Rsv, sizeof d.Rsv);
  // Cleared before the move is queued: clearing it afterwards could wipe out the done flag of this
  // very move.
  SetMoveCmdDone(axis, 0);
  return ModbusDirectMove(axis, d, 1);
}

}  // namespace tavi
