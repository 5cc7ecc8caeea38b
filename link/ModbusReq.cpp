/*
 * Turns reads, writes, coils and maker commands into request frames written as hexadecimal text,
 * and puts them on a queue of the communication unit. A return of 0 from a sender means queued,
 * not carried out: the outcome arrives later through the reply handlers, as flags and register
 * values. Long register ranges are split to the frame size the controller reports, so a failure
 * part way leaves the earlier frames queued. On top of the frame builders sit a save handshake,
 * polled step by step, and functions that read or write whole regions and point records.
 */
#include "link/ModbusReq.h"

#include <new>
#include <vector>

#include "data/AxisData.h"
#include "data/AxisHold.h"
#include "data/AxisPred.h"
#include "data/RegMap.h"
#include "data/RegImage.h"
#include "data/files/RecConv.h"
#include "link/CommUnit.h"
#include "link/MakerCmd.h"

namespace tavi {

namespace {

constexpr int kDefaultLimit = 16;  // bytes of a frame when the controller says nothing usable
constexpr int kMinLimit = 11;      // the smallest write frame that carries one register
constexpr int kMaxLimit = 256;     // the Modbus RTU frame size
// Fewest registers per full frame on an axis that IsSrvPrssAxis picks. That makes 245 bytes for a
// read reply and 249 for a write, CRC included, both within kMaxLimit.
constexpr int kPrssRegs = 120;

// Bounded hexadecimal text building.
class HexText {
 public:
  // B and W keep just the low digits of their value, so range checks belong to the caller.
  HexText& B(unsigned v) { return Put(v & 0xFF, 2); }
  HexText& W(unsigned v) { return Put(v & 0xFFFF, 4); }
  HexText& L(uint32_t v) { return Put(v, 8); }
  const std::string& Str() const { return s_; }

 private:
  // Highest digit first, with leading zeros: W(0x1A2) appends 01A2.
  HexText& Put(uint32_t v, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) s_.push_back(kHex[(v >> (4 * i)) & 0xF]);
    return *this;
  }
  std::string s_;
};

// A report of 0 or 10 gives 16, 11 stays 11 and 300 gives 256. The floor also keeps (limit - 9) /
// 2 at 1 or more; at 0 the splitting loop of a write would not advance.
int Limit(uint16_t reported) {
  if (reported < kMinLimit) return kDefaultLimit;
  return reported > kMaxLimit ? kMaxLimit : reported;
}

bool IsGatewayAxis(int axis) { return axis == kAxisGw1 || axis == kAxisGw2; }

// A missing item counts as success, so a sequence of reads runs on past it.
int ReadItem(int axis, MapItemRef it, int queue) {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis, it.Area, it.Item, 0, &addr, &len);
  if (addr == 0 || len == 0) return 0;  // the controller has no such item
  return ModbusReadRegisters(axis, addr, len, queue);
}

int ReadRegion(int axis, int region, int queue) {
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, region, &start, &len);
  if (start == 0 || len <= 0) return 0;
  return ModbusReadRegisters(axis, start, len, queue);
}

// Stays 0 if the lookup fills nothing, and a status check that needs a bit set then fails.
uint16_t ItemVal(int axis, MapItemRef it) {
  uint16_t v = 0;
  GetMapItemVal(axis, it.Area, it.Item, 0, &v);
  return v;
}

}  // namespace

int AxisStation(int axis) {
  if (axis >= 0 && axis < kQntAxis) return axis + 1;
  if (IsGatewayAxis(axis)) return axis + 1;
  return -1;
}

// The text has to leave room for the closing kEtx. A stop takes its own push, where just the low
// bit of queue is passed on and no tag is carried.
int QueueRequestText(const std::string& text, int queue) {
  if (text.empty() || text.size() + 1 > kQueMsgMax) return -1;
  std::string msg = text;
  msg.push_back(static_cast<char>(kEtx));
  if (queue & kQueStopFlag) return CommUnit().PushStop(msg.data(), msg.size(), (queue & 1) != 0);
  // A request queued for a job carries the job's tag to its reply.
  const uint32_t tag = CurrentReqTag();
  return queue == 1 ? CommUnit().PushPriority(msg.data(), msg.size(), tag)
                    : CommUnit().PushBulk(msg.data(), msg.size(), tag);
}

