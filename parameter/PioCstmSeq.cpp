/*
 * Reads the sixteen port bytes of both sides from a controller and builds the register writes that
 * put an assignment back. Start takes the axis and queues two reads; Tick then watches the count
 * of registers received, and once it is complete the bytes are taken from the register image. The
 * end hook frees the axis on success, time-out and lost connection alike.
 */
#include "parameter/PioCstmSeq.h"

#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/RegImage.h"
#include "data/RegMap.h"
#include "link/ModbusReq.h"
#include "parameter/CntlrCmdSeq.h"

namespace tavi {

namespace {
constexpr MapItemRef kFi00{7, 24}, kFo00{7, 28};

uint16_t AddrOf(int axis, MapItemRef it) {
  uint16_t a = 0;
  GetMapItemAddr(axis, it.Area, it.Item, 0, &a);
  return a;
}
}  // namespace

CPioCstmRead::CPioCstmRead() {
  run_.SetSteps(StepAt<EStep::kIdle>(nullptr), StepAt<EStep::kWait>([this] { return StpWait(); }));
  run_.SetLost([this] { return !IsAxisCnct(axis_); });
  run_.SetEnded([this](ESeq why, int) {
    result_ = why;
    hold_.FreeAll();
  });
}

CPioCstmRead::~CPioCstmRead() {
  run_.Halt();
  hold_.FreeAll();
}

bool CPioCstmRead::Start(int axis) {
  if (Running() || axis < 0 || axis >= 16) return false;
  const uint16_t in = AddrOf(axis, kFi00), out = AddrOf(axis, kFo00);
  // The axis is taken last, so a missing address leaves no hold behind.
  if (in == 0 || out == 0 || !hold_.Take(axis)) return false;
  axis_ = axis;
  // Reset before queuing, since Got() measures progress from this counter.
  hold_.SetInfoRegCnt(axis, 0);
  CReqTagScope tag(hold_);
  if (ModbusReadRegisters(axis, in, kPioPortRegs, kModbusQueBulk) != 0 ||
      ModbusReadRegisters(axis, out, kPioPortRegs, kModbusQueBulk) != 0) {
    hold_.FreeAll();
    return false;
  }
  run_.Start(EStep::kWait);
  return true;
}

ESeq CPioCstmRead::Tick() {
  // Cleared on entry so that an outcome is returned in a single tick and later calls report
  // kRunning.
  result_ = ESeq::kRunning;
  if (Running()) run_.Tick();
  return result_;
}

int CPioCstmRead::StpWait() {
  // Both sides give 8 + 8 = 16 registers; the image is not read before they are all counted.
  if (Got() < Expected()) {
    if (run_.Late(kWaitLimitMs)) run_.End(ESeq::kLost, 0);
    return 0;
  }
  uint16_t regs[kPioPortRegs];
  for (int side = 0; side < 2; ++side) {
    const uint16_t base = AddrOf(axis_, side == 0 ? kFi00 : kFo00);
    for (int k = 0; k < kPioPortRegs; ++k) GetRegImgVal(axis_, base + k, &regs[k]);
    PioRegsToPorts(regs, side == 0 ? in_ : out_);
  }
  run_.End(ESeq::kDone, 0);
  return 0;
}

std::vector<SRegWrite> PioCstmWrites(int axis, const uint8_t in[kPioPortBytes], const uint8_t out[kPioPortBytes]) {
  const uint16_t ai = AddrOf(axis, kFi00), ao = AddrOf(axis, kFo00);
  if (ai == 0 || ao == 0) return {};
  std::vector<SRegWrite> w(2);
  w[0].Addr = ai;
  w[1].Addr = ao;
  w[0].Regs.resize(kPioPortRegs);
  w[1].Regs.resize(kPioPortRegs);
  PioPortsToRegs(in, w[0].Regs.data());
  PioPortsToRegs(out, w[1].Regs.data());
  return w;
}

bool IsDirectConnection(int axis) { return (MapItemValue(axis, mi::STAT) >> 12) & 1u; }

}  // namespace tavi
