/*
 * Takes a request and the reply it drew, checks that the two belong together, and picks a handler
 * by function code. Read replies carry no addresses, so the handlers take them from the request,
 * write the values into the register image and then raise flags. Those flags are how the senders
 * in ModbusReq.cpp learn that an answer is in. A block-read reply is kept whole instead, in one
 * buffer shared by the axes, and the axis lock is taken before the buffer's guard.
 */
#include "link/ModbusReply.h"

#include <cstring>
#include <mutex>

#include "common/ErrCodes.h"
#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/RegImage.h"
#include "link/MakerCmd.h"
#include "link/ModbusReq.h"

namespace tavi {

namespace {

// High byte first: the bytes 12 34 (hex) give 0x1234. There is no length check here, so the caller
// must know that two bytes are present.
inline uint16_t Be16At(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t Be32Regs(uint16_t hi, uint16_t lo) { return (static_cast<uint32_t>(hi) << 16) | lo; }

bool IsGateway(int station) { return station == kStationGw1 || station == kStationGw2; }

// Request and reply bytes after station and function code, and the tag
// the request carried (data/AxisHold.h).
struct Pdu {
  const uint8_t* q;
  size_t qn;
  // Null with rn 0 for a broadcast, so a handler has to check rn before it reads r.
  const uint8_t* r;
  size_t rn;
  uint32_t tag = 0;
};

using Handler = int (*)(int station, const Pdu& p);

// The last block-read reply; its lock is the lock of the axis that sent it.
uint8_t gBlkRead[kBlkReadBuf];
size_t gBlkReadLen = 0;
int gBlkReadAxis = -1;
RecursiveLock gBlkReadGuard;  // guards the owner and length across axes
// A listener told with the axis; replacing it waits for a call under way.
class AxisListener {
 public:
  void Set(std::function<void(int)> f) {
    std::lock_guard<std::mutex> g(lock_);
    fn_ = std::move(f);
  }
  // Calls out with lock_ held, which is what makes Set wait. The listener must not call Set on the
  // same object, since std::mutex is not recursive.
  void Tell(int axis) {
    std::lock_guard<std::mutex> g(lock_);
    if (fn_) fn_(axis);
  }

 private:
  std::mutex lock_;
  std::function<void(int)> fn_;
};
AxisListener gBlkListener;
AxisListener gStatListener;

void TellStatRcvd(int axis) { gStatListener.Tell(axis); }

int RplyNoAction(int, const Pdu&) { return 0; }

int RplyDiag(int, const Pdu&) { return 0; }

// Runs once per register and raises the flag that this register completes, if there is one. Flags
// set with the tag go to the requester that queued the read.
void SetRegionFlags(int axis, uint32_t addr, uint32_t tag) {
  int region = -1, item = 0;
  if (FindRegionOfRegister(axis, addr, &region, &item) != 0) {
    if (addr == 7) SetMapHdrRcvd(axis, 1);
    return;
  }
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, region, &start, &len);
  // With start 100 and len 10 the last register is 109. The len test keeps an empty region from
  // matching start - 1.
  const bool lastOfRegion = len > 0 && addr == static_cast<uint32_t>(start) + static_cast<uint32_t>(len) - 1;
  switch (region) {
    case kAreaDevStat:
      // ModbusReqStat queues DRGE before this item, so the flag waits for the second of its two
      // reads.
      if (item == mi::DSSE_1.Item) SetCmdStatRcvdBy(axis, tag, 1);
      break;
    case kAreaCntlrInfo:
      // Tested by address, because the item that ends the analog reads depends on which of them
      // the axis's map has.
      if (addr == AnalogValsLastReg(axis)) SetAdMonitRcvd(axis, 1);
      switch (item) {
        case mi::CTCL.Item: SetCntlrIdRcvd(axis, 1); break;
        case mi::PDE1.Item: SetPntUsedMapRcvd(axis, 1); break;
        case mi::TIMN.Item: SetRtcRcvd(axis, 1); break;
        case mi::MNRC.Item: SetMonitSrvCntRcvd(axis, 1); break;
        case mi::MTIM.Item: SetTrgrTimeRcvd(axis, 1); break;
        case mi::MRCT.Item: SetTrgrPosRcvd(axis, 1); break;
        default: break;
      }
      break;
    case kAreaAlmHist:
      if (item == mi::ALT.Item && lastOfRegion) SetAlmHistRcvd(axis, 1);
      break;
    case kAreaMfgInfo:
    case kAreaCntlrPara:
    case kAreaDrvPara:
    case kAreaZone:
      // Counts registers, not replies, so a read split over several frames adds up to the same
      // total.
      IncInfoRegCntBy(axis, tag);
      break;
    case kAreaAxisInfo:
      IncInfoRegCntBy(axis, tag);
      if (lastOfRegion) SetInitDatRcvd(axis, 1);
      break;
    case kAreaCtlWord:
      if (item == mi::DRG1.Item) SetCtlWord0Rcvd(axis, 1);
      if (item == mi::DRGE.Item) SetCtlWord2Rcvd(axis, 1);
      break;
    case kAreaPnt: {
      int32_t stride = 0;
      GetAreaStride(axis, region, &stride);
      // With start 1000 and stride 10, register 1019 gives off 20, a multiple of the stride, so
      // record 20 / 10 - 1 = 1 (counted from 0) is complete.
      const uint32_t off = addr - start + 1;
      if (stride > 0 && off % static_cast<uint32_t>(stride) == 0)
        SetPntXferNo(axis, static_cast<int32_t>(off / static_cast<uint32_t>(stride)) - 1);
      break;
    }
    case kAreaStat:
      // Waits for the last register so that the region is complete in the image. The move-end flag
      // also needs the move command to be acknowledged already, so a status read before that does
      // not pass for the state after the move.
      if (lastOfRegion) {
        SetPollStatRcvd(axis, 1);
        if (IsMoveCmdDone(axis)) SetMoveEndStatRcvd(axis, 1);
        TellStatRcvd(axis);
      }
      break;
    case kAreaInptFnc: SetInptFncRcvd(axis, 1); break;
    case kAreaOutFnc: SetOutFncRcvd(axis, 1); break;
    case kAreaMainte: SetMainteInfoRcvd(axis, 1); break;
    case kAreaPrssPrg: IncPrgRegCnt(axis); break;
    default: break;
  }
}

// A read reply carries exactly the registers asked for: byte count 2 x the
// requested count and nothing more or less behind it.
bool ReadReplyFits(const Pdu& p, uint16_t count) {
  // For 2 registers r[0] must be 4 and rn 5. A byte holds at most 255, so a count above 127 cannot
  // pass, and the callers can read two bytes per register without a further check.
  return p.rn >= 1 && p.r[0] == 2u * count && p.rn == static_cast<size_t>(p.r[0]) + 1;
}

// Gateway values go to setters of their own, not into an axis's register image. The loop stops at
// the 125 places of v because ReadReplyFits lets counts up to 127 through.
int RplyReadRegsGateway(const Pdu& p, uint16_t start, uint16_t count) {
  uint16_t v[125] = {};
  for (uint16_t i = 0; i < count && i < 125; ++i) v[i] = Be16At(p.r + 1 + 2 * i);
  if (start == kRegGwCurSrc && count >= kQntGwCurReg) {
    uint32_t cur[16];
    // Registers 0 to 31 form sixteen 32-bit values, high word first; 32-33 and 34-35 form two
    // more.
    for (int i = 0; i < 16; ++i) cur[i] = Be32Regs(v[2 * i], v[2 * i + 1]);
    SetGwCurBlock(cur, Be32Regs(v[32], v[33]), Be32Regs(v[34], v[35]));
    SetGwDatRcvd(1);
  } else if (start == kRegGwId && count >= 2) {
    SetGwId(Be32Regs(v[0], v[1]));
    // An ID with this high word leads straight on to a bulk read of the current block, whose reply
    // comes back through the first branch.
    if (v[0] == kGwIdCurBlock) ModbusReadRegisters(kAxisGw1, kRegGwCurSrc, kQntGwCurReg, 0);
  } else if (start == kRegGwOptWord && count >= 2) {
    SetGwOptWord(Be32Regs(v[0], v[1]));
  }
  return 0;
}

int RplyReadRegs(int station, const Pdu& p) {
  if (p.qn < 4) return kErrReplyFrame;
  const uint16_t start = Be16At(p.q);
  const uint16_t count = Be16At(p.q + 2);
  if (!ReadReplyFits(p, count)) return kErrReplyFrame;
  if (IsGateway(station)) return RplyReadRegsGateway(p, start, count);
  const int axis = station - 1;
  uint16_t watch = 0;
  GetWatchRegAddr(axis, &watch);
  for (uint16_t i = 0; i < count; ++i) {
    const uint32_t addr = static_cast<uint32_t>(start) + i;
    // addr is 32 bits wide, so a range past 0xFFFF ends here instead of wrapping round to register
    // 0.
    if (addr > 0xFFFF) break;
    // The value goes in before the flags, so that whoever sees a flag finds the register already
    // stored.
    SetRegImgVal(axis, static_cast<int>(addr), Be16At(p.r + 1 + 2 * i));
    SetRegionFlags(axis, addr, p.tag);
    if (addr == watch) SetRegReadRcvd(axis, 1);
  }
  return 0;
}

// For an axis, the coil and its state are read from the request and traced back to region, item
// and bit. A few control bits raise a flag; other coils are accepted without one.
int RplyWriteCoil(int station, const Pdu& p) {
  if (IsGateway(station)) {
    if (p.rn != p.qn || std::memcmp(p.q, p.r, p.qn) != 0) return -1;
    if (p.qn >= 2 && Be16At(p.q) == kCoilGwClrSumMax) SetGwCoilAck(1);
    return 0;
  }
  if (p.qn < 4 || p.rn < 4) return kErrReplyFrame;
  const int axis = station - 1;
  const uint32_t coil = Be16At(p.q);
  const bool on = Be16At(p.q + 2) == 0xFF00;
  for (int region = 0; region < kQntRegArea; ++region) {
    const uint32_t first = static_cast<uint32_t>(GetAreaField(axis, region, kAreaFldCoil));
    const uint32_t items = static_cast<uint32_t>(GetAreaField(axis, region, kAreaFldItemCnt));
    // A first of 0 counts as a region without coils. With first 256 and 3 items the region covers
    // coils 256 to 303, and coil 277 is item 1, bit 5.
    if (first == 0 || coil < first || coil > first + items * 16 - 1) continue;
    const int item = static_cast<int>((coil - first) / 16), bit = static_cast<int>((coil - first) % 16);
    const bool drg1 = region == kAreaCtlWord && item == mi::DRG1.Item;
    const bool drge = region == kAreaCtlWord && item == mi::DRGE.Item;
    // This bit counts only when switched on, while the DRGE bits below count for either state.
    if (drg1 && bit == kDrg1MoveBit && on) SetMoveCmdDone(axis, 1);
    if (drge && (bit == kDrgeSaveParaBit || bit == kDrgeSavePntBit)) SetSaveCoilDoneBy(axis, p.tag, 1);
    if (drge && (bit == kDrgeStopBit || bit == kDrgeDirectMoveBit)) SetMoveCmdDone(axis, 1);
    break;
  }
  return 0;
}

int RplyWriteRegs(int station, const Pdu& p) {
  // The reply names the registers written; they must be those asked for.
  if (p.qn < 4 || p.rn < 4 || std::memcmp(p.q, p.r, 4) != 0) return kErrReplyFrame;
  if (IsGateway(station)) return 0;
  const int axis = station - 1;
  const uint32_t start = Be16At(p.r);
  const uint32_t count = Be16At(p.r + 2);
  const int lastItem = GetPntWrLastItem(axis);
  for (uint32_t i = 0; i < count && start + i <= 0xFFFF; ++i) {
    const uint32_t addr = start + i;
    int region = -1, item = 0;
    if (FindRegionOfRegister(axis, addr, &region, &item) != 0) continue;
    // A range test on area constants: it relies on their numeric order, and a constant placed
    // between these two is counted as well.
    if (region >= kAreaMfgInfo && region <= kAreaZone) {
      IncInfoRegCntBy(axis, p.tag);
    } else if (region == kAreaPnt) {
      // ModbusWritePntRecs sets this item before it queues the writes. The register that ends it
      // finishes a record: with rs 1000, stride 10 and addr 1017 that is record 1, counted from 0.
      if (item == lastItem) {
        uint16_t rs = 0;
        int32_t len = 0, stride = 0;
        GetAreaSpan(axis, region, &rs, &len);
        GetAreaStride(axis, region, &stride);
        if (stride > 0) SetPntXferNo(axis, static_cast<int32_t>((addr - rs) / static_cast<uint32_t>(stride)));
      }
    } else if (region == kAreaPrssPrg) {
      IncPrgRegCnt(axis);
    }
  }
  return 0;
}

// r[2] is left out of the ID: with r[1] 12, r[3] 34, r[4] 56 and r[5] 78 (hex) it is 0x12345678.
int RplyReportId(int station, const Pdu& p) {
  if (p.rn < 8) return kErrReplyFrame;
  if (IsGateway(station)) return 0;
  const int axis = station - 1;
  // Frame bytes 3, 5, 6, 7 (byte 4 is the run indicator); p.r starts at frame byte 2.
  const uint32_t id = (static_cast<uint32_t>(p.r[1]) << 24) | (static_cast<uint32_t>(p.r[3]) << 16) |
                      (static_cast<uint32_t>(p.r[4]) << 8) | p.r[5];
  SetCntlrId(axis, id);
  SetCntlrIdRcvd(axis, 1);
  return 0;
}

// The request names the read range ahead of the write range, so its first four bytes describe what
// came back. Values are stored without SetRegionFlags, so a status region read this way raises no
// status flag and calls no listener.
int RplyReadWriteRegs(int station, const Pdu& p) {
  if (p.qn < 4) return kErrReplyFrame;
  const uint16_t start = Be16At(p.q);
  const uint16_t count = Be16At(p.q + 2);
  if (!ReadReplyFits(p, count)) return kErrReplyFrame;
  if (IsGateway(station)) return 0;
  const int axis = station - 1;
  for (uint16_t i = 0; i < count && static_cast<uint32_t>(start) + i <= 0xFFFF; ++i)
    SetRegImgVal(axis, start + i, Be16At(p.r + 1 + 2 * i));
  return 0;
}

// The first reply byte is a result code, 0 for success. A nonzero code still returns 0 here, and
// the failure travels in the error flags instead.
int RplyMakerCmd(int station, const Pdu& p, SDispatchInfo* info) {
  if (p.qn < 6) return kErrReplyFrame;
  const int cmd = p.q[1];
  const uint16_t p1 = Be16At(p.q + 2);
  const SMakerCmdFlags* row = FindMakerCmdFlags(cmd);
  // A broadcast has no reply to wait for, so the command counts as done on every axis at once if
  // its row says so.
  if (station == 0) {
    if (row && row->AllOnBroadcast)
      for (int a = 0; a < kQntAxis; ++a) row->Done(a, 1);
    return 0;
  }
  if (p.rn < 1) return kErrReplyFrame;
  const uint8_t r = p.r[0];
  if (cmd == CmdPairStat && r == 0 && p.rn < 2) return kErrReplyFrame;
  const int axis = station - 1;
  // r is 0 here, so the word equals the byte after it: 00 05 gives 5.
  if (cmd == CmdPairStat && r == 0) SetPairStatWord(axis, static_cast<int16_t>(Be16At(p.r)));
  if (row) {
    // A command without a Fail setter is marked done even on a nonzero code; the error code stored
    // below then tells the difference.
    if (!row->Fail || r == 0)
      row->Done(axis, 1);
    else
      row->Fail(axis, 1);
    if (row->RestartPause && r == 0 && p1 != 0 && info) info->PauseMs = kRestartPauseMs;
  }
  if (r != 0) {
    SetErrRplyCode(axis, r);
    SetErrRplyRcvd(axis, 1);
  }
  return 0;
}

int RplyBlockRead(int station, const uint8_t* rep, size_t repLen, const Pdu& p) {
  // The reply may not hold more records than were asked for.
  if (p.qn < 6 || p.rn < 2 || Be16At(p.r) > Be16At(p.q + 4)) return kErrReplyFrame;
  const int axis = station - 1;
  // Same order as in ReadBlkReadRcvBuf, so the two cannot block each other.
  LockGuard g(CsDat(axis));
  LockGuard g2(gBlkReadGuard);
  // Removes what a longer earlier reply would leave behind the new one.
  std::memset(gBlkRead, 0, sizeof gBlkRead);
  const size_t n = repLen < kBlkReadBuf ? repLen : kBlkReadBuf;
  std::memcpy(gBlkRead, rep, n);
  gBlkReadLen = n;
  gBlkReadAxis = axis;
  // Both locks are still held, so the buffer cannot change under the listener. The listener must
  // not wait for a thread that needs either lock.
  gBlkListener.Tell(axis);
  return 0;
}

}  // namespace

bool ModbusReplyFits(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen) {
  if (!req || !rep || reqLen < 2 || repLen < 2 || rep[0] != req[0]) return false;
  if (rep[1] == (req[1] | 0x80)) return repLen == 3;
  if (rep[1] != req[1]) return false;
  switch (req[1]) {
    case 0x01: case 0x02:
      // Bits are packed eight to a byte: 10 coils need (10 + 7) / 8 = 2 data bytes, which makes a
      // frame of 5.
      return reqLen >= 6 && repLen >= 3 && rep[2] == (Be16At(req + 4) + 7) / 8 && repLen == 3u + rep[2];
    case 0x03: case 0x04:
      return reqLen >= 6 && repLen >= 3 && rep[2] == 2 * Be16At(req + 4) && repLen == 3u + rep[2];
    case 0x17:
      return reqLen >= 6 && repLen >= 3 && rep[2] == 2 * Be16At(req + 4) && repLen == 3u + rep[2];
    case 0x05: case 0x06: case 0x08:
      return repLen == reqLen && std::memcmp(rep, req, reqLen) == 0;
    case 0x0F: case 0x10:
      return reqLen >= 6 && repLen == 6 && std::memcmp(rep + 2, req + 2, 4) == 0;
    case 0x46:
      return reqLen >= 8 && repLen >= 4 && Be16At(rep + 2) <= Be16At(req + 6);
    default:
      return true;
  }
}

int FindRegionOfRegister(int axis, uint32_t address, int* region, int* item) {
  return FindAreaItemOfRegister(axis, address, region, item);
}

// The order of the checks matters. A broadcast is settled before the reply is looked at, an
// exception before the function codes are compared, because its top bit makes them differ, and the
// station before it is used to find the axis lock.
int DispatchModbusReply(const uint8_t* req, size_t reqLen, const uint8_t* rep, size_t repLen,
                        SDispatchInfo* info, uint32_t tag) {
  if (!req || reqLen < 2) return kErrReplyFrame;
  const int station = req[0];
  const uint8_t fc = req[1];
  if (station == 0) {
    if (fc == 0x45) return RplyMakerCmd(0, Pdu{req + 2, reqLen - 2, nullptr, 0}, info);
    return 0;
  }
  if (!rep || repLen < 2) return kErrReplyFrame;
  if (rep[0] != station) return kErrReplyFrame;
  if (rep[1] & 0x80) {
    // An exception reply: its code fails the request (a code of 0 would
    // read as success, so it counts as a malformed reply).
    if (repLen < 3 || rep[2] == 0 || (rep[1] & 0x7F) != fc) return kErrReplyFrame;
    return rep[2];
  }
  if (rep[1] != fc || fc > 0x46) return kErrReplyFrame;
  const Pdu p{req + 2, reqLen - 2, rep + 2, repLen - 2, tag};
  const bool axisStation = station >= 1 && station <= kQntAxis;
  auto run = [&]() -> int {
    switch (fc) {
      case 0x03: return RplyReadRegs(station, p);
      case 0x05: return RplyWriteCoil(station, p);
      case 0x08: return RplyDiag(station, p);
      case 0x10: return RplyWriteRegs(station, p);
      case 0x11: return RplyReportId(station, p);
      case 0x17: return RplyReadWriteRegs(station, p);
      case 0x45: return RplyMakerCmd(station, p, info);
      case 0x46: return RplyBlockRead(station, rep, repLen, p);
      default: return RplyNoAction(station, p);
    }
  };
  if (!axisStation && !IsGateway(station)) return kErrReplyFrame;
  if (axisStation) {
    LockGuard g(CsDat(station - 1));
    return run();
  }
  return run();
}

// The reply stays in the buffer, so a second call gets it again until another block read or a
// clear replaces it. With a smaller cap, out gets the first cap bytes.
size_t ReadBlkReadRcvBuf(int axis, uint8_t* out, size_t cap) {
  LockGuard g(CsDat(axis));
  LockGuard g2(gBlkReadGuard);
  if (gBlkReadAxis != axis || gBlkReadLen == 0) return 0;
  const size_t n = gBlkReadLen < cap ? gBlkReadLen : cap;
  std::memcpy(out, gBlkRead, n);
  return n;
}

void SetBlkReadListener(std::function<void(int axis)> listener) {
  gBlkListener.Set(std::move(listener));
}

void SetStatRcvdListener(std::function<void(int axis)> listener) {
  gStatListener.Set(std::move(listener));
}

// Owner -1 and length 0 make ReadBlkReadRcvBuf return 0. The guard alone is enough, as the other
// users of the buffer hold it too.
void ClearBlkReadRcvBuf() {
  LockGuard g2(gBlkReadGuard);
  std::memset(gBlkRead, 0, sizeof gBlkRead);
  gBlkReadLen = 0;
  gBlkReadAxis = -1;
}

}  // namespace tavi