// The limit comes from register 4 of the image, or is 160 for a gateway. A read reply has 5 bytes
// besides its registers (station, code, byte count, CRC), so 16 gives 5 registers, 160 gives 77
// and 256 gives 125.
int RegsPerRead(int axis) {
  int limit = 160;
  if (!IsGatewayAxis(axis)) {
    uint16_t v = 0;
    GetRegImgVal(axis, 4, &v);
    limit = Limit(v);
  }
  int r = (limit - 5) / 2;
  if (r <= kPrssRegs && IsSrvPrssAxis(axis)) r = kPrssRegs;
  return r;
}

// Like RegsPerRead, but from register 3 and with 9 bytes besides the registers (station, code,
// start, count, byte count, CRC): 16 gives 3 registers, 256 gives 123. A broadcast takes the
// default limit, since one axis's report does not speak for the other receivers.
int RegsPerWrite(int axis, int broadcast) {
  int limit = kDefaultLimit;
  if (!broadcast) {
    uint16_t v = 0;
    GetRegImgVal(axis, 3, &v);
    limit = Limit(v);
  }
  int r = (limit - 9) / 2;
  if (r <= kPrssRegs && IsSrvPrssAxis(axis)) r = kPrssRegs;
  return r;
}

// With 5 registers per frame, 12 registers from 100 become reads of 5 at 100, 5 at 105 and 2 at
// 110.
int ModbusReadRegisters(int axis, int start, int count, int queue) {
  const int station = AxisStation(axis);
  // The sum may reach 0x10000, so register 0xFFFF can still be the last one.
  if (station < 0 || count <= 0 || start < 0 || start + count > 0x10000) return -1;
  const int per = RegsPerRead(axis);
  for (int done = 0; done < count; done += per) {
    const int n = count - done < per ? count - done : per;
    HexText t;
    t.B(station).B(0x03).W(start + done).W(n);
    const int r = QueueRequestText(t.Str(), queue);
    if (r != 0) return r;
  }
  return 0;
}

// A broadcast still needs a valid axis, although station 0 goes into the frame: the check comes
// before broadcast is looked at.
int ModbusWriteRegisters(int axis, int start, int count, const uint16_t* values, int broadcast, int queue) {
  const int station = AxisStation(axis);
  if (station < 0 || count <= 0 || !values || start < 0 || start + count > 0x10000) return -1;
  const int per = RegsPerWrite(axis, broadcast);
  for (int done = 0; done < count; done += per) {
    const int n = count - done < per ? count - done : per;
    HexText t;
    t.B(broadcast ? 0 : station).B(0x10).W(start + done).W(n).B(2 * n);
    for (int i = 0; i < n; ++i) t.W(values[done + i]);
    const int r = QueueRequestText(t.Str(), queue);
    if (r != 0) return r;
  }
  return 0;
}

// Returns -2 when the map has no such item and -1 when the write could not be queued.
int ModbusWriteItemLong(int axis, int region, int item, int record, int32_t value, int broadcast, int queue) {
  uint16_t addr = 0, len = 0;
  GetMapItemSpan(axis, region, item, record, &addr, &len);
  if (addr == 0 || len == 0) return -2;
  const uint32_t v = static_cast<uint32_t>(value);
  // A one-register item gets the low 16 bits and the rest of the value is dropped. A longer item
  // gets two registers, high word first: 0x00012345 goes out as 0001 2345.
  if (len == 1) {
    const uint16_t lo = static_cast<uint16_t>(v & 0xFFFF);
    return ModbusWriteRegisters(axis, addr, 1, &lo, broadcast, queue) == 0 ? 0 : -1;
  }
  const uint16_t w[2] = {static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v & 0xFFFF)};
  return ModbusWriteRegisters(axis, addr, 2, w, broadcast, queue) == 0 ? 0 : -1;
}

int ModbusWriteCoil(int axis, int coil, int on, int broadcast, int queue) {
  const int station = AxisStation(axis);
  if (station < 0 || coil < 0 || coil > 0xFFFF) return -1;
  HexText t;
  t.B(broadcast ? 0 : station).B(0x05).W(coil).W(on ? 0xFF00 : 0x0000);
  return QueueRequestText(t.Str(), queue);
}

int ModbusWriteCoilAt(int axis, int region, int item, int bit, int on, int broadcast, int queue) {
  uint16_t coil = 0;
  ItemCoilNo(axis, region, item, bit, &coil);
  if (coil == 0) return -2;  // never a write to a coil that was not meant
  return ModbusWriteCoil(axis, coil, on, broadcast, queue);
}

int ModbusSaveParaCoil(int axis) {
  return ModbusWriteCoilAt(axis, mi::DRGE.Area, mi::DRGE.Item, kDrgeSaveParaBit, 1, 0, 0) == 0 ? 0 : -1;
}

// RplyMakerCmd reads the command and p1 back from the request by their places, so this order must
// stay as it is. A broadcast needs no valid axis, and group is sent only then; otherwise that byte
// is 0.
int ModbusMakerCommand(int axis, int cmd, int p1, int p2, int broadcast, int group, int queue) {
  const int station = AxisStation(axis);
  if (!broadcast && station < 0) return -1;
  HexText t;
  t.B(broadcast ? 0 : station).B(0x45).B(broadcast ? group : 0).B(cmd).W(p1).W(p2);
  return QueueRequestText(t.Str(), queue);
}

// The start takes 4 bytes and the count 2, which is why the reply check looks for the count 4
// bytes into the request data.
int ModbusBlockRead(int axis, uint32_t start, int count, int queue) {
  const int station = AxisStation(axis);
  if (station < 0 || count < 0 || count > 0xFFFF) return -1;
  HexText t;
  t.B(station).B(0x46).L(start).W(count);
  return QueueRequestText(t.Str(), queue);
}

int ModbusReportId(int axis, int queue) {
  const int station = AxisStation(axis);
  if (station < 0) return -1;
  HexText t;
  t.B(station).B(0x11);
  return QueueRequestText(t.Str(), queue);
}

// One 0x17 frame writes the move block and reads the status region back; a coil write follows it.
// The acknowledgement of that coil is what sets the move command's done flag.
int ModbusDirectMove(int axis, const SDirectMoveBlk& blk, int queue) {
  const int station = AxisStation(axis);
  uint16_t rdStart = 0, wrStart = 0;
  int32_t rdLen = 0, wrLen = 0;
  GetAreaSpan(axis, kAreaStat, &rdStart, &rdLen);
  GetAreaSpan(axis, kAreaDirectMove, &wrStart, &wrLen);
  int32_t wrCount = 0;
  GetAreaStride(axis, kAreaDirectMove, &wrCount);
  // This frame is not split, so the status region must fit one reply: 125 registers make 255 bytes
  // with the CRC.
  if (station < 0 || rdStart == 0 || rdLen <= 0 || rdLen > 125 || wrStart == 0 || wrCount <= 0) return -1;
  // w has 20 places: ten for the five 32-bit values, four single words and six from Rsv. A shorter
  // stride sends just the front part.
  if (wrCount > 20) wrCount = 20;
  uint16_t w[20] = {};
  const int32_t longs[5] = {blk.Pcmd, blk.Vcmd, blk.Acmd, blk.Dcmd, blk.Inp};
  for (int i = 0; i < 5; ++i) {
    w[2 * i] = static_cast<uint16_t>(static_cast<uint32_t>(longs[i]) >> 16);
    w[2 * i + 1] = static_cast<uint16_t>(static_cast<uint32_t>(longs[i]) & 0xFFFF);
  }
  w[10] = static_cast<uint16_t>(blk.Spow);
  w[11] = static_cast<uint16_t>(blk.Dpow);
  w[12] = static_cast<uint16_t>(blk.Ppow);
  w[13] = static_cast<uint16_t>(blk.Ctlf);
  for (int i = 0; i < 6; ++i) w[14 + i] = blk.Rsv[i];
  HexText t;
  t.B(station).B(0x17).W(rdStart).W(rdLen).W(wrStart).W(wrCount).B(2 * wrCount);
  for (int i = 0; i < wrCount; ++i) t.W(w[i]);
  if (QueueRequestText(t.Str(), queue) != 0) return -1;
  // Queued after the block, and only if that push succeeded, so the coil is not sent for a block
  // that was never queued.
  return ModbusWriteCoilAt(axis, mi::DRGE.Area, mi::DRGE.Item, kDrgeDirectMoveBit, 1, 0, queue) == 0 ? 0 : -1;
}

// Even for a broadcast, axis supplies the coil number through its map.
int ModbusStopMove(int axis, int broadcast, int queue) {
  return ModbusWriteCoilAt(axis, mi::DRGE.Area, mi::DRGE.Item, kDrgeStopBit, 1, broadcast, queue | kQueStopFlag);
}

// Works on the binary frame, not on the hexadecimal text. The coil is looked up in the map of the
// addressed axis, and a lookup of 0 matches nothing. Station 0 gives axis -1, so a broadcast is
// not recognised here.
bool IsModbusStopFrame(const uint8_t* frame, size_t n) {
  if (!frame || n < 6 || frame[1] != 0x05 || frame[4] != 0xFF || frame[5] != 0x00) return false;
  const int axis = frame[0] - 1;
  if (axis < 0 || axis >= kQntAxis) return false;
  uint16_t coil = 0;
  ItemCoilNo(axis, mi::DRGE.Area, mi::DRGE.Item, kDrgeStopBit, &coil);
  return coil != 0 && coil == ((frame[2] << 8) | frame[3]);
}

bool IsModbusMotionFrame(const uint8_t* frame, size_t n) {
  if (!frame || n < 2) return false;
  const int axis = frame[0] - 1;
  if (axis < 0 || axis >= kQntAxis) return false;
  switch (frame[1]) {
    case 0x17:  // the direct move
      return true;
    case 0x45:
      // The command is byte 3, behind station, function code and group.
      if (n < 4) return false;
      return frame[3] == CmdMovePnt || frame[3] == CmdHomeRtn || frame[3] == CmdPrgHomeRtn || frame[3] == CmdPrgStart;
    case 0x05: {
      // Switching the coil off does not count as motion, so the value must be FF00.
      if (n < 6 || frame[4] != 0xFF || frame[5] != 0x00) return false;
      uint16_t coil = 0;
      ItemCoilNo(axis, mi::DRGE.Area, mi::DRGE.Item, kDrgeDirectMoveBit, &coil);
      return coil != 0 && coil == ((frame[2] << 8) | frame[3]);
    }
    default:
      return false;
  }
}

// The flag is cleared before anything is queued; clearing it afterwards could wipe out a reply
// that had already come in.
int ModbusReqStat(int axis, int queue) {
  SetCmdStatRcvdBy(axis, CurrentReqTag(), 0);
  int r = ReadItem(axis, mi::DRGE, queue);
  if (r != 0) return r;
  return ReadItem(axis, mi::DSSE_1, queue);
}

// Returns 0 when bit 6 is clear in DRGE and set in DSSE_1, for example 0x0000 and 0x0040. It sends
// nothing, so the status has to be read first.
int ChkStatPntWrite(int axis) {
  return (!(ItemVal(axis, mi::DRGE) & (1u << 6)) && (ItemVal(axis, mi::DSSE_1) & (1u << 6))) ? 0 : -1;
}

// One step of a polling loop: 1 means ready, -1 that asking again failed, and 0 that the caller
// should come back. An answer that is not yet ready leads at once to a new request, so 0 covers
// both waiting and having asked again.
int PollStatPntWrite(int axis, int queue) {
  const uint32_t tag = CurrentReqTag();
  if (!IsCmdStatRcvdBy(axis, tag)) return 0;
  SetCmdStatRcvdBy(axis, tag, 0);
  if (ChkStatPntWrite(axis) == 0) return 1;
  return ModbusReqStat(axis, queue) == 0 ? 0 : -1;
}

// First step of the save. Once the status is ready it clears the coil's done flag and then queues
// the coil; a return of 1 moves the caller on to SaveHsCoilThenStat.
int SaveHsReadyThenCoil(int axis, int queue) {
  if (const int r = PollStatPntWrite(axis, queue); r <= 0) return r;
  SetSaveCoilDoneBy(axis, CurrentReqTag(), 0);
  return ModbusWriteCoilAt(axis, mi::DRGE.Area, mi::DRGE.Item, kDrgeSavePntBit, 1, 0, queue) == 0 ? 1 : -1;
}

// Second step: waits until the coil is acknowledged for this tag, then asks for a new status.
// After a return of 1, PollStatPntWrite can follow that status.
int SaveHsCoilThenStat(int axis, int queue) {
  const uint32_t tag = CurrentReqTag();
  if (!IsSaveCoilDoneBy(axis, tag)) return 0;
  SetSaveCoilDoneBy(axis, tag, 0);
  SetCmdStatRcvdBy(axis, tag, 0);
  return ModbusReqStat(axis, queue) == 0 ? 1 : -1;
}

// The test of ChkStatPntWrite on bit 7: DSSE_1 at 0x0080 with DRGE at 0 gives 0.
int ChkStatParaWrite(int axis) {
  return (!(ItemVal(axis, mi::DRGE) & (1u << 7)) && (ItemVal(axis, mi::DSSE_1) & (1u << 7))) ? 0 : -1;
}

int ModbusReadAxisData(int axis, int queue) {
  int r = 0;
  // Keeps the first failure and tells the caller whether to go on.
  auto step = [&](int result) {
    if (r == 0) r = result;
    return r == 0;
  };
  auto hasStart = [&](int region) { return GetAreaField(axis, region, kAreaFldStart) != 0; };
  // The flag is cleared only if a read follows, because without the region no reply would raise it
  // again.
  if (hasStart(kAreaInptFnc)) {
    SetInptFncRcvd(axis, 0);
    if (!step(ReadRegion(axis, kAreaInptFnc, queue))) return r;
  }
  if (hasStart(kAreaOutFnc)) {
    SetOutFncRcvd(axis, 0);
    if (!step(ReadRegion(axis, kAreaOutFnc, queue))) return r;
  }
  for (MapItemRef it : {mi::MXPT, mi::MAXP, mi::MXIO, mi::CVER, mi::SRWT, mi::MNMX, mi::MNPS, mi::MRMC,
                        mi::MINV, mi::MINI, mi::PME0})
    if (!step(ReadItem(axis, it, queue))) return r;
  for (int region : {kAreaSupport, kAreaMfgInfo, kAreaIdent, kAreaCntlrPara, kAreaMonit, kAreaDrvPara})
    if (!step(ReadRegion(axis, region, queue))) return r;
  if (!step(ReadRegion(axis, kAreaMainte, queue))) return r;
  const int model = GetAxisModel(axis);
  // For these models two more registers are read at a fixed address instead of one looked up in
  // the map.
  if (model == 16 || model == 17 || model == 43)
    if (!step(ModbusReadRegisters(axis, kRegExtInfo, 2, queue))) return r;
  if (!step(ReadItem(axis, mi::MXPG, queue))) return r;
  // Has to stay last: the final register of this region raises SetInitDatRcvd, which then comes
  // after the replies to the reads queued above.
  step(ReadRegion(axis, kAreaAxisInfo, queue));
  return r;
}

int ModbusReadAlarmList(int axis, int queue) {
  uint16_t start = 0;
  int32_t len = 0;
  GetAreaSpan(axis, kAreaAlmHist, &start, &len);
  // Unlike in ReadRegion, a missing region is an error here, so the caller does not wait for a
  // flag that cannot come.
  if (start == 0 || len <= 0) return -1;
  return ModbusReadRegisters(axis, start, len, queue);
}

// The order matters: the last of these items that the axis has is the one whose arrival raises the
// analog flag, so reading and AnalogValsLastReg must walk the same list.
constexpr MapItemRef kAnalogItems[] = {mi::VLOG, mi::VMOT, mi::TPCB, mi::VSNS, mi::VMSN, mi::TEMP, mi::VFSN};

int ModbusReadAnalogVals(int axis, int queue) {
  for (MapItemRef it : kAnalogItems) {
    const int r = ReadItem(axis, it, queue);
    if (r != 0) return r;
  }
  return 0;
}

// Takes the last item present in list order, not the highest address. If that item starts at 500
// with length 2 the result is 501; with no item present it is 0.
uint16_t AnalogValsLastReg(int axis) {
  uint16_t last = 0;
  for (MapItemRef it : kAnalogItems) {
    uint16_t addr = 0, len = 0;
    GetMapItemSpan(axis, it.Area, it.Item, 0, &addr, &len);
    if (addr != 0 && len != 0) last = static_cast<uint16_t>(addr + len - 1);
  }
  return last;
}

}  // namespace tavi

namespace tavi {

// Writes count records beginning with record first, as one block of whole records or item by item,
// depending on the layout. Either way SetPntWrLastItem comes before the first frame, because
// RplyWriteRegs uses that item to tell when a record is complete.
int ModbusWritePntRecs(int axis, int first, int count, const SPntDat* recs, int queue) {
  if (AxisStation(axis) < 0 || axis >= kQntAxis || !recs || count <= 0 || first < 0 || first + count > kQntPntMax)
    return -1;
  SRegMapArea def{};
  GetAreaDef(axis, kAreaPnt, &def);
  // The high byte picks the layout: a Format of 0x0102 gives 1.
  const int layout = def.Format >> 8;
  if (layout != 0 && layout != 1) return -1;
  std::vector<uint32_t> flat;
  try {
    flat.resize(static_cast<size_t>(count) * kQntPntRawItem);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Views the flat buffer as count rows of kQntPntRawItem values, so raw[r][i] is item i of the
  // r-th record passed in.
  auto* raw = reinterpret_cast<uint32_t(*)[kQntPntRawItem]>(flat.data());
  PntDatToRaw(recs, raw, def.Format, count, GetAxisModel(axis), first);
  int lastItem = -1;
  if (layout == 1) {
    // Whole records from the first register of the first one; each item at
    // the place the axis's map gives it (an item list may leave items out
    // or put others between them).
    int32_t stride = 0;
    GetAreaStride(axis, kAreaPnt, &stride);
    const int32_t area = GetAreaField(axis, kAreaPnt, kAreaFldStart);
    if (stride <= 0 || area == 0) return -1;
    // An area at 4096 with stride 16 and first 3 gives register 4144.
    const int32_t start = area + first * stride;
    if (start + count * stride > 0x10000) return -1;
    // Starts at zero, so a register that no item fills is written as 0.
    std::vector<uint16_t> words(static_cast<size_t>(count) * static_cast<size_t>(stride), 0);
    uint16_t lastAddr = 0;
    for (int i = 0; i < kQntPntRawItem && i < def.ItemCnt; ++i) {
      uint16_t addr = 0, len = 0;
      GetMapItemSpan(axis, kAreaPnt, i, 0, &addr, &len);
      const int32_t off = addr - area;
      // An item that does not lie within one stride is left out; its offset would reach into a
      // neighbouring record or outside words.
      if (addr == 0 || len == 0 || off < 0 || off + len > stride) continue;
      // The highest address decides, not the highest index, because the block goes out in address
      // order and a frame may end in the middle of a record.
      if (addr > lastAddr) {
        lastAddr = addr;
        lastItem = i;  // the item whose acknowledgement completes a record
      }
      for (int r = 0; r < count; ++r) {
        uint16_t* w = &words[static_cast<size_t>(r) * stride + off];
        if (len == 1) {
          w[0] = static_cast<uint16_t>(raw[r][i] & 0xFFFF);
        } else {
          w[0] = static_cast<uint16_t>(raw[r][i] >> 16);
          w[1] = static_cast<uint16_t>(raw[r][i] & 0xFFFF);
        }
      }
    }
    if (lastItem < 0) return -1;
    SetPntWrLastItem(axis, lastItem);
    return ModbusWriteRegisters(axis, start, static_cast<int>(words.size()), words.data(), 0, queue) == 0 ? 0 : -1;
  }
  // Item by item; the item that completes a record is known before the
  // first request goes out, so no acknowledgement can come before it.
  auto writable = [&](int i, int rec, uint16_t* addr) {
    uint16_t len = 0;
    GetMapItemSpan(axis, kAreaPnt, i, rec, addr, &len);
    return *addr != 0 && RegMapItemTbl[def.FirstItem + i].Writable;
  };
  // Judged on the first record. The highest writable index wins, which matches the sending order
  // below.
  for (int i = 0; i < 6 && i < def.ItemCnt; ++i) {
    uint16_t a = 0;
    if (writable(i, first, &a)) lastItem = i;
  }
  SetPntWrLastItem(axis, lastItem);
  // Goes record by record, so the completing item is the last one sent for its record.
  for (int r = 0; r < count; ++r)
    for (int i = 0; i < 6 && i < def.ItemCnt; ++i) {
      uint16_t addr = 0;
      if (!writable(i, first + r, &addr)) continue;
      // Each item goes out as two registers here, high word first.
      const uint16_t w[2] = {static_cast<uint16_t>(raw[r][i] >> 16), static_cast<uint16_t>(raw[r][i] & 0xFFFF)};
      if (ModbusWriteRegisters(axis, addr, 2, w, 0, queue) != 0) return -1;
    }
  return 0;
}

}  // namespace tavi
